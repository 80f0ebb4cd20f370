#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

namespace kit {
class ViewController;
}

// Single edges and measures of a view's frame (in its superview's space), a search for a
// descendant of a class and the controller that owns a view. Every setter reads the frame,
// changes its one part and writes the whole frame back, so the other parts keep their values.
namespace UIView_Common {

[[nodiscard]] kit::Point origin(const kit::View& view);
void setOrigin(kit::View& view, kit::Point origin);
[[nodiscard]] kit::Size size(const kit::View& view);
void setSize(kit::View& view, kit::Size size);
[[nodiscard]] double width(const kit::View& view);
void setWidth(kit::View& view, double width);
[[nodiscard]] double height(const kit::View& view);
void setHeight(kit::View& view, double height);
[[nodiscard]] double left(const kit::View& view);
void setLeft(kit::View& view, double x);
[[nodiscard]] double top(const kit::View& view);
void setTop(kit::View& view, double y);
// x + width; setting it moves the view and keeps its width.
[[nodiscard]] double right(const kit::View& view);
void setRight(kit::View& view, double right);
// y + height; setting it moves the view and keeps its height.
[[nodiscard]] double bottom(const kit::View& view);
void setBottom(kit::View& view, double bottom);
[[nodiscard]] double centerX(const kit::View& view);
void setCenterX(kit::View& view, double centerX);
[[nodiscard]] double centerY(const kit::View& view);
void setCenterY(kit::View& view, double centerY);

// The view itself when it is a T, else the first T among its descendants, depth first in
// subview order; none when there is no T.
template <typename T>
[[nodiscard]] std::shared_ptr<T> descendantOrSelfWithClass(const std::shared_ptr<kit::View>& view) {
  if (!view) return nullptr;
  if (auto self = std::dynamic_pointer_cast<T>(view)) return self;
  for (const auto& subview : view->subviews()) {
    if (auto found = descendantOrSelfWithClass<T>(subview)) return found;
  }
  return nullptr;
}

// The nearest controller along the responder chain: a controller's root view answers that
// controller, a view inside it the controller of the nearest enclosing controller view; none
// for a view in no controller's hierarchy.
[[nodiscard]] std::shared_ptr<kit::ViewController> viewController(const kit::View& view);

}  // namespace UIView_Common
