/*
 * Holds the state of one screen transition: the container view, weak references to the outgoing
 * and incoming controllers, four frames stored by setFrames, interactive progress and a one-shot
 * completion callback. Frame lookups compare the given raw pointer with each locked weak
 * reference.
 */
#include "platform/ui/TransitionContext.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace kit {

TransitionContext::TransitionContext(std::shared_ptr<View> container, std::shared_ptr<ViewController> from,
                                     std::shared_ptr<ViewController> to, bool animated, Done done)
    : container_(std::move(container)), from_(from), to_(to), animated_(animated), done_(std::move(done)) {}

std::shared_ptr<ViewController> TransitionContext::viewControllerForKey(Key key) const {
  // Any key other than From reads the To side; either side locks to null once its controller is
  // gone.
  return key == Key::From ? from_.lock() : to_.lock();
}

std::shared_ptr<View> TransitionContext::viewForKey(Key key) const {
  const auto controller = viewControllerForKey(key);
  if (!controller || !controller->isViewLoaded()) return nullptr;
  return controller->view();
}

Rect TransitionContext::initialFrameForViewController(const ViewController* controller) const {
  if (controller && controller == from_.lock().get()) return fromInitial_;
  if (controller && controller == to_.lock().get()) return toInitial_;
  // A null controller, or one that is neither side, gets the empty rectangle.
  return Rect();
}

Rect TransitionContext::finalFrameForViewController(const ViewController* controller) const {
  if (controller && controller == from_.lock().get()) return fromFinal_;
  if (controller && controller == to_.lock().get()) return toFinal_;
  return Rect();
}

void TransitionContext::setFrames(Key key, const Rect& initial, const Rect& final) {
  if (key == Key::From) {
    fromInitial_ = initial;
    fromFinal_ = final;
  } else {
    toInitial_ = initial;
    toFinal_ = final;
  }
}

void TransitionContext::updateInteractiveTransition(double percentComplete) {
  // A NaN or infinite value leaves the progress as it was; finite values are clamped, so 1.3
  // becomes 1.
  percent_ = std::isfinite(percentComplete) ? std::clamp(percentComplete, 0.0, 1.0) : percent_;
}

void TransitionContext::completeTransition(bool didComplete) {
  if (complete_) return;
  complete_ = true;
  if (!didComplete) cancelled_ = true;
  // The callback is moved out and cleared before it runs, so a completeTransition made from inside
  // it stops at the complete_ check.
  auto done = std::move(done_);
  done_ = nullptr;
  if (done) done(didComplete);
}

}  // namespace kit
