/*
 * Turns touch callbacks into a long-press state machine. touchesBegan records the start point and,
 * once exactly the required number of fingers is down, arms a one-shot run-loop timer whose firing
 * moves Possible to Began. touchesMoved fails the press if the fingers drift past the allowable
 * movement before then, and reports Changed afterwards. touchesEnded fails an early lift and ends
 * a begun press. The timer is the only state the steps share, and stopTimer cancels it on failure,
 * reset and destruction.
 */
#include "platform/ui/LongPressGestureRecognizer.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

namespace kit {

LongPressGestureRecognizer::~LongPressGestureRecognizer() { stopTimer(); }

void LongPressGestureRecognizer::stopTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet&, const Event&) {
  if (state() != State::Possible) return;
  const int count = int(numberOfTouches());
  // More fingers than required fail at once. Fewer fingers only update the start point and wait
  // for the rest to arrive.
  if (count > touchesRequired_) {
    stopTimer();
    setState(State::Failed);
    return;
  }
  start_ = locationInView(nullptr);
  if (count < touchesRequired_) return;
  stopTimer();
  // The timer captures only a weak reference, so a recognizer destroyed before the timer fires is
  // not kept alive, and the callback then does nothing.
  const std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  timer_ = Timer::make(minimumPressDuration_, false, [weak](Timer&) {
    const auto self = std::static_pointer_cast<LongPressGestureRecognizer>(weak.lock());
    if (!self) return;
    self->timer_.reset();
    if (self->state() == State::Possible) self->setState(State::Began);
  });
  RunLoop::main().addTimer(timer_, RunLoopMode::Common);
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet&, const Event&) {
  if (state() == State::Possible) {
    const Point p = locationInView(nullptr);
    if (std::hypot(p.x - start_.x, p.y - start_.y) > allowableMovement_) {
      stopTimer();
      setState(State::Failed);
    }
  } else if (state() == State::Began || state() == State::Changed) {
    setState(State::Changed);
  }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) {
  if (state() == State::Possible) {
    stopTimer();
    setState(State::Failed);
  } else if ((state() == State::Began || state() == State::Changed) && numberOfTouches() <= touches.size()) {
    setState(State::Ended);
  }
}

void LongPressGestureRecognizer::reset() { stopTimer(); }

}  // namespace kit
