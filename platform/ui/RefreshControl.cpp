/*
 * Holds what the refresh header and footer share. The constructor makes a strip of the given
 * height that follows the superview's width. setState redraws and relays out only on a real
 * change, runAction calls the action, and drawArrow strokes the arrow both subclasses paint.
 */
#include "platform/ui/RefreshControl.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Path.h"
#include "platform/ui/ScrollView.h"

namespace kit {

RefreshControl::RefreshControl(double height, Action action) : View(Rect(0, 0, 0, height)), action_(std::move(action)) {
  setAutoresizingMask(FlexibleWidth);
  setBackgroundColor(Color::clearColor());
}

// Null when the control has no superview or the superview is not a ScrollView.
ScrollView* RefreshControl::scrollView() const { return dynamic_cast<ScrollView*>(superviewPointer()); }

void RefreshControl::setState(State state) {
  if (state_ == state) return;
  state_ = state;
  setNeedsLayout();
  setNeedsDisplay();
}

void RefreshControl::endRefreshing() { setState(State::Idle); }

void RefreshControl::runAction() {
  // The action may drop the last reference to this control (a screen tearing down).
  const auto keep = sharedView();
  // Called through a copy, so an action that replaces itself through setRefreshingAction does not
  // destroy the function while it runs.
  const Action action = action_;
  if (action) action();
}

void RefreshControl::drawArrow(DrawingContext& context, Point c, bool up, const Color& color) {
  // dir flips every y offset: the head always sits at c.y + 9 × dir, so the tip is at c.y − 9
  // pointing up and at c.y + 9 pointing down.
  const double dir = up ? -1 : 1;
  Path shaft;
  shaft.moveTo(Point(c.x, c.y - 9 * dir));
  shaft.addLineTo(Point(c.x, c.y + 9 * dir));
  Path head;
  head.moveTo(Point(c.x - 6, c.y + 3 * dir));
  head.addLineTo(Point(c.x, c.y + 9 * dir));
  head.addLineTo(Point(c.x + 6, c.y + 3 * dir));
  context.save();
  context.setStrokeColor(color);
  context.setLineWidth(2);
  context.setLineCap(LineCap::Round);
  context.setLineJoin(LineJoin::Round);
  context.stroke(shaft);
  context.stroke(head);
  context.restore();
}

}  // namespace kit
