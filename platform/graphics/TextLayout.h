#pragma once

#include <QGlyphRun>

#include <limits>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextAttributes.h"

class QPainter;

namespace kit {

// What text without its own attributes is drawn with.
struct TextStyle {
  Font font;
  Color color = Color::blackColor();
  TextAlignment alignment = TextAlignment::Natural;
  LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
  double lineSpacing = 0;
};

// Text broken into lines once and kept as positioned glyphs, so that drawing it again is cheap.
// Lines wrap at the width (none: one line per paragraph), stop at maxLines and at maxHeight
// (the first line always stays), and the last line shows an ellipsis when text was left out and
// the line-break mode truncates.
class TextLayout {
public:
  struct Constraints {
    double width = std::numeric_limits<double>::infinity();  // <= 0 or infinite: no wrapping
    int maxLines = 0;                                        // 0: no limit
    double maxHeight = std::numeric_limits<double>::infinity();
    // False: a last line wider than the width stays whole (isTruncated), not cut by an ellipsis,
    // for a caller that would rather lay the text out again smaller than have it cut.
    bool ellipsizeWideLine = true;
  };

  TextLayout() = default;
  TextLayout(const AttributedString& text, const TextStyle& style, const Constraints& constraints);
  TextLayout(const QString& text, const TextStyle& style, const Constraints& constraints);

  // The used size: the widest line and the bottom of the last line.
  [[nodiscard]] Size size() const { return size_; }
  [[nodiscard]] int lineCount() const { return int(lines_.size()); }
  // True when some text did not fit (left out or cut by an ellipsis).
  [[nodiscard]] bool isTruncated() const { return truncated_; }
  // The widest line as it was broken, before an ellipsis cut it: on one line, the line's whole
  // width even when it does not fit.
  [[nodiscard]] double fullWidth() const { return fullWidth_; }
  // Distance from the top to the first line's baseline.
  [[nodiscard]] double firstBaseline() const;
  // The text of each line as laid out (an ellipsis included).
  [[nodiscard]] QStringList lineTexts() const;

  // Draws the lines with their tops from box.y, each aligned within box.width. Clip mode cuts
  // the text at the box's sides.
  void draw(QPainter& painter, const Rect& box) const;

private:
  struct Piece {
    QGlyphRun glyphs;
    Color color;
    std::optional<Color> background;
    bool underline = false;
    bool strikethrough = false;
  };
  struct Line {
    double top = 0;
    double height = 0;
    double ascent = 0;
    double width = 0;
    bool justified = false;
    QString text;
    std::vector<Piece> pieces;
  };

  void build(const AttributedString& text, const TextStyle& style, const Constraints& constraints);
  double alignmentOffset(const Line& line, double boxWidth) const;

  std::vector<Line> lines_;
  Size size_;
  double fullWidth_ = 0;
  TextAlignment alignment_ = TextAlignment::Natural;
  bool clip_ = false;
  bool truncated_ = false;
};

}  // namespace kit
