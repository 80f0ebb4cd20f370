#pragma once

#include "platform/ui/AnimatedTransitioning.h"

// A 0.3 s back animation for a navigation pop: the old screen slides off to the right, with a
// shadow, over the new one, which comes in from half a width to the left.
class GeneralPopAnimator : public kit::AnimatedTransitioning {
public:
  [[nodiscard]] double transitionDuration(const std::shared_ptr<kit::TransitionContext>&) const override { return 0.3; }
  void animateTransition(const std::shared_ptr<kit::TransitionContext>& context) override;
};
