/*
 * Carries out a custom modal present and dismiss for one view controller, acting as its transition
 * delegate, animator and interactive dismisser. The delegate methods set isDismiss_ and hand back
 * this same object, and animateTransition then runs one of two styles: the new screen slides up
 * from below while the one behind is scaled and dimmed, or is also tilted back and lowered in two
 * half-duration steps. When setDragable has put a pan recognizer on the modal view, a downward
 * drag starts the dismissal, the update method moves both screens with the drag, and finish or
 * cancel ends it with a spring.
 */
#include "ui/LHCustomModalTransition.h"

#include <algorithm>

#include "platform/graphics/Screen.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TransitionContext.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr double kTilt = 0.2617993877991494;  // 15 degrees

double screenHeight() { return kit::Screen::main().size().height; }

kit::Rect movedDown(const kit::Rect& r, double by) { return kit::Rect(r.x(), r.y() + by, r.width(), r.height()); }

}  // namespace

LHCustomModalTransition::LHCustomModalTransition(Key) {}

std::shared_ptr<LHCustomModalTransition> LHCustomModalTransition::initWithModalViewController(
    const std::shared_ptr<kit::ViewController>& controller) {
  auto transition = std::make_shared<LHCustomModalTransition>(Key());
  // The controller is held until an interactive dismissal finishes, which releases it.
  transition->modalVC_ = controller;
  return transition;
}

void LHCustomModalTransition::setDragable(bool dragable) {
  dragable_ = dragable;
  if (!dragable || !modalVC_) return;
  // shared_from_this needs the object in a shared_ptr, which the private key limits to
  // initWithModalViewController.
  std::weak_ptr<LHCustomModalTransition> weak = shared_from_this();
  dragGesture_ = std::make_shared<kit::PanGestureRecognizer>([weak](kit::GestureRecognizer& recognizer) {
    if (auto self = weak.lock()) self->handlePanGesture(recognizer);
  });
  dragGesture_->setDelegate(std::static_pointer_cast<kit::GestureRecognizerDelegate>(shared_from_this()));
  modalVC_->view()->addGestureRecognizer(dragGesture_);
}

std::shared_ptr<kit::AnimatedTransitioning> LHCustomModalTransition::animationControllerForPresented(
    const std::shared_ptr<kit::ViewController>&, const std::shared_ptr<kit::ViewController>&,
    const std::shared_ptr<kit::ViewController>&) {
  isDismiss_ = false;
  return shared_from_this();
}

std::shared_ptr<kit::AnimatedTransitioning> LHCustomModalTransition::animationControllerForDismissed(
    const std::shared_ptr<kit::ViewController>&) {
  isDismiss_ = true;
  return shared_from_this();
}

std::shared_ptr<kit::InteractiveTransitioning> LHCustomModalTransition::interactionControllerForDismissal(
    const std::shared_ptr<kit::AnimatedTransitioning>&) {
  // Only a dismissal started by a drag is interactive; any other gets null and runs
  // animateTransition from start to end.
  if (isInteractive_ && dragable_) {
    isDismiss_ = true;
    return shared_from_this();
  }
  return nullptr;
}

Transform3D LHCustomModalTransition::firstTransform() {
  // When behindViewScale_ + 0.1 is over 1 the stored scale itself becomes 1: from 0.95, this step
  // then scales by 1.1 and secondTransform by 1.
  if (behindViewScale_ + 0.1 > 1.0) behindViewScale_ = 1.0;
  const double s = behindViewScale_;
  Transform3D t;
  // An m34 of -1/900 adds perspective, so the rotation about the x axis is foreshortened rather
  // than flat.
  t.setM34(1.0 / -900);
  t = t.scaled(s + 0.1, s + 0.1, 1);
  return t.rotated(kTilt, 1, 0, 0);
}

Transform3D LHCustomModalTransition::secondTransform() {
  Transform3D t;
  t.setM34(firstTransform().m34());
  const double s = behindViewScale_;
  // The second pose lifts the view 20 points and scales it by behindViewScale_ alone; the
  // presented state ends in it.
  t = t.translated(0, -20, 0);
  return t.scaled(s, s, 1);
}

void LHCustomModalTransition::animateTransition(const std::shared_ptr<kit::TransitionContext>& context) {
  if (transitionStyle_ == Scale) {
    animateLHCustomScaleTransitionStyleTransition(context);
  } else {
    animateLHCustomScaleAndRotateTransitionStyleTransition(context);
  }
}

void LHCustomModalTransition::animateLHCustomScaleTransitionStyleTransition(
    const std::shared_ptr<kit::TransitionContext>& context) {
  auto from = context->viewControllerForKey(kit::TransitionContext::Key::From);
  auto to = context->viewControllerForKey(kit::TransitionContext::Key::To);
  auto fromView = context->viewForKey(kit::TransitionContext::Key::From);
  auto toView = context->viewForKey(kit::TransitionContext::Key::To);
  // With any controller or view missing, the transition is completed as failed at once so the
  // context is not left open.
  if (!from || !to || !fromView || !toView) {
    context->completeTransition(false);
    return;
  }
  const double s = behindViewScale_;
  const double alpha = behindViewAlpha_;
  // Success unless the context reports a cancel.
  auto done = [context](bool) { context->completeTransition(!context->transitionWasCancelled()); };
  if (!isDismiss_) {
    const kit::Rect final = context->finalFrameForViewController(to.get());
    // The presented view starts one screen height below its final frame and slides up into it.
    toView->setFrame(movedDown(final, screenHeight()));
    context->containerView()->addSubview(toView);
    kit::ViewAnimation::animate(
        duration_, 0, kit::AnimationOptionCurveEaseOut,
        [fromView, toView, final, s, alpha] {
          // The scale multiplies onto the current transform; dismissing sets the transform back to
          // identity.
          fromView->setTransform(fromView->transform().scaledBy(s, s));
          fromView->setAlpha(alpha);
          toView->setFrame(final);
        },
        done);
  } else {
    const kit::Rect target = movedDown(context->initialFrameForViewController(from.get()), screenHeight());
    toView->setAlpha(alpha);
    kit::ViewAnimation::animate(
        duration_, 0, kit::AnimationOptionCurveEaseOut,
        [fromView, toView, target] {
          toView->setTransform(kit::AffineTransform::identity());
          toView->setAlpha(1.0);
          fromView->setFrame(target);
        },
        done);
  }
}

void LHCustomModalTransition::animateLHCustomScaleAndRotateTransitionStyleTransition(
    const std::shared_ptr<kit::TransitionContext>& context) {
  auto from = context->viewControllerForKey(kit::TransitionContext::Key::From);
  auto to = context->viewControllerForKey(kit::TransitionContext::Key::To);
  auto fromView = context->viewForKey(kit::TransitionContext::Key::From);
  auto toView = context->viewForKey(kit::TransitionContext::Key::To);
  if (!from || !to || !fromView || !toView) {
    context->completeTransition(false);
    return;
  }
  // Tilt and lowering take half the duration each, the second started from the first's completion,
  // while the slide and dimming run the full duration alongside them.
  const double half = duration_ / 2;
  const double alpha = behindViewAlpha_;
  auto done = [context](bool) { context->completeTransition(!context->transitionWasCancelled()); };
  if (!isDismiss_) {
    // The new screen stays in front of the tilting one.
    const kit::AffineTransform first = firstTransform().toAffine(fromView->bounds().size);
    const kit::AffineTransform second = secondTransform().toAffine(fromView->bounds().size);
    const kit::Rect final = context->finalFrameForViewController(to.get());
    toView->setFrame(movedDown(final, screenHeight()));
    context->containerView()->addSubview(toView);
    kit::ViewAnimation::animate(
        half, 0, kit::AnimationOptionNone, [fromView, first] { fromView->setTransform(first); },
        [fromView, second, half](bool) {
          kit::ViewAnimation::animate(half, 0, kit::AnimationOptionNone,
                                      [fromView, second] { fromView->setTransform(second); });
        });
    kit::ViewAnimation::animate(
        duration_, 0, kit::AnimationOptionNone,
        [fromView, toView, final, alpha] {
          toView->setFrame(final);
          fromView->setAlpha(alpha);
        },
        done);
  } else {
    // Dismissing runs the tilt pose again and then returns to identity, as the modal view slides
    // down.
    const kit::AffineTransform first = firstTransform().toAffine(toView->bounds().size);
    const kit::Rect target = movedDown(context->initialFrameForViewController(from.get()), screenHeight());
    kit::ViewAnimation::animate(
        half, 0, kit::AnimationOptionNone, [toView, first] { toView->setTransform(first); },
        [toView, half](bool) {
          kit::ViewAnimation::animate(half, 0, kit::AnimationOptionNone,
                                      [toView] { toView->setTransform(kit::AffineTransform::identity()); });
        });
    toView->setAlpha(alpha);
    kit::ViewAnimation::animate(
        duration_, 0, kit::AnimationOptionNone,
        [fromView, toView, target] {
          toView->setAlpha(1.0);
          fromView->setFrame(target);
        },
        done);
  }
}

void LHCustomModalTransition::handlePanGesture(kit::GestureRecognizer& recognizer) {
  auto& pan = static_cast<kit::PanGestureRecognizer&>(recognizer);
  // Translation is taken in the modal view's space when there is a controller; y grows downward.
  const double y = modalVC_ ? pan.translationInView(modalVC_->view().get()).y : pan.translationInView(nullptr).y;
  const auto state = pan.state();
  const bool ending =
      state == kit::GestureRecognizer::State::Ended || state == kit::GestureRecognizer::State::Cancelled;
  if (y < 0) {
    // An upward drag moves nothing, but a gesture that ends so still ends the dismissal.
    if (ending && isInteractive_) {
      isInteractive_ = false;
      cancelInteractiveTransition();
    }
    return;
  }
  switch (state) {
    case kit::GestureRecognizer::State::Began:
      isInteractive_ = true;
      // isInteractive_ is set before the dismiss call because interactionControllerForDismissal
      // reads it to hand back this object.
      if (modalVC_) modalVC_->dismissViewController(true);
      break;
    case kit::GestureRecognizer::State::Changed: {
      // Progress is the drag over the screen height: 200 points on an 800-point screen is 0.25,
      // enough to finish, while 160 points gives exactly 0.2, which is not.
      const double progress = std::min(y / screenHeight(), 1.0);
      isDragEnough_ = progress > 0.2;
      updateInteractiveTransition(progress);
      break;
    }
    case kit::GestureRecognizer::State::Ended:
    case kit::GestureRecognizer::State::Cancelled:
      isInteractive_ = false;
      if (state == kit::GestureRecognizer::State::Cancelled || !isDragEnough_) {
        cancelInteractiveTransition();
      } else {
        finishInteractiveTransition();
      }
      break;
    default: break;
  }
}

void LHCustomModalTransition::startInteractiveTransition(const std::shared_ptr<kit::TransitionContext>& context) {
  // The behind view's transform at the start is kept: updates scale from it and a cancel restores
  // it.
  if (auto behind = context->viewForKey(kit::TransitionContext::Key::To)) tempTransform_ = behind->transform();
  transitionContext_ = context;
}

void LHCustomModalTransition::updateInteractiveTransition(double progress) {
  auto context = transitionContext_;
  if (!context) return;
  context->updateInteractiveTransition(progress);
  auto behind = context->viewForKey(kit::TransitionContext::Key::To);
  auto front = context->viewForKey(kit::TransitionContext::Key::From);
  // f goes from 1 to 1 / behindViewScale_, undoing the shrink: with 0.9, half progress gives 1 +
  // 0.111 × 0.5 ≈ 1.056 and full progress ≈ 1.111, so 0.9 × 1.111 = 1.
  const double f = (1 / behindViewScale_ - 1) * progress + 1;
  if (behind) {
    behind->setTransform(tempTransform_.scaledBy(f, f));
    // Alpha rises linearly from behindViewAlpha_ to 1: from 0.5, half progress gives 0.75.
    behind->setAlpha(behindViewAlpha_ + (1 - behindViewAlpha_) * progress);
  }
  if (front) {
    const kit::Rect b = front->bounds();
    // The modal view moves down by the same fraction of its own height.
    front->setFrame(kit::Rect(0, b.height() * progress, b.width(), b.height()));
  }
}

void LHCustomModalTransition::finishInteractiveTransition() {
  auto context = transitionContext_;
  if (!context) return;
  // Clearing the context first makes a later finish, cancel or update from the gesture do nothing.
  transitionContext_.reset();
  context->finishInteractiveTransition();
  auto behind = context->viewForKey(kit::TransitionContext::Key::To);
  auto front = context->viewForKey(kit::TransitionContext::Key::From);
  std::weak_ptr<LHCustomModalTransition> weak = shared_from_this();
  // The spring takes both screens to their end states from wherever the drag left them; the
  // controller is released after completion.
  kit::ViewAnimation::animateWithSpring(
      duration_, 0, 5.0, 5.0, kit::AnimationOptionNone,
      [behind, front] {
        if (behind) {
          behind->setTransform(kit::AffineTransform::identity());
          behind->setAlpha(1.0);
        }
        if (front) {
          const kit::Rect b = front->bounds();
          front->setFrame(kit::Rect(0, b.height(), b.width(), b.height()));
        }
      },
      [context, weak](bool) {
        context->completeTransition(true);
        if (auto self = weak.lock()) self->modalVC_.reset();
      });
}

void LHCustomModalTransition::cancelInteractiveTransition() {
  auto context = transitionContext_;
  if (!context) return;
  transitionContext_.reset();
  context->cancelInteractiveTransition();
  auto behind = context->viewForKey(kit::TransitionContext::Key::To);
  auto front = context->viewForKey(kit::TransitionContext::Key::From);
  const auto temp = tempTransform_;
  const double alpha = behindViewAlpha_;
  // A cancel springs back over 0.4 s to the transform and alpha the screen behind had, and
  // completes as not done.
  kit::ViewAnimation::animateWithSpring(
      0.4, 0, 5.0, 5.0, kit::AnimationOptionCurveEaseOut,
      [behind, front, temp, alpha] {
        if (behind) {
          behind->setTransform(temp);
          behind->setAlpha(alpha);
        }
        if (front) {
          const kit::Rect b = front->bounds();
          front->setFrame(kit::Rect(0, 0, b.width(), b.height()));
        }
      },
      [context](bool) { context->completeTransition(false); });
}
