#include "platform/web/PopupPlacement.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// The engine rounds the field's edges to whole pixels of the device scale.
constexpr double kEdgeSlack = 1.5;

bool borders(const Rect& popup, const Rect& field) {
  return std::abs(popup.minY() - field.maxY()) <= kEdgeSlack || std::abs(popup.maxY() - field.minY()) <= kEdgeSlack;
}

}  // namespace

Rect placePopup(const Rect& engine, const std::optional<Rect>& field, const Size& view) {
  const double width = std::abs(engine.width());
  const double height = std::abs(engine.height());
  double x = engine.minX();
  double y = engine.minY();
  if (field && !field->isNull() && borders(engine, *field)) {
    // Across, the engine measures from where it thinks its hidden view is on the desktop, which
    // can be off by the view's place in the window: the field says where its left edge is.
    x = field->minX();
    const double above = std::clamp(field->minY(), 0.0, view.height);
    const double below = std::clamp(view.height - field->maxY(), 0.0, view.height);
    y = height > below && below < above ? field->minY() - height : field->maxY();
  }
  x = std::max(0.0, std::min(x, view.width - width));
  y = std::max(0.0, std::min(y, view.height - height));
  return Rect(x, y, width, height);
}

}  // namespace kit
