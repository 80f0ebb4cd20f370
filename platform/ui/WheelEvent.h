#pragma once

#include "platform/graphics/Geometry.h"

namespace kit {

class View;

// A turn of the mouse wheel or a touchpad's two-finger scroll over the window.
struct WheelEvent {
  // Where the pointer is, in window points.
  Point location;
  // How far the content under the pointer should move, in points: positive towards its end (down,
  // right), as a finger moving up or left would drag it.
  Point delta;
  // Fine steps from a touchpad (or a wheel of high resolution) that come in quick runs, rather
  // than whole notches of a wheel.
  bool continuous = false;
};

// Offers the wheel to the view under its location in the root's tree, then to each superview in
// turn with what the views below left over, until none is left (View::scrollWheel). Returns
// whether any view used some of it.
bool dispatchWheel(View& root, const WheelEvent& event);

}  // namespace kit
