#pragma once

#include <optional>

#include "platform/ui/View.h"

namespace kit {

// The spinning wheel of twelve spokes: one turn a second on the run loop's clock while
// animating, hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
public:
  enum class Style { WhiteLarge, White, Gray };

  // Sized by the style: 37 points square for the large one, 20 otherwise.
  explicit ActivityIndicatorView(Style style = Style::White);

  [[nodiscard]] Style style() const { return style_; }
  void setStyle(Style style);
  // The spokes' colour; unset, it follows the style (white or grey).
  [[nodiscard]] Color color() const;
  void setColor(std::optional<Color> color);
  [[nodiscard]] bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);

  void startAnimating();
  void stopAnimating();
  [[nodiscard]] bool isAnimating() const { return animating_; }
  // Which spoke is brightest now (0 to 11, clockwise from the top).
  [[nodiscard]] int currentStep() const;

  [[nodiscard]] Size sizeThatFits(Size size) const override;
  void paint(DrawingContext& context) const override;
  [[nodiscard]] bool paintsContent() const override { return true; }

private:
  Style style_;
  std::optional<Color> color_;
  bool hidesWhenStopped_ = true;
  bool animating_ = false;
  double start_ = 0;
};

}  // namespace kit
