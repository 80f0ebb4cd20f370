#pragma once

#include <QString>

#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextAttributes.h"

namespace kit {

class DrawingContext;

// Text drawn as the seven segments of a display, for faces the substitution table marks as
// segment displays: digits, "-", a few letters (A b C d E F H L o P r U) and spaces each take
// one cell, "." and ":" a narrow one. Other characters leave an empty cell. Segments that are
// off show faintly, as on a real display.
class SegmentDisplay {
public:
  // Segment bits: a top, b upper right, c lower right, d bottom, e lower left, f upper left,
  // g middle. None for a character without a segment form.
  [[nodiscard]] static std::optional<unsigned> segmentsOf(QChar character);
  // The width of the text at the given digit height.
  [[nodiscard]] static double widthOf(const QString& text, double digitHeight);
  // Draws the text with digits of the height, centred vertically in the rectangle and placed
  // across it by the alignment (natural and justified as left).
  static void draw(DrawingContext& context, const QString& text, const Rect& rect, double digitHeight,
                   const Color& color, TextAlignment alignment);
};

}  // namespace kit
