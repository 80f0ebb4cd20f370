/*
 * Builds spdlog sinks (syslog, coloured console, rolling files, the shared database logger) and
 * installs them through Logwright in fixed arrangements. Each configure function first removes
 * every installed logger, so calling it again replaces the set rather than adding to it. addLogger
 * and addFileLoggerWithLevel remove nothing and add new sinks on top.
 */
#include "core/log/LogwrightHelper.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/sinks/syslog_sink.h>
#include <syslog.h>

#include "core/log/CustomDDLogFormatter.h"
#include "core/log/CustomSQKVDDLogger.h"
#include "core/log/Logwright.h"
#include "core/log/RollingFileSink.h"
#include "platform/foundation/Paths.h"

namespace {

std::shared_ptr<spdlog::sinks::sink> systemLogLogger() {
  // LOG_PID adds the process id to each syslog line and LOG_USER is the facility; false leaves
  // spdlog's formatting off, so the bare message text is sent.
  return std::make_shared<spdlog::sinks::syslog_sink_mt>("flowapp", LOG_PID, LOG_USER, false);
}

// Colours only on a terminal (spdlog checks).
std::shared_ptr<spdlog::sinks::stdout_color_sink_mt> consoleLogger() {
  return std::make_shared<spdlog::sinks::stdout_color_sink_mt>();
}

// Every file logger made here writes the same path.
QString logFile() { return LogwrightHelper::logsDirectory() + QStringLiteral("/flowapp.log"); }

}  // namespace

QString LogwrightHelper::logsDirectory() { return kit::Paths::caches() + QStringLiteral("/Logs"); }

std::shared_ptr<RollingFileSink> LogwrightHelper::fileLogger() {
  RollingFileSink::Options options;
  options.maximumFileSize = 1048576;
  options.rollingFrequencySeconds = 86400.0;
  options.maximumNumberOfLogFiles = 4;
  return std::make_shared<RollingFileSink>(logFile(), options);
}

void LogwrightHelper::configureLoggingForSuite1() {
  Logwright::removeAllLoggers();
  Logwright::addLogger(systemLogLogger(), Logwright::kLevelAll);
  Logwright::addLogger(consoleLogger(), Logwright::kLevelAll);
}

void LogwrightHelper::configureLoggingForSuite2() {
  Logwright::removeAllLoggers();
  Logwright::addLogger(fileLogger(), Logwright::kLevelAll);
}

void LogwrightHelper::configureLoggingForSuite3() {
  Logwright::removeAllLoggers();
  Logwright::addLogger(systemLogLogger(), Logwright::kLevelAll);
  Logwright::addLogger(consoleLogger(), Logwright::kLevelAll);
  Logwright::addLogger(fileLogger(), Logwright::kLevelAll);
}

void LogwrightHelper::configCustomSQKVLoogger() {
  Logwright::removeAllLoggers();
  // The console and database logger both take errors only here.
  Logwright::addLogger(consoleLogger(), Logwright::FlagError);
  const auto database = CustomSQKVDDLogger::sharedInstance();
  Logwright::addLogger(database, Logwright::FlagError);
}

QList<SQKVItem> LogwrightHelper::getItemsFromSQKVLogger() {
  return CustomSQKVDDLogger::sharedInstance()->getItemsFromSQKV();
}

void LogwrightHelper::addLogger() {
  auto console = consoleLogger();
  console->set_color_mode(spdlog::color_mode::automatic);
  // Verbose lines are logged at spdlog's trace level, so this colours them.
  console->set_color(spdlog::level::trace, console->blue);  // no background colour
  // Each call makes a fresh console sink; calling it twice prints every error twice.
  Logwright::addLogger(console, Logwright::FlagError, std::make_shared<CustomDDLogFormatter>());
  addFileLoggerWithLevel(Logwright::FlagError);
}

void LogwrightHelper::addFileLoggerWithLevel(unsigned level) {
  RollingFileSink::Options options;
  // maximumFileSize stays at the Options default of 1 MiB.
  options.rollingFrequencySeconds = 86400.0;
  options.maximumNumberOfLogFiles = 7;
  Logwright::addLogger(std::make_shared<RollingFileSink>(logFile(), options), level,
                       std::make_shared<CustomDDLogFormatter>());
}
