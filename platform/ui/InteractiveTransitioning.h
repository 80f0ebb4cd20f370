#pragma once

#include <memory>

namespace kit {

class TransitionContext;

// Drives a screen transition from a gesture instead of a timed animation: it starts with the
// context, moves the views as the gesture goes and completes the context (cancelled or not)
// when the gesture ends.
class InteractiveTransitioning {
public:
  virtual ~InteractiveTransitioning() = default;
  virtual void startInteractiveTransition(const std::shared_ptr<TransitionContext>& context) = 0;
};

}  // namespace kit
