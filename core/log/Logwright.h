#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

#include "core/log/LogMessage.h"

namespace spdlog::sinks {
class sink;
}
class CustomDDLogFormatter;

// The app's levelled logging front over spdlog sinks: messages carry a flag (1 error, 2 warning,
// 4 info, 8 debug, 16 verbose); each installed logger (a sink) has a level, a mask of the flags it
// takes. Every message is cleared of secrets (SecretMask) before any logger sees it. Any thread;
// loggers are called on the logging thread, in the order they were installed.
namespace Logwright {

enum Flag : unsigned { FlagError = 1, FlagWarning = 2, FlagInfo = 4, FlagDebug = 8, FlagVerbose = 16 };
// Every flag.
constexpr unsigned kLevelAll = 31;

// Installs a logger for the flags of `level`; a formatter, when given, formats its lines and is
// told of the attachment.
void addLogger(const std::shared_ptr<spdlog::sinks::sink>& logger, unsigned level,
               const std::shared_ptr<CustomDDLogFormatter>& formatter = nullptr);
void removeAllLoggers();
[[nodiscard]] int loggerCount();

// The level messages are stamped with (what the logging call site allows); every flag by default.
void setLogLevel(unsigned level);

// Logs one message with the flag, from the given source place.
void log(unsigned flag, const QString& message, const char* file = "", const char* function = "", unsigned line = 0,
         long context = 0);
// A printf-like message ("%@" any value): secrets in the values are masked before formatting.
void logFormat(unsigned flag, const QString& format, const QVariantList& arguments, const char* file = "",
               const char* function = "", unsigned line = 0);
// Flushes every installed logger.
void flush();

// The message being logged on this thread, while the loggers run (the database logger and the
// line formatter read the fields spdlog's own record lacks); none outside a log call.
[[nodiscard]] const LogMessage* currentMessage();

// The spdlog level a flag is logged at, and back (verbose is trace).
[[nodiscard]] int spdlogLevelOfFlag(unsigned flag);
[[nodiscard]] unsigned flagOfSpdlogLevel(int level);

}  // namespace Logwright

#define FLOW_LOG(flag, text) Logwright::log((flag), (text), __FILE__, __func__, __LINE__)
