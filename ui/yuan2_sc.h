#pragma once

#include <memory>

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

namespace kit {
class ShapeLayer;
}

// The track of the dial gauge: a half-transparent grey band three quarters of a circle long,
// open at the bottom, masked to the ring's shape with round ends. It lies over the value arc.
class yuan2_sc : public kit::View {
public:
  explicit yuan2_sc(const kit::Rect& frame = kit::Rect());

  void chushihua();
  // Radius and centre for the rectangle; shapes the mask once it has a size.
  void setcanshu(const kit::Rect& rect);
  // The grey band.
  void draw_jby(kit::DrawingContext& context);
  // The ring shape becomes the view's mask.
  void draw_mb();
  // A clear shadow; nothing calls it.
  void draw_yy();
  void drawRect(kit::DrawingContext& context, const kit::Rect& rect) override;

  [[nodiscard]] float sc_kd() const { return sc_kd_; }
  // The band's width; asks for a new draw pass.
  void setSc_kd(float width);
  [[nodiscard]] float bj() const { return bj_; }
  void setBj(float radius) { bj_ = radius; }
  [[nodiscard]] kit::Point point() const { return point_; }
  void setPoint(kit::Point point) { point_ = point; }
  [[nodiscard]] const std::shared_ptr<kit::ShapeLayer>& shapelayer() const { return shapelayer_; }
  void setShapelayer(std::shared_ptr<kit::ShapeLayer> layer) { shapelayer_ = std::move(layer); }

private:
  float sc_kd_ = 0;
  float bj_ = 0;
  kit::Point point_;
  std::shared_ptr<kit::ShapeLayer> shapelayer_;
};
