#pragma once

#include <functional>
#include <memory>

namespace kit {

class Timer;

// Which run-loop modes a timer fires in: Default timers pause while the user drags a scroll view
// (the loop is tracking); Common timers keep firing.
enum class RunLoopMode { Default, Common };

// The main thread's run loop: runs main-queue blocks, delays and timers on one clock, which is
// real in the app (driven by Qt's event loop) and may be made virtual so tests never sleep.
class RunLoop {
public:
  // The loop of the thread that made QCoreApplication.
  static RunLoop& main();
  static bool isMainThread();

  // --- Clock ---
  // Seconds on the loop's clock; monotonic, also across switches between real and virtual time.
  [[nodiscard]] double now() const;
  // Virtual time starts where real time was and moves only in advance(), so nothing due later
  // fires until then. Qt's event loop, when something runs it, still runs posted blocks and
  // whatever is already due.
  void setVirtualClockForTesting(bool on);
  [[nodiscard]] bool usesVirtualClock() const;

  // --- Driving (main thread only) ---
  // Runs every posted block and every due delay/timer, repeating until nothing is ready.
  // Never moves virtual time.
  void runUntilIdle();
  // Virtual clock: moves time forward, firing delays and timers in time order and running the
  // blocks they post in between. Real clock: processes Qt events for that long.
  void advance(double seconds);
  // Processes main-queue blocks and Qt events until done() holds or the real timeout passes;
  // used to wait for worker threads. Never moves virtual time. Returns done().
  bool runUntil(std::function<bool()> done, double realTimeoutSeconds = 10);

  // --- Scheduling (any thread) ---
  // A block for the main thread, run in FIFO order with other posted blocks.
  void post(std::function<void()> block);
  // A block to run once the loop's clock reaches now() + seconds (in every mode).
  void schedule(double seconds, std::function<void()> block);
  // A block to run once the loop's clock reaches `when` (a now() reading); at once if it has.
  void scheduleAt(double when, std::function<void()> block);
  // Schedules a timer made with Timer::make: first fire one interval from now. The loop holds
  // it until it is invalidated. Adding a timer that is already scheduled changes nothing.
  void addTimer(const std::shared_ptr<Timer>& timer, RunLoopMode mode = RunLoopMode::Default);

  // --- Tracking (main thread) ---
  // Set while the user drags a scroll view: Default-mode timers wait until it ends.
  void setTracking(bool tracking);
  [[nodiscard]] bool isTracking() const;

  // --- Tests and diagnostics ---
  // Blocks plus delays and timers waiting.
  [[nodiscard]] size_t pendingCount() const;
  // Drops every waiting block and delay and invalidates every scheduled timer, so one test
  // leaves nothing behind for the next.
  void discardPending();

  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  struct Impl;  // opaque; public only so that Timer can befriend it

private:
  RunLoop();
  ~RunLoop();
  friend class Timer;
  [[nodiscard]] double timerFireDate(const Timer& timer) const;
  void unscheduleTimer(Timer& timer);

  std::unique_ptr<Impl> d_;
};

}  // namespace kit
