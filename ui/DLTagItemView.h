#pragma once

#include <optional>

#include "platform/graphics/Color.h"
#include "platform/ui/Label.h"

// A capsule tag label: bordered (1 point, in the border colour or else the text colour),
// centred text, its size the text's size plus 10 wide and 2 high, rounded to half its height.
class DLTagItemView : public kit::Label {
public:
  explicit DLTagItemView(const kit::Rect& frame = kit::Rect());

  [[nodiscard]] const std::optional<kit::Color>& borderColor() const { return borderColor_; }
  // Sets the layer's border colour at once.
  void setBorderColor(const kit::Color& color);
  // Only the text colour: the border does not follow it.
  void setTextColor(const kit::Color& color);

  void layoutSubviews() override;
  [[nodiscard]] kit::Size intrinsicContentSize() const override;
  [[nodiscard]] kit::Size sizeThatFits(kit::Size size) const override;

private:
  void commonSetup();
  std::optional<kit::Color> borderColor_;
};
