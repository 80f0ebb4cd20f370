#pragma once

#include "platform/ui/AnimatedTransitioning.h"

namespace kit {

// The standard push and pop: the new screen slides in from the right over the old one, which
// drifts a third of the way left; a pop runs the other way. The upper screen casts a shadow
// while it moves.
class NavigationSlideAnimator : public AnimatedTransitioning {
public:
  static constexpr double Duration = 0.3;
  // How far the lower screen drifts, as a share of the width.
  static constexpr double Parallax = 0.3;

  explicit NavigationSlideAnimator(bool push) : push_(push) {}
  [[nodiscard]] double transitionDuration(const std::shared_ptr<TransitionContext>& context) const override {
    return Duration;
  }
  void animateTransition(const std::shared_ptr<TransitionContext>& context) override;

private:
  bool push_;
};

}  // namespace kit
