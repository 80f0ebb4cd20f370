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
#include "tests/support/LogCapture.h"
#include "tests/support/VirtualClockTest.h"
#include "ui/ProgressOverlay.h"

namespace uitest {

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
