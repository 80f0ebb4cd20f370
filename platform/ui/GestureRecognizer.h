#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/Touch.h"

namespace kit {

class GestureArena;
class GestureRecognizerDelegate;
class View;

// Turns the touches on a view and its subviews into one gesture (a tap, a pan ...) and calls its
// handlers as the gesture goes through its states. Recognisers see each touch before the view
// that was touched; the one that recognises first wins over the others that watch the same
// touches (unless a delegate lets them recognise together), and by default the touched view then
// gets touchesCancelled instead of the rest of the touches.
//
// Discrete gestures go Possible -> Ended (recognised) or Failed; continuous ones go Possible ->
// Began -> Changed ... -> Ended or Cancelled. A recogniser is reset to Possible once its
// touches are gone after a final state. Subclasses watch touches and call setState().
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
  enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
  static constexpr State Recognized = State::Ended;
  using Action = std::function<void(GestureRecognizer& recognizer)>;
  using ActionToken = std::uint64_t;

  GestureRecognizer();
  explicit GestureRecognizer(Action action);
  virtual ~GestureRecognizer();
  GestureRecognizer(const GestureRecognizer&) = delete;
  GestureRecognizer& operator=(const GestureRecognizer&) = delete;

  // --- Handlers ---
  // Called on every state the gesture reports: Began, Changed, Ended and Cancelled.
  ActionToken addTarget(Action action);
  void removeTarget(ActionToken token);

  // --- State ---
  [[nodiscard]] State state() const { return state_; }
  // The view it is attached to (none when detached).
  [[nodiscard]] View* view() const { return view_; }
  [[nodiscard]] bool isEnabled() const { return enabled_; }
  // Disabling a recogniser in the middle of a gesture cancels (or fails) it.
  void setEnabled(bool enabled);
  // Whether the touched view gets touchesCancelled once this recognises (default true).
  [[nodiscard]] bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
  [[nodiscard]] std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
  // This recogniser waits until the other has failed, and fails when the other recognises.
  void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

  // --- The touches it watches ---
  [[nodiscard]] size_t numberOfTouches() const { return touches_.size(); }
  // The centre of its touches in a view's space (none: the window's); with no touches, where the
  // last ones were.
  [[nodiscard]] Point locationInView(const View* view) const;
  [[nodiscard]] Point locationOfTouch(size_t index, const View* view) const;

  // --- Touch handling (subclasses) ---
  virtual void touchesBegan(const TouchSet& touches, const Event& event) {}
  virtual void touchesMoved(const TouchSet& touches, const Event& event) {}
  virtual void touchesEnded(const TouchSet& touches, const Event& event) {}
  // By default a cancelled touch cancels a running gesture and fails a possible one.
  virtual void touchesCancelled(const TouchSet& touches, const Event& event);
  // Clears the subclass's tracking state; called when the recogniser goes back to Possible.
  virtual void reset() {}
  [[nodiscard]] virtual bool canPreventGestureRecognizer(const GestureRecognizer& other) const { return true; }
  [[nodiscard]] virtual bool canBePreventedByGestureRecognizer(const GestureRecognizer& other) const { return true; }
  // A single tap gives way to an enabled control under the finger, as on the platform.
  [[nodiscard]] virtual bool yieldsToControls() const { return false; }
  // True while the recogniser still expects touches after all of its touches ended (a tap
  // counting taps). Others in the possible state fail once no finger is left.
  [[nodiscard]] virtual bool awaitsFurtherTouches() const { return false; }

  // --- Platform ---
  void attachToView(View* view);
  void detachFromView(View* view);

protected:
  // Moves the gesture on. Leaving Possible is settled against the other recognisers first, so
  // the state asked for may end up Failed; read state() afterwards.
  void setState(State state);
  // The recogniser's own veto before its delegate is asked (the scroll view's pan uses it).
  [[nodiscard]] virtual bool shouldBegin() { return true; }
  // Touches are in window space; subclasses may keep their own copy of the last centroid.
  [[nodiscard]] const TouchSet& trackedTouches() const { return touches_; }

private:
  friend class GestureArena;
  void applyState(State state);
  void sendActions();
  void goBackToPossible();

  struct Target {
    ActionToken token;
    Action action;
  };
  std::vector<Target> targets_;
  ActionToken nextToken_ = 1;
  State state_ = State::Possible;
  View* view_ = nullptr;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  std::vector<std::weak_ptr<GestureRecognizer>> requirements_;
  // The touches being watched, in window space.
  TouchSet touches_;
  Point lastLocation_;
  // The state asked for while waiting on a recogniser that has to fail first.
  std::optional<State> pending_;
  std::weak_ptr<GestureArena> arena_;
};

}  // namespace kit
