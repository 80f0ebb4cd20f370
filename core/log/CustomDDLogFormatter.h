#pragma once

#include <QDateTime>
#include <QString>

#include <atomic>
#include <memory>

#include "core/log/LogMessage.h"

namespace spdlog {
class formatter;
}
namespace kit {
class DateFormatter;
}

// The line of the console and file loggers: "E 2016/05/31 12:00:00:123 | message\n" (the flag's
// letter E, W, I, D or V, the time with milliseconds, the message). One formatter may serve several
// loggers on several threads: it counts them, and while it serves more than one each thread dates
// lines with a formatter of its own.
class CustomDDLogFormatter : public std::enable_shared_from_this<CustomDDLogFormatter> {
public:
  CustomDDLogFormatter();
  ~CustomDDLogFormatter();

  [[nodiscard]] QString formatLogMessage(const LogMessage& message);
  [[nodiscard]] QString stringFromDate(const QDateTime& date);
  // The letter of a flag: 1 E, 2 W, 4 I, 8 D, anything else V.
  [[nodiscard]] static QChar letterOfFlag(unsigned flag);

  void didAddToLogger();
  void willRemoveFromLogger();
  [[nodiscard]] int loggerCount() const { return atomicLoggerCount_.load(); }

  // The same lines for an spdlog sink (messages logged through Logwright keep their flag).
  [[nodiscard]] std::unique_ptr<spdlog::formatter> spdlogFormatter();

  static inline const QString kDateFormat = QStringLiteral("yyyy/MM/dd HH:mm:ss:SSS");

private:
  std::atomic<int> atomicLoggerCount_{0};
  std::unique_ptr<kit::DateFormatter> threadUnsafeDateFormatter_;
};
