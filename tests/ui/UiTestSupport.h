#pragma once

// Shared pieces of the ui tests: the virtual clock, captured console lines and overlay lookups.

#include <QColor>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"
#include "ui/ProgressOverlay.h"

namespace uitest {

// Console lines written while it lives (from any thread).
class LogCapture {
public:
  LogCapture() {
    previous_ = kit::setLogSink([this](const QString& line) {
      std::lock_guard lock(mutex_);
      lines_ << line;
    });
  }
  ~LogCapture() { kit::setLogSink(previous_); }
  [[nodiscard]] QStringList lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  [[nodiscard]] QStringList linesStartingWith(const QString& prefix) const {
    QStringList found;
    for (const QString& line : lines()) {
      if (line.startsWith(prefix)) found << line;
    }
    return found;
  }

private:
  mutable std::mutex mutex_;
  QStringList lines_;
  kit::LogSink previous_;
};

// Time moves only when the test moves it; nothing scheduled by one test reaches the next.
class VirtualClockTest : public ::testing::Test {
protected:
  void SetUp() override {
    kit::RunLoop::main().setVirtualClock(true);
    kit::RunLoop::main().discardPending();
  }
  void TearDown() override { kit::RunLoop::main().discardPending(); }

  static void advance(double seconds) { kit::RunLoop::main().advance(seconds); }
  static void idle() { kit::RunLoop::main().runUntilIdle(); }
};

// The overlays that are direct subviews of a view.
inline int overlayCount(const kit::View& view) {
  int count = 0;
  for (const auto& subview : view.subviews()) {
    if (std::dynamic_pointer_cast<ProgressOverlay>(subview)) ++count;
  }
  return count;
}

// The largest channel difference of two colours, for colours that went through blending.
inline int colorDistance(const QColor& a, const QColor& b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()),
                   std::abs(a.alpha() - b.alpha())});
}

}  // namespace uitest
