#include "core/log/ConsoleLine.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "core/secrets/SecretMask.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Text.h"

namespace ConsoleLine {
namespace {

// One queued line: a format with its value, or a finished text.
struct Entry {
  QString format;
  QVariant value;
  bool hasValue = false;
};

void writeEntry(const Entry& entry) {
  if (entry.hasValue) {
    kit::log(entry.format, SecretMask::masked(entry.value));
  } else {
    kit::log(SecretMask::maskedText(entry.format));
  }
}

void closeAtExit();

// One thread formats and writes the lines, in the order they were queued. A request thread only
// appends to a list: waking the writer for every line made it preempt the request it came from,
// on every request. The writer is woken by the first line after a quiet spell, then gathers what
// comes for a short while and writes it all at once; flush() cuts the gathering short.
class Writer {
public:
  Writer() {
    // The formatting and the stamp keep statics of their own: made before the exit flush is
    // registered, they are still there when it runs.
    kit::prepareLogging();
    (void)kit::text::format(QStringLiteral("%@"),
                            {SecretMask::masked(QVariantMap{{QStringLiteral("secret"), QStringLiteral("验证码:1")}})});
    std::thread thread([this] { run(); });
    thread_ = thread.get_id();
    thread.detach();
    // Lines still gathering when the process ends are written, not lost; later ones are dropped:
    // formatting them would race the teardown of the statics it uses.
    std::atexit(closeAtExit);
  }

  void push(Entry entry) {
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      if (closed_) return;
      pending_.push_back(std::move(entry));
      ++queued_;
      wake = idle_;
      idle_ = false;
    }
    if (wake) changed_.notify_all();
  }

  void flush() {
    if (std::this_thread::get_id() == thread_) return;  // a sink that flushes: nothing to wait for
    std::unique_lock lock(mutex_);
    waitForWritten(lock);
  }

  // At exit: writes what is queued, then nothing more, and waits for a batch being written; all
  // within kExitWriteLimit, since a console nobody reads (a full pipe) holds the writer inside a
  // line for good. What is not written by then is dropped, and the exit goes on.
  void close() {
    if (std::this_thread::get_id() == thread_) return;
    const auto deadline = std::chrono::steady_clock::now() + kExitWriteLimit;
    std::unique_lock lock(mutex_);
    waitForWritten(lock, deadline);
    closed_ = true;
    pending_.clear();
    written_changed_.wait_until(lock, deadline, [&] { return !writing_; });
  }

private:
  // How long the exit waits for the console to take the lines queued before it.
  static constexpr std::chrono::milliseconds kExitWriteLimit{500};

  void waitForWritten(std::unique_lock<std::mutex>& lock,
                      std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max()) {
    const quint64 target = queued_;
    if (written_ >= target) return;
    ++flushers_;
    changed_.notify_all();
    const auto done = [&] { return written_ >= target; };
    if (deadline == std::chrono::steady_clock::time_point::max()) {
      written_changed_.wait(lock, done);
    } else {
      written_changed_.wait_until(lock, deadline, done);
    }
    --flushers_;
  }

  // How long the writer gathers lines after the first one of a burst.
  static constexpr std::chrono::milliseconds kGather{25};

  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (pending_.empty()) {
        idle_ = true;
        changed_.wait(lock, [&] { return !pending_.empty(); });
      }
      changed_.wait_for(lock, kGather, [&] { return flushers_ > 0; });
      std::deque<Entry> batch;
      batch.swap(pending_);
      if (closed_) continue;  // the process is ending: the lines go unwritten
      writing_ = true;
      lock.unlock();
      for (const Entry& entry : batch) writeEntry(entry);
      const auto count = quint64(batch.size());
      batch.clear();  // the values go before the lock is taken again
      lock.lock();
      written_ += count;
      writing_ = false;
      written_changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::condition_variable written_changed_;
  std::deque<Entry> pending_;
  quint64 queued_ = 0;
  quint64 written_ = 0;
  int flushers_ = 0;
  bool writing_ = false;
  bool closed_ = false;
  // The writer waits for a first line, with nothing else to wake it.
  bool idle_ = false;
  std::thread::id thread_;
};

Writer& writer() {
  static kit::NoDestructor<Writer> shared;
  return *shared;
}

void closeAtExit() { writer().close(); }

}  // namespace

void write(const QString& format, const QVariant& value) { writer().push(Entry{format, value, true}); }

void write(const QString& line) { writer().push(Entry{line, {}, false}); }

void flush() { writer().flush(); }

}  // namespace ConsoleLine
