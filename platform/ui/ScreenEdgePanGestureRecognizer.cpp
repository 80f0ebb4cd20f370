/*
 * Decides when a touch goes down whether it lies within edgeWidth_ of an allowed edge of the view;
 * if not, the pan fails at once, and otherwise the pan recognizer tracks it.
 */
#include "platform/ui/ScreenEdgePanGestureRecognizer.h"

#include "platform/ui/View.h"

namespace kit {

void ScreenEdgePanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event) {
  // Checked only while every touch of the recognizer arrives in this call, so extra fingers are
  // not checked; left wins over right.
  if (state() == State::Possible && numberOfTouches() == touches.size() && view()) {
    const Point p = locationInView(view());
    const Rect b = view()->bounds();
    startEdge_ = RectEdgeNone;
    if ((edges_ & RectEdgeLeft) && p.x - b.minX() <= edgeWidth_)
      startEdge_ = RectEdgeLeft;
    else if ((edges_ & RectEdgeRight) && b.maxX() - p.x <= edgeWidth_)
      startEdge_ = RectEdgeRight;
    if (startEdge_ == RectEdgeNone) {
      setState(State::Failed);
      return;
    }
  }
  PanGestureRecognizer::touchesBegan(touches, event);
}

void ScreenEdgePanGestureRecognizer::reset() {
  PanGestureRecognizer::reset();
  startEdge_ = RectEdgeNone;
}

// With no gate set, the pan may begin.
bool ScreenEdgePanGestureRecognizer::shouldBegin() { return !gate_ || gate_(*this); }

}  // namespace kit
