#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"

namespace kit {

class GestureArena;
class View;

// Delivers the fingers of one screen to a tree of views: a new finger goes to the view that hit
// testing finds under it; every step of a finger goes first to the gesture recognisers of that
// view and its ancestors, then to the view itself, unless a recogniser that recognised took the
// touch from it (the view then got touchesCancelled). The window and the test driver own one
// each and feed it points in the root view's superlayer space (the window's space). Times come
// from the main run loop's clock, so recognisers that wait (long press, double tap) run on it.
class TouchDispatcher {
public:
  explicit TouchDispatcher(const std::shared_ptr<View>& root);
  ~TouchDispatcher();
  TouchDispatcher(const TouchDispatcher&) = delete;
  TouchDispatcher& operator=(const TouchDispatcher&) = delete;

  // A finger is any small number that names the finger for its later steps. A finger already
  // down is lifted (cancelled) before it begins again.
  void touchBegan(int finger, Point location);
  void touchMoved(int finger, Point location);
  void touchEnded(int finger, Point location);
  void touchCancelled(int finger);
  // Cancels every finger that is down (the window lost focus, the screen changed ...).
  void cancelAllTouches();

  [[nodiscard]] bool isTouching() const;
  // The view a finger went down on (none when that finger is not down or hit nothing).
  [[nodiscard]] std::shared_ptr<View> touchedView(int finger) const;

private:
  std::shared_ptr<GestureArena> arena_;
};

}  // namespace kit
