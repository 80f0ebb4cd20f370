/*
 * Tracks a pan in window space: each touch event moves a centroid, adds the step to an accumulated
 * vector and records a timed sample. Translation is the accumulation minus an offset that
 * setTranslation adjusts, and velocity comes from samples within the last 0.1 s. Both are
 * converted into the requested view's space when read, and reset clears all of this between
 * gestures.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include <cmath>

#include "platform/ui/View.h"

namespace kit {

namespace {
// Velocity is taken over this much of the latest movement.
constexpr double kVelocityWindow = 0.1;

double length(Point p) { return std::hypot(p.x, p.y); }

// A window-space vector in a view's space (only the view's scale and rotation matter).
Point vectorToView(Point v, const View* view) {
  if (!view) return v;
  return view->convertPointFrom(v, nullptr) - view->convertPointFrom(Point(), nullptr);
}

// The inverse of vectorToView: maps a view-space vector back to window space.
Point vectorFromView(Point v, const View* view) {
  if (!view) return v;
  return view->convertPoint(v, nullptr) - view->convertPoint(Point(), nullptr);
}
}  // namespace

Point PanGestureRecognizer::translationInView(const View* view) const {
  // A null view leaves the vector in window space.
  return vectorToView(accumulated_ - offset_, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
  // The offset is chosen so that translationInView(view) returns translation right after this
  // call.
  offset_ = accumulated_ - vectorFromView(translation, view);
}

Point PanGestureRecognizer::velocityInView(const View* view) const {
  // Fewer than two samples give zero velocity.
  if (samples_.size() < 2) return Point();
  const Sample& last = samples_.back();
  const Sample* first = nullptr;
  for (const auto& s : samples_) {
    // Takes the earliest sample within the window (with a small tolerance) and strictly before the
    // last one. For samples at 0.00, 0.05, 0.12 and 0.14 this picks 0.05, so dt is 0.09.
    if (s.time >= last.time - kVelocityWindow - 1e-9 && s.time < last.time) {
      first = &s;
      break;
    }
  }
  // Zero when every earlier sample is older than the window, as after the finger pauses.
  if (!first) return Point();
  const double dt = last.time - first->time;
  if (dt <= 0) return Point();
  return vectorToView((last.position - first->position) * (1.0 / dt), view);
}

Point PanGestureRecognizer::centroidExcluding(const TouchSet& leaving) const {
  Point sum;
  int count = 0;
  for (const auto& t : trackedTouches()) {
    bool gone = false;
    for (const auto& l : leaving) gone = gone || l == t;
    if (gone) continue;
    sum = sum + t->locationInWindow();
    ++count;
  }
  // When every tracked touch is leaving, the previous centroid is kept.
  return count ? sum * (1.0 / count) : centroid_;
}

void PanGestureRecognizer::addSample(double time) {
  // Samples older than four windows are dropped, but at least two always remain.
  samples_.push_back({time, accumulated_});
  while (samples_.size() > 2 && samples_.front().time < time - 4 * kVelocityWindow) samples_.pop_front();
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
  // Too many fingers before recognition fails the gesture; once it has begun, added fingers are
  // allowed.
  if (state() == State::Possible && int(numberOfTouches()) > maximumTouches_) {
    setState(State::Failed);
    return;
  }
  // Re-centring on the new set of touches stops an added finger from counting as movement.
  centroid_ = locationInView(nullptr);
  addSample(event.timestamp);
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches, const Event& event) {
  const Point now = locationInView(nullptr);
  accumulated_ = accumulated_ + (now - centroid_);
  centroid_ = now;
  addSample(event.timestamp);
  if (state() == State::Possible) {
    // Begins only when enough fingers are down and the accumulated movement reaches the hysteresis
    // distance.
    if (int(numberOfTouches()) >= minimumTouches_ && length(accumulated_) >= hysteresis()) setState(State::Began);
  } else if (state() == State::Began || state() == State::Changed) {
    setState(State::Changed);
  }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event) {
  // Some fingers remain: re-centre on them so the next move does not jump, and keep tracking.
  if (numberOfTouches() > touches.size()) {
    centroid_ = centroidExcluding(touches);
    return;
  }
  const Point last = locationInView(nullptr);
  accumulated_ = accumulated_ + (last - centroid_);
  centroid_ = last;
  addSample(event.timestamp);
  if (state() == State::Began || state() == State::Changed) {
    setState(State::Ended);
  } else if (state() == State::Possible) {
    // The last finger lifted before the pan began, so the gesture fails.
    setState(State::Failed);
  }
}

void PanGestureRecognizer::reset() {
  // Clears the centroid, the accumulation, the offset and the samples, so the next gesture starts
  // from zero.
  centroid_ = Point();
  accumulated_ = Point();
  offset_ = Point();
  samples_.clear();
}

}  // namespace kit
