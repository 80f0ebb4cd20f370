/*
 * Routes each finger's touch first to the recognisers of the touched view and its ancestors, then
 * to that view, and decides which recogniser wins. began, moved, ended and cancelled each find or
 * build a Record, deliver the step, and at the outermost depth call settle, which returns finished
 * or detached recognisers to Possible. Recognisers reach request through setState. tryRecognize
 * weighs requirements, delegates and recognisers that have already recognised; it parks a request
 * in pending_ while a required recogniser is still possible, and fail or forget resumes those
 * parked requests. depth_ counts nested entries so that resetting waits until the outermost step
 * returns.
 */
#include "platform/ui/GestureArena.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/View.h"

namespace kit {

namespace {

using State = GestureRecognizer::State;

// A touch that starts this soon and this near after the last tap counts as the next tap.
constexpr double kMultiTapInterval = 0.35;
constexpr double kMultiTapDistance = 45;
// A touch that moved further than this is no tap.
constexpr double kTapSlop = 10;

bool isFinal(State s) { return s == State::Ended || s == State::Cancelled || s == State::Failed; }

// Began and Changed count as recognised as well as Ended, so a running continuous gesture blocks
// related recognisers and fails those that require it to fail.
bool hasRecognized(State s) { return s == State::Began || s == State::Changed || s == State::Ended; }

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Depth counter so that recognisers reset only once the step that finished them is over.
struct Depth {
  // Each entry point holds one of these, so depth_ is 1 only in the outermost call; a request made
  // from inside a handler leaves settle to the outer step.
  explicit Depth(int& d) : depth(d) { ++depth; }
  ~Depth() { --depth; }
  int& depth;
};

}  // namespace

// Linear search; there is at most one record per finger because began cancels an existing one
// first.
std::shared_ptr<GestureArena::Record> GestureArena::find(int finger) const {
  for (const auto& r : records_) {
    if (r->finger == finger) return r;
  }
  return nullptr;
}

std::shared_ptr<GestureArena::Record> GestureArena::recordOf(const Touch* touch) const {
  for (const auto& r : records_) {
    if (r->touch.get() == touch) return r;
  }
  return nullptr;
}

std::shared_ptr<View> GestureArena::touchedView(int finger) const {
  const auto r = find(finger);
  return r ? r->view : nullptr;
}

// The event lists the touches of every live record, not only the one that changed.
Event GestureArena::makeEvent(double now) const {
  Event event;
  event.timestamp = now;
  for (const auto& r : records_) event.allTouches.push_back(r->touch);
  return event;
}

// --- Fingers ---

void GestureArena::began(int finger, Point location) {
  // A finger that starts again before it ended is cancelled first, so one finger never has two
  // records.
  if (find(finger)) cancelled(finger);
  const auto root = root_.lock();
  if (!root) return;
  // Holding self keeps the arena alive while handlers run, even if a handler releases it.
  const auto self = shared_from_this();
  const Depth depth(depth_);
  const double now = RunLoop::main().now();
  // The window location is converted into the root's space for hit testing; with no hit view the
  // touch gets no record and later steps for that finger are ignored.
  auto hit = root->hitTest(root->convertPointFrom(location, nullptr), nullptr);
  if (!hit) return;

  int tapCount = 1;
  // Example: last tap at t=1.0 at (100,100) with count 1; a touch at t=1.2 at (120,110) is about
  // 22.4 away and 0.2 later, so its count is 2. lastTapCount_ of 0 means the last lift was no tap
  // and the count starts at 1.
  if (lastTapCount_ > 0 && now - lastTapTime_ <= kMultiTapInterval &&
      distance(location, lastTapPoint_) <= kMultiTapDistance) {
    tapCount = lastTapCount_ + 1;
  }
  auto record = std::make_shared<Record>();
  record->finger = finger;
  record->touch = std::make_shared<Touch>(location, hit, now, tapCount);
  record->view = hit;
  record->start = location;
  // Walking up the superview chain puts the innermost view's recognisers first; disabled or
  // finished ones are skipped, and a delegate may refuse the touch.
  for (View* v = hit.get(); v; v = v->superviewPointer()) {
    const auto recognizers = v->gestureRecognizers();
    for (const auto& g : recognizers) {
      if (!g->isEnabled() || isFinal(g->state())) continue;
      if (const auto d = g->delegate(); d && !d->shouldReceiveTouch(*g, *record->touch)) continue;
      record->recognizers.push_back(g);
    }
  }
  // The record is added before delivery so the event built in deliver already includes the new
  // touch.
  records_.push_back(record);
  for (const auto& g : record->recognizers) {
    g->touches_.push_back(record->touch);
    g->arena_ = self;
    // The isActive check keeps each recogniser in active_ once, however many fingers it watches.
    if (!isActive(g.get())) active_.push_back(g);
  }
  deliver(record, Phase::Began);
  if (depth_ == 1) settle();
}

void GestureArena::moved(int finger, Point location) {
  const auto record = find(finger);
  if (!record) return;
  const auto self = shared_from_this();
  const Depth depth(depth_);
  record->touch->moveTo(location, RunLoop::main().now());
  record->touch->setPhase(Touch::Phase::Moved);
  deliver(record, Phase::Moved);
  if (depth_ == 1) settle();
}

void GestureArena::ended(int finger, Point location) {
  const auto record = find(finger);
  if (!record) return;
  const auto self = shared_from_this();
  const Depth depth(depth_);
  const double now = RunLoop::main().now();
  // The lift is a step of its own in time, also where the finger did not move.
  record->touch->moveTo(location, now);
  record->touch->setPhase(Touch::Phase::Ended);
  deliver(record, Phase::Ended);
  // Example: start (50,50), lift (56,58) is exactly 10 away and counts as a tap; anything further
  // breaks the tap chain.
  if (distance(record->start, location) <= kTapSlop) {
    lastTapTime_ = now;
    lastTapPoint_ = location;
    lastTapCount_ = record->touch->tapCount();
  } else {
    lastTapCount_ = 0;
  }
  // finish comes after deliver so recognisers handle the end while the touch is still in their
  // touches_.
  finish(record);
  if (depth_ == 1) settle();
}

void GestureArena::cancelled(int finger) {
  const auto record = find(finger);
  if (!record) return;
  const auto self = shared_from_this();
  const Depth depth(depth_);
  record->touch->setPhase(Touch::Phase::Cancelled);
  deliver(record, Phase::Cancelled);
  lastTapCount_ = 0;
  finish(record);
  if (depth_ == 1) settle();
}

void GestureArena::cancelAll() {
  // Iterates a copy because each cancelled call erases from records_.
  const auto records = records_;
  for (const auto& r : records) cancelled(r->finger);
}

void GestureArena::deliver(const std::shared_ptr<Record>& record, Phase phase) {
  const Event event = makeEvent(record->touch->timestamp());
  const TouchSet touches{record->touch};
  // A copy, because a handler may detach a recogniser and forget would erase it from
  // record->recognizers mid-loop.
  const auto recognizers = record->recognizers;
  for (const auto& g : recognizers) {
    if (!g->view() || !g->isEnabled() || isFinal(g->state())) continue;
    switch (phase) {
      case Phase::Began: g->touchesBegan(touches, event); break;
      case Phase::Moved: g->touchesMoved(touches, event); break;
      case Phase::Ended: g->touchesEnded(touches, event); break;
      case Phase::Cancelled: g->touchesCancelled(touches, event); break;
    }
  }
  // toView is cleared once a recogniser took the touch, after which the view gets no further
  // steps.
  if (!record->toView) return;
  View& view = *record->view;
  switch (phase) {
    case Phase::Began:
      // viewBegan lets takeTouchesFromViews send touchesCancelled only to a view that saw the
      // touch begin.
      record->viewBegan = true;
      view.touchesBegan(touches, event);
      break;
    case Phase::Moved: view.touchesMoved(touches, event); break;
    case Phase::Ended: view.touchesEnded(touches, event); break;
    case Phase::Cancelled: view.touchesCancelled(touches, event); break;
  }
}

// The touch is over: recognisers stop watching it; with no finger left, recognisers still
// possible that expect nothing more (and wait for no other) have failed.
void GestureArena::finish(const std::shared_ptr<Record>& record) {
  for (const auto& g : record->recognizers) {
    auto& touches = g->touches_;
    const auto it = std::find(touches.begin(), touches.end(), record->touch);
    if (it == touches.end()) continue;
    // The centre is saved before the touch is removed, so locationInView still reports where the
    // touches were once none remain.
    g->lastLocation_ = g->locationInView(nullptr);
    touches.erase(it);
  }
  records_.erase(std::remove(records_.begin(), records_.end(), record), records_.end());
  // Recognisers are failed only after the last finger lifts; one waiting on a requirement or
  // expecting more taps stays possible.
  if (!records_.empty()) return;
  const auto active = active_;
  for (const auto& g : active) {
    if (g->state() == State::Possible && g->touches_.empty() && !g->pending_ && !g->awaitsFurtherTouches()) {
      fail(*g);
    }
  }
}

// --- Settling ---

bool GestureArena::isActive(const GestureRecognizer* recognizer) const {
  return std::any_of(active_.begin(), active_.end(), [&](const auto& g) { return g.get() == recognizer; });
}

// Two recognisers compete when they share a touch or when one's view contains the other's.
bool GestureArena::related(const GestureRecognizer& a, const GestureRecognizer& b) {
  for (const auto& t : a.touches_) {
    if (std::find(b.touches_.begin(), b.touches_.end(), t) != b.touches_.end()) return true;
  }
  if (!a.view() || !b.view()) return false;
  return a.view()->isDescendantOf(b.view()) || b.view()->isDescendantOf(a.view());
}

bool GestureArena::simultaneous(GestureRecognizer& a, GestureRecognizer& b) {
  if (const auto d = a.delegate(); d && d->shouldRecognizeSimultaneously(a, b)) return true;
  if (const auto d = b.delegate(); d && d->shouldRecognizeSimultaneously(b, a)) return true;
  return false;
}

// An expired requirement locks to null and never matches.
bool GestureArena::dependsOn(const GestureRecognizer& waiting, const GestureRecognizer& other) {
  return std::any_of(waiting.requirements_.begin(), waiting.requirements_.end(),
                     [&](const auto& weak) { return weak.lock().get() == &other; });
}

void GestureArena::request(GestureRecognizer& g, State state) {
  const auto keep = g.shared_from_this();
  const auto self = shared_from_this();
  const Depth depth(depth_);
  const State current = g.state();
  // From Possible, Failed and Cancelled both fail, Began and Ended are settled through
  // tryRecognize, and Changed or Possible are ignored.
  if (current == State::Possible) {
    if (state == State::Failed || state == State::Cancelled) {
      fail(g);
    } else if (state == State::Began || state == State::Ended) {
      tryRecognize(g, state);
    }
  } else if (current == State::Began || current == State::Changed) {
    // A running gesture cannot begin again or fail: Began becomes Changed and Failed becomes
    // Cancelled; these are applied without weighing other recognisers.
    if (state == State::Began) state = State::Changed;
    if (state == State::Failed) state = State::Cancelled;
    if (state != State::Possible) {
      g.applyState(state);
      g.sendActions();
    }
  }
  if (depth_ == 1) settle();
}

void GestureArena::tryRecognize(GestureRecognizer& g, State state) {
  if (!g.isEnabled() || !g.view()) {
    fail(g);
    return;
  }
  // A required recogniser that has recognised fails this one; one still possible and active parks
  // the request in pending_ until it fails. An inactive one is not watching touches and does not
  // block.
  for (const auto& weak : g.requirements_) {
    const auto other = weak.lock();
    if (!other || other.get() == &g) continue;
    if (hasRecognized(other->state())) {
      fail(g);
      return;
    }
    if (other->state() == State::Possible && isActive(other.get())) {
      g.pending_ = state;
      return;
    }
  }
  g.pending_.reset();
  // Any enabled control under one of its touches, other than its own view, makes it fail.
  if (g.yieldsToControls()) {
    for (const auto& touch : g.touches_) {
      const auto touched = touch->view();
      const auto* control = dynamic_cast<const Control*>(touched.get());
      if (control && control->isEnabled() && touched.get() != g.view()) {
        fail(g);
        return;
      }
    }
  }
  // Its own veto is asked before the delegate.
  if (!g.shouldBegin()) {
    fail(g);
    return;
  }
  if (const auto d = g.delegate(); d && !d->gestureRecognizerShouldBegin(g)) {
    fail(g);
    return;
  }
  // Iterates a copy because handlers run from here may change active_.
  const auto active = active_;
  for (const auto& other : active) {
    // A related recogniser that already recognised fails this one, unless a delegate allows both
    // or either side declines to prevent or be prevented.
    if (other.get() == &g || !related(g, *other) || !hasRecognized(other->state())) continue;
    if (simultaneous(g, *other)) continue;
    if (other->canPreventGestureRecognizer(g) && g.canBePreventedByGestureRecognizer(*other)) {
      fail(g);
      return;
    }
  }

  // The state is set before others are failed, so a waiter resumed by those failures sees this one
  // as recognised in its own checks.
  g.applyState(state);
  for (const auto& other : active) {
    if (other.get() == &g || other->state() != State::Possible || !related(g, *other)) continue;
    if (simultaneous(g, *other)) continue;
    if (g.canPreventGestureRecognizer(*other) && other->canBePreventedByGestureRecognizer(g)) fail(*other);
  }
  // Touches are taken from views before the handlers run.
  if (g.cancelsTouchesInView()) takeTouchesFromViews(g);
  g.sendActions();
  // Recognisers parked until this one failed can no longer go ahead, since it recognised.
  for (const auto& other : active_) {
    if (other.get() != &g && other->pending_ && dependsOn(*other, g) && other->state() == State::Possible) {
      fail(*other);
    }
  }
}

void GestureArena::fail(GestureRecognizer& g) {
  // Only a possible recogniser can fail, so repeated calls do nothing.
  if (g.state() != State::Possible) return;
  g.pending_.reset();
  g.applyState(State::Failed);
  // Those that waited for this one to fail may go ahead now.
  const auto active = active_;
  // Each waiter parked on this one retries with the state it originally asked for.
  for (const auto& other : active) {
    if (other.get() == &g || !other->pending_ || !dependsOn(*other, g)) continue;
    const State wanted = *other->pending_;
    other->pending_.reset();
    if (other->state() == State::Possible) tryRecognize(*other, wanted);
  }
}

void GestureArena::takeTouchesFromViews(GestureRecognizer& g) {
  const auto touches = g.touches_;
  for (const auto& touch : touches) {
    const auto record = recordOf(touch.get());
    // A touch already taken is skipped; a view that never saw it begin gets no cancel.
    if (!record || !record->toView) continue;
    record->toView = false;
    if (!record->viewBegan) continue;
    const Event event = makeEvent(touch->timestamp());
    record->view->touchesCancelled(TouchSet{touch}, event);
  }
}

void GestureArena::forget(GestureRecognizer& g) {
  for (const auto& r : records_) {
    r->recognizers.erase(
        std::remove_if(r->recognizers.begin(), r->recognizers.end(), [&](const auto& x) { return x.get() == &g; }),
        r->recognizers.end());
  }
  active_.erase(std::remove_if(active_.begin(), active_.end(), [&](const auto& x) { return x.get() == &g; }),
                active_.end());
  g.touches_.clear();
  g.arena_.reset();
  // Those waiting for it to fail wait no longer: it takes no further part.
  const Depth depth(depth_);
  const auto active = active_;
  for (const auto& other : active) {
    if (!other->pending_ || !dependsOn(*other, g)) continue;
    const State wanted = *other->pending_;
    other->pending_.reset();
    if (other->state() == State::Possible) tryRecognize(*other, wanted);
  }
  if (depth_ == 1) settle();
}

// Recognisers that are done and hold no touches start over.
void GestureArena::settle() {
  const auto active = active_;
  for (const auto& g : active) {
    const bool done = isFinal(g->state()) && g->touches_.empty();
    // A recogniser with no view leaves active_ even when not finished.
    if (!done && g->view()) continue;
    active_.erase(std::remove(active_.begin(), active_.end(), g), active_.end());
    g->arena_.reset();
    // goBackToPossible also clears its touches and pending request and calls the subclass reset.
    g->goBackToPossible();
  }
}

}  // namespace kit
