#pragma once

#include "platform/ui/AnimationCurve.h"
#include "platform/ui/DynamicAnimation.h"

namespace kit {

// A timed animation of the animation engine (its basic animation): from the start value to the
// target over a duration, paced by a curve. It lands on the target exactly at its duration on
// the run loop's clock. A new target while it runs starts a fresh run from where it is.
class TweenAnimation : public DynamicAnimation {
public:
  using DynamicAnimation::DynamicAnimation;
  static std::shared_ptr<TweenAnimation> make(AnimatableProperty property) {
    return std::make_shared<TweenAnimation>(std::move(property));
  }

  // Seconds; 0.4 unless set.
  [[nodiscard]] double duration() const { return duration_; }
  void setDuration(double seconds);
  // Ease-in-ease-out unless set.
  [[nodiscard]] const AnimationCurve& curve() const { return curve_; }
  void setCurve(const AnimationCurve& curve) { curve_ = curve; }

  // The clock time it will land (0 before it starts).
  [[nodiscard]] double endTime() const { return started_ ? startTime_ + duration_ : 0; }

protected:
  void didBegin(double now) override;
  void didRetarget(double now) override;
  bool step(double now) override;

private:
  double duration_ = 0.4;
  AnimationCurve curve_ = AnimationCurve::easeInEaseOut();
  Values start_;
  double startTime_ = 0;
  bool started_ = false;
};

}  // namespace kit
