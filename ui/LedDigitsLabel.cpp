#include "ui/LedDigitsLabel.h"

#include "platform/graphics/SegmentDisplay.h"

void LedDigitsLabel::paint(kit::DrawingContext& context) const {
  if (!font().isSegmentDisplay() || attributedText()) {
    kit::Label::paint(context);
    return;
  }
  // Digits as tall as the face's capitals.
  kit::SegmentDisplay::draw(context, text(), bounds(), font().capHeight(), textColor(), textAlignment());
}

bool LedDigitsLabel::paintsContent() const {
  return font().isSegmentDisplay() && !attributedText() ? !text().isEmpty() : kit::Label::paintsContent();
}

kit::Rect LedDigitsLabel::paintExtent() const {
  // Segments lean to the right a little past the text's cells.
  return font().isSegmentDisplay() ? bounds().insetBy(-font().pointSize() * 0.2, 0) : kit::Label::paintExtent();
}
