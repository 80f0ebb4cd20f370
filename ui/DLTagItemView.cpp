/*
 * Styles a bordered, centred label once at construction, keeps its corners at half its height on
 * every layout, and pads the label's own fitted size for both sizing queries.
 */
#include "ui/DLTagItemView.h"

DLTagItemView::DLTagItemView(const kit::Rect& frame) : kit::Label(frame) { commonSetup(); }

void DLTagItemView::commonSetup() {
  // Nothing has set borderColor_ yet when the constructor runs, so the border starts in the
  // label's text colour.
  layer()->setBorderColor(borderColor_.value_or(textColor()));
  layer()->setBorderWidth(1.0);
  layer()->setCornerRadius(5.0);
  setTextAlignment(kit::TextAlignment::Center);
  setClipsToBounds(true);
}

void DLTagItemView::setBorderColor(const kit::Color& color) {
  borderColor_ = color;
  layer()->setBorderColor(color);
}

void DLTagItemView::setTextColor(const kit::Color& color) { kit::Label::setTextColor(color); }

void DLTagItemView::layoutSubviews() {
  kit::Label::layoutSubviews();
  layer()->setCornerRadius(bounds().height() / 2);
}

kit::Size DLTagItemView::intrinsicContentSize() const { return sizeThatFits(kit::Size()); }

kit::Size DLTagItemView::sizeThatFits(kit::Size size) const {
  const kit::Size fitted = kit::Label::sizeThatFits(size);
  // A text that fits in 40 by 18 answers 50 by 20.
  return kit::Size(fitted.width + 10, fitted.height + 2);
}
