/*
 * Runs the glide: the setters clean up the velocity and deceleration, didBegin makes the resting
 * point the target, and step moves the value by the exact decay over each elapsed interval until
 * every component is slow enough to stop.
 */
#include "platform/ui/DecayAnimation.h"

#include <cmath>

namespace kit {

void DecayAnimation::setVelocity(Values velocity) {
  for (double& v : velocity) {
    if (!std::isfinite(v)) v = 0;
  }
  velocity_ = std::move(velocity);
}

void DecayAnimation::setDeceleration(double deceleration) {
  // Anything outside the open range 0 to 1, or not finite, falls back to the default.
  deceleration_ = std::isfinite(deceleration) && deceleration > 0 && deceleration < 1 ? deceleration : 0.998;
}

void DecayAnimation::didBegin(double now) {
  // Where it will stop: the sum of the shrinking velocity over time.
  const double rate = -1000 * std::log(deceleration_);
  Values end = current_;
  for (size_t i = 0; i < end.size() && i < velocity_.size(); ++i) end[i] += velocity_[i] / rate;
  setToValue(end);
}

bool DecayAnimation::step(double now) {
  const double dt = now - lastTime_;
  lastTime_ = now;
  if (dt > 0) {
    const double rate = -1000 * std::log(deceleration_);
    const double keep = std::exp(-rate * dt);
    for (size_t i = 0; i < current_.size() && i < velocity_.size(); ++i) {
      // The distance covered over dt, whatever the frame length.
      current_[i] += velocity_[i] * (1 - keep) / rate;
      velocity_[i] *= keep;
    }
  }
  const double threshold = property().threshold();
  for (double v : velocity_) {
    if (std::abs(v) / 60.0 >= threshold) return false;
  }
  std::fill(velocity_.begin(), velocity_.end(), 0.0);
  return true;
}

}  // namespace kit
