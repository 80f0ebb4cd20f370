#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <spdlog/sinks/sink.h>

#include "core/log/LogMessage.h"
#include "core/log/SQKVLogEntry.h"

namespace kit {
class Queue;
}

// The base of batching database loggers: messages are handed to db_log on the logger's own
// serial queue and saved in batches, at once when the unsaved count reaches the save threshold,
// else one save interval after the first unsaved message; every delete interval (while the
// maximum age is above 0) old records are deleted. Intervals run on the main run loop's clock.
class DatabaseLogger : public spdlog::sinks::sink, public std::enable_shared_from_this<DatabaseLogger> {
public:
  struct Settings {
    unsigned saveThreshold = 500;
    double saveInterval = 60.0;
    double maxAge = 604800.0;
    double deleteInterval = 300.0;
    bool deleteOnEverySave = false;
  };

  DatabaseLogger();
  ~DatabaseLogger() override;

  [[nodiscard]] Settings settings() const;
  void setSettings(const Settings& settings);

  // --- spdlog's sink ---
  void log(const spdlog::details::log_msg& msg) override;
  // Waits until everything queued so far on the logger's queue has run (not a save).
  void flush() override;
  void set_pattern(const std::string&) override {}
  void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

  // Starts the delete interval; Logwright::addLogger does it when the logger is installed.
  void startDeleteTimer();
  // Runs a block on the logger's queue.
  void onLoggerQueue(std::function<void()> block);

protected:
  // Called on the logger's queue. db_log answers whether the message counts as unsaved.
  virtual bool db_log(const SQKVLogEntry& entry) = 0;
  virtual void db_save() = 0;
  virtual void db_delete() = 0;
  virtual void db_saveAndDelete() = 0;

private:
  // Logger queue; loggedAt is the main run loop's clock when the message was logged.
  void handle(const SQKVLogEntry& entry, double loggedAt);
  void saveNow();  // logger queue
  void scheduleDelete();

  std::shared_ptr<kit::Queue> queue_;
  mutable std::mutex settingsMutex_;
  Settings settings_;
  // Logger queue only.
  unsigned unsaved_ = 0;
  unsigned long long saveGeneration_ = 0;
  std::atomic<bool> deleteTimerStarted_{false};
};
