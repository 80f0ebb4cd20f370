#pragma once

#include <QString>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextAttributes.h"

namespace kit {

// Options of bounding-rectangle measuring (the platform's bit values).
enum TextDrawingOption : unsigned {
  // Lay the text out in lines within the width; without it the text is measured as one line.
  UsesLineFragmentOrigin = 1u << 0,
  UsesFontLeading = 1u << 1,
  TruncatesLastVisibleLine = 1u << 5,
};

// Text measuring with the same layout the labels draw with; results are in points, not rounded.
// Results for plain text are remembered, so measuring the same text again is cheap.
namespace text {

// One line, however long.
[[nodiscard]] Size sizeWithFont(const QString& text, const Font& font);
// Lines wrapped within the width, as many as fit in the height (the first line always counts).
[[nodiscard]] Size sizeWithFont(const QString& text, const Font& font, Size constrained,
                                LineBreakMode mode = LineBreakMode::WordWrap);
// The bounding rectangle of the text at origin (0, 0) by the drawing options.
[[nodiscard]] Rect boundingRect(const AttributedString& text, Size constrained, unsigned options);
[[nodiscard]] Rect boundingRect(const QString& text, Size constrained, unsigned options,
                                const TextAttributes& attributes);

}  // namespace text
}  // namespace kit
