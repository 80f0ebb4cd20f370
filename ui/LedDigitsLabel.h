#pragma once

#include "platform/ui/Label.h"

// A label whose text, in a segment-display face ("DBLCDTempBlack"), is drawn as the segments of
// a seven-segment display; in any other face it is an ordinary label.
class LedDigitsLabel : public kit::Label {
public:
  using kit::Label::Label;

  void paint(kit::DrawingContext& context) const override;
  [[nodiscard]] bool paintsContent() const override;
  [[nodiscard]] kit::Rect paintExtent() const override;
};
