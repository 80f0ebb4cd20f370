/*
 * Draws a static picture of a keyboard, sized entirely from the view's bounds: three letter rows
 * of rounded white caps, each row centred across the width, and a bottom row with a wide space bar
 * between two grey keys.
 */
#include "platform/ui/KeyboardView.h"

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextAttributes.h"

namespace kit {

namespace {
const char* const kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
}

KeyboardView::KeyboardView(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::fromRGBA(209 / 255.0, 213 / 255.0, 219 / 255.0));
  setContentMode(ContentMode::Redraw);
}

void KeyboardView::drawRect(DrawingContext& context, const Rect& rect) {
  const Rect b = bounds();
  const double gap = 6;
  // Ten keys and eleven gaps span the width: at 320 points wide, (320 - 66) / 10 = 25.4 points a
  // key.
  const double keyWidth = (b.width() - gap * 11) / 10;
  // Four rows and five gaps fill the height: at 216 points high, (216 - 30) / 4 = 46.5 points a
  // row.
  const double rowHeight = (b.height() - gap * 5) / 4;
  TextAttributes attributes;
  attributes.font = Font::systemFont(rowHeight * 0.45);
  attributes.foregroundColor = Color::blackColor();
  const Color keyColor = Color::whiteColor();
  const Color darkKey = Color::fromRGBA(171 / 255.0, 177 / 255.0, 186 / 255.0);
  for (int row = 0; row < 3; ++row) {
    const QString keys = QString::fromLatin1(kRows[row]);
    // Each row is centred by its own width, so the nine-key row starts half a key and half a gap
    // further in than the ten-key one.
    const double rowWidth = keys.size() * keyWidth + (keys.size() - 1) * gap;
    double x = (b.width() - rowWidth) / 2;
    const double y = gap + row * (rowHeight + gap);
    for (const QChar key : keys) {
      const Rect cap(x, y, keyWidth, rowHeight);
      context.fill(Path::roundedRect(cap, 5), keyColor);
      const QString text(key);
      // An estimate of one glyph's width, used to centre the letter in its cap without measuring
      // the text.
      const double textWidth = rowHeight * 0.3;
      context.drawText(text, Point(cap.midX() - textWidth / 2, cap.y() + rowHeight * 0.22), attributes);
      x += keyWidth + gap;
    }
  }
  // The bottom row: a wide space bar between two dark keys.
  const double y = gap + 3 * (rowHeight + gap);
  const double side = keyWidth * 2.5;
  context.fill(Path::roundedRect(Rect(gap, y, side, rowHeight), 5), darkKey);
  // The space bar takes what is left after the two side keys and four gaps: one gap at each edge
  // and one on each side of the bar.
  context.fill(Path::roundedRect(Rect(gap * 2 + side, y, b.width() - 4 * gap - 2 * side, rowHeight), 5), keyColor);
  context.fill(Path::roundedRect(Rect(b.width() - gap - side, y, side, rowHeight), 5), darkKey);
}

}  // namespace kit
