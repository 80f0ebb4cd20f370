/*
 * Draws an attributed string in a layer. Each setter drops the cached TextLayout and reports a
 * change. layout() rebuilds the cache lazily whenever it is missing or the bounds' width or height
 * differs from those it was built for. The wrap and truncation settings are mapped to a line-break
 * mode and constraints. renderContent draws the base layer's content, then the text, clipped to
 * the bounds.
 */
#include "platform/ui/TextLayer.h"

#include <QPainter>

#include "platform/graphics/DrawingContext.h"

namespace kit {

TextLayer::TextLayer() : font_(Font::named(QStringLiteral("Helvetica"), 36)) {}

void TextLayer::invalidate() {
  layout_.reset();
  changed();
}

void TextLayer::setString(const QString& text) {
  text_ = AttributedString(text);
  invalidate();
}

void TextLayer::setString(const AttributedString& text) {
  text_ = text;
  invalidate();
}

void TextLayer::setFont(const Font& font) {
  font_ = font;
  invalidate();
}

void TextLayer::setFontSize(double size) {
  // A size of zero or less is ignored, but the layout is still invalidated.
  fontSize_ = size > 0 ? size : fontSize_;
  invalidate();
}

void TextLayer::setForegroundColor(const Color& color) {
  foregroundColor_ = color;
  invalidate();
}

void TextLayer::setAlignmentMode(TextAlignment alignment) {
  alignment_ = alignment;
  invalidate();
}

void TextLayer::setWrapped(bool wrapped) {
  wrapped_ = wrapped;
  invalidate();
}

void TextLayer::setTruncationMode(Truncation mode) {
  truncation_ = mode;
  invalidate();
}

const TextLayout& TextLayer::layout() const {
  const Rect b = bounds().standardized();
  // Compared exactly, so any change in bounds size, however small, rebuilds the layout.
  if (!layout_ || layoutWidth_ != b.width() || layoutHeight_ != b.height()) {
    TextStyle style;
    // fontSize_ takes precedence over the font's own point size.
    style.font = font_.pointSize() == fontSize_ ? font_ : font_.withSize(fontSize_);
    style.color = foregroundColor_;
    style.alignment = alignment_;
    switch (truncation_) {
      case Truncation::None: style.lineBreakMode = wrapped_ ? LineBreakMode::WordWrap : LineBreakMode::Clip; break;
      case Truncation::Start: style.lineBreakMode = LineBreakMode::TruncatingHead; break;
      case Truncation::End: style.lineBreakMode = LineBreakMode::TruncatingTail; break;
      case Truncation::Middle: style.lineBreakMode = LineBreakMode::TruncatingMiddle; break;
    }
    TextLayout::Constraints c;
    // When wrapped, lines break at the width, and the height is limited only when truncating. When
    // unwrapped but truncating, the text becomes one line cut at the width. With neither, there
    // are no constraints, and only renderContent's clip bounds the text.
    if (wrapped_) {
      c.width = b.width();
      if (truncation_ != Truncation::None) c.maxHeight = b.height();
    } else if (truncation_ != Truncation::None) {
      c.width = b.width();
      c.maxLines = 1;
    }
    layout_.emplace(text_, style, c);
    layoutWidth_ = b.width();
    layoutHeight_ = b.height();
  }
  return *layout_;
}

void TextLayer::renderContent(DrawingContext& context, const LayerProperties& v) const {
  Layer::renderContent(context, v);
  if (text_.isEmpty()) return;
  const Rect b = v.bounds.standardized();
  QPainter& p = context.painter();
  p.save();
  p.setClipRect(QRectF(b.x(), b.y(), b.width(), b.height()), Qt::IntersectClip);
  layout().draw(p, b);
  p.restore();
}

}  // namespace kit
