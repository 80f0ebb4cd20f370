/*
 * Adapts spdlog records into database log entries and batches their saves. log copies each record
 * on the calling thread and queues it on the logger's serial queue, where handle passes it to
 * db_log and counts unsaved entries. A save happens when the count reaches the threshold, or when
 * a main run loop timer fires; a save generation counter stops stale timers. A separate
 * self-rescheduling timer runs db_delete. Settings are guarded by their mutex, while unsaved_ and
 * saveGeneration_ are touched only on the queue.
 */
#include "core/log/DatabaseLogger.h"

#include <spdlog/details/log_msg.h>

#include "core/log/Logwright.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"

DatabaseLogger::DatabaseLogger() : queue_(kit::makeSerialQueue()) {}

DatabaseLogger::~DatabaseLogger() = default;

DatabaseLogger::Settings DatabaseLogger::settings() const {
  std::lock_guard lock(settingsMutex_);
  return settings_;
}

void DatabaseLogger::setSettings(const Settings& settings) {
  std::lock_guard lock(settingsMutex_);
  settings_ = settings;
}

void DatabaseLogger::log(const spdlog::details::log_msg& msg) {
  LogMessage message;
  // Inside Logwright::log the thread's current record carries fields spdlog's record lacks (file
  // name, thread name, queue label), so it is copied whole. Otherwise the entry is built from
  // spdlog's own record and stamped with every level.
  if (const LogMessage* current = Logwright::currentMessage()) {
    message = *current;
  } else {
    message.message = QString::fromUtf8(msg.payload.data(), qsizetype(msg.payload.size()));
    message.flag = Logwright::flagOfSpdlogLevel(msg.level);
    message.level = Logwright::kLevelAll;
    message.file = QString::fromUtf8(msg.source.filename ? msg.source.filename : "");
    message.function = QString::fromUtf8(msg.source.funcname ? msg.source.funcname : "");
    // A negative source line becomes 0 rather than wrapping to a huge unsigned value.
    message.line = unsigned(std::max(0, msg.source.line));
    message.threadID = QString::number(qulonglong(msg.thread_id));
    message.timestamp = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(msg.time.time_since_epoch()).count());
  }
  // The logger must be owned by a shared_ptr for shared_from_this to work; the captured pointer
  // keeps it alive until the queued block runs.
  auto self = shared_from_this();
  const double loggedAt = kit::RunLoop::main().now();
  // The entry is built here, on the logging thread, because the current record stops existing once
  // the log call returns.
  queue_->async([self, entry = SQKVLogEntry::initWithLogMessage(message), loggedAt] { self->handle(entry, loggedAt); });
}

void DatabaseLogger::flush() {
  queue_->sync([] {});
}

void DatabaseLogger::onLoggerQueue(std::function<void()> block) { queue_->async(std::move(block)); }

void DatabaseLogger::handle(const SQKVLogEntry& entry, double loggedAt) {
  // An entry db_log turns down changes neither the unsaved count nor any timer.
  if (!db_log(entry)) return;
  const Settings current = settings();
  ++unsaved_;
  // With the default threshold of 500, the 500th unsaved entry saves at once. A threshold of 0 or
  // 1 saves on every entry.
  if (unsaved_ >= current.saveThreshold) {
    saveNow();
    return;
  }
  // Only the first unsaved entry arms a timer; later entries in the same batch rely on it.
  if (unsaved_ == 1 && current.saveInterval > 0) {
    // One save interval after the first unsaved message, unless a save came first.
    std::weak_ptr<DatabaseLogger> weak = shared_from_this();
    // saveNow bumps the generation, so a timer armed at generation 3 that fires after a threshold
    // save (now 4) does nothing.
    const unsigned long long generation = saveGeneration_;
    // Counted from when the message was logged, not from when this queue got to it (the clock
    // may move between the two).
    kit::RunLoop::main().scheduleAt(loggedAt + current.saveInterval, [weak, generation] {
      // Held weakly, so a pending timer neither keeps the logger alive nor touches it once it is
      // gone.
      if (auto self = weak.lock()) {
        // Hops back to the logger queue, since unsaved_ and saveGeneration_ may be touched only
        // there.
        self->queue_->async([self, generation] {
          if (self->saveGeneration_ == generation && self->unsaved_ > 0) self->saveNow();
        });
      }
    });
  }
}

void DatabaseLogger::saveNow() {
  if (settings().deleteOnEverySave) {
    db_saveAndDelete();
  } else {
    db_save();
  }
  unsaved_ = 0;
  ++saveGeneration_;
}

void DatabaseLogger::startDeleteTimer() {
  // exchange returns the old value, so only the first call starts the chain, however often the
  // logger is installed.
  if (deleteTimerStarted_.exchange(true)) return;
  scheduleDelete();
}

void DatabaseLogger::scheduleDelete() {
  const double interval = settings().deleteInterval;
  // Read afresh each round, so setting the interval to 0 ends the chain. If it is 0 on the first
  // call, the chain never starts, and the flag keeps later calls from starting it.
  if (interval <= 0) return;
  std::weak_ptr<DatabaseLogger> weak = shared_from_this();
  kit::after(interval, [weak] {
    auto self = weak.lock();
    if (!self) return;
    // maxAge at 0 or below skips the delete but the chain goes on, so a later positive maxAge
    // takes effect.
    if (self->settings().maxAge > 0) self->queue_->async([self] { self->db_delete(); });
    self->scheduleDelete();
  });
}
