#pragma once

#include <optional>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Layer.h"

namespace kit {

// A layer that draws text from its top left: plain text in its font, size and colour, or
// attributed text. Without wrapping each paragraph is one line; with it, lines wrap at the
// bounds' width. Text past the bounds is cut; a truncation mode puts an ellipsis where text was
// left out. The platform's defaults: 36-point Helvetica, white, natural alignment, no wrapping.
class TextLayer : public Layer {
public:
  enum class Truncation { None, Start, End, Middle };

  TextLayer();

  [[nodiscard]] const AttributedString& string() const { return text_; }
  void setString(const QString& text);
  void setString(const AttributedString& text);
  [[nodiscard]] const Font& font() const { return font_; }
  // The size comes from fontSize, not from the font.
  void setFont(const Font& font);
  [[nodiscard]] double fontSize() const { return fontSize_; }
  void setFontSize(double size);
  [[nodiscard]] const Color& foregroundColor() const { return foregroundColor_; }
  void setForegroundColor(const Color& color);
  [[nodiscard]] TextAlignment alignmentMode() const { return alignment_; }
  void setAlignmentMode(TextAlignment alignment);
  [[nodiscard]] bool isWrapped() const { return wrapped_; }
  void setWrapped(bool wrapped);
  [[nodiscard]] Truncation truncationMode() const { return truncation_; }
  void setTruncationMode(Truncation mode);

  // The text as laid out for the current bounds.
  [[nodiscard]] const TextLayout& layout() const;

  void renderContent(DrawingContext& context, const LayerProperties& values) const override;
  [[nodiscard]] bool hasContent() const override { return !text_.isEmpty() || Layer::hasContent(); }

private:
  void invalidate();

  AttributedString text_;
  Font font_;
  double fontSize_ = 36;
  Color foregroundColor_ = Color::whiteColor();
  TextAlignment alignment_ = TextAlignment::Natural;
  bool wrapped_ = false;
  Truncation truncation_ = Truncation::None;
  mutable std::optional<TextLayout> layout_;
  mutable double layoutWidth_ = -1;
  mutable double layoutHeight_ = -1;
};

}  // namespace kit
