/*
 * Measures the distance between the first two tracked touches: the starting distance is fixed once
 * two are down, or once they first part, and each move sets the scale to factor_ times the
 * current-to-start ratio and the velocity to the scale's change over the time since the last
 * event. setScale rewrites factor_ so that the current distance reads as the requested scale.
 * Recognition begins past Hysteresis points and ends when fewer than two fingers remain.
 */
#include "platform/ui/PinchGestureRecognizer.h"

#include <cmath>

namespace kit {

double PinchGestureRecognizer::distance() const {
  const TouchSet& touches = trackedTouches();
  if (touches.size() < 2) return 0;
  const Point a = touches[0]->locationInWindow();
  const Point b = touches[1]->locationInWindow();
  return std::hypot(a.x - b.x, a.y - b.y);
}

void PinchGestureRecognizer::setScale(double scale) {
  const double d = distance();
  // E.g. started at 100, now at 150, setScale(1) sets factor_ to 100 / 150, so 150 reads 1 and 225
  // reads 1.5.
  if (d > 0 && startDistance_ > 0) factor_ = scale * startDistance_ / d;
  scale_ = scale;
}

void PinchGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
  // Only the first time two touches are down, while still Possible, fixes the start.
  if (state() != State::Possible || numberOfTouches() < 2 || startDistance_ > 0) return;
  startDistance_ = distance();
  lastTime_ = event.timestamp;
  if (startDistance_ <= 0) startDistance_ = 0;
}

void PinchGestureRecognizer::touchesMoved(const TouchSet& touches, const Event& event) {
  if (startDistance_ <= 0) {
    // Two fingers that went down on one spot: measure from where they first part.
    if (numberOfTouches() >= 2) startDistance_ = distance();
    lastTime_ = event.timestamp;
    return;
  }
  const double d = distance();
  if (d <= 0) return;
  const double next = factor_ * d / startDistance_;
  const double dt = event.timestamp - lastTime_;
  if (dt > 0) velocity_ = (next - scale_) / dt;
  lastTime_ = event.timestamp;
  scale_ = next;
  if (state() == State::Possible) {
    if (std::abs(d - startDistance_) >= Hysteresis) setState(State::Began);
  } else if (state() == State::Began || state() == State::Changed) {
    setState(State::Changed);
  }
}

void PinchGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event) {
  // Counted without letting the unsigned subtraction wrap.
  const size_t left = numberOfTouches() > touches.size() ? numberOfTouches() - touches.size() : 0;
  if (left >= 2) return;
  if (state() == State::Began || state() == State::Changed) {
    setState(State::Ended);
  } else if (state() == State::Possible && left == 0) {
    // Fails only once every finger has lifted before a pinch began.
    setState(State::Failed);
  }
}

void PinchGestureRecognizer::reset() {
  startDistance_ = 0;
  factor_ = 1;
  scale_ = 1;
  velocity_ = 0;
  lastTime_ = 0;
}

}  // namespace kit
