#pragma once

#include <memory>

namespace kit {

class AnimatedTransitioning;
class InteractiveTransitioning;
class ViewController;

// Supplies the animations of a controller's presentation and dismissal (none: the standard
// slide from the bottom), and optionally an interactive dismissal.
class TransitioningDelegate {
public:
  virtual ~TransitioningDelegate() = default;
  virtual std::shared_ptr<AnimatedTransitioning> animationControllerForPresented(
      const std::shared_ptr<ViewController>& presented, const std::shared_ptr<ViewController>& presenting,
      const std::shared_ptr<ViewController>& source) {
    return nullptr;
  }
  virtual std::shared_ptr<AnimatedTransitioning> animationControllerForDismissed(
      const std::shared_ptr<ViewController>& dismissed) {
    return nullptr;
  }
  virtual std::shared_ptr<InteractiveTransitioning> interactionControllerForPresentation(
      const std::shared_ptr<AnimatedTransitioning>& animator) {
    return nullptr;
  }
  virtual std::shared_ptr<InteractiveTransitioning> interactionControllerForDismissal(
      const std::shared_ptr<AnimatedTransitioning>& animator) {
    return nullptr;
  }
};

}  // namespace kit
