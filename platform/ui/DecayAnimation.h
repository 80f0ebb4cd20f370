#pragma once

#include "platform/ui/DynamicAnimation.h"

namespace kit {

// A glide of the animation engine: the value moves on with its starting velocity, slowing by
// the deceleration (the share of velocity kept per millisecond) until it stops. Its target is
// where it will stop.
class DecayAnimation : public DynamicAnimation {
public:
  using DynamicAnimation::DynamicAnimation;
  static std::shared_ptr<DecayAnimation> make(AnimatableProperty property) {
    return std::make_shared<DecayAnimation>(std::move(property));
  }

  void setVelocity(Values velocity);
  void setVelocity(Point v) { setVelocity(AnimatableProperty::values(v)); }
  void setVelocity(double v) { setVelocity(AnimatableProperty::values(v)); }
  // 0.998 unless set (between 0 and 1).
  [[nodiscard]] double deceleration() const { return deceleration_; }
  void setDeceleration(double deceleration);

protected:
  void didBegin(double now) override;
  bool step(double now) override;

private:
  double deceleration_ = 0.998;
};

}  // namespace kit
