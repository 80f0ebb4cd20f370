/*
 * Lays out editable text with QTextLayout and answers caret, line and selection geometry in
 * indices of the original text. setText builds the layout and must run first; several queries
 * return zero, empty or none until then, and lineNumberOf expects it. lineNumberOf picks the
 * visual line for a caret index and feeds caretPoint, lineEnds and indexOnLineFrom. length_ bounds
 * every index clamp.
 */
#include "platform/ui/TextEditLayout.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kit {

TextEditLayout::TextEditLayout() = default;
TextEditLayout::~TextEditLayout() = default;
TextEditLayout::TextEditLayout(TextEditLayout&&) noexcept = default;
TextEditLayout& TextEditLayout::operator=(TextEditLayout&&) noexcept = default;

void TextEditLayout::setText(const QString& text, const Font& font, double wrapWidth, TextAlignment alignment) {
  // The engine breaks lines at line separators; the index of every character stays the same.
  QString shown = text;
  for (auto& c : shown) {
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator) c = QChar::LineSeparator;
  }
  length_ = int(text.size());
  layout_ = std::make_unique<QTextLayout>(shown, font.qfont(), Font::layoutDevice());
  QTextOption option;
  // A width of zero or less means no wrapping; alignment applies only when wrapping, since
  // unwrapped lines are given a huge width that centring or right alignment would push far off.
  const bool wrap = wrapWidth > 0;
  option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  Qt::Alignment align = Qt::AlignLeft;
  if (wrap && alignment == TextAlignment::Center) align = Qt::AlignHCenter;
  if (wrap && alignment == TextAlignment::Right) align = Qt::AlignRight;
  option.setAlignment(align);
  // Design metrics give positions free of device hinting.
  option.setUseDesignMetrics(true);
  layout_->setTextOption(option);
  layout_->setCacheEnabled(true);
  const QFontMetricsF metrics(font.qfont(), Font::layoutDevice());
  // The minimum height, used for an empty text.
  lineHeight_ = metrics.ascent() + metrics.descent();
  double y = 0;
  double widest = 0;
  layout_->beginLayout();
  for (;;) {
    QTextLine line = layout_->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(wrap ? wrapWidth : 1e7);
    line.setPosition(QPointF(0, y));
    // Lines stack with no extra spacing; the width is the widest line's text, not the wrap width.
    y += line.height();
    widest = std::max(widest, line.naturalTextWidth());
  }
  layout_->endLayout();
  // An empty text still has the height of one line, for the caret.
  size_ = Size(widest, std::max(y, lineHeight_));
}

int TextEditLayout::lineCount() const { return layout_ ? layout_->lineCount() : 0; }

int TextEditLayout::lineNumberOf(int index) const {
  index = std::clamp(index, 0, length_);
  QTextLine line = layout_->lineForTextPosition(index);
  // An index past every line falls back to the last line.
  if (!line.isValid()) line = layout_->lineAt(layout_->lineCount() - 1);
  // A caret right after a line break sits at the start of the next line.
  if (index > 0 && index == line.textStart() + line.textLength() && line.lineNumber() + 1 < layout_->lineCount()) {
    const QString& text = layout_->text();
    if (text.at(index - 1) == QChar::LineSeparator) return line.lineNumber() + 1;
  }
  return line.lineNumber();
}

Point TextEditLayout::caretPoint(int index) const {
  if (!layout_ || layout_->lineCount() == 0) return Point();
  index = std::clamp(index, 0, length_);
  const QTextLine line = layout_->lineAt(lineNumberOf(index));
  return Point(line.cursorToX(index), line.y());
}

std::pair<int, int> TextEditLayout::lineEnds(int index) const {
  if (!layout_ || layout_->lineCount() == 0) return {0, length_};
  const QTextLine line = layout_->lineAt(lineNumberOf(index));
  const int start = line.textStart();
  int end = std::min(start + line.textLength(), length_);
  // A trailing line separator is left out, so a line "ab\n" at 0 gives {0, 2}.
  if (end > start && layout_->text().at(end - 1) == QChar::LineSeparator) --end;
  return {start, end};
}

// Moves a number of lines up or down at about the same x; none when that passes the first or last
// line.
std::optional<int> TextEditLayout::indexOnLineFrom(int index, int lines, double x) const {
  if (!layout_ || layout_->lineCount() == 0) return std::nullopt;
  const int number = lineNumberOf(index) + lines;
  if (number < 0 || number >= layout_->lineCount()) return std::nullopt;
  const QTextLine line = layout_->lineAt(number);
  const int start = line.textStart();
  const int end = std::min(start + line.textLength(), length_);
  // Kept within the target line's indices.
  int found = std::clamp(line.xToCursor(x), start, end);
  // The index after the line's last character belongs to the next line (a wrapped line ends
  // with its space, a broken one with its break); the caret stays before that character.
  if (found == end && end > start && number + 1 < layout_->lineCount()) {
    found = previousCaretPosition(layout_->text(), end);
  }
  return found;
}

std::vector<Rect> TextEditLayout::selectionRects(TextRange range) const {
  std::vector<Rect> rects;
  if (!layout_ || range.length <= 0) return rects;
  range = clampedRange(range, length_);
  for (int i = 0; i < layout_->lineCount(); ++i) {
    const QTextLine line = layout_->lineAt(i);
    // One rect per line the range touches; min and abs keep the width positive when x1 is left of
    // x0.
    const int from = std::max(range.location, line.textStart());
    const int to = std::min(range.end(), line.textStart() + line.textLength());
    if (from >= to) continue;
    const double x0 = line.cursorToX(from);
    const double x1 = line.cursorToX(to);
    rects.emplace_back(std::min(x0, x1), line.y(), std::abs(x1 - x0), line.height());
  }
  return rects;
}

int TextEditLayout::indexAt(Point point) const {
  if (!layout_ || layout_->lineCount() == 0) return 0;
  // Picks the last line whose top is at or above the point, so points above the text land on the
  // first line and below it on the last.
  QTextLine hit = layout_->lineAt(0);
  for (int i = 0; i < layout_->lineCount(); ++i) {
    const QTextLine line = layout_->lineAt(i);
    if (point.y >= line.y()) hit = line;
  }
  return std::clamp(hit.xToCursor(point.x), 0, length_);
}

void TextEditLayout::draw(QPainter& painter, Point origin, const Color& color) const {
  if (!layout_) return;
  painter.save();
  painter.setPen(color.toQColor());
  // Every glyph run is offset by origin; save and restore leave the caller's pen unchanged.
  for (const QGlyphRun& run : layout_->glyphRuns()) painter.drawGlyphRun(QPointF(origin.x, origin.y), run);
  painter.restore();
}

}  // namespace kit
