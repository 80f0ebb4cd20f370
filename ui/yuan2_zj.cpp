/*
 * Draws a ring gauge by masking two side-by-side gradient layers with a rotated, stroked arc whose
 * stroke end follows the value. chushihua builds the layers once. Every drawRect runs setcanshu,
 * which fits them to the drawn rectangle, so setZ shows only after a redraw.
 */
#include "ui/yuan2_zj.h"

#include <algorithm>

#include "platform/ui/GradientLayer.h"
#include "platform/ui/ShapeLayer.h"

yuan2_zj::yuan2_zj(const kit::Rect& frame) : kit::View(frame) { chushihua(); }

void yuan2_zj::chushihua() {
  zj_kd_ = 12.0f;
  gradientlayer1_ = std::make_shared<kit::GradientLayer>();
  gradientlayer1_->setStartPoint(kit::Point(1.0, 0.15));
  gradientlayer1_->setEndPoint(kit::Point(1.0, 0.4));
  gradientlayer2_ = std::make_shared<kit::GradientLayer>();
  gradientlayer2_->setStartPoint(kit::Point(1.0, 0.2));
  gradientlayer2_->setEndPoint(kit::Point(1.0, 0.4));
  array1_ = {kit::Color::whiteColor(), kit::Color::whiteColor()};
  array2_ = {kit::Color::whiteColor(), kit::Color::whiteColor()};
  gradientlayer1_->setColors(array1_);
  gradientlayer2_->setColors(array2_);
  layer_d_ = std::make_shared<kit::Layer>();
  // Each gradient goes in at index 0, so gradientlayer2_ ends up below gradientlayer1_.
  layer_d_->insertSublayer(gradientlayer1_, 0);
  layer_d_->insertSublayer(gradientlayer2_, 0);
  shapelayer_ = std::make_shared<kit::ShapeLayer>();
  shapelayer_->setFillColor(kit::Color::clearColor());
  shapelayer_->setStrokeColor(kit::Color::whiteColor());
  shapelayer_->setBackgroundColor(kit::Color::clearColor());
  shapelayer_->setLineJoin(kit::LineJoin::Round);
  shapelayer_->setLineCap(kit::LineCap::Round);
  shapelayer_->setFrame(kit::Rect(0, 0, 0, 0));
}

void yuan2_zj::setZj_kd(float width) {
  zj_kd_ = width;
  setNeedsDisplay();
}

void yuan2_zj::setcanshu(const kit::Rect& rect) {
  const double w = rect.width(), h = rect.height();
  // Keeps the whole stroke inside the rectangle: 100x80 with width 12 gives 40 - 6 = 34, centred
  // at (50, 40).
  bj_ = float(std::min(w, h) * 0.5 - double(zj_kd_) * 0.5);
  point_ = kit::Point(w * 0.5, h * 0.5);
  const double k = zj_kd_, r = bj_, cx = point_.x, cy = point_.y;
  // Left and right halves of the ring's box; the example gives (10, 0, 40, 80) and (50, 0, 40,
  // 80).
  rect1_ = kit::Rect(cx - r - k / 2, cy - r - k / 2, r + k / 2, 2 * r + k);
  rect2_ = kit::Rect(cx, cy - r - k / 2, r + k / 2, 2 * r + k);
  gradientlayer1_->setFrame(rect1_);
  gradientlayer2_->setFrame(rect2_);
  layer_d_->setFrame(rect);
  const kit::Rect shapeFrame = shapelayer_->frame();
  // Runs when any frame part is zero, as after chushihua.
  if (shapeFrame.x() == 0 || shapeFrame.y() == 0 || shapeFrame.width() == 0 || shapeFrame.height() == 0) {
    shapelayer_->setFrame(rect);
    shapelayer_->setTransform(kit::AffineTransform::makeRotation(0.7853981633974483));
  }
  shapelayer_->setLineWidth(zj_kd_);
  apath_ = kit::Path();
  apath_.addArc(point_, r - 2.0, 1.5707963267948966, 6.283185307179586, true);
  shapelayer_->setPath(apath_);
  // Steps 0.001 past z_. When z_ rises above z1_, anything past 0.999 becomes 1; otherwise a
  // negative end becomes 0.001. z1_ keeps the shown end.
  float t = z_ + 0.001f;
  if (z_ > z1_) {
    if (t > 0.999f) t = 1.0f;
  } else if (t < 0.0f) {
    t = 0.001f;
  }
  z1_ = t;
  shapelayer_->setStrokeEnd(z1_);
  // The gradients show only along the stroked arc.
  layer_d_->setMask(shapelayer_);
  layer()->addSublayer(layer_d_);
}

void yuan2_zj::drawRect(kit::DrawingContext&, const kit::Rect& rect) { setcanshu(rect); }
