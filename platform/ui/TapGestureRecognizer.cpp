/*
 * Recognises a sequence of taps by counting the fingers in each tap and the taps completed.
 * touchesBegan opens a tap, records where it began and fails when too many fingers land or a later
 * tap starts too far from the first; touchesMoved fails on drift. touchesEnded counts a tap once
 * every finger has lifted and recognises when enough taps are done, else arms a timer that fails
 * the gesture unless the next tap begins in time. Each new touch stops that timer and reset clears
 * the counts.
 */
#include "platform/ui/TapGestureRecognizer.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"

namespace kit {

namespace {
// Points a touch may drift from its tap's start.
constexpr double kAllowableMovement = 10;
// How far each later tap may start from the first tap's start.
constexpr double kNextTapDistance = 45;
// Seconds after a tap ends within which the next must begin.
constexpr double kNextTapInterval = 0.35;

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }
}  // namespace

TapGestureRecognizer::~TapGestureRecognizer() { stopTimer(); }

// Invalidated so the run loop no longer fires it, then released.
void TapGestureRecognizer::stopTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event&) {
  stopTimer();
  const Point here = locationInView(nullptr);
  if (!inTap_) {
    inTap_ = true;
    fingersInTap_ = 0;
    tapStart_ = here;
    if (tapsDone_ == 0) {
      firstTapStart_ = here;
    } else if (distance(here, firstTapStart_) > kNextTapDistance) {
      setState(State::Failed);
      return;
    }
  }
  // The highest finger count seen, so a finger lifting early does not lower it; three fingers on a
  // two-finger tap fail.
  fingersInTap_ = std::max(fingersInTap_, int(numberOfTouches()));
  if (fingersInTap_ > touchesRequired_) setState(State::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event&) {
  for (const auto& t : touches) {
    if (distance(t->locationInWindow(), tapStart_) > kAllowableMovement) {
      setState(State::Failed);
      return;
    }
  }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event&) {
  // The touches that end are still counted here; the tap is over when none is left.
  if (numberOfTouches() > touches.size()) return;
  inTap_ = false;
  // Example: a two-finger tap required but only one finger ever down fails.
  if (fingersInTap_ != touchesRequired_) {
    setState(State::Failed);
    return;
  }
  ++tapsDone_;
  if (tapsDone_ >= tapsRequired_) {
    setState(Recognized);
    return;
  }
  // Weak so the timer does not keep the recognizer alive; the callback fails only a gesture still
  // Possible.
  const std::weak_ptr<GestureRecognizer> weak = weak_from_this();
  timer_ = Timer::make(kNextTapInterval, false, [weak](Timer&) {
    const auto self = std::static_pointer_cast<TapGestureRecognizer>(weak.lock());
    if (!self || self->state() != State::Possible) return;
    self->timer_.reset();
    self->setState(State::Failed);
  });
  RunLoop::main().addTimer(timer_, RunLoopMode::Common);
}

void TapGestureRecognizer::reset() {
  stopTimer();
  tapsDone_ = 0;
  fingersInTap_ = 0;
  inTap_ = false;
}

// Only one-tap, one-finger recognizers yield to controls.
bool TapGestureRecognizer::yieldsToControls() const { return tapsRequired_ == 1 && touchesRequired_ == 1; }

// True between taps of an unfinished multi-tap sequence.
bool TapGestureRecognizer::awaitsFurtherTouches() const { return tapsDone_ > 0 && tapsDone_ < tapsRequired_; }

}  // namespace kit
