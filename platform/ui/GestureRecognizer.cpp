/*
 * Holds a recogniser's handlers, state and watched touches. While an arena is attached during
 * touch handling, setState hands the change to GestureArena::request to be settled against other
 * recognisers; otherwise the state is applied directly and handlers run at once.
 */
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

#include "platform/ui/GestureArena.h"
#include "platform/ui/View.h"

namespace kit {

GestureRecognizer::GestureRecognizer() = default;

GestureRecognizer::GestureRecognizer(Action action) { addTarget(std::move(action)); }

GestureRecognizer::~GestureRecognizer() = default;

GestureRecognizer::ActionToken GestureRecognizer::addTarget(Action action) {
  // Tokens start at 1 and an empty action gets 0, so 0 never names a target.
  if (!action) return 0;
  const ActionToken token = nextToken_++;
  targets_.push_back({token, std::move(action)});
  return token;
}

void GestureRecognizer::removeTarget(ActionToken token) {
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [&](const auto& t) { return t.token == token; }),
                 targets_.end());
}

void GestureRecognizer::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (enabled) return;
  if (state_ == State::Began || state_ == State::Changed) {
    setState(State::Cancelled);
  } else if (state_ == State::Possible && !arena_.expired()) {
    setState(State::Failed);
  }
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other) {
  // Null and self are ignored; the same recogniser may be added more than once.
  if (!other || other.get() == this) return;
  requirements_.push_back(other);
}

Point GestureRecognizer::locationInView(const View* view) const {
  Point p = lastLocation_;
  if (!touches_.empty()) {
    p = Point();
    // The centroid of the watched touches: touches at (0,0) and (10,20) give (5,10).
    for (const auto& t : touches_) p = p + t->locationInWindow();
    p = p * (1.0 / double(touches_.size()));
  }
  return view ? view->convertPointFrom(p, nullptr) : p;
}

Point GestureRecognizer::locationOfTouch(size_t index, const View* view) const {
  // An index past the last touch falls back to the centroid.
  if (index >= touches_.size()) return locationInView(view);
  return touches_[index]->locationInView(view);
}

void GestureRecognizer::touchesCancelled(const TouchSet&, const Event&) {
  if (state_ == State::Began || state_ == State::Changed) {
    setState(State::Cancelled);
  } else if (state_ == State::Possible) {
    setState(State::Failed);
  }
}

void GestureRecognizer::attachToView(View* view) {
  // Moving to another view detaches from the old one first, taking it out of any arena.
  if (view_ && view_ != view) detachFromView(view_);
  view_ = view;
}

void GestureRecognizer::detachFromView(View* view) {
  if (view_ != view) return;
  if (const auto arena = arena_.lock()) arena->forget(*this);
  view_ = nullptr;
  if (state_ != State::Possible) goBackToPossible();
}

void GestureRecognizer::setState(State state) {
  if (const auto arena = arena_.lock()) {
    arena->request(*this, state);
    return;
  }
  // Outside any touch handling the state is applied as asked, and a finished gesture starts
  // over at once.
  if (state == state_ && state != State::Changed) return;
  if (state_ == State::Possible && (state == State::Changed || state == State::Cancelled)) return;
  if (state_ != State::Possible && state_ != State::Began && state_ != State::Changed) return;
  applyState(state);
  if (state != State::Failed) sendActions();
  if (state == State::Ended || state == State::Cancelled || state == State::Failed) goBackToPossible();
}

void GestureRecognizer::applyState(State state) { state_ = state; }

void GestureRecognizer::sendActions() {
  // Tokens are snapshotted so handlers may add or remove targets: removed ones are skipped, added
  // ones wait for the next call, and the action is copied before it runs so a handler can remove
  // itself.
  const auto keep = weak_from_this().lock();
  std::vector<ActionToken> due;
  for (const auto& t : targets_) due.push_back(t.token);
  for (ActionToken token : due) {
    const auto it = std::find_if(targets_.begin(), targets_.end(), [&](const auto& t) { return t.token == token; });
    if (it == targets_.end()) continue;
    const Action action = it->action;
    action(*this);
  }
}

void GestureRecognizer::goBackToPossible() {
  state_ = State::Possible;
  pending_.reset();
  touches_.clear();
  reset();
}

}  // namespace kit
