/*
 * Turns any background colour the view is given, at construction or later, into its layer's border
 * colour and keeps the fill clear.
 */
#include "ui/HairlineView.h"

#include "platform/graphics/Screen.h"

HairlineView::HairlineView(const kit::Rect& frame, std::optional<kit::Color> background) : kit::View(frame) {
  kit::View::setBackgroundColor(std::move(background));
  commonInit();
}

void HairlineView::commonInit() {
  if (const auto& background = kit::View::backgroundColor()) layer()->setBorderColor(*background);
  // On a 2x screen the border is 1/2 × 0.5 = 0.25 points.
  layer()->setBorderWidth((1.0 / kit::Screen::main().scale()) * 0.5);
  kit::View::setBackgroundColor(kit::Color::clearColor());
}

void HairlineView::setBackgroundColor(std::optional<kit::Color> color) {
  if (color) layer()->setBorderColor(*color);
  kit::View::setBackgroundColor(kit::Color::clearColor());
}
