#include "platform/ui/Label.h"

#include <QPainter>

#include <cmath>

#include "platform/graphics/DrawingContext.h"

namespace kit {

Label::Label(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

void Label::textChanged() {
  layout_.reset();
  setNeedsDisplay();
  invalidateIntrinsicContentSize();
}

QString Label::text() const { return attributed_ ? attributed_->string() : text_; }

void Label::setText(const QString& text) {
  text_ = text;
  attributed_.reset();
  textChanged();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
  attributed_ = std::move(text);
  text_ = attributed_ ? attributed_->string() : QString();
  textChanged();
}

void Label::applyToAttributed(const TextAttributes& attributes) {
  if (attributed_) attributed_->addAttributes(attributes, {0, attributed_->length()});
}

void Label::setFont(const Font& font) {
  font_ = font;
  TextAttributes a;
  a.font = font;
  applyToAttributed(a);
  textChanged();
}

void Label::setTextColor(const Color& color) {
  textColor_ = color;
  TextAttributes a;
  a.foregroundColor = color;
  applyToAttributed(a);
  textChanged();
}

void Label::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  if (attributed_ && !attributed_->isEmpty()) {
    ParagraphStyle p = attributed_->attributesAt(0).paragraphStyle.value_or(ParagraphStyle());
    p.alignment = alignment;
    TextAttributes a;
    a.paragraphStyle = p;
    applyToAttributed(a);
  }
  textChanged();
}

void Label::setNumberOfLines(int lines) {
  numberOfLines_ = std::max(0, lines);
  textChanged();
}

void Label::setLineBreakMode(LineBreakMode mode) {
  lineBreakMode_ = mode;
  textChanged();
}

void Label::setEnabled(bool enabled) {
  enabled_ = enabled;
  textChanged();
}

void Label::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  textChanged();
}

void Label::setHighlightedTextColor(std::optional<Color> color) {
  highlightedTextColor_ = std::move(color);
  textChanged();
}

void Label::setAdjustsFontSizeToFitWidth(bool on) {
  adjustsFontSize_ = on;
  textChanged();
}

void Label::setMinimumScaleFactor(double factor) {
  minimumScaleFactor_ = std::clamp(std::isfinite(factor) ? factor : 0.0, 0.0, 1.0);
  textChanged();
}

AttributedString Label::content() const { return attributed_ ? *attributed_ : AttributedString(text_); }

TextStyle Label::style(const Font& font) const {
  TextStyle s;
  s.font = font;
  s.color = textColor_;
  if (highlighted_ && highlightedTextColor_) s.color = *highlightedTextColor_;
  if (!enabled_) s.color = s.color.withAlpha(s.color.alpha() * 0.44);
  s.alignment = alignment_;
  s.lineBreakMode = lineBreakMode_;
  return s;
}

Size Label::intrinsicContentSize() const { return sizeThatFits(Size()); }

Size Label::sizeThatFits(Size size) const {
  const AttributedString text = content();
  if (text.isEmpty()) return {};
  TextLayout::Constraints c;
  if (numberOfLines_ != 1) {
    c.width = size.width > 0 ? size.width : std::numeric_limits<double>::infinity();
    c.maxLines = numberOfLines_;
  } else {
    c.maxLines = 1;
  }
  TextStyle s = style(font_);
  // Measuring one line must not cut it.
  if (numberOfLines_ == 1) s.lineBreakMode = LineBreakMode::Clip;
  const Size measured = TextLayout(text, s, c).size();
  return Size(std::ceil(measured.width), std::ceil(measured.height));
}

const TextLayout& Label::layout() const {
  const Size size = bounds().standardized().size;
  if (layout_ && layoutSize_ == size) return *layout_;
  const AttributedString text = content();
  TextLayout::Constraints c;
  c.width = size.width;
  c.maxLines = numberOfLines_;
  c.maxHeight = size.height;
  if (adjustsFontSize_ && minimumScaleFactor_ > 0 && numberOfLines_ == 1 && !attributed_ && size.width > 0) {
    layout_.emplace(fittedLayout(text, c));
  } else {
    layout_.emplace(text, style(font_), c);
    fittedSize_ = font_.pointSize();
  }
  layoutSize_ = size;
  return *layout_;
}

namespace {

// Within this a line counts as fitting (as the text layout counts it).
constexpr double kFitSlack = 0.01;
// How far a measured width may stray from the font size times a fixed width per point: each
// glyph's advance is rounded on its own (a sixty-fourth of a point), so per character.
constexpr double kScalingNoisePerCharacter = 1.0 / 32;
// Sizes tried at most after the first layout, however the widths round.
constexpr int kMaxTries = 6;

}  // namespace

// Text width grows in proportion to the point size, but for the rounding of each glyph's advance:
// one layout at the font's size gives the size at which the line would just fit, and the
// candidate at or below it is laid out to make sure. Only when the rounding could decide
// whether the next larger candidate fits is that one laid out too. A line that fits at the
// font's size costs its one layout.
TextLayout Label::fittedLayout(const AttributedString& text, TextLayout::Constraints c) const {
  const double nominal = font_.pointSize();
  fittedSize_ = nominal;
  // A line too wide is left whole: cutting it would be wasted when a smaller size fits.
  c.ellipsizeWideLine = false;
  TextLayout first(text, style(font_), c);
  if (!first.isTruncated()) return first;
  // The wrapping modes break the one line where it wraps: measured whole, as clipped.
  const bool wraps = lineBreakMode_ == LineBreakMode::WordWrap || lineBreakMode_ == LineBreakMode::CharWrap;
  auto measureAt = [&](double size) {
    TextStyle s = style(size == nominal ? font_ : font_.withSize(size));
    if (wraps) s.lineBreakMode = LineBreakMode::Clip;
    return TextLayout(text, s, c);
  };
  const double natural = wraps ? measureAt(nominal).fullWidth() : first.fullWidth();
  const double width = c.width;
  // Only text after a line break is left out: no size shows more.
  if (natural <= width + kFitSlack) return first;

  const double smallest = std::min(nominal, std::max(1.0, std::ceil(nominal * minimumScaleFactor_ - 1e-9)));
  // The candidates: the font's size and the whole sizes from just below it down to the smallest.
  auto atOrBelow = [&](double size) { return size >= nominal ? nominal : std::max(smallest, std::floor(size)); };
  auto below = [&](double size) { return atOrBelow(std::ceil(size) - 1); };
  auto above = [&](double size) { return std::min(nominal, std::floor(size) + 1); };
  const double noise = kScalingNoisePerCharacter * double(text.length());

  double tooWide = nominal;  // the smallest size known not to fit
  double size = atOrBelow(nominal * width / natural);
  std::optional<TextLayout> fitting;
  for (int tries = 0; tries < kMaxTries && size < tooWide; ++tries) {
    TextLayout candidate = measureAt(size);
    const double measured = candidate.fullWidth();
    if (measured <= width + kFitSlack) {
      fitting.emplace(std::move(candidate));
      fittedSize_ = size;
      // The next larger candidate, unless it is known not to fit or clearly would not.
      const double next = above(size);
      if (next >= tooWide || measured * next / size > width + kFitSlack + noise) break;
      size = next;
    } else {
      tooWide = size;
      if (fitting || size <= smallest) break;
      size = std::min(below(size), atOrBelow(size * width / measured));
    }
  }
  if (!fitting) {
    // Not even the smallest size fits (or the tries ran out): the line is cut there, by the
    // label's mode.
    fittedSize_ = smallest;
    c.ellipsizeWideLine = true;
    return TextLayout(text, style(font_.withSize(smallest)), c);
  }
  if (wraps) return TextLayout(text, style(font_.withSize(fittedSize_)), c);
  return std::move(*fitting);
}

double Label::displayedPointSize() const {
  (void)layout();
  return fittedSize_;
}

Rect Label::textRect() const {
  const Rect b = bounds().standardized();
  const Size used = layout().size();
  double x = b.x();
  if (alignment_ == TextAlignment::Center)
    x = b.midX() - used.width / 2;
  else if (alignment_ == TextAlignment::Right)
    x = b.maxX() - used.width;
  return Rect(x, b.y() + (b.height() - used.height) / 2, used.width, used.height);
}

QStringList Label::displayedLines() const { return layout().lineTexts(); }

void Label::paint(DrawingContext& context) const {
  if (text().isEmpty()) return;
  const Rect b = bounds().standardized();
  const TextLayout& l = layout();
  const double top = b.y() + (b.height() - l.size().height) / 2;
  l.draw(context.painter(), Rect(b.x(), top, b.width(), l.size().height));
}

bool Label::paintsContent() const { return !text().isEmpty(); }

Rect Label::paintExtent() const {
  const Rect b = bounds().standardized();
  const Rect t = textRect();
  // Glyphs may reach a little past their advance box (italics, accents).
  return b.united(Rect(t.x() - 2, t.y() - 2, t.width() + 4, t.height() + 4));
}

}  // namespace kit
