/*
 * A point counts as inside when it lies in the view's own bounds or within the frame of any shown
 * subview that takes touches.
 */
#include "ui/PopupCardBackView.h"

bool PopupCardBackView::pointInside(kit::Point point, const kit::Event* event) const {
  if (kit::View::pointInside(point, event)) return true;
  for (const auto& subview : subviews()) {
    if (!subview->isHidden() && subview->isUserInteractionEnabled() && subview->frame().contains(point)) return true;
  }
  return false;
}
