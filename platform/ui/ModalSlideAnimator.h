#pragma once

#include "platform/ui/AnimatedTransitioning.h"

namespace kit {

// The standard modal animation: a presented screen rises from the bottom of the container to
// its place; a dismissed one sinks back out of sight.
class ModalSlideAnimator : public AnimatedTransitioning {
public:
  explicit ModalSlideAnimator(bool presenting) : presenting_(presenting) {}
  [[nodiscard]] double transitionDuration(const std::shared_ptr<TransitionContext>& context) const override;
  void animateTransition(const std::shared_ptr<TransitionContext>& context) override;

private:
  bool presenting_;
};

}  // namespace kit
