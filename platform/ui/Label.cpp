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
  Font font = font_;
  if (adjustsFontSize_ && minimumScaleFactor_ > 0 && numberOfLines_ == 1 && !attributed_ && size.width > 0) {
    TextStyle probe = style(font_);
    probe.lineBreakMode = LineBreakMode::Clip;
    const double natural = TextLayout(text, probe, {}).size().width;
    if (natural > size.width) {
      double k = std::max(minimumScaleFactor_, size.width / natural);
      font = font_.withSize(std::max(1.0, font_.pointSize() * k));
      // Glyph advances do not scale exactly: step down until the line fits, or to the minimum.
      for (int step = 0; step < 8 && k > minimumScaleFactor_; ++step) {
        probe = style(font);
        probe.lineBreakMode = LineBreakMode::Clip;
        if (TextLayout(text, probe, {}).size().width <= size.width) break;
        k = std::max(minimumScaleFactor_, k * 0.98);
        font = font_.withSize(std::max(1.0, font_.pointSize() * k));
      }
    }
  }
  layout_.emplace(text, style(font), c);
  layoutSize_ = size;
  return *layout_;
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
