#pragma once

#include "platform/ui/GestureRecognizer.h"

namespace kit {

// Recognises two fingers moving apart or together: it begins once their distance has changed by
// a few points, reports every move as Changed, and ends when fewer than two fingers are left.
// The scale is the fingers' distance against their distance when they went down (1.0 at the
// start); velocity is the scale's change per second over the last move.
class PinchGestureRecognizer : public GestureRecognizer {
public:
  using GestureRecognizer::GestureRecognizer;

  [[nodiscard]] double scale() const { return scale_; }
  // Makes the scale read `scale` from here on (handlers often reset it to 1.0).
  void setScale(double scale);
  [[nodiscard]] double velocity() const { return velocity_; }

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void reset() override;

  // How far (in points) the distance must change before the pinch begins.
  static constexpr double Hysteresis = 8;

private:
  [[nodiscard]] double distance() const;

  double startDistance_ = 0;
  double factor_ = 1;
  double scale_ = 1;
  double velocity_ = 0;
  double lastTime_ = 0;
};

}  // namespace kit
