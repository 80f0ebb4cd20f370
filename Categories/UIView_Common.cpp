/*
 * Reads and writes single parts of a view's frame, and finds the controller above a view. Each
 * setter copies the frame, changes one field and passes the whole frame to setFrame, so one call
 * makes one frame write. The centre setters turn the centre into an edge using the current width
 * or height, then go through setLeft or setTop. The controller search follows nextResponder links
 * and dynamic-casts each one.
 */
#include "Categories/UIView_Common.h"

#include "platform/ui/ViewController.h"

namespace UIView_Common {

kit::Point origin(const kit::View& view) { return view.frame().origin; }

void setOrigin(kit::View& view, kit::Point origin) {
  kit::Rect frame = view.frame();
  frame.origin = origin;
  view.setFrame(frame);
}

kit::Size size(const kit::View& view) { return view.frame().size; }

void setSize(kit::View& view, kit::Size size) {
  kit::Rect frame = view.frame();
  frame.size = size;
  view.setFrame(frame);
}

double width(const kit::View& view) { return view.frame().width(); }

void setWidth(kit::View& view, double width) {
  kit::Rect frame = view.frame();
  frame.size.width = width;
  view.setFrame(frame);
}

double height(const kit::View& view) { return view.frame().height(); }

void setHeight(kit::View& view, double height) {
  kit::Rect frame = view.frame();
  frame.size.height = height;
  view.setFrame(frame);
}

double left(const kit::View& view) { return view.frame().x(); }

void setLeft(kit::View& view, double x) {
  kit::Rect frame = view.frame();
  frame.origin.x = x;
  view.setFrame(frame);
}

double top(const kit::View& view) { return view.frame().y(); }

void setTop(kit::View& view, double y) {
  kit::Rect frame = view.frame();
  frame.origin.y = y;
  view.setFrame(frame);
}

double right(const kit::View& view) { return view.frame().x() + view.frame().width(); }

void setRight(kit::View& view, double right) {
  kit::Rect frame = view.frame();
  // Width comes from the same copied frame. Example: width 40 and setRight(100) put x at 60, and
  // the width stays 40.
  frame.origin.x = right - frame.width();
  view.setFrame(frame);
}

double bottom(const kit::View& view) { return view.frame().y() + view.frame().height(); }

void setBottom(kit::View& view, double bottom) {
  kit::Rect frame = view.frame();
  frame.origin.y = bottom - frame.height();
  view.setFrame(frame);
}

double centerX(const kit::View& view) { return left(view) + width(view) * 0.5; }

// Example: left 10 and width 40 give centre 30. setCenterX(50) then sets left to 30, and the width
// is untouched.
void setCenterX(kit::View& view, double centerX) { setLeft(view, centerX - width(view) * 0.5); }

double centerY(const kit::View& view) { return top(view) + height(view) * 0.5; }

void setCenterY(kit::View& view, double centerY) { setTop(view, centerY - height(view) * 0.5); }

std::shared_ptr<kit::ViewController> viewController(const kit::View& view) {
  // The walk starts at the next responder, not at the view. It stops at the first responder that
  // casts to a controller, or ends when the chain yields null.
  for (auto responder = view.nextResponder(); responder; responder = responder->nextResponder()) {
    if (auto controller = std::dynamic_pointer_cast<kit::ViewController>(responder)) return controller;
  }
  return nullptr;
}

}  // namespace UIView_Common
