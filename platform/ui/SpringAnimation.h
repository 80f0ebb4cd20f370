#pragma once

#include "platform/ui/DynamicAnimation.h"

namespace kit {

// A spring of the animation engine: the value is pulled towards its target and may overshoot
// and swing before it comes to rest. Bounciness (0 to 20) sets how far it swings, speed (0 to
// 20) how quickly it moves; a heavier mass swings slower and longer. The initial velocity is in
// the value's units per second.
class SpringAnimation : public DynamicAnimation {
public:
  using DynamicAnimation::DynamicAnimation;
  static std::shared_ptr<SpringAnimation> make(AnimatableProperty property) {
    return std::make_shared<SpringAnimation>(std::move(property));
  }

  [[nodiscard]] double springBounciness() const { return bounciness_; }
  void setSpringBounciness(double bounciness);
  [[nodiscard]] double springSpeed() const { return speed_; }
  void setSpringSpeed(double speed);
  [[nodiscard]] double mass() const { return mass_; }
  void setMass(double mass);
  // Before it starts: the starting velocity; while it runs: a kick to the current velocity.
  void setVelocity(Values velocity);
  void setVelocity(Point v) { setVelocity(AnimatableProperty::values(v)); }
  void setVelocity(double v) { setVelocity(AnimatableProperty::values(v)); }

  // What the bounciness, speed and mass come to.
  [[nodiscard]] double dampingRatio() const;
  [[nodiscard]] double naturalFrequency() const;

protected:
  void didBegin(double now) override { runTime_ = 0; }
  void didRetarget(double now) override { runTime_ = 0; }
  bool step(double now) override;

private:
  double runTime_ = 0;
  double bounciness_ = 4;
  double speed_ = 12;
  double mass_ = 1;
};

}  // namespace kit
