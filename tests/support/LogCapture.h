#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

#include "platform/foundation/Log.h"

namespace flowtest {

// Console lines written while it lives, from any thread; the sink it replaced is put back after.
class LogCapture {
public:
  // beforeReading runs before every read (for a writer that queues its lines, its flush).
  explicit LogCapture(std::function<void()> beforeReading = {}) : beforeReading_(std::move(beforeReading)) {
    previous_ = kit::setLogSinkForTesting([this](const QString& line) {
      std::lock_guard lock(mutex_);
      lines_ << line;
    });
  }
  ~LogCapture() { kit::setLogSinkForTesting(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] QStringList lines() const {
    if (beforeReading_) beforeReading_();
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Every line, one per text line.
  [[nodiscard]] QString all() const { return lines().join(u'\n'); }
  // Lines that contain the text.
  [[nodiscard]] int count(const QString& part) const {
    int n = 0;
    for (const QString& line : lines()) n += line.contains(part) ? 1 : 0;
    return n;
  }
  [[nodiscard]] bool contains(const QString& part) const { return count(part) > 0; }
  // Lines that end with the text (a toast's log line ends with its whole text).
  [[nodiscard]] int countEnding(const QString& end) const {
    int n = 0;
    for (const QString& line : lines()) n += line.endsWith(end) ? 1 : 0;
    return n;
  }
  [[nodiscard]] QStringList linesStartingWith(const QString& prefix) const {
    QStringList found;
    for (const QString& line : lines()) {
      if (line.startsWith(prefix)) found << line;
    }
    return found;
  }

private:
  std::function<void()> beforeReading_;
  mutable std::mutex mutex_;
  QStringList lines_;
  kit::LogSink previous_;
};

}  // namespace flowtest
