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
  const bool wrap = wrapWidth > 0;
  option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  Qt::Alignment align = Qt::AlignLeft;
  if (wrap && alignment == TextAlignment::Center) align = Qt::AlignHCenter;
  if (wrap && alignment == TextAlignment::Right) align = Qt::AlignRight;
  option.setAlignment(align);
  option.setUseDesignMetrics(true);
  layout_->setTextOption(option);
  layout_->setCacheEnabled(true);
  const QFontMetricsF metrics(font.qfont(), Font::layoutDevice());
  lineHeight_ = metrics.ascent() + metrics.descent();
  double y = 0;
  double widest = 0;
  layout_->beginLayout();
  for (;;) {
    QTextLine line = layout_->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(wrap ? wrapWidth : 1e7);
    line.setPosition(QPointF(0, y));
    y += line.height();
    widest = std::max(widest, line.naturalTextWidth());
  }
  layout_->endLayout();
  // An empty text still has the height of one line, for the caret.
  size_ = Size(widest, std::max(y, lineHeight_));
}

int TextEditLayout::lineCount() const { return layout_ ? layout_->lineCount() : 0; }

Point TextEditLayout::caretPoint(int index) const {
  if (!layout_ || layout_->lineCount() == 0) return Point();
  index = std::clamp(index, 0, length_);
  QTextLine line = layout_->lineForTextPosition(index);
  if (!line.isValid()) line = layout_->lineAt(layout_->lineCount() - 1);
  // A caret right after a line break sits at the start of the next line.
  if (index > 0 && index == line.textStart() + line.textLength() && line.lineNumber() + 1 < layout_->lineCount()) {
    const QString& text = layout_->text();
    if (text.at(index - 1) == QChar::LineSeparator) line = layout_->lineAt(line.lineNumber() + 1);
  }
  return Point(line.cursorToX(index), line.y());
}

int TextEditLayout::indexAt(Point point) const {
  if (!layout_ || layout_->lineCount() == 0) return 0;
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
  for (const QGlyphRun& run : layout_->glyphRuns()) painter.drawGlyphRun(QPointF(origin.x, origin.y), run);
  painter.restore();
}

}  // namespace kit
