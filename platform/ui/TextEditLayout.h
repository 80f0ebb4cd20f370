#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextAttributes.h"
#include "platform/ui/TextInputTraits.h"

class QPainter;
class QTextLayout;

namespace kit {

// Text being edited, laid out once per change: on one line or wrapped at a width, with the
// caret position of any index and the index nearest a point, drawn as glyph runs. Text fields
// and text views draw and place their caret with it.
class TextEditLayout {
public:
  TextEditLayout();
  ~TextEditLayout();
  TextEditLayout(TextEditLayout&&) noexcept;
  TextEditLayout& operator=(TextEditLayout&&) noexcept;

  // wrapWidth <= 0 lays the text out on one line (line breaks then only end lines).
  void setText(const QString& text, const Font& font, double wrapWidth, TextAlignment alignment);

  [[nodiscard]] Size size() const { return size_; }
  [[nodiscard]] double lineHeight() const { return lineHeight_; }
  [[nodiscard]] int lineCount() const;
  // The top of the caret before the character at index (0 to the text's length).
  [[nodiscard]] Point caretPoint(int index) const;
  // The caret index nearest a point of the layout.
  [[nodiscard]] int indexAt(Point point) const;
  // The first and the last caret index of the line the caret at index stands on (the last
  // before the line's break).
  [[nodiscard]] std::pair<int, int> lineEnds(int index) const;
  // The caret index nearest `x` on the line `lines` away from the one the caret at index stands
  // on (-1: the line above); none when there is no such line. It stays on that line: never after
  // the break or the space that ends it.
  [[nodiscard]] std::optional<int> indexOnLineFrom(int index, int lines, double x) const;
  // Where a range's text lies, a rectangle per line it spans, in the layout's space.
  [[nodiscard]] std::vector<Rect> selectionRects(TextRange range) const;
  void draw(QPainter& painter, Point origin, const Color& color) const;

private:
  // The line the caret at index stands on: right after a line break, the next one.
  [[nodiscard]] int lineNumberOf(int index) const;

  std::unique_ptr<QTextLayout> layout_;
  Size size_;
  double lineHeight_ = 0;
  int length_ = 0;
};

}  // namespace kit
