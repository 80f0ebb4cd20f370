/*
 * Turns touch phases into control events and calls the handlers registered for them. A touch sets
 * the tracking, inside and highlighted flags and calls the subclass tracking hooks. It then sends
 * TouchDown, drag, up or cancel bits through sendActionsForControlEvents, which matches them
 * against registrations kept by token. Touches go to the View implementation instead while the
 * control is disabled, and only the first touch of a set is looked at.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace kit {

namespace {
// How far beyond its bounds a touch still counts as inside a control.
constexpr double kTouchTolerance = 70;
}  // namespace

Control::Control(const Rect& frame) : View(frame) {}

void Control::setEnabled(bool enabled) {
  // Returning early on no change means stateDidChange and the redraw happen only when the value
  // really changes.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Disabling during a touch drops tracking and highlight directly, so stateDidChange runs once,
  // not twice.
  if (!enabled_) {
    tracking_ = false;
    highlighted_ = false;
  }
  stateDidChange();
  setNeedsDisplay();
}

void Control::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  stateDidChange();
  setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  stateDidChange();
  setNeedsDisplay();
}

// For example, highlighted and selected while enabled gives 1 | 4 = 5.
unsigned Control::state() const {
  unsigned s = Normal;
  if (highlighted_) s |= Highlighted;
  if (!enabled_) s |= Disabled;
  if (selected_) s |= Selected;
  return s;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a) {
  horizontal_ = a;
  setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment a) {
  vertical_ = a;
  setNeedsLayout();
}

Control::ActionToken Control::addTarget(unsigned events, Action action) {
  // Token 0 means nothing was registered; real tokens start at 1 and each registration takes the
  // next one.
  if (!action || events == 0) return 0;
  const ActionToken token = nextToken_++;
  actions_.push_back({token, events, std::move(action)});
  return token;
}

void Control::removeTarget(ActionToken token) {
  actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [&](const auto& r) { return r.token == token; }),
                 actions_.end());
}

void Control::removeTargets(unsigned events) {
  // Only the given bits are cleared, and a registration is dropped once it has none left. A
  // handler for TouchDown | ValueChanged survives removeTargets(ValueChanged) and still fires on
  // TouchDown.
  for (auto& r : actions_) r.events &= ~events;
  actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [](const auto& r) { return r.events == 0; }),
                 actions_.end());
}

void Control::sendActionsForControlEvents(unsigned events) {
  // Handlers may remove themselves or others, or drop the last reference to this control.
  const std::shared_ptr<View> keepAlive = sharedView();
  // Tokens are collected first because handlers may add or erase registrations, which would
  // invalidate an iterator over actions_.
  std::vector<ActionToken> due;
  for (const auto& r : actions_) {
    if (r.events & events) due.push_back(r.token);
  }
  for (ActionToken token : due) {
    // Each token is looked up again, so a handler removed, or unsubscribed from these events, by
    // an earlier handler is skipped.
    const auto it = std::find_if(actions_.begin(), actions_.end(), [&](const auto& r) { return r.token == token; });
    if (it == actions_.end() || !(it->events & events)) continue;
    // The action is copied so it stays callable even if it erases its own registration while
    // running.
    const Action action = it->action;
    action(*this);
  }
}

unsigned Control::allControlEvents() const {
  unsigned all = 0;
  for (const auto& r : actions_) all |= r.events;
  return all;
}

size_t Control::actionCount(unsigned events) const {
  return size_t(std::count_if(actions_.begin(), actions_.end(), [&](const auto& r) { return r.events & events; }));
}

bool Control::isInsideForTracking(Point point) const {
  // Bounds of 0,0,100,44 accept points in the rect -70,-70,240,184.
  const Rect b = bounds().standardized();
  return Rect(b.x() - kTouchTolerance, b.y() - kTouchTolerance, b.width() + 2 * kTouchTolerance,
              b.height() + 2 * kTouchTolerance)
      .contains(point);
}

void Control::touchesBegan(const TouchSet& touches, const Event& event) {
  if (!enabled_ || touches.empty()) {
    View::touchesBegan(touches, event);
    return;
  }
  const Touch& touch = *touches.front();
  const std::shared_ptr<View> keepAlive = sharedView();
  tracking_ = true;
  touchInside_ = true;
  setHighlighted(true);
  // tracking_ is set before the hook so the hook sees isTracking. A false return only stops later
  // continueTracking calls; TouchDown is still sent and the highlight stays.
  if (!beginTracking(touch, event)) tracking_ = false;
  unsigned events = TouchDown;
  if (touch.tapCount() > 1) events |= TouchDownRepeat;
  sendActionsForControlEvents(events);
}

void Control::touchesMoved(const TouchSet& touches, const Event& event) {
  if (!enabled_ || touches.empty()) {
    View::touchesMoved(touches, event);
    return;
  }
  const Touch& touch = *touches.front();
  const std::shared_ptr<View> keepAlive = sharedView();
  // Enter and exit bits are added only on crossing: going from inside to outside sends
  // TouchDragOutside | TouchDragExit.
  const bool inside = isInsideForTracking(touch.locationInView(this));
  const bool wasInside = touchInside_;
  touchInside_ = inside;
  setHighlighted(inside);
  if (tracking_ && !continueTracking(touch, event)) tracking_ = false;
  unsigned events = inside ? TouchDragInside : TouchDragOutside;
  if (inside && !wasInside) events |= TouchDragEnter;
  if (!inside && wasInside) events |= TouchDragExit;
  sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event& event) {
  if (!enabled_ || touches.empty()) {
    View::touchesEnded(touches, event);
    return;
  }
  const Touch& touch = *touches.front();
  const std::shared_ptr<View> keepAlive = sharedView();
  const bool inside = isInsideForTracking(touch.locationInView(this));
  touchInside_ = inside;
  // touchInside_ keeps the end position while the up handlers run and is cleared only after them.
  setHighlighted(false);
  if (tracking_) endTracking(&touch, &event);
  tracking_ = false;
  sendActionsForControlEvents(inside ? TouchUpInside : TouchUpOutside);
  touchInside_ = false;
}

void Control::touchesCancelled(const TouchSet& touches, const Event& event) {
  // Unlike the other phases, this one does not pass an empty touch set on to the View
  // implementation.
  if (!enabled_) {
    View::touchesCancelled(touches, event);
    return;
  }
  const std::shared_ptr<View> keepAlive = sharedView();
  setHighlighted(false);
  if (tracking_) cancelTracking(&event);
  tracking_ = false;
  touchInside_ = false;
  sendActionsForControlEvents(TouchCancel);
}

}  // namespace kit
