#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/foundation/RunLoop.h"

namespace kit {

// A one-shot or repeating timer on the main run loop's clock; the loop holds it while it is valid.
class Timer : public std::enable_shared_from_this<Timer> {
public:
  using Block = std::function<void(Timer&)>;

  // Makes a timer and schedules it on the main loop in the default mode; first fire after one
  // interval. Intervals below 0.1 ms count as 0.1 ms, so a repeating timer cannot spin the loop.
  static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Block block);
  // Makes a timer without scheduling it (RunLoop::addTimer schedules it, in a chosen mode).
  static std::shared_ptr<Timer> make(double interval, bool repeats, Block block);

  // Stops the timer for good and lets its block go (after the block returns when called from
  // inside it); the loop drops it. Safe from any thread and inside its own block.
  void invalidate();
  [[nodiscard]] bool isValid() const { return valid_.load(); }
  // Runs the block now (main thread); a one-shot timer is invalidated after it, a repeating one
  // keeps its schedule. Does nothing once invalid.
  void fire();
  [[nodiscard]] double interval() const { return interval_; }
  [[nodiscard]] bool repeats() const { return repeats_; }
  // The loop-clock time of the next fire; 0 when not scheduled.
  [[nodiscard]] double fireDate() const;

  Timer(double interval, bool repeats, Block block);

private:
  friend struct RunLoop::Impl;
  friend class RunLoop;
  void runBlock();

  const double interval_;
  const bool repeats_;
  Block block_;          // touched on the main thread only
  int firingDepth_ = 0;  // main thread only
  std::atomic<bool> valid_{true};
  // Schedule state, guarded by the run loop's lock.
  bool scheduled_ = false;
  RunLoopMode mode_ = RunLoopMode::Default;
  double anchor_ = 0;        // when it was scheduled
  long long fireCount_ = 0;  // next fire is anchor_ + fireCount_ * interval_
  double due_ = 0;
  unsigned long long seq_ = 0;
};

}  // namespace kit
