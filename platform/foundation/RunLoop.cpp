/*
 * Runs the process's main queue, a FIFO of posted blocks and a time-ordered map of one-shot delays
 * and repeating Timers, and drives it from Qt's event loop. Any thread may post or schedule; each
 * does so under one mutex and then wakes both the condition variable and the LoopDriver, which a
 * posted event or a precise QBasicTimer makes drain the queue on the main thread. Blocks run
 * before due timed entries, always outside the lock, so they may post again. Times are seconds on
 * a steady clock, or on a virtual clock that tests move forward with advance. While tracking,
 * timers added in Default mode are held back.
 */
#include "platform/foundation/RunLoop.h"

#include <QBasicTimer>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <optional>

#include "platform/foundation/Log.h"
#include "platform/foundation/Timer.h"

namespace kit {
namespace {

// Float sums of intervals may land a hair past the target time; this keeps "fires N times over
// N intervals" exact.
constexpr double kEpsilon = 1e-9;

// Registered once through a function-local static, so every wake event carries the same type.
QEvent::Type wakeEventType() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

// Set by RunLoop::main(); used as the main thread when no QCoreApplication exists.
std::atomic<QThread*> gFallbackMainThread{nullptr};

// Null when there is no application and RunLoop::main() has not run yet.
QThread* mainThread() {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    return app->thread();
  }
  return gFallbackMainThread.load();
}

// An exception must not unwind into Qt's event loop; report it and keep the loop running.
void runGuarded(const std::function<void()>& block) {
  try {
    block();
  } catch (const std::exception& e) {
    log(QStringLiteral("uncaught exception in a main-queue block: %1").arg(QString::fromUtf8(e.what())));
  } catch (...) {
    log(QStringLiteral("uncaught exception in a main-queue block"));
  }
}

using TimedKey = std::pair<double, unsigned long long>;

// Only one of the two fields is set: schedule and scheduleAt fill block, insertTimerLocked fills
// timer.
struct TimedEntry {
  std::function<void()> block;   // a delay
  std::shared_ptr<Timer> timer;  // or a timer
};

// Receives the wake events and the precise timer that drive the loop from Qt's event loop.
class LoopDriver : public QObject {
public:
  explicit LoopDriver(RunLoop::Impl* impl) : impl_(impl) {}
  bool event(QEvent* e) override;
  void timerEvent(QTimerEvent* e) override;
  // Pointed by rearm at the next due entry; each expiry stops it and drains the loop.
  QBasicTimer timer;

private:
  RunLoop::Impl* impl_;
};

}  // namespace

// The map's keys are (due time, sequence number). The sequence keeps keys unique and makes entries
// due at the same moment fire in the order they were added.
struct RunLoop::Impl {
  mutable std::mutex mu;
  std::condition_variable workArrived;
  std::deque<std::function<void()>> blocks;
  std::map<TimedKey, TimedEntry> timed;
  unsigned long long nextSeq = 0;
  bool virtualClock = false;
  double virtualNow = 0;
  // Added to real time so the clock runs on from where the virtual clock stopped instead of
  // jumping back.
  double realOffset = 0;
  bool tracking = false;
  // Real time is counted in seconds from the moment this Impl was created.
  const std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();

  std::mutex driverMu;
  LoopDriver* driver = nullptr;  // lives on the main thread as long as the process
  std::atomic<bool> wakePosted{false};
  std::atomic<bool> appGone{false};

  [[nodiscard]] double realSeconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - origin).count();
  }
  [[nodiscard]] double nowLocked() const { return virtualClock ? virtualNow : realSeconds() + realOffset; }
  [[nodiscard]] double now() const {
    std::lock_guard lock(mu);
    return nowLocked();
  }

  [[nodiscard]] bool eligibleLocked(const TimedEntry& entry) const {
    // Delays, and timers in any mode other than Default, stay eligible while tracking.
    return !(tracking && entry.timer && entry.timer->mode_ == RunLoopMode::Default);
  }

  [[nodiscard]] std::optional<double> nextDueLocked() const {
    // The map is ordered by due time, so the first eligible entry is the earliest one.
    for (const auto& [key, entry] : timed) {
      if (eligibleLocked(entry)) {
        return key.first;
      }
    }
    return std::nullopt;
  }

  void insertTimerLocked(const std::shared_ptr<Timer>& timer) {
    // The due time is derived from the anchor rather than added to the last due time, so rounding
    // does not build up: anchor 10, interval 0.5 and fireCount 3 give 11.5.
    timer->due_ = timer->anchor_ + static_cast<double>(timer->fireCount_) * timer->interval_;
    // A fresh sequence number on every insertion keeps the new key unique even when the due time
    // is unchanged.
    timer->seq_ = nextSeq++;
    timer->scheduled_ = true;
    timed.emplace(TimedKey{timer->due_, timer->seq_}, TimedEntry{nullptr, timer});
  }

  void removeTimerLocked(Timer& timer) {
    if (timer.scheduled_) {
      // The key is rebuilt from the due time and sequence saved at insertion, which is why both
      // stay fixed while the timer is scheduled.
      timed.erase(TimedKey{timer.due_, timer.seq_});
      timer.scheduled_ = false;
    }
  }

  LoopDriver* ensureDriver() {
    // Once the application has been destroyed, nothing is posted to it again.
    if (appGone.load()) {
      return nullptr;
    }
    std::lock_guard lock(driverMu);
    if (driver == nullptr) {
      QCoreApplication* app = QCoreApplication::instance();
      if (app == nullptr) {
        return nullptr;
      }
      // Created on first need and moved to the application's thread, so its events and timer
      // always run on the main thread.
      driver = new LoopDriver(this);  // never deleted: the loop serves the whole process
      if (driver->thread() != app->thread()) {
        driver->moveToThread(app->thread());
      }
      QObject::connect(app, &QObject::destroyed, [this] { appGone.store(true); });
    }
    return driver;
  }

  // Asks Qt's event loop to drain the loop soon; coalesced while a wake is pending.
  void requestWake() {
    LoopDriver* target = ensureDriver();
    // Only the caller that flips wakePosted from false posts the event; drainFromEventLoop clears
    // the flag again.
    if (target != nullptr && !wakePosted.exchange(true)) {
      QCoreApplication::postEvent(target, new QEvent(wakeEventType()));
    }
  }

  bool runOneBlock() {
    std::function<void()> block;
    {
      std::lock_guard lock(mu);
      if (blocks.empty()) {
        return false;
      }
      // The block is taken out under the lock and run after it is released, so it may post without
      // deadlocking.
      block = std::move(blocks.front());
      blocks.pop_front();
    }
    if (block) {
      runGuarded(block);
    }
    return true;
  }

  // Fires the earliest eligible delay or timer due by limit. Returns whether anything happened.
  bool fireOneDue(double limit) {
    std::function<void()> block;
    std::shared_ptr<Timer> timer;
    {
      std::lock_guard lock(mu);
      auto it = timed.begin();
      // Entries already due but held back by tracking are skipped, so a later eligible entry can
      // still fire.
      while (it != timed.end() && it->first.first <= limit + kEpsilon && !eligibleLocked(it->second)) {
        ++it;
      }
      if (it == timed.end() || it->first.first > limit + kEpsilon) {
        return false;
      }
      block = std::move(it->second.block);
      timer = std::move(it->second.timer);
      timed.erase(it);
      if (timer) {
        timer->scheduled_ = false;
        // An invalidated timer is dropped without firing; true is still returned so the caller
        // keeps looking.
        if (!timer->valid_.load()) {
          return true;
        }
        if (timer->repeats_) {
          // Missed fires (a busy loop, a drag that held Default timers) are not caught up one by one.
          const double current = nowLocked();
          long long k = timer->fireCount_ + 1;
          if (timer->anchor_ + static_cast<double>(k) * timer->interval_ <= current) {
            // Example: anchor 0, interval 1, fireCount 2 and now 5.3. k = 3 is not later than 5.3,
            // so k = floor(5.3) + 1 = 6 and the next fire is at 6. The while loop covers a floor
            // that lands a hair low.
            k = static_cast<long long>(std::floor((current - timer->anchor_) / timer->interval_)) + 1;
            while (timer->anchor_ + static_cast<double>(k) * timer->interval_ <= current) {
              ++k;
            }
          }
          timer->fireCount_ = k;
          // A repeating timer is put back before its block runs, so the block may invalidate or
          // reschedule it.
          insertTimerLocked(timer);
        }
      }
    }
    if (timer) {
      timer->runBlock();
      if (!timer->repeats_) {
        // One-shot timers are invalidated after their single fire.
        timer->invalidate();
      }
    } else if (block) {
      runGuarded(block);
    }
    return true;
  }

  // Main thread: points the precise Qt timer at the next due entry (real clock only).
  void rearm() {
    LoopDriver* target = ensureDriver();
    if (target == nullptr) {
      return;
    }
    std::optional<double> due;
    double current = 0;
    bool isVirtual = false;
    {
      std::lock_guard lock(mu);
      isVirtual = virtualClock;
      due = nextDueLocked();
      current = nowLocked();
    }
    // Under the virtual clock only advance moves time, so no real timer is kept running.
    if (isVirtual || !due) {
      target->timer.stop();
      return;
    }
    // Rounded up so the timer never fires early: 0.0012 s becomes 2 ms. Overdue entries get 0 and
    // very distant ones INT_MAX.
    const double ms = std::ceil((*due - current) * 1000.0);
    const int delay = ms <= 0 ? 0 : (ms >= INT_MAX ? INT_MAX : static_cast<int>(ms));
    target->timer.start(delay, Qt::PreciseTimer, target);
  }

  void runUntilIdle() {
    for (;;) {
      if (runOneBlock()) {
        continue;
      }
      // now() is read again on each round, so an entry that falls due while blocks run also fires
      // before the loop goes idle.
      if (fireOneDue(now())) {
        continue;
      }
      break;
    }
    rearm();
  }

  // From Qt's event loop: one round, so that a block that keeps posting cannot starve Qt events.
  void drainFromEventLoop() {
    // Cleared before draining, so a block posted during this round schedules a new wake.
    wakePosted.store(false);
    size_t count = 0;
    {
      std::lock_guard lock(mu);
      // Only blocks queued before this point run now; later ones wait for the next wake.
      count = blocks.size();
    }
    for (size_t i = 0; i < count && runOneBlock(); ++i) {}
    // The limit is fixed at the start, and at most 1000 timed entries fire per round, so Qt events
    // are never starved.
    const double limit = now();
    for (int fired = 0; fired < 1000 && fireOneDue(limit); ++fired) {}
    bool more = false;
    {
      std::lock_guard lock(mu);
      more = !blocks.empty();
    }
    if (more) {
      requestWake();
    }
    rearm();
  }

  void wake() {
    // Wakes a thread waiting in advance or runUntil as well as Qt's event loop.
    workArrived.notify_all();
    requestWake();
  }
};

namespace {

bool LoopDriver::event(QEvent* e) {
  if (e->type() == wakeEventType()) {
    impl_->drainFromEventLoop();
    return true;
  }
  return QObject::event(e);
}

void LoopDriver::timerEvent(QTimerEvent* e) {
  if (e->timerId() == timer.timerId()) {
    // A QBasicTimer repeats until stopped; rearm starts it again for the next due entry.
    timer.stop();
    impl_->drainFromEventLoop();
    return;
  }
  QObject::timerEvent(e);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

RunLoop::RunLoop() : d_(std::make_unique<Impl>()) {}

RunLoop::~RunLoop() = default;

// The first call fixes the main thread: the application's thread if one exists, else the calling
// thread.
RunLoop& RunLoop::main() {
  static RunLoop* loop = [] {
    if (QCoreApplication::instance() == nullptr) {
      gFallbackMainThread.store(QThread::currentThread());
    } else {
      gFallbackMainThread.store(QCoreApplication::instance()->thread());
    }
    return new RunLoop();  // never released: blocks may be posted until the process ends
  }();
  return *loop;
}

bool RunLoop::isMainThread() {
  QThread* main = mainThread();
  if (main == nullptr) {
    // Calling main() records a thread when no application exists, so the first thread to ask
    // becomes the main thread.
    main = (RunLoop::main(), gFallbackMainThread.load());
  }
  return QThread::currentThread() == main;
}

double RunLoop::now() const { return d_->now(); }

void RunLoop::setVirtualClockForTesting(bool on) {
  {
    std::lock_guard lock(d_->mu);
    if (on && !d_->virtualClock) {
      // The virtual clock starts frozen at the current real time.
      d_->virtualNow = d_->realSeconds() + d_->realOffset;
      d_->virtualClock = true;
    } else if (!on && d_->virtualClock) {
      // Example: virtualNow 100 with realSeconds 40 gives an offset of 60, so real time continues
      // from 100.
      d_->realOffset = d_->virtualNow - d_->realSeconds();
      d_->virtualClock = false;
    }
  }
  if (isMainThread()) {
    // The Qt timer belongs to the main thread, so other threads only ask for a wake, and the wake
    // rearms it.
    d_->rearm();
  } else {
    d_->requestWake();
  }
}

bool RunLoop::usesVirtualClock() const {
  std::lock_guard lock(d_->mu);
  return d_->virtualClock;
}

void RunLoop::runUntilIdle() {
  if (!isMainThread()) {
    log(QStringLiteral("RunLoop::runUntilIdle called off the main thread; ignored"));
    return;
  }
  d_->runUntilIdle();
}

void RunLoop::advance(double seconds) {
  if (!isMainThread()) {
    log(QStringLiteral("RunLoop::advance called off the main thread; ignored"));
    return;
  }
  // Negative and NaN durations become zero.
  if (!(seconds > 0)) {
    seconds = 0;
  }
  if (usesVirtualClock()) {
    double target = 0;
    {
      std::lock_guard lock(d_->mu);
      target = d_->virtualNow + seconds;
    }
    for (;;) {
      // Each step runs what is due, then moves the clock to the next due entry within the target.
      // Example: target 3 with entries due at 1 and 2.5 runs at 1, then at 2.5, and finally sets
      // the clock to 3.
      d_->runUntilIdle();
      std::lock_guard lock(d_->mu);
      if (!d_->virtualClock) {
        return;  // a block switched the clock back to real time
      }
      const std::optional<double> due = d_->nextDueLocked();
      if (!due || *due > target + kEpsilon) {
        break;
      }
      d_->virtualNow = std::max(d_->virtualNow, *due);
    }
    {
      std::lock_guard lock(d_->mu);
      d_->virtualNow = std::max(d_->virtualNow, target);
    }
    d_->runUntilIdle();
    return;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(std::min(seconds, 1e7)));
  // With an application, time passes in a nested Qt event loop for the given seconds; without one,
  // the loop below polls every 2 ms until the deadline.
  if (d_->ensureDriver() != nullptr) {
    QEventLoop events;
    QTimer::singleShot(static_cast<int>(std::min(seconds * 1000.0, double(INT_MAX))), Qt::PreciseTimer, &events,
                       [&events] { events.quit(); });
    events.exec();
    d_->runUntilIdle();
    return;
  }
  while (std::chrono::steady_clock::now() < deadline) {
    d_->runUntilIdle();
    std::unique_lock lock(d_->mu);
    d_->workArrived.wait_until(lock,
                               std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(2)),
                               [this] { return !d_->blocks.empty(); });
  }
  d_->runUntilIdle();
}

// Off the main thread done() is checked once without running anything. A negative or NaN timeout
// becomes zero, which means one drain and one check.
bool RunLoop::runUntil(std::function<bool()> done, double realTimeoutSeconds) {
  if (!done) {
    return false;
  }
  if (!isMainThread()) {
    log(QStringLiteral("RunLoop::runUntil called off the main thread; ignored"));
    return done();
  }
  if (!(realTimeoutSeconds >= 0)) {
    realTimeoutSeconds = 0;
  }
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(std::min(realTimeoutSeconds, 1e7)));
  for (;;) {
    d_->runUntilIdle();
    if (done()) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    if (d_->ensureDriver() != nullptr) {
      // Lets the nested Qt loop deliver wake events and other Qt work, such as network replies,
      // before done() is checked again.
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      // A wake handled by Qt runs only the blocks queued before it; run what they queued as well,
      // so that `done` is looked at with the queue drained, as above, however the work arrived.
      d_->runUntilIdle();
      if (done()) {
        return true;
      }
    }
    std::unique_lock lock(d_->mu);
    // Workers that post wake us at once; anything else (an atomic flag) is polled briefly.
    d_->workArrived.wait_until(lock,
                               std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(2)),
                               [this] { return !d_->blocks.empty(); });
  }
}

// Safe to call from any thread; blocks run in the order they were posted.
void RunLoop::post(std::function<void()> block) {
  {
    std::lock_guard lock(d_->mu);
    d_->blocks.push_back(std::move(block));
  }
  d_->wake();
}

void RunLoop::schedule(double seconds, std::function<void()> block) {
  if (!(seconds > 0)) {
    seconds = 0;  // negative and NaN delays mean "as soon as possible"
  }
  {
    std::lock_guard lock(d_->mu);
    // The sequence number makes delays with equal due times fire in the order they were scheduled.
    d_->timed.emplace(TimedKey{d_->nowLocked() + seconds, d_->nextSeq++}, TimedEntry{std::move(block), nullptr});
  }
  d_->wake();
}

void RunLoop::scheduleAt(double when, std::function<void()> block) {
  {
    std::lock_guard lock(d_->mu);
    const double now = d_->nowLocked();
    // A time already past is clamped to now, so the block runs on the next drain.
    d_->timed.emplace(TimedKey{when > now ? when : now, d_->nextSeq++}, TimedEntry{std::move(block), nullptr});
  }
  d_->wake();
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer, RunLoopMode mode) {
  if (!timer) {
    return;
  }
  {
    std::lock_guard lock(d_->mu);
    // An invalidated or already scheduled timer is left as it is, so adding it twice has no
    // effect.
    if (!timer->valid_.load() || timer->scheduled_) {
      return;
    }
    timer->mode_ = mode;
    // With fireCount 1 the first fire comes one interval after the timer is added.
    timer->anchor_ = d_->nowLocked();
    timer->fireCount_ = 1;
    d_->insertTimerLocked(timer);
  }
  d_->wake();
}

void RunLoop::setTracking(bool tracking) {
  {
    std::lock_guard lock(d_->mu);
    d_->tracking = tracking;
  }
  // Wakes the loop so that rearm takes into account which entries tracking now holds back or
  // releases.
  d_->wake();
}

bool RunLoop::isTracking() const {
  std::lock_guard lock(d_->mu);
  return d_->tracking;
}

// Counts held-back and invalidated timer entries too, since both still sit in the map.
size_t RunLoop::pendingCount() const {
  std::lock_guard lock(d_->mu);
  return d_->blocks.size() + d_->timed.size();
}

void RunLoop::discardPending() {
  std::deque<std::function<void()>> blocks;
  std::map<TimedKey, TimedEntry> timed;
  {
    std::lock_guard lock(d_->mu);
    blocks.swap(d_->blocks);
    timed.swap(d_->timed);
    for (auto& [key, entry] : timed) {
      if (entry.timer) {
        // Marked unscheduled under the lock before invalidating, so the timer no longer points at
        // a map entry that has gone.
        entry.timer->scheduled_ = false;
      }
    }
  }
  // Outside the lock: invalidating and destroying blocks may post or schedule again.
  for (auto& [key, entry] : timed) {
    if (entry.timer) {
      entry.timer->invalidate();
    }
  }
  // Only the main thread touches the Qt timer; otherwise it is left armed and stops on its next
  // drain.
  if (isMainThread()) {
    d_->rearm();
  }
}

double RunLoop::timerFireDate(const Timer& timer) const {
  std::lock_guard lock(d_->mu);
  // Returns 0 for a timer that is not in the map.
  return timer.scheduled_ ? timer.due_ : 0;
}

void RunLoop::unscheduleTimer(Timer& timer) {
  std::lock_guard lock(d_->mu);
  d_->removeTimerLocked(timer);
}

}  // namespace kit
