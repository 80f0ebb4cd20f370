#pragma once

#include <memory>

namespace kit {

class TransitionContext;

// Animates one screen transition (a presentation, a dismissal, a push or a pop): puts the
// To view into the context's container, moves the views, and completes the context.
class AnimatedTransitioning {
public:
  virtual ~AnimatedTransitioning() = default;
  [[nodiscard]] virtual double transitionDuration(const std::shared_ptr<TransitionContext>& context) const = 0;
  virtual void animateTransition(const std::shared_ptr<TransitionContext>& context) = 0;
  // After the context completed.
  virtual void animationEnded(bool completed) {}
};

}  // namespace kit
