/*
 * Draws the gauge track. On each draw pass setcanshu takes the ring's centre and radius from the
 * rectangle and, while the mask layer's frame has a zero part, shapes a round-capped stroked arc.
 * draw_jby paints a grey radial gradient between the ring's outer and inner radii. draw_mb then
 * makes the arc layer the view's mask, so only the ring shows. setSc_kd sets the band width and
 * asks for a redraw.
 */
#include "ui/yuan2_sc.h"

#include <numbers>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Gradient.h"
#include "platform/ui/ShapeLayer.h"

yuan2_sc::yuan2_sc(const kit::Rect& frame) : kit::View(frame) { chushihua(); }

void yuan2_sc::chushihua() {
  shapelayer_ = std::make_shared<kit::ShapeLayer>();
  shapelayer_->setFillColor(kit::Color::clearColor());
  shapelayer_->setStrokeColor(kit::Color::whiteColor());
  shapelayer_->setBackgroundColor(kit::Color::clearColor());
  shapelayer_->setLineJoin(kit::LineJoin::Round);
  shapelayer_->setLineCap(kit::LineCap::Round);
  shapelayer_->setFrame(kit::Rect(0, 0, 0, 0));
}

void yuan2_sc::setSc_kd(float width) {
  sc_kd_ = width;
  setNeedsDisplay();
}

void yuan2_sc::setcanshu(const kit::Rect& rect) {
  const double w = rect.width();
  const double h = rect.height();
  // The radius runs to the band's middle: a 200-point square with width 14 gives 100 − 7 = 93, so
  // the band spans 86 to 100.
  bj_ = float(std::min(w, h) / 2 - sc_kd_ / 2.0);
  point_ = kit::Point(w / 2, h / 2);
  const kit::Rect f = shapelayer_->frame();
  // Shaped while its frame still has a zero part (always so with its origin at (0, 0)).
  if (f.x() == 0 || f.y() == 0 || f.width() == 0 || f.height() == 0) {
    shapelayer_->setFrame(rect);
    shapelayer_->setLineWidth(sc_kd_);
    // The arc runs from π/2 to 2π, three quarters of a circle; the π/4 rotation below turns where
    // the gap sits.
    shapelayer_->setPath(kit::Path::arc(point_, bj_, std::numbers::pi / 2, 2 * std::numbers::pi, true));
    shapelayer_->setStrokeEnd(1);
    shapelayer_->setTransform(kit::AffineTransform::makeRotation(std::numbers::pi / 4));
  }
}

void yuan2_sc::draw_jby(kit::DrawingContext& context) {
  const kit::Color grey = kit::Color::fromRGBA(0.5, 0.5, 0.5, 0.5);
  // Three stops of the same grey make a flat half-transparent band; the start circle is the outer
  // edge and the end circle the inner edge.
  const kit::Gradient gradient({grey, grey, grey}, {0.0, 0.5, 1.0});
  context.drawRadialGradient(gradient, point_, double(bj_ + sc_kd_ / 2), point_, double(bj_ - sc_kd_ / 2), 0);
}

void yuan2_sc::draw_mb() { layer()->setMask(shapelayer_); }

void yuan2_sc::draw_yy() {
  layer()->setShadowOffset(kit::Size(15, 5));
  layer()->setShadowRadius(5);
  layer()->setShadowColor(kit::Color::clearColor());
  layer()->setShadowOpacity(1);
}

// setcanshu must set point_ and bj_ before draw_jby reads them.
void yuan2_sc::drawRect(kit::DrawingContext& context, const kit::Rect& rect) {
  setcanshu(rect);
  draw_jby(context);
  draw_mb();
}
