/*
 * Formats log lines as the flag letter, a millisecond timestamp and the message. SpdlogLine adapts
 * this for spdlog sinks. Each clone shares the same owner, so every sink goes through one
 * formatter. A message that Logwright is currently logging is used whole, keeping its flag; other
 * spdlog messages are rebuilt from their payload, level and time. The logger counts that
 * didAddToLogger and willRemoveFromLogger keep decide how dates get formatted.
 */
#include "core/log/CustomDDLogFormatter.h"

#include <spdlog/formatter.h>

#include "core/log/Logwright.h"
#include "platform/foundation/Dates.h"
#include "platform/foundation/Text.h"

namespace {

// Lines for an spdlog sink, through the shared formatter.
class SpdlogLine final : public spdlog::formatter {
public:
  explicit SpdlogLine(std::shared_ptr<CustomDDLogFormatter> owner) : owner_(std::move(owner)) {}

  void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override {
    LogMessage message;
    // The current message keeps the flag and timestamp Logwright gave it. Without one, the flag is
    // mapped from the spdlog level.
    if (const LogMessage* current = Logwright::currentMessage()) {
      message = *current;
    } else {
      message.message = QString::fromUtf8(msg.payload.data(), qsizetype(msg.payload.size()));
      message.flag = Logwright::flagOfSpdlogLevel(msg.level);
      // spdlog's time point is cut to whole milliseconds since the epoch.
      message.timestamp = QDateTime::fromMSecsSinceEpoch(
          std::chrono::duration_cast<std::chrono::milliseconds>(msg.time.time_since_epoch()).count());
    }
    const QByteArray line = owner_->formatLogMessage(message).toUtf8();
    dest.append(line.constData(), line.constData() + line.size());
  }

  // A clone shares the owner, so every copy uses the same logger count and date formatter.
  [[nodiscard]] std::unique_ptr<spdlog::formatter> clone() const override {
    return std::make_unique<SpdlogLine>(owner_);
  }

private:
  std::shared_ptr<CustomDDLogFormatter> owner_;
};

}  // namespace

CustomDDLogFormatter::CustomDDLogFormatter() = default;
CustomDDLogFormatter::~CustomDDLogFormatter() = default;

QChar CustomDDLogFormatter::letterOfFlag(unsigned flag) {
  switch (flag) {
    case Logwright::FlagError: return u'E';
    case Logwright::FlagWarning: return u'W';
    case Logwright::FlagInfo: return u'I';
    case Logwright::FlagDebug: return u'D';
    default: return u'V';
  }
}

QString CustomDDLogFormatter::formatLogMessage(const LogMessage& message) {
  return kit::text::format(QStringLiteral("%@ %@ | %@\n"), QString(letterOfFlag(message.flag)),
                           stringFromDate(message.timestamp), message.message);
}

QString CustomDDLogFormatter::stringFromDate(const QDateTime& date) {
  // With more than one logger, this thread_local formatter is made once per thread, so threads
  // never share one.
  if (atomicLoggerCount_.load() > 1) {
    // Shared by loggers on several threads: each thread keeps its own formatter.
    thread_local std::unique_ptr<kit::DateFormatter> perThread;
    if (!perThread) perThread = std::make_unique<kit::DateFormatter>(kDateFormat);
    return perThread->stringFromDate(date);
  }
  // With one logger or none, one formatter made on first use serves every call.
  if (!threadUnsafeDateFormatter_) threadUnsafeDateFormatter_ = std::make_unique<kit::DateFormatter>(kDateFormat);
  return threadUnsafeDateFormatter_->stringFromDate(date);
}

void CustomDDLogFormatter::didAddToLogger() { atomicLoggerCount_.fetch_add(1); }

void CustomDDLogFormatter::willRemoveFromLogger() { atomicLoggerCount_.fetch_sub(1); }

std::unique_ptr<spdlog::formatter> CustomDDLogFormatter::spdlogFormatter() {
  return std::make_unique<SpdlogLine>(shared_from_this());
}
