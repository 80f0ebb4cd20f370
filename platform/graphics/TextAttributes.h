#pragma once

#include <QString>

#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace kit {

// How text lines up in its box (the platform's values).
enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

// How text breaks into lines and what happens to text that does not fit (the platform's values).
enum class LineBreakMode {
  WordWrap = 0,
  CharWrap = 1,
  Clip = 2,
  TruncatingHead = 3,
  TruncatingTail = 4,
  TruncatingMiddle = 5
};

// Paragraph-level settings of attributed text.
struct ParagraphStyle {
  double lineSpacing = 0;       // extra points between lines
  double paragraphSpacing = 0;  // extra points after a paragraph break
  TextAlignment alignment = TextAlignment::Natural;
  LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
  double minimumLineHeight = 0;  // 0: no minimum
  double maximumLineHeight = 0;  // 0: no maximum

  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

// The attributes of a run of text; an unset attribute falls back to the drawing defaults.
struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  std::optional<Color> backgroundColor;
  std::optional<ParagraphStyle> paragraphStyle;
  bool underline = false;
  bool strikethrough = false;
  QString link;  // a link target, for the parts that make text tappable

  // The attributes of `over` replace these where `over` sets them.
  [[nodiscard]] TextAttributes mergedWith(const TextAttributes& over) const {
    TextAttributes r = *this;
    if (over.font) r.font = over.font;
    if (over.foregroundColor) r.foregroundColor = over.foregroundColor;
    if (over.backgroundColor) r.backgroundColor = over.backgroundColor;
    if (over.paragraphStyle) r.paragraphStyle = over.paragraphStyle;
    r.underline = r.underline || over.underline;
    r.strikethrough = r.strikethrough || over.strikethrough;
    if (!over.link.isEmpty()) r.link = over.link;
    return r;
  }

  friend bool operator==(const TextAttributes& a, const TextAttributes& b) {
    return a.font == b.font && a.foregroundColor == b.foregroundColor && a.backgroundColor == b.backgroundColor &&
           a.paragraphStyle == b.paragraphStyle && a.underline == b.underline && a.strikethrough == b.strikethrough &&
           a.link == b.link;
  }
};

}  // namespace kit
