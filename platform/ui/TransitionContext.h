#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"

namespace kit {

class View;
class ViewController;

// What an animated or interactive screen transition works with: the container view the
// screens' views move in, the controller going away (From) and the one coming (To), their
// start and end frames, and completeTransition(), which the animation must call exactly once
// when it is done (false when it was cancelled, for instance by an interactive gesture).
class TransitionContext {
public:
  enum class Key { From, To };
  using Done = std::function<void(bool completed)>;

  TransitionContext(std::shared_ptr<View> container, std::shared_ptr<ViewController> from,
                    std::shared_ptr<ViewController> to, bool animated, Done done);

  [[nodiscard]] const std::shared_ptr<View>& containerView() const { return container_; }
  [[nodiscard]] std::shared_ptr<ViewController> viewControllerForKey(Key key) const;
  // The view of that controller (none for a controller that has none loaded).
  [[nodiscard]] std::shared_ptr<View> viewForKey(Key key) const;
  // Where a controller's view starts and ends (the empty rectangle when it is not placed then:
  // a presented view has no start, a dismissed one no end).
  [[nodiscard]] Rect initialFrameForViewController(const ViewController* controller) const;
  [[nodiscard]] Rect finalFrameForViewController(const ViewController* controller) const;
  void setFrames(Key key, const Rect& initial, const Rect& final);

  [[nodiscard]] bool isAnimated() const { return animated_; }
  [[nodiscard]] bool isInteractive() const { return interactive_; }
  void setInteractive(bool interactive) { interactive_ = interactive; }
  // An interactive transition reports how far it is and how it ends before completing.
  void updateInteractiveTransition(double percentComplete);
  void finishInteractiveTransition() { cancelled_ = false; }
  void cancelInteractiveTransition() { cancelled_ = true; }
  [[nodiscard]] double percentComplete() const { return percent_; }
  [[nodiscard]] bool transitionWasCancelled() const { return cancelled_; }

  // Ends the transition; calls after the first are ignored.
  void completeTransition(bool didComplete);
  [[nodiscard]] bool isComplete() const { return complete_; }

private:
  std::shared_ptr<View> container_;
  std::weak_ptr<ViewController> from_;
  std::weak_ptr<ViewController> to_;
  Rect fromInitial_, fromFinal_, toInitial_, toFinal_;
  bool animated_;
  bool interactive_ = false;
  bool cancelled_ = false;
  bool complete_ = false;
  double percent_ = 0;
  Done done_;
};

}  // namespace kit
