/*
 * Slides a modal screen vertically by the container's height. When presenting, the destination
 * view is placed one height below its final frame, added to the container, then eased out up to
 * that frame. When dismissing, the source view eases in downward by the same height. Both paths
 * complete the context as finished unless the transition was cancelled.
 */
#include "platform/ui/ModalSlideAnimator.h"

#include "platform/ui/TransitionContext.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"

namespace kit {

double ModalSlideAnimator::transitionDuration(const std::shared_ptr<TransitionContext>&) const {
  return ViewController::PresentationDuration;
}

void ModalSlideAnimator::animateTransition(const std::shared_ptr<TransitionContext>& context) {
  const auto container = context->containerView();
  const double height = container->bounds().height();
  const double duration = transitionDuration(context);
  if (presenting_) {
    const auto to = context->viewControllerForKey(TransitionContext::Key::To);
    const auto view = context->viewForKey(TransitionContext::Key::To);
    const Rect final = context->finalFrameForViewController(to.get());
    // The frame is set without animation so the view jumps straight to its start below the
    // container instead of animating there from an earlier frame.
    ViewAnimation::performWithoutAnimation([&] { view->setFrame(final.offsetBy(0, height)); });
    container->addSubview(view);
    ViewAnimation::animate(
        duration, 0, AnimationOptionCurveEaseOut, [&] { view->setFrame(final); },
        [context](bool) { context->completeTransition(!context->transitionWasCancelled()); });
  } else {
    const auto view = context->viewForKey(TransitionContext::Key::From);
    const Rect start = view->frame();
    ViewAnimation::animate(
        duration, 0, AnimationOptionCurveEaseIn, [&] { view->setFrame(start.offsetBy(0, height)); },
        [context](bool) { context->completeTransition(!context->transitionWasCancelled()); });
  }
}

}  // namespace kit
