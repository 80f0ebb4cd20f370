#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

namespace kit {
class GradientLayer;
class Label;
class ShapeLayer;
}  // namespace kit

class LedDigitsLabel;

// The LED readout of a dial gauge: the value with two decimals in an LCD face (drawn as seven
// segments) on an orange glossy plate, with a small red "℃" at the top right. Laid out again
// at every draw pass for the rectangle drawn; a new value asks for one.
class led_jishu : public kit::View {
public:
  explicit led_jishu(const kit::Rect& frame);
  // As an interface file makes it.
  [[nodiscard]] static std::shared_ptr<led_jishu> fromInterfaceFile(const kit::Rect& frame);

  void awakeFromNib();
  void csh();
  void cshcs(const kit::Rect& rect);
  void drawRect(kit::DrawingContext& context, const kit::Rect& rect) override;
  // A white glow around the readout.
  void draw_yy();

  [[nodiscard]] float z() const { return z_; }
  void setZ(float z);
  [[nodiscard]] const std::shared_ptr<kit::GradientLayer>& gradientlayer() const { return gradientlayer_; }
  [[nodiscard]] const std::shared_ptr<kit::GradientLayer>& gradientlayer2() const { return gradientlayer2_; }
  [[nodiscard]] const std::shared_ptr<kit::ShapeLayer>& shapelayer() const { return shapelayer_; }
  [[nodiscard]] const std::vector<kit::Color>& arrayColor() const { return arrayColor_; }
  [[nodiscard]] const std::vector<kit::Color>& arrayColor2() const { return arrayColor2_; }
  [[nodiscard]] std::shared_ptr<kit::Label> label() const;
  [[nodiscard]] const std::shared_ptr<kit::Label>& label2() const { return label2_; }
  [[nodiscard]] const kit::Font& font1() const { return font1_; }
  [[nodiscard]] const kit::Font& font2() const { return font2_; }

private:
  float z_ = 0;
  std::shared_ptr<kit::GradientLayer> gradientlayer_, gradientlayer2_;
  std::shared_ptr<kit::ShapeLayer> shapelayer_;  // never set
  std::vector<kit::Color> arrayColor_, arrayColor2_;
  std::shared_ptr<LedDigitsLabel> label_;
  std::shared_ptr<kit::Label> label2_;
  kit::Font font1_, font2_;
  bool built_ = false;
};
