#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Path.h"
#include "platform/ui/View.h"

namespace kit {
class BasicAnimation;
class GradientLayer;
class Layer;
class ShapeLayer;
}  // namespace kit

// The value arc of a dial gauge: a thick round-capped ring segment of 270 degrees, open at the
// bottom, filled along its length by the value (0 to 1). Its layers are made once and laid out
// again at every draw pass, for the rectangle drawn.
class yuan2_zj : public kit::View {
public:
  explicit yuan2_zj(const kit::Rect& frame);

  void chushihua();
  // Lays the ring out in the rectangle and fills it to the value.
  void setcanshu(const kit::Rect& rect);
  void drawRect(kit::DrawingContext& context, const kit::Rect& rect) override;

  [[nodiscard]] float z() const { return z_; }
  // Only kept: the next draw pass shows it.
  void setZ(float z) { z_ = z; }
  [[nodiscard]] float z1() const { return z1_; }
  void setZ1(float z1) { z1_ = z1; }
  [[nodiscard]] float z2() const { return z2_; }
  void setZ2(float z2) { z2_ = z2; }
  [[nodiscard]] float zj_kd() const { return zj_kd_; }
  // The ring width; asks for a new draw pass.
  void setZj_kd(float width);
  [[nodiscard]] float bj() const { return bj_; }
  [[nodiscard]] kit::Point point() const { return point_; }
  [[nodiscard]] const kit::Rect& rect1() const { return rect1_; }
  [[nodiscard]] const kit::Rect& rect2() const { return rect2_; }
  [[nodiscard]] const std::shared_ptr<kit::GradientLayer>& gradientlayer1() const { return gradientlayer1_; }
  [[nodiscard]] const std::shared_ptr<kit::GradientLayer>& gradientlayer2() const { return gradientlayer2_; }
  [[nodiscard]] const std::shared_ptr<kit::Layer>& layer_d() const { return layer_d_; }
  [[nodiscard]] const std::shared_ptr<kit::ShapeLayer>& shapelayer() const { return shapelayer_; }
  [[nodiscard]] const std::vector<kit::Color>& array1() const { return array1_; }
  [[nodiscard]] const std::vector<kit::Color>& array2() const { return array2_; }
  [[nodiscard]] const kit::Path& apath() const { return apath_; }

private:
  float z_ = 0, z1_ = 0, z2_ = 0, zj_kd_ = 0, bj_ = 0;
  kit::Point point_;
  kit::Rect rect1_, rect2_;
  std::shared_ptr<kit::GradientLayer> gradientlayer1_, gradientlayer2_;
  std::shared_ptr<kit::Layer> layer_d_;
  std::shared_ptr<kit::ShapeLayer> shapelayer_;
  std::vector<kit::Color> array1_, array2_;
  kit::Path apath_;
  std::shared_ptr<kit::BasicAnimation> animation_;  // kept only; never set
};
