/*
 * Runs the standard navigation slide. It reads both controllers' views and the incoming view's
 * final frame from the transition context, places the incoming view off to one side without
 * animation, then animates both views over Duration and hands the outcome back to the context.
 */
#include "platform/ui/NavigationSlideAnimator.h"

#include "platform/ui/TransitionContext.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"

namespace kit {

namespace {

// Turns the moving screen's shadow on, or back off; with opacity 0 the radius and offset set in
// the off case no longer show.
void castShadow(View& view, bool on) {
  const auto& layer = view.layer();
  layer->setShadowOpacity(on ? 0.25 : 0);
  layer->setShadowRadius(on ? 6 : 3);
  layer->setShadowOffset(Size(on ? -2 : 0, on ? 0 : -3));
}

}  // namespace

void NavigationSlideAnimator::animateTransition(const std::shared_ptr<TransitionContext>& context) {
  const auto container = context->containerView();
  const auto from = context->viewControllerForKey(TransitionContext::Key::From);
  const auto to = context->viewControllerForKey(TransitionContext::Key::To);
  const auto fromView = context->viewForKey(TransitionContext::Key::From);
  const auto toView = context->viewForKey(TransitionContext::Key::To);
  const Rect toFinal = context->finalFrameForViewController(to.get());
  // An empty rect when there is no from view; it is read only when fromView exists.
  const Rect fromStart = fromView ? fromView->frame() : Rect();
  const double width = container->bounds().width();
  // The view that moves over the other: the incoming one on a push, the outgoing one on a pop.
  const auto upper = push_ ? toView : fromView;

  ViewAnimation::performWithoutAnimation([&] {
    // With a container width of 400, a push starts the new view 400 to the right of its final
    // frame, and a pop starts it 120 (400 × 0.3) to the left.
    toView->setFrame(push_ ? toFinal.offsetBy(width, 0) : toFinal.offsetBy(-width * Parallax, 0));
    if (push_ || !fromView) {
      container->addSubview(toView);
    } else {
      // Inserted below so the leaving view stays on top while it slides right.
      container->insertSubviewBelow(toView, fromView.get());
    }
    if (upper) castShadow(*upper, true);
  });
  ViewAnimation::animate(
      Duration, 0, AnimationOptionCurveEaseInOut,
      [&] {
        toView->setFrame(toFinal);
        if (fromView)
          fromView->setFrame(push_ ? fromStart.offsetBy(-width * Parallax, 0) : fromStart.offsetBy(width, 0));
      },
      [context, upper](bool) {
        if (upper) castShadow(*upper, false);
        // Reports success unless the context says the transition was cancelled.
        context->completeTransition(!context->transitionWasCancelled());
      });
}

}  // namespace kit
