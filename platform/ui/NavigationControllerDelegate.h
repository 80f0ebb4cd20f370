/*
 * Declares the callbacks a navigation controller's delegate may override. Every method has an
 * empty or null-returning default, so a delegate overrides only the ones it needs.
 */
#pragma once

#include <memory>

namespace kit {

class AnimatedTransitioning;
class InteractiveTransitioning;
class NavigationController;
class ViewController;

// Told as a navigation controller shows screens, and asked for custom push and pop animations.
class NavigationControllerDelegate {
public:
  // None is the value NavigationController keeps as its pending operation when no change waits, so
  // it names neither a push nor a pop.
  enum class Operation { None, Push, Pop };

  virtual ~NavigationControllerDelegate() = default;
  // Both show hooks get the navigation controller, the controller being shown and whether the
  // change animates; the defaults ignore all three.
  virtual void willShowViewController(NavigationController& navigation, const std::shared_ptr<ViewController>& shown,
                                      bool animated) {}
  virtual void didShowViewController(NavigationController& navigation, const std::shared_ptr<ViewController>& shown,
                                     bool animated) {}
  // None: the standard slide.
  virtual std::shared_ptr<AnimatedTransitioning> animationControllerForOperation(
      NavigationController& navigation, Operation operation, const std::shared_ptr<ViewController>& from,
      const std::shared_ptr<ViewController>& to) {
    return nullptr;
  }
  virtual std::shared_ptr<InteractiveTransitioning> interactionControllerForAnimationController(
      NavigationController& navigation, const std::shared_ptr<AnimatedTransitioning>& animator) {
    // The default returns null, giving no interaction controller for any animator.
    return nullptr;
  }
};

}  // namespace kit
