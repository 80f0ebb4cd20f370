#pragma once

#include <memory>

#include "platform/ui/View.h"

class led_jishu;
class yuan2_sc;
class yuan2_zj;

// A dial gauge: a ring three quarters of a circle long, open at the bottom, whose value arc
// (0 to 1 of the ring) lies under a translucent grey track 2 points wider; a digital readout
// may sit in the middle. Made in code or as an interface file makes it. Main thread.
class wendu_yuan2 : public kit::View {
public:
  static constexpr float kMaxArcWidth = 15;

  explicit wendu_yuan2(const kit::Rect& frame = kit::Rect());
  // As an interface file makes it: set up by awakeFromNib.
  [[nodiscard]] static std::shared_ptr<wendu_yuan2> fromInterfaceFile(const kit::Rect& frame);
  void awakeFromNib();

  void setchushihua();
  void drawRect(kit::DrawingContext& context, const kit::Rect& rect) override;
  // Lays the track and the arc over the rectangle and hands them the value and widths.
  void draw_scdcdt(const kit::Rect& rect);
  // Puts the readout in the middle, showing the value × 50; nothing in the gauge calls it.
  void draw_jishu(const kit::Rect& rect);

  [[nodiscard]] float kd() const { return kd_; }
  // At most 15; asks for a new draw pass.
  void setKd(float width);
  [[nodiscard]] float z() const { return z_; }
  void setZ(float value);
  [[nodiscard]] const std::shared_ptr<yuan2_sc>& sc() const { return sc_; }
  void setSc(std::shared_ptr<yuan2_sc> track) { sc_ = std::move(track); }
  [[nodiscard]] const std::shared_ptr<yuan2_zj>& zj() const { return zj_; }
  void setZj(std::shared_ptr<yuan2_zj> arc) { zj_ = std::move(arc); }
  [[nodiscard]] const std::shared_ptr<::led_jishu>& led_jishu() const { return led_; }
  void setLed_jishu(std::shared_ptr<::led_jishu> readout) { led_ = std::move(readout); }

private:
  explicit wendu_yuan2(const kit::Rect& frame, bool setUp);
  float kd_ = 0;
  float z_ = 0;
  std::shared_ptr<yuan2_sc> sc_;
  std::shared_ptr<yuan2_zj> zj_;
  std::shared_ptr<::led_jishu> led_;
};
