/*
 * Interpolates each component from the value at begin or retarget toward target(), by the curve's
 * value at the elapsed fraction of the duration, and records per-frame velocity; step returns true
 * once it has landed.
 */
#include "platform/ui/TweenAnimation.h"

#include <cmath>

namespace kit {

namespace {
constexpr double kEpsilon = 1e-9;
}

void TweenAnimation::setDuration(double seconds) { duration_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0; }

void TweenAnimation::didBegin(double now) {
  start_ = current_;
  startTime_ = now;
  started_ = true;
}

void TweenAnimation::didRetarget(double now) { didBegin(now); }

bool TweenAnimation::step(double now) {
  const Values aim = target();
  const double dt = now - lastTime_;
  lastTime_ = now;
  const double elapsed = now - startTime_;
  // A zero duration, or an elapsed time within kEpsilon of the end, snaps to the target and zeroes
  // the velocity.
  if (duration_ <= 0 || elapsed >= duration_ - kEpsilon) {
    current_ = aim;
    std::fill(velocity_.begin(), velocity_.end(), 0.0);
    return true;
  }
  const double f = curve_.valueAt(elapsed / duration_);
  for (size_t i = 0; i < current_.size(); ++i) {
    const double next = start_[i] + (aim[i] - start_[i]) * f;
    if (i < velocity_.size()) velocity_[i] = dt > 0 ? (next - current_[i]) / dt : 0;
    current_[i] = next;
  }
  return false;
}

}  // namespace kit
