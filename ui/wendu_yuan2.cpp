/*
 * Assembles the dial gauge from a value arc (yuan2_zj) and a track (yuan2_sc) made in
 * setchushihua. On each draw pass it resizes both to the drawn rectangle and passes the value and
 * widths down, with the track 2 points wider than the arc. fromInterfaceFile uses the private
 * constructor with no setup, so setup runs only in awakeFromNib on that path.
 */
#include "ui/wendu_yuan2.h"

#include <algorithm>

#include "ui/led_jishu.h"
#include "ui/yuan2_sc.h"
#include "ui/yuan2_zj.h"

wendu_yuan2::wendu_yuan2(const kit::Rect& frame) : wendu_yuan2(frame, true) {}

wendu_yuan2::wendu_yuan2(const kit::Rect& frame, bool setUp) : kit::View(frame) {
  if (setUp) setchushihua();
}

std::shared_ptr<wendu_yuan2> wendu_yuan2::fromInterfaceFile(const kit::Rect& frame) {
  std::shared_ptr<wendu_yuan2> view(new wendu_yuan2(frame, false));
  view->awakeFromNib();
  return view;
}

void wendu_yuan2::awakeFromNib() { setchushihua(); }

void wendu_yuan2::setchushihua() {
  // The default arc width is 12 points, which makes the track 14.
  kd_ = 12;
  sc_ = std::make_shared<yuan2_sc>();
  sc_->setBackgroundColor(kit::Color::clearColor());
  zj_ = std::make_shared<yuan2_zj>(kit::Rect());
  zj_->setBackgroundColor(kit::Color::clearColor());
  // The track lies over the value arc.
  insertSubview(zj_, 1);
  insertSubview(sc_, 2);
}

void wendu_yuan2::setKd(float width) {
  // Only an upper bound: 20 becomes 15, and smaller values, negatives included, pass through.
  kd_ = std::min(width, kMaxArcWidth);
  setNeedsDisplay();
}

void wendu_yuan2::setZ(float value) {
  z_ = value;
  setNeedsDisplay();
}

void wendu_yuan2::drawRect(kit::DrawingContext&, const kit::Rect& rect) { draw_scdcdt(rect); }

void wendu_yuan2::draw_scdcdt(const kit::Rect& rect) {
  sc_->setFrame(rect);
  zj_->setFrame(rect);
  sc_->setSc_kd(kd_ + 2.0f);
  zj_->setZ(z_);
  zj_->setZj_kd(kd_);
}

void wendu_yuan2::draw_jishu(const kit::Rect& rect) {
  if (!led_) return;
  const double w = rect.width();
  const double h = rect.height();
  const double s = std::min(w, h);
  // Two thirds of the shorter side wide and one third high, centred: a 300 x 240 rectangle gives
  // 160 x 80 at (150, 120).
  led_->setFrame(kit::Rect(0, 0, 2 * s / 3, s / 3));
  led_->layer()->setPosition(kit::Point(w / 2, h / 2));
  led_->setZ(z_ * 50.0f);
  insertSubview(led_, 0);
}
