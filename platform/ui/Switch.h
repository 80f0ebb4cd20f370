#pragma once

#include <optional>

#include "platform/ui/Control.h"

namespace kit {

// An on/off switch of the platform's size (51 x 31 points). A tap flips it, with the thumb
// sliding over 0.25 s on the run loop's clock, and sends ValueChanged; setting it in code
// sends nothing.
class Switch : public Control {
public:
  explicit Switch(const Rect& frame = Rect());

  [[nodiscard]] bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false);
  [[nodiscard]] const Color& onTintColor() const { return onTint_; }
  void setOnTintColor(const Color& color);
  [[nodiscard]] const Color& thumbTintColor() const { return thumbTint_; }
  void setThumbTintColor(const Color& color);

  // Where the thumb is now, from 0.0 (off) to 1.0 (on).
  [[nodiscard]] double thumbPosition() const;

  [[nodiscard]] Size sizeThatFits(Size size) const override;
  void paint(DrawingContext& context) const override;
  [[nodiscard]] bool paintsContent() const override { return true; }
  // The track keeps its size in a frame smaller than it.
  [[nodiscard]] Rect paintExtent() const override;

protected:
  void endTracking(const Touch* touch, const Event* event) override;

private:
  bool on_ = false;
  Color onTint_ = Color::fromRGBA(0.30, 0.85, 0.39);
  Color thumbTint_ = Color::whiteColor();
  double animationStart_ = -1;
  double animationFrom_ = 0;
};

}  // namespace kit
