#pragma once

#include <optional>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/View.h"

namespace kit {

// A view that shows text: plain text in one font, colour and alignment, or attributed text.
// The text is centred vertically; it wraps when more than one line is allowed (0: any number),
// shows as many lines as the height holds and truncates by the line-break mode. It takes no
// touches by default. The laid-out text is kept until something that changes it changes.
class Label : public View {
public:
  explicit Label(const Rect& frame = Rect());

  // --- Text ---
  [[nodiscard]] QString text() const;
  // Virtual, as a label that places something after its text (a tail picture) follows every
  // new text, however it is set.
  virtual void setText(const QString& text);
  // Set when attributed text was given; plain text clears it.
  [[nodiscard]] const std::optional<AttributedString>& attributedText() const { return attributed_; }
  virtual void setAttributedText(std::optional<AttributedString> text);

  // --- Look (on attributed text these apply to the whole text) ---
  [[nodiscard]] const Font& font() const { return font_; }
  void setFont(const Font& font);
  [[nodiscard]] const Color& textColor() const { return textColor_; }
  void setTextColor(const Color& color);
  [[nodiscard]] TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  [[nodiscard]] int numberOfLines() const { return numberOfLines_; }
  void setNumberOfLines(int lines);
  [[nodiscard]] LineBreakMode lineBreakMode() const { return lineBreakMode_; }
  void setLineBreakMode(LineBreakMode mode);
  [[nodiscard]] bool isEnabled() const { return enabled_; }
  // A disabled label draws its text greyed.
  void setEnabled(bool enabled);
  [[nodiscard]] bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  [[nodiscard]] const std::optional<Color>& highlightedTextColor() const { return highlightedTextColor_; }
  void setHighlightedTextColor(std::optional<Color> color);
  // One-line text that is too wide shrinks, down to the font size times the factor (0: never).
  [[nodiscard]] bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
  void setAdjustsFontSizeToFitWidth(bool on);
  [[nodiscard]] double minimumScaleFactor() const { return minimumScaleFactor_; }
  void setMinimumScaleFactor(double factor);
  // The point size the text is drawn at now: the font's, or the one it shrank to. A shrinking line
  // takes the largest size that fits of the font's own and the whole point sizes below it, down to
  // the factor's share of the font's size rounded up to a whole point. Text is laid out at whole
  // points, so a size between two of them would only repeat one.
  [[nodiscard]] double displayedPointSize() const;

  // --- Measuring ---
  // One line: the whole text's size. More lines: wrapped within the width (none: unlimited),
  // limited to the number of lines. Rounded up to whole points.
  [[nodiscard]] Size sizeThatFits(Size size) const override;
  // The whole text's size, on one line or with its own line ends.
  [[nodiscard]] Size intrinsicContentSize() const override;
  // Where the text is drawn within the bounds.
  [[nodiscard]] Rect textRect() const;
  // The text as drawn now, one entry per line (an ellipsis included).
  [[nodiscard]] QStringList displayedLines() const;

  void paint(DrawingContext& context) const override;
  [[nodiscard]] bool paintsContent() const override;
  [[nodiscard]] Rect paintExtent() const override;

private:
  void textChanged();
  [[nodiscard]] AttributedString content() const;
  [[nodiscard]] TextStyle style(const Font& font) const;
  [[nodiscard]] const TextLayout& layout() const;
  // One line laid out at the largest candidate size that fits the width (see minimumScaleFactor).
  [[nodiscard]] TextLayout fittedLayout(const AttributedString& text, TextLayout::Constraints c) const;
  void applyToAttributed(const TextAttributes& attributes);

  QString text_;
  std::optional<AttributedString> attributed_;
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::blackColor();
  TextAlignment alignment_ = TextAlignment::Natural;
  int numberOfLines_ = 1;
  LineBreakMode lineBreakMode_ = LineBreakMode::TruncatingTail;
  bool enabled_ = true;
  bool highlighted_ = false;
  std::optional<Color> highlightedTextColor_;
  bool adjustsFontSize_ = false;
  double minimumScaleFactor_ = 0;
  // The layout for the bounds it was made for.
  mutable std::optional<TextLayout> layout_;
  mutable Size layoutSize_{-1, -1};
  // The point size of that layout.
  mutable double fittedSize_ = 0;
};

}  // namespace kit
