/*
 * Lays out attributed text with Qt's QTextLayout into positioned lines of glyph runs, then draws
 * them with a QPainter. build turns the paragraph style and the constraints into a wrap mode,
 * creates lines until the line or height limit stops it, and decides whether text was cut off. In
 * a truncating mode the last line is then replaced by a single-line form with an ellipsis, which
 * elide finds by binary search. Each line is copied into pieces (glyphs, colour, background,
 * decorations) with its own top and height, and draw works from those, adding per-line alignment
 * and, in Clip mode, a horizontal clip.
 */
#include "platform/graphics/TextLayout.h"

#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>
#include <memory>

namespace kit {

namespace {

const QChar kEllipsis(0x2026);

// Line breaks the layout engine understands, index for index.
QString layoutText(const QString& text) {
  // Each break becomes a single character, so indexes into the result match the source text and
  // the run ranges set as formats stay valid.
  QString out = text;
  for (int i = 0; i < out.size(); ++i) {
    const QChar c = out.at(i);
    if (c == QLatin1Char('\n')) {
      out[i] = QChar::LineSeparator;
    } else if (c == QLatin1Char('\r')) {
      const bool pair = i + 1 < out.size() && out.at(i + 1) == QLatin1Char('\n');
      // In a \r\n pair the \r becomes a zero-width space and the \n the separator, so the pair
      // breaks the line once, not twice.
      out[i] = pair ? QChar(0x200B) : QChar::LineSeparator;
    } else if (c == QChar::ParagraphSeparator) {
      out[i] = QChar::LineSeparator;
    }
  }
  return out;
}

// Tests the source characters that layoutText turns into breaks; callers pass the original text,
// not the converted one.
bool isBreak(QChar c) {
  return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
         c == QChar::ParagraphSeparator;
}

// Only the font and decorations go into Qt's format; colours and backgrounds are taken from the
// runs in build's extract and applied when drawing.
QTextCharFormat charFormat(const TextAttributes& attrs) {
  QTextCharFormat format;
  if (attrs.font) format.setFont(attrs.font->qfont(), QTextCharFormat::FontPropertiesAll);
  if (attrs.underline) format.setFontUnderline(true);
  if (attrs.strikethrough) format.setFontStrikeOut(true);
  return format;
}

std::unique_ptr<QTextLayout> makeQtLayout(const AttributedString& text, const TextStyle& style,
                                          QTextOption::WrapMode wrap, bool justify) {
  // The text is measured on Font::layoutDevice() with design metrics, not on the painter that
  // later draws it.
  auto layout = std::make_unique<QTextLayout>(layoutText(text.string()), style.font.qfont(), Font::layoutDevice());
  QTextOption option;
  option.setWrapMode(wrap);
  // Centre and right alignment are not given to Qt: lines are laid out from the left and shifted
  // in draw by alignmentOffset; only justification is left to Qt.
  option.setAlignment(justify ? Qt::AlignJustify : Qt::AlignLeft);
  option.setUseDesignMetrics(true);
  layout->setTextOption(option);
  QList<QTextLayout::FormatRange> formats;
  for (const auto& run : text.runs()) {
    formats.append({run.range.location, run.range.length, charFormat(run.attributes)});
  }
  layout->setFormats(formats);
  layout->setCacheEnabled(true);
  return layout;
}

// The style's settings apply unless the first character carries a paragraph style, which then
// replaces all of them, line spacing included, for the whole text.
ParagraphStyle paragraphOf(const AttributedString& text, const TextStyle& style) {
  ParagraphStyle p;
  p.alignment = style.alignment;
  p.lineBreakMode = style.lineBreakMode;
  p.lineSpacing = style.lineSpacing;
  if (!text.isEmpty()) {
    const TextAttributes first = text.attributesAt(0);
    if (first.paragraphStyle) p = *first.paragraphStyle;
  }
  return p;
}

// One line of text laid out without wrapping; used for ellipsis candidates.
struct SingleLine {
  std::unique_ptr<QTextLayout> layout;
  QTextLine line;
  double width = 0;
};

// The line is 1e7 points wide, so its width is the text's natural width on one unwrapped line;
// without a valid line the width is 0.
SingleLine layOutSingle(const AttributedString& text, const TextStyle& style) {
  SingleLine s;
  s.layout = makeQtLayout(text, style, QTextOption::NoWrap, false);
  s.layout->beginLayout();
  s.line = s.layout->createLine();
  if (s.line.isValid()) {
    s.line.setLineWidth(1e7);
    s.line.setPosition(QPointF(0, 0));
  }
  s.layout->endLayout();
  s.width = s.line.isValid() ? s.line.naturalTextWidth() : 0;
  return s;
}

// Steps back over a whole character (a surrogate pair counts as one).
int previousBoundary(const QString& s, int index) {
  // Index 0 or below stays at 0.
  if (index <= 0) return 0;
  --index;
  if (index > 0 && s.at(index).isLowSurrogate() && s.at(index - 1).isHighSurrogate()) --index;
  return index;
}

// The ellipsis takes the attributes passed in, those of the character beside it, so it matches
// that character's font and colour.
AttributedString withEllipsis(const AttributedString& head, const AttributedString& tail, const TextAttributes& attrs) {
  AttributedString out = head;
  out.append(QString(kEllipsis), attrs);
  out.append(tail);
  return out;
}

// The longest form of `rest` with an ellipsis that fits the width, by the truncation mode.
AttributedString elide(const AttributedString& rest, const TextStyle& style, LineBreakMode mode, double width) {
  const QString& s = rest.string();
  const int n = int(s.size());
  // A candidate fits when its single-line width is at most the width plus 0.01, a margin for
  // rounding.
  auto fits = [&](const AttributedString& candidate) { return layOutSingle(candidate, style).width <= width + 0.01; };
  // The index is clamped into the text, so index -1 or n still names an end character.
  auto attrsNear = [&](int index) { return rest.attributesAt(std::clamp(index, 0, std::max(0, n - 1))); };

  if (mode == LineBreakMode::TruncatingHead) {
    int start = 0;
    // Drop characters from the front until it fits.
    int lo = 0, hi = n;
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (fits(withEllipsis({}, rest.substring({mid, n - mid}), attrsNear(mid))))
        hi = mid;
      else
        lo = mid + 1;
    }
    // A start on the low half of a surrogate pair then moves forward past it, so no half character
    // is shown.
    start = lo;
    while (start < n && s.at(start).isLowSurrogate()) ++start;
    return withEllipsis({}, rest.substring({start, n - start}), attrsNear(start));
  }
  if (mode == LineBreakMode::TruncatingMiddle) {
    // Keep as many characters as fit, split evenly around the ellipsis.
    int lo = 0, hi = n;
    // Splits keep with the extra character on the left: keeping 5 of a 10-character text gives the
    // first 3, the ellipsis and the last 2. A left cut inside a surrogate pair takes the whole
    // pair, a right cut moves back to include it, and max(r, l) stops the tail from overlapping
    // the head.
    auto candidate = [&](int keep) {
      const int left = (keep + 1) / 2;
      const int right = keep - left;
      int l = left;
      if (l > 0 && l < n && s.at(l).isLowSurrogate()) ++l;
      int r = n - right;
      if (r < n && r > 0 && s.at(r).isLowSurrogate()) --r;
      return withEllipsis(rest.substring({0, l}), rest.substring({std::max(r, l), n - std::max(r, l)}),
                          attrsNear(l - 1));
    };
    while (lo < hi) {
      // Rounding mid up lets lo = mid still make progress; the search ends at the largest keep
      // that fits, 0 leaving just the ellipsis.
      const int mid = (lo + hi + 1) / 2;
      if (fits(candidate(mid)))
        lo = mid;
      else
        hi = mid - 1;
    }
    return candidate(lo);
  }
  // Tail: the longest head, without trailing spaces, followed by the ellipsis.
  int lo = 0, hi = n;
  // Spaces before the cut are dropped, so the ellipsis follows the last visible character: keeping
  // 3 of "ab cd" gives "ab" and the ellipsis.
  auto candidate = [&](int keep) {
    int k = keep;
    while (k > 0 && s.at(k - 1).isSpace()) --k;
    return withEllipsis(rest.substring({0, k}), {}, attrsNear(k - 1));
  };
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (fits(candidate(mid)))
      lo = mid;
    else
      hi = mid - 1;
  }
  int keep = lo;
  // A cut between the halves of a surrogate pair steps back to before the pair.
  if (keep > 0 && keep < n && s.at(keep).isLowSurrogate()) keep = previousBoundary(s, keep);
  return candidate(keep);
}

}  // namespace

TextLayout::TextLayout(const QString& text, const TextStyle& style, const Constraints& constraints) {
  build(AttributedString(text), style, constraints);
}

TextLayout::TextLayout(const AttributedString& text, const TextStyle& style, const Constraints& constraints) {
  build(text, style, constraints);
}

void TextLayout::build(const AttributedString& text, const TextStyle& style, const Constraints& c) {
  // Each build starts from empty results, so empty text leaves no lines and a zero size.
  lines_.clear();
  size_ = {};
  fullWidth_ = 0;
  truncated_ = false;
  if (text.isEmpty()) return;

  const ParagraphStyle para = paragraphOf(text, style);
  alignment_ = para.alignment;
  const LineBreakMode mode = para.lineBreakMode;
  clip_ = mode == LineBreakMode::Clip;
  // A width that is infinite, NaN, zero or negative counts as unbounded: no wrapping, no
  // justification and no truncation by width.
  const bool bounded = std::isfinite(c.width) && c.width > 0;
  // With one line allowed in Clip or a truncating mode, the text stays on one line, so the
  // overflow is clipped or elided instead of wrapped.
  const bool singleLine = c.maxLines == 1 && (mode != LineBreakMode::WordWrap && mode != LineBreakMode::CharWrap);
  // Word wrap also breaks a word longer than the line anywhere inside it.
  QTextOption::WrapMode wrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
  if (!bounded || singleLine)
    wrap = QTextOption::NoWrap;
  else if (mode == LineBreakMode::CharWrap)
    wrap = QTextOption::WrapAnywhere;
  const bool justify = bounded && para.alignment == TextAlignment::Justified;

  auto layout = makeQtLayout(text, style, wrap, justify);
  const QString& raw = text.string();
  const double lineWidth = bounded ? c.width : 1e7;

  struct Kept {
    QTextLine line;
    double top;
    double height;
  };
  std::vector<Kept> kept;
  double y = 0;
  layout->beginLayout();
  while (true) {
    QTextLine line = layout->createLine();
    if (!line.isValid()) break;
    line.setLineWidth(lineWidth);
    // A line shorter than the minimum grows to it, and its glyphs move down by the difference, so
    // the extra space is above the text: a 14-point line with a 20-point minimum gets shift 6 and
    // height 20. A maximum caps the height without moving the glyphs.
    double h = line.height();
    double shift = 0;
    if (para.minimumLineHeight > 0 && h < para.minimumLineHeight) {
      shift = para.minimumLineHeight - h;
      h = para.minimumLineHeight;
    }
    if (para.maximumLineHeight > 0 && h > para.maximumLineHeight) h = para.maximumLineHeight;
    // Line spacing goes between lines, never above the first. The first line is kept even when it
    // is taller than maxHeight, so non-empty text always shows a line; a later line is left off
    // when it would end more than 0.01 below maxHeight.
    const double top = kept.empty() ? 0 : y + para.lineSpacing;
    if (!kept.empty() && top + h > c.maxHeight + 0.01) break;
    line.setPosition(QPointF(0, top + shift));
    kept.push_back({line, top, h});
    y = top + h;
    // A maxLines of zero or less sets no line limit.
    if (c.maxLines > 0 && int(kept.size()) >= c.maxLines) break;
  }
  layout->endLayout();
  if (kept.empty()) return;

  const Kept& last = kept.back();
  const int lastEnd = last.line.textStart() + last.line.textLength();
  // Text counts as left when characters remain past the last kept line, unless the only one left
  // is a final break. A last line wider than the bound, as a single unwrapped line can be, also
  // counts as truncated.
  const bool textLeft = lastEnd < raw.size() && !(lastEnd == raw.size() - 1 && isBreak(raw.at(lastEnd)));
  const bool overflows = bounded && last.line.naturalTextWidth() > c.width + 0.01;
  truncated_ = textLeft || overflows;
  // The ellipsis is used only in a truncating mode with a bounded width; a last line that is too
  // wide is elided only when ellipsizeWideLine is set, and otherwise stays as laid out.
  const bool ellipsize = truncated_ && bounded && (c.ellipsizeWideLine || !overflows) &&
                         (mode == LineBreakMode::TruncatingTail || mode == LineBreakMode::TruncatingHead ||
                          mode == LineBreakMode::TruncatingMiddle);
  // fullWidth_ is the widest natural width of the kept lines, measured before any elision.
  for (const Kept& k : kept) fullWidth_ = std::max(fullWidth_, k.line.naturalTextWidth());

  // For each run overlapping the line's characters, the glyph runs of the overlap are stored with
  // the run's colour (else the style's) and its background and decorations; glyph runs without
  // glyphs are skipped.
  auto extract = [&](const QTextLine& line, const AttributedString& source, double top, double height) -> Line {
    Line out;
    out.top = top;
    out.height = height;
    out.ascent = line.ascent();
    out.width = line.naturalTextWidth();
    out.text = source.string().mid(line.textStart(), line.textLength());
    const int from = line.textStart();
    const int to = from + line.textLength();
    for (const auto& run : source.runs()) {
      const int rs = std::max(from, run.range.location);
      const int re = std::min(to, run.range.location + run.range.length);
      if (re <= rs) continue;
      const Color color = run.attributes.foregroundColor.value_or(style.color);
      for (QGlyphRun& glyphs : line.glyphRuns(rs, re - rs)) {
        if (glyphs.glyphIndexes().isEmpty()) continue;
        out.pieces.push_back(
            {glyphs, color, run.attributes.backgroundColor, run.attributes.underline, run.attributes.strikethrough});
      }
    }
    return out;
  };

  for (size_t i = 0; i < kept.size(); ++i) {
    const bool isLast = i + 1 == kept.size();
    if (isLast && ellipsize) {
      // The rest of the text from this line on, cut at its first hard break.
      int restEnd = int(raw.size());
      for (int k = kept[i].line.textStart(); k < raw.size(); ++k) {
        if (isBreak(raw.at(k))) {
          restEnd = k;
          break;
        }
      }
      const int start = kept[i].line.textStart();
      AttributedString rest = text.substring({start, restEnd - start});
      // A line that only ends early (text continues after a hard break) still shows the ellipsis.
      if (restEnd < raw.size() && layOutSingle(rest, style).width <= c.width) {
        rest.append(QString(kEllipsis), rest.attributesAt(rest.length() - 1));
      }
      // The elided text is laid out again as one line at the kept line's top and height; if that
      // layout has no line, the last line is left out.
      const AttributedString elided = elide(rest, style, mode, c.width);
      SingleLine single = layOutSingle(elided, style);
      if (!single.line.isValid()) continue;
      single.line.setPosition(QPointF(0, kept[i].top));
      Line line = extract(single.line, elided, kept[i].top, kept[i].height);
      lines_.push_back(std::move(line));
      continue;
    }
    Line line = extract(kept[i].line, text, kept[i].top, kept[i].height);
    // A line is justified only when justification is on, it is not the last line and it does not
    // end with a hard break; such lines count as the full constraint width in the size.
    line.justified =
        justify && !isLast && !isBreak(raw.at(std::max(0, kept[i].line.textStart() + kept[i].line.textLength() - 1)));
    lines_.push_back(std::move(line));
  }

  double width = 0;
  // The width is the widest line, capped at the bound except in Clip mode, where it can exceed the
  // box; the height ends at the bottom of the last line.
  for (const Line& line : lines_) width = std::max(width, line.justified ? c.width : line.width);
  if (bounded && !clip_) width = std::min(width, c.width);
  size_ = Size(width, lines_.empty() ? 0 : lines_.back().top + lines_.back().height);
}

// The top of the first line plus its ascent; 0 with no lines.
double TextLayout::firstBaseline() const { return lines_.empty() ? 0 : lines_.front().top + lines_.front().ascent; }

QStringList TextLayout::lineTexts() const {
  QStringList texts;
  for (const Line& line : lines_) {
    QString t = line.text;
    t.replace(QChar::LineSeparator, QString());
    texts << t;
  }
  return texts;
}

// Justified lines start at 0, as do Left, Natural and Justified alignment. A line wider than the
// box gives a negative free space, so centred and right-aligned lines shift left past the box
// edge.
double TextLayout::alignmentOffset(const Line& line, double boxWidth) const {
  if (line.justified) return 0;
  const double free = boxWidth - line.width;
  switch (alignment_) {
    case TextAlignment::Center: return free / 2;
    case TextAlignment::Right: return free;
    default: return 0;
  }
}

void TextLayout::draw(QPainter& painter, const Rect& box) const {
  if (lines_.empty()) return;
  // An unbounded box aligns lines within the layout's own width.
  const double boxWidth = std::isfinite(box.width()) ? box.width() : size_.width;
  const bool clip = clip_ && std::isfinite(box.width());
  if (clip) {
    painter.save();
    // Clips only across: the clip rectangle runs 1e4 above and below the box top, so glyphs beyond
    // either side are cut while no line is cut vertically.
    painter.setClipRect(QRectF(box.x(), box.y() - 1e4, box.width(), 2e4), Qt::IntersectClip);
  }
  // The last pen colour, so the pen is set again only when the colour changes; a pattern colour is
  // always set again, since its QColor alone does not identify the brush.
  QColor current;
  for (const Line& line : lines_) {
    const QPointF origin(box.x() + alignmentOffset(line, boxWidth), box.y());
    for (const Piece& piece : line.pieces) {
      // The background is filled before the glyphs, across their bounds and the full line height.
      if (piece.background && !piece.background->isClear()) {
        const QRectF bounds = piece.glyphs.boundingRect();
        painter.fillRect(QRectF(origin.x() + bounds.x(), origin.y() + line.top, bounds.width(), line.height),
                         piece.background->toBrush());
      }
      if (piece.color.isClear()) continue;
      const QColor qc = piece.color.toQColor();
      if (qc != current || piece.color.isPattern()) {
        painter.setPen(QPen(piece.color.toBrush(), 1));
        current = qc;
      }
      painter.drawGlyphRun(origin, piece.glyphs);
      // Drawn here rather than by the painter, which leaves them out under a scaled transform.
      if (piece.underline || piece.strikethrough) {
        const QRawFont font = piece.glyphs.rawFont();
        const QRectF bounds = piece.glyphs.boundingRect();
        // The first glyph's y already includes the position the line was given in layout (its top
        // plus any shift), so adding the origin gives the baseline.
        const double baseline = origin.y() + piece.glyphs.positions().front().y();
        const double thickness = std::max(0.5, font.lineThickness());
        if (piece.underline) {
          // Some faces report the underline at the baseline; keep it clear of the letters.
          const double below = std::max(font.underlinePosition(), font.pixelSize() * 0.09);
          painter.fillRect(QRectF(origin.x() + bounds.x(), baseline + below - thickness / 2, bounds.width(), thickness),
                           piece.color.toBrush());
        }
        if (piece.strikethrough) {
          // Strikethrough is centred half the x-height above the baseline.
          painter.fillRect(
              QRectF(origin.x() + bounds.x(), baseline - font.xHeight() / 2 - thickness / 2, bounds.width(), thickness),
              piece.color.toBrush());
        }
      }
    }
  }
  if (clip) painter.restore();
}

}  // namespace kit
