/*
 * Tracks one stroke from the first touch. touchesBegan records where and when it started.
 * touchesMoved fails it when it is too slow or heads nowhere allowed, and recognises it once it is
 * long and straight enough along an enabled direction. touchesEnded fails any stroke not yet
 * recognised.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace kit {

namespace {
constexpr double kMinimumDistance = 30;
constexpr double kMaximumDuration = 0.5;
// Movement this far that heads in no allowed direction fails the swipe.
constexpr double kWrongWaySlop = 15;

struct Axis {
  SwipeGestureRecognizer::Direction direction;
  Point unit;
};
constexpr Axis kAxes[] = {{SwipeGestureRecognizer::Right, {1, 0}},
                          {SwipeGestureRecognizer::Left, {-1, 0}},
                          {SwipeGestureRecognizer::Up, {0, -1}},
                          {SwipeGestureRecognizer::Down, {0, 1}}};
}  // namespace

void SwipeGestureRecognizer::touchesBegan(const TouchSet&, const Event& event) {
  if (state() != State::Possible) return;
  // More fingers than required fails the gesture at once.
  if (int(numberOfTouches()) > touchesRequired_) {
    setState(State::Failed);
    return;
  }
  // Measured in window coordinates, so later moves compare in the same space.
  start_ = locationInView(nullptr);
  startTime_ = event.timestamp;
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet&, const Event& event) {
  if (state() != State::Possible) return;
  if (event.timestamp - startTime_ > kMaximumDuration) {
    setState(State::Failed);
    return;
  }
  const Point d = locationInView(nullptr) - start_;
  bool headingRight = false;
  for (const auto& axis : kAxes) {
    if (!(direction_ & axis.direction)) continue;
    // along is the distance travelled in the axis direction and across the sideways drift. For d =
    // (40, 12) on Right, along is 40 and across is 12, within the 20 allowed, so the swipe is
    // recognised.
    const double along = d.x * axis.unit.x + d.y * axis.unit.y;
    const double across = std::abs(d.x * axis.unit.y - d.y * axis.unit.x);
    // headingRight becomes true for any enabled axis the stroke lies within 45 degrees of, even
    // before it is long enough.
    if (along > 0 && across <= along) headingRight = true;
    if (along >= kMinimumDistance && across <= along * 0.5 && int(numberOfTouches()) == touchesRequired_) {
      setState(Recognized);
      return;
    }
  }
  // A stroke within 15 points of its start may still turn towards an allowed direction.
  if (!headingRight && std::hypot(d.x, d.y) > kWrongWaySlop) setState(State::Failed);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, const Event&) {
  if (state() == State::Possible) setState(State::Failed);
}

}  // namespace kit
