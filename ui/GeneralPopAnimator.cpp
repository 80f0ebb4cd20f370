/*
 * Animates a navigation pop inside the context's container. The incoming view starts half its
 * width to the left of its final frame, below the outgoing one, and both slide right until the
 * outgoing view lies one width to the right. The completion reports to the context and, on a
 * finished pop, drops the bar's item.
 */
#include "ui/GeneralPopAnimator.h"

#include "Categories/UIView_Shadow.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TransitionContext.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"

void GeneralPopAnimator::animateTransition(const std::shared_ptr<kit::TransitionContext>& context) {
  auto to = context->viewControllerForKey(kit::TransitionContext::Key::To);
  auto from = context->viewControllerForKey(kit::TransitionContext::Key::From);
  auto toView = context->viewForKey(kit::TransitionContext::Key::To);
  auto fromView = context->viewForKey(kit::TransitionContext::Key::From);
  // With any controller or view missing, the transition completes at once without animating,
  // reporting success unless it was cancelled.
  if (!to || !from || !toView || !fromView) {
    context->completeTransition(!context->transitionWasCancelled());
    return;
  }
  const kit::Rect toFinal = context->finalFrameForViewController(to.get());
  const kit::Rect fromStart = context->initialFrameForViewController(from.get());
  // For example, a final frame at x 0 and 375 wide starts at x -187.5.
  toView->setFrame(kit::Rect(toFinal.x() - toFinal.width() / 2, toFinal.y(), toFinal.width(), toFinal.height()));
  UIView_Shadow::addShadow(*fromView);
  // Below, so the shadowed outgoing screen covers the incoming one while it slides.
  context->containerView()->insertSubviewBelow(toView, fromView.get());

  kit::ViewAnimation::animate(
      transitionDuration(context),
      [toView, fromView, toFinal, fromStart] {
        toView->setFrame(toFinal);
        // x equal to the width puts the outgoing view fully off to the right.
        fromView->setFrame(kit::Rect(fromStart.width(), fromStart.y(), fromStart.width(), fromStart.height()));
      },
      [context, to, fromView](bool) {
        const bool cancelled = context->transitionWasCancelled();
        context->completeTransition(!cancelled);
        if (!cancelled) {
          // Only a finished pop touches the bar; a cancelled one leaves its items as they were.
          if (auto navigation = to->navigationController()) {
            if (navigation->navigationItem() == to->navigationItem())
              navigation->navigationBar()->popNavigationItem(false);
          }
        }
        // The shadow is removed whether or not the pop was cancelled.
        UIView_Shadow::removeShadow(*fromView);
      });
}
