/*
 * Keeps a mutex-guarded registry of installed sinks, each with a flag mask and an optional
 * formatter, and routes messages to them. log drops a message unless its flag is in the global
 * level. It then builds a LogMessage with masked text, source place and thread details, and wraps
 * the same text in an spdlog record. While the matching sinks run, the LogMessage is the thread's
 * current record. Sinks are called on a snapshot copied under the lock, so the lock is never held
 * inside a sink. Each sink call goes through guarded, which turns exceptions into one console line
 * per sink.
 */
#include "core/log/Logwright.h"

#include <atomic>
#include <mutex>
#include <pthread.h>
#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/sink.h>
#include <unistd.h>
#include <vector>

#include "core/log/CustomDDLogFormatter.h"
#include "core/log/DatabaseLogger.h"
#include "core/secrets/SecretMask.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Text.h"

namespace Logwright {

namespace {

// failureReported is a shared pointer so that every snapshot copy of an entry shares one flag.
struct Installed {
  std::shared_ptr<spdlog::sinks::sink> logger;
  unsigned level = 0;
  std::shared_ptr<CustomDDLogFormatter> formatter;
  // Set once the logger's first failure is on the console.
  std::shared_ptr<std::atomic<bool>> failureReported = std::make_shared<std::atomic<bool>>(false);
};

std::mutex& registryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<Installed>& registry() {
  static kit::NoDestructor<std::vector<Installed>> installed;  // workers log until the process ends
  return *installed;
}

// Global mask checked before any logger's own level; stamped into each record.
std::atomic<unsigned> gLevel{kLevelAll};
// Points at the record being logged on this thread; null outside a log call.
thread_local const LogMessage* tCurrent = nullptr;

QString threadName() {
  char name[32] = {};
  // On failure the name is empty; the zeroed 32-byte buffer keeps the result terminated.
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) return {};
  return QString::fromUtf8(name);
}

QString queueLabel() {
  if (kit::mainQueue().isCurrent()) return QStringLiteral("main");
  if (kit::globalQueue().isCurrent()) return QStringLiteral("global");
  return {};
}

// "core/log/Logwright.cpp" -> "Logwright".
QString fileNameOf(const QString& path) {
  // A path without '/' comes back whole. Only the last dot counts ("a/b.c.d" gives "b.c"), and a
  // leading dot is kept (".rc" stays ".rc").
  QString name = path.section(QLatin1Char('/'), -1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot > 0) name.truncate(dot);
  return name;
}

// The copy is made under the lock; callers iterate it without the lock.
std::vector<Installed> snapshot() {
  std::lock_guard lock(registryMutex());
  return registry();
}

// Runs one logger's work. A logger that fails (spdlog throws when a file cannot be opened or
// written) must not take the line from the loggers after it nor the caller's work after the log
// call: its failure goes to the console, once per logger.
template <typename Work>
void guarded(const Installed& entry, Work work) {
  try {
    work();
  } catch (const std::exception& e) {
    // exchange returns the previous value, so only a logger's first failure reaches the console.
    if (!entry.failureReported->exchange(true))
      kit::log(QStringLiteral("a logger failed, its lines are lost: %1").arg(QString::fromUtf8(e.what())));
  } catch (...) {
    if (!entry.failureReported->exchange(true)) kit::log(QStringLiteral("a logger failed, its lines are lost"));
  }
}

// The record being logged is current on this thread for as long as the loggers run, however they end.
class CurrentRecord {
public:
  // Saving the previous pointer lets a log call made from inside a logger restore the outer record
  // when it ends.
  explicit CurrentRecord(const LogMessage& record) : previous_(tCurrent) { tCurrent = &record; }
  ~CurrentRecord() { tCurrent = previous_; }
  CurrentRecord(const CurrentRecord&) = delete;
  CurrentRecord& operator=(const CurrentRecord&) = delete;

private:
  const LogMessage* previous_;
};

}  // namespace

int spdlogLevelOfFlag(unsigned flag) {
  switch (flag) {
    // Only single flags are matched; a combined mask such as 3, or 0, goes to trace.
    case FlagError: return spdlog::level::err;
    case FlagWarning: return spdlog::level::warn;
    case FlagInfo: return spdlog::level::info;
    case FlagDebug: return spdlog::level::debug;
    default: return spdlog::level::trace;
  }
}

unsigned flagOfSpdlogLevel(int level) {
  switch (level) {
    // Critical shares the error flag; off and any unknown level fall to verbose.
    case spdlog::level::critical:
    case spdlog::level::err: return FlagError;
    case spdlog::level::warn: return FlagWarning;
    case spdlog::level::info: return FlagInfo;
    case spdlog::level::debug: return FlagDebug;
    default: return FlagVerbose;
  }
}

void addLogger(const std::shared_ptr<spdlog::sinks::sink>& logger, unsigned level,
               const std::shared_ptr<CustomDDLogFormatter>& formatter) {
  if (!logger) return;
  if (formatter) {
    logger->set_formatter(formatter->spdlogFormatter());
    formatter->didAddToLogger();
  }
  {
    std::lock_guard lock(registryMutex());
    // Duplicates are not checked: a sink added twice receives each line twice.
    registry().push_back(Installed{logger, level, formatter});
  }
  // A database logger deletes its old records for as long as it is installed anywhere.
  if (auto database = std::dynamic_pointer_cast<DatabaseLogger>(logger)) database->startDeleteTimer();
}

void removeAllLoggers() {
  std::vector<Installed> removed;
  {
    std::lock_guard lock(registryMutex());
    // The swap empties the registry under the lock; flushing and formatter notices happen outside
    // it, and log calls already running keep their snapshot.
    removed.swap(registry());
  }
  for (const Installed& entry : removed) {
    guarded(entry, [&] { entry.logger->flush(); });
    if (entry.formatter) entry.formatter->willRemoveFromLogger();
  }
}

int loggerCount() {
  std::lock_guard lock(registryMutex());
  return int(registry().size());
}

void setLogLevel(unsigned level) { gLevel.store(level); }

const LogMessage* currentMessage() { return tCurrent; }

void log(unsigned flag, const QString& message, const char* file, const char* function, unsigned line, long context) {
  const std::vector<Installed> loggers = snapshot();
  // With setLogLevel(3), errors (1) and warnings (2) pass, and info (4) is dropped before any
  // record is built.
  if (loggers.empty() || !(flag & gLevel.load())) return;

  LogMessage record;
  record.message = SecretMask::maskedText(message);
  record.level = gLevel.load();
  record.flag = flag;
  record.context = context;
  record.file = QString::fromUtf8(file ? file : "");
  record.fileName = fileNameOf(record.file);
  record.function = QString::fromUtf8(function ? function : "");
  record.line = line;
  record.timestamp = QDateTime::currentDateTimeUtc();  // shown in the local zone by the formatters
  record.threadID = QString::number(long(gettid()));
  record.threadName = threadName();
  record.queueLabel = queueLabel();

  // The spdlog record only views these bytes, so text must outlive the loop below.
  const QByteArray text = record.message.toUtf8();
  spdlog::details::log_msg msg(spdlog::source_loc{file, int(line), function}, "flow",
                               spdlog::level::level_enum(spdlogLevelOfFlag(flag)),
                               spdlog::string_view_t(text.constData(), size_t(text.size())));
  // Set only after the record is complete; the destructor clears it when log returns, even by
  // exception.
  const CurrentRecord current(record);
  for (const Installed& entry : loggers) {
    // A logger with level FlagError (1) skips an info message (4), since 1 & 4 is 0.
    if (entry.level & flag) guarded(entry, [&] { entry.logger->log(msg); });
  }
}

void logFormat(unsigned flag, const QString& format, const QVariantList& arguments, const char* file,
               const char* function, unsigned line) {
  QVariantList masked;
  masked.reserve(arguments.size());
  // Each argument is masked before formatting, because afterwards a secret could no longer be told
  // apart in the text; log then applies maskedText to the result.
  for (const QVariant& argument : arguments) masked << SecretMask::masked(argument);
  log(flag, kit::text::format(format, masked), file, function, line);
}

void flush() {
  for (const Installed& entry : snapshot()) guarded(entry, [&] { entry.logger->flush(); });
}

}  // namespace Logwright
