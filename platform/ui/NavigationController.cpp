/*
 * Keeps a stack of child view controllers and shows the top one in a content view under a
 * NavigationBar. Each stack change edits stack_, queues controllers in arriving_ or leaving_, and
 * calls sync. sync updates the bar and runs a transition from shown_ to the new top, using a
 * delegate's animator, a NavigationSlideAnimator or no animation. settle then finishes containment
 * for the queued controllers. While transitioning_ is set, syncs are deferred and replayed
 * afterwards. A left-edge pan drives an interactive pop through handleSwipe and finishSwipe.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/InteractiveTransitioning.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NavigationSlideAnimator.h"
#include "platform/ui/ScreenEdgePanGestureRecognizer.h"
#include "platform/ui/TransitionContext.h"
#include "platform/ui/ViewAnimation.h"

namespace kit {

// The navigation controller's root view: lays out the bar and the shown screen.
class NavigationView : public View {
public:
  using View::View;
  // Layout is routed through the owning controller so that viewWillLayoutSubviews and
  // viewDidLayoutSubviews bracket layoutContent. Without an owning NavigationController, nothing
  // is laid out.
  void layoutSubviews() override {
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(owningController())) {
      nav->viewWillLayoutSubviews();
      nav->layoutContent();
      nav->viewDidLayoutSubviews();
    }
  }
};

// State of one back swipe: the two controllers, their resting frames, and the last progress, from
// 0 (untouched) to 1 (fully popped).
struct NavigationController::Swipe {
  std::shared_ptr<ViewController> from;
  std::shared_ptr<ViewController> to;
  Rect fromFrame;
  Rect toFrame;
  double progress = 0;
};

namespace {

// A back swipe that ends past this share of the width, or flung right, pops.
constexpr double kSwipeCommit = 0.5;
// Rightward release velocity, in points per second. A swipe released at 0.3 progress but moving at
// 400 still commits.
constexpr double kSwipeFling = 300;

// While the shadow is on, it lies along the sliding view's left edge. Turning it off sets opacity
// 0, radius 3 and offset (0, -3).
void castShadow(View& view, bool on) {
  view.layer()->setShadowOpacity(on ? 0.25 : 0);
  view.layer()->setShadowRadius(on ? 6 : 3);
  view.layer()->setShadowOffset(Size(on ? -2 : 0, on ? 0 : -3));
}

}  // namespace

// The root is only put on the stack here and kept in pendingRoot_. adoptRoot makes it a child once
// sharedController() is available; make() does that at once.
NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
  if (root) {
    stack_.push_back(root);
    pendingRoot_ = std::move(root);
  }
}

NavigationController::~NavigationController() = default;

std::shared_ptr<NavigationController> NavigationController::make(std::shared_ptr<ViewController> root) {
  auto nav = std::make_shared<NavigationController>(std::move(root));
  nav->adoptRoot();
  return nav;
}

void NavigationController::adoptRoot() {
  // This does nothing until sharedController() returns a controller. It acts only once, because
  // pendingRoot_ is then cleared.
  if (!pendingRoot_ || !sharedController()) return;
  auto root = std::move(pendingRoot_);
  pendingRoot_.reset();
  addChildViewController(root);
  // Queued so the next settle sends didMoveToParentViewController.
  arriving_.push_back(root);
}

// --- The stack ---

std::shared_ptr<ViewController> NavigationController::topViewController() const {
  return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
  if (auto presented = presentedViewController()) return presented;
  return topViewController();
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
  adoptRoot();
  if (!controller) return;
  // A controller already on this stack, parented elsewhere, presented, or this controller itself
  // is refused and the stack is left unchanged.
  if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end() || controller->parentViewController() ||
      controller->presentingViewController() || controller.get() == this) {
    log(QStringLiteral("NavigationController: pushing a controller that is already shown is not supported; refused"));
    return;
  }
  stack_.push_back(controller);
  addChildViewController(controller);
  arriving_.push_back(controller);
  sync(Operation::Push, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
  adoptRoot();
  if (stack_.size() < 2) return nullptr;
  // Pops down to the second-from-top controller. popped holds one controller, the old top.
  auto popped = popTo(stack_.size() - 2, animated);
  return popped.empty() ? nullptr : popped.back();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* controller,
                                                                                       bool animated) {
  adoptRoot();
  const auto it = std::find_if(stack_.begin(), stack_.end(), [&](const auto& c) { return c.get() == controller; });
  if (it == stack_.end()) return {};
  return popTo(size_t(it - stack_.begin()), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
  adoptRoot();
  if (stack_.empty()) return {};
  return popTo(0, animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popTo(size_t index, bool animated) {
  // Takes everything above index. With 4 controllers and index 1, entries 2 and 3 are popped in
  // bottom-to-top order, so popped.back() was the top.
  std::vector<std::shared_ptr<ViewController>> popped(stack_.begin() + long(index) + 1, stack_.end());
  if (popped.empty()) return popped;
  stack_.resize(index + 1);
  for (const auto& c : popped) {
    // willMove is sent now. removeFromParentViewController waits for settle, after the transition,
    // so the leaving view can still animate out.
    c->willMoveToParentViewController(nullptr);
    leaving_.push_back(c);
  }
  sync(Operation::Pop, animated);
  return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated) {
  adoptRoot();
  controllers.erase(std::remove(controllers.begin(), controllers.end(), nullptr), controllers.end());
  const auto oldTop = topViewController();
  for (const auto& c : stack_) {
    if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
      c->willMoveToParentViewController(nullptr);
      leaving_.push_back(c);
    }
  }
  for (const auto& c : controllers) {
    if (std::find(stack_.begin(), stack_.end(), c) == stack_.end()) {
      addChildViewController(c);
      arriving_.push_back(c);
    }
  }
  // The new top is checked against the old stack before it is replaced. A new top that was already
  // on the stack is a Pop, otherwise a Push. An empty list searches for nullptr, which the stack
  // never holds, so it counts as a Push.
  const bool wasInStack =
      std::find(stack_.begin(), stack_.end(), controllers.empty() ? nullptr : controllers.back()) != stack_.end();
  stack_ = std::move(controllers);
  // Animates only when the top controller actually changes.
  sync(wasInStack ? Operation::Pop : Operation::Push, animated && topViewController() != oldTop);
}

// --- Showing ---

bool NavigationController::isOnScreen() const {
  // isViewLoaded is checked first, so the const_cast call to view() does not load the view here.
  return isViewLoaded() && appearance() == Appearance::Appeared &&
         const_cast<NavigationController*>(this)->view()->window();
}

void NavigationController::sync(Operation operation, bool animated) {
  // Only the latest operation and animated flag are kept. stack_ has already changed, so the
  // replay moves to the final top.
  if (transitioning_) {
    syncPending_ = true;
    pendingAnimated_ = animated;
    pendingOperation_ = operation;
    return;
  }
  const auto to = topViewController();
  // With no view yet, settle(nullptr) sends didMove to every arriving controller still on the
  // stack. loadView shows the top later.
  if (!isViewLoaded()) {
    // Nothing shows yet: the view shows the top when it loads.
    shown_.reset();
    settle(nullptr);
    return;
  }
  updateBar(animated && isOnScreen());
  const auto from = shown_;
  // The same top, as when setViewControllers changes only the controllers below it, needs the bar
  // update and containment only.
  if (from == to) {
    settle(to);
    return;
  }
  // Animates only while on screen and only when there is both a from and a to controller.
  transition(operation, from, to, animated && isOnScreen() && from && to);
}

void NavigationController::settle(const std::shared_ptr<ViewController>& to) {
  // Screens that left the stack leave this controller; new ones are told they arrived.
  auto leaving = std::move(leaving_);
  leaving_.clear();
  for (const auto& c : leaving) {
    // A controller that left and returned before this settle stays as a child.
    if (std::find(stack_.begin(), stack_.end(), c) != stack_.end()) continue;
    if (c->isViewLoaded() && c->view()->superview() == content_) c->view()->removeFromSuperview();
    c->removeFromParentViewController();
  }
  auto arriving = std::move(arriving_);
  arriving_.clear();
  for (const auto& c : arriving) {
    if (std::find(stack_.begin(), stack_.end(), c) == stack_.end()) continue;
    // didMove is withheld only from a loaded arriving controller other than the target whose view
    // sits in content_.
    if (!isViewLoaded() || c == to || !c->isViewLoaded() || c->view()->superview() != content_) {
      c->didMoveToParentViewController(this);
    }
  }
}

void NavigationController::transition(Operation operation, const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool animated) {
  // Set before the delegate is called so any stack change made from a callback is deferred to the
  // end.
  transitioning_ = true;
  if (auto d = delegate()) d->willShowViewController(*this, to, animated);
  // Loads the destination view before appearance calls, frames and animators need it.
  to->view();
  // The screens follow this controller's appearance, also while it is on its way in or out itself
  // (the stack may change under a presented screen that goes up or comes down).
  if (from) from->beginAppearanceTransition(false, animated);
  if (isAppearingOrVisible()) to->beginAppearanceTransition(true, animated);
  std::shared_ptr<AnimatedTransitioning> animator;
  std::shared_ptr<InteractiveTransitioning> interactor;
  if (animated) {
    if (auto d = delegate()) {
      animator = d->animationControllerForOperation(*this, operation, from, to);
      if (animator) interactor = d->interactionControllerForAnimationController(*this, animator);
    }
    if (!animator) animator = std::make_shared<NavigationSlideAnimator>(operation != Operation::Pop);
  }
  std::weak_ptr<NavigationController> weak = std::static_pointer_cast<NavigationController>(sharedController());
  // The animator is captured so it stays alive until done calls animationEnded.
  auto done = [weak, from, to, animated, animator](bool completed) {
    const auto self = weak.lock();
    if (!self) return;
    if (completed) {
      if (from && from != to && from->isViewLoaded() && from->view()->superview() == self->content_) {
        from->view()->removeFromSuperview();
      }
      self->shown_ = to;
      if (from) self->alignChildAppearance(*from, false, false);
      self->alignChildAppearance(*to, true, false);
    } else {
      // On cancel, the destination view leaves, shown_ stays the source, and appearance is rolled
      // back.
      if (to->isViewLoaded() && to->view()->superview() == self->content_) to->view()->removeFromSuperview();
      self->alignChildAppearance(*to, false, false);
      if (from) self->alignChildAppearance(*from, true, false);
    }
    // Cleared before settle and the replay so that the replayed sync is not deferred again.
    self->transitioning_ = false;
    self->settle(self->shown_);
    if (animator) animator->animationEnded(completed);
    if (completed) {
      if (auto d = self->delegate()) d->didShowViewController(*self, to, animated);
    }
    if (self->syncPending_) {
      self->syncPending_ = false;
      self->sync(self->pendingOperation_, self->pendingAnimated_);
    } else if (!completed) {
      // A replayed sync updates the bar itself. A cancel without a replay rebuilds it from the
      // stack without animation.
      self->updateBar(false);
    }
  };
  auto context = std::make_shared<TransitionContext>(content_, from, to, animated, std::move(done));
  const Rect toFrame = contentFrameFor(*to);
  // The destination goes from an empty start frame to its content frame, and the source from its
  // current frame to an empty end frame.
  context->setFrames(TransitionContext::Key::To, Rect(), toFrame);
  if (from && from->isViewLoaded()) context->setFrames(TransitionContext::Key::From, from->view()->frame(), Rect());
  // With no animator, the view is placed directly and the transition completes synchronously,
  // running done before transition returns.
  if (!animator) {
    ViewAnimation::performWithoutAnimation([&] { to->view()->setFrame(toFrame); });
    content_->addSubview(to->view());
    context->completeTransition(true);
  } else if (interactor) {
    context->setInteractive(true);
    interactor->startInteractiveTransition(context);
  } else {
    animator->animateTransition(context);
  }
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenForAppearance() const {
  std::vector<std::shared_ptr<ViewController>> shown;
  // The shown screen counts only while its view is in content_.
  if (shown_ && shown_->isViewLoaded() && content_ && shown_->view()->superview() == content_) shown.push_back(shown_);
  // The screen a back swipe uncovers shows too: it must not be left appearing when this one goes.
  if (swiping_ && swiping_->to != shown_) shown.push_back(swiping_->to);
  return shown;
}

// --- The view ---

void NavigationController::loadView() {
  adoptRoot();
  auto root = std::make_shared<NavigationView>(Screen::main().bounds());
  root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  root->setBackgroundColor(Color::whiteColor());
  setView(root);
  content_ = std::make_shared<View>(root->bounds());
  content_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  root->addSubview(content_);
  const auto& bar = navigationBar();
  // A hidden bar sits one bar height above the view, out of sight.
  bar->setFrame(Rect(0, barHidden_ ? -NavigationBar::Height : 0, root->bounds().width(), NavigationBar::Height));
  bar->setAutoresizingMask(FlexibleWidth);
  root->addSubview(bar);

  // The gate rejects a swipe before it begins unless swipeMayBegin allows it.
  swipe_ = std::make_shared<ScreenEdgePanGestureRecognizer>();
  swipe_->setEdges(RectEdgeLeft);
  std::weak_ptr<NavigationController> weak = std::static_pointer_cast<NavigationController>(sharedController());
  swipe_->setGate([weak](ScreenEdgePanGestureRecognizer&) {
    const auto self = weak.lock();
    return self && self->swipeMayBegin();
  });
  swipe_->addTarget([weak](GestureRecognizer& r) {
    if (auto self = weak.lock()) self->handleSwipe(static_cast<ScreenEdgePanGestureRecognizer&>(r));
  });
  root->addGestureRecognizer(swipe_);

  // The first screen is inserted directly, with no transition.
  if (const auto top = topViewController()) {
    const auto& v = top->view();
    ViewAnimation::performWithoutAnimation([&] { v->setFrame(contentFrameFor(*top)); });
    content_->addSubview(v);
    shown_ = top;
  }
  updateBar(false);
  // Flushes arriving_, which includes the root's didMoveToParentViewController.
  settle(shown_);
}

const std::shared_ptr<NavigationBar>& NavigationController::navigationBar() {
  if (!bar_) {
    // The bar is created on first use. Its back action holds the controller weakly, and a tap pops
    // with animation.
    bar_ = std::make_shared<NavigationBar>(Rect(0, 0, Screen::main().bounds().width(), NavigationBar::Height));
    std::weak_ptr<NavigationController> weak = std::static_pointer_cast<NavigationController>(sharedController());
    bar_->setBackAction([weak] {
      if (auto self = weak.lock()) self->popViewController(true);
    });
  }
  return bar_;
}

Rect NavigationController::contentFrameFor(const ViewController& controller) {
  // Before the view loads, the screen bounds stand in for the content bounds.
  const Rect b = content_ ? content_->bounds() : Screen::main().bounds();
  if (barHidden_) return b;
  // A translucent bar lets a screen that extends under the top edge get the full bounds. Otherwise
  // the frame starts 64 points down: a 568-point height leaves 504.
  if (navigationBar()->isTranslucent() && (controller.edgesForExtendedLayout() & RectEdgeTop)) return b;
  return Rect(b.x(), b.y() + NavigationBar::Height, b.width(), std::max(0.0, b.height() - NavigationBar::Height));
}

void NavigationController::layoutContent() {
  const auto& root = view();
  const Rect b = root->bounds();
  content_->setFrame(b);
  bar_->setFrame(Rect(0, barHidden_ ? -NavigationBar::Height : 0, b.width(), NavigationBar::Height));
  // Skipped during a transition or swipe, because the animator or the swipe owns the frames then.
  if (!transitioning_ && shown_ && shown_->isViewLoaded() && shown_->view()->superview() == content_) {
    shown_->view()->setFrame(contentFrameFor(*shown_));
  }
}

void NavigationController::updateBar(bool animated) {
  std::vector<std::shared_ptr<NavigationItem>> items;
  for (const auto& c : stack_) items.push_back(c->navigationItem());
  navigationBar()->setItems(std::move(items), animated);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
  if (hidden == barHidden_) return;
  barHidden_ = hidden;
  if (!isViewLoaded()) return;
  const Rect b = view()->bounds();
  auto apply = [&] {
    bar_->setFrame(Rect(0, hidden ? -NavigationBar::Height : 0, b.width(), NavigationBar::Height));
    if (!transitioning_ && shown_ && shown_->isViewLoaded()) shown_->view()->setFrame(contentFrameFor(*shown_));
  };
  if (animated) {
    ViewAnimation::animate(0.2, apply);
  } else {
    ViewAnimation::performWithoutAnimation(apply);
  }
}

// --- The back swipe ---

std::shared_ptr<GestureRecognizer> NavigationController::interactivePopGestureRecognizer() {
  // Loads the view so that swipe_ exists before it is returned.
  view();
  return swipe_;
}

bool NavigationController::swipeMayBegin() const {
  // A swipe can begin only with a screen to go back to, no transition running, the view on screen,
  // and the top actually shown.
  return stack_.size() > 1 && !transitioning_ && isOnScreen() && shown_ == topViewController();
}

void NavigationController::handleSwipe(ScreenEdgePanGestureRecognizer& recognizer) {
  const double width = content_->bounds().width();
  switch (recognizer.state()) {
    case GestureRecognizer::State::Began: {
      // The gate is checked again, because the state may have changed since the gate passed.
      if (!swipeMayBegin()) return;
      // Marks a transition so that stack changes during the swipe are deferred until finishSwipe.
      transitioning_ = true;
      swiping_ = std::make_unique<Swipe>();
      swiping_->from = shown_;
      swiping_->to = stack_[stack_.size() - 2];
      const auto& to = swiping_->to;
      swiping_->fromFrame = contentFrameFor(*swiping_->from);
      swiping_->toFrame = contentFrameFor(*to);
      if (auto d = delegate()) d->willShowViewController(*this, to, true);
      const auto& toView = to->view();
      const auto& fromView = swiping_->from->view();
      ViewAnimation::performWithoutAnimation([&] {
        // The uncovered screen starts a parallax share of the width to the left and catches up as
        // the swipe progresses.
        toView->setFrame(swiping_->toFrame.offsetBy(-width * NavigationSlideAnimator::Parallax, 0));
        // Inserted below the leaving view so the leaving view slides over it.
        content_->insertSubviewBelow(toView, fromView.get());
        castShadow(*fromView, true);
      });
      swiping_->from->beginAppearanceTransition(false, true);
      to->beginAppearanceTransition(true, true);
      break;
    }
    case GestureRecognizer::State::Changed: {
      if (!swiping_) return;
      // Progress is the horizontal translation over the width, clamped to the range 0 to 1. A
      // 160-point drag on 320 gives 0.5. A zero width gives 0.
      const double p = width > 0 ? std::clamp(recognizer.translationInView(view().get()).x / width, 0.0, 1.0) : 0;
      swiping_->progress = p;
      ViewAnimation::performWithoutAnimation([&] {
        swiping_->from->view()->setFrame(swiping_->fromFrame.offsetBy(width * p, 0));
        swiping_->to->view()->setFrame(
            swiping_->toFrame.offsetBy(-width * NavigationSlideAnimator::Parallax * (1 - p), 0));
      });
      break;
    }
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled: {
      if (!swiping_) return;
      const double velocity = recognizer.velocityInView(view().get()).x;
      // A cancelled gesture always reverts. An ended one commits past half the width or on a fast
      // rightward fling.
      const bool complete = recognizer.state() == GestureRecognizer::State::Ended &&
                            (swiping_->progress > kSwipeCommit || velocity > kSwipeFling);
      const double left = complete ? 1 - swiping_->progress : swiping_->progress;
      // The duration scales with the distance left. Committing at 0.8 uses 0.2 of Duration, with a
      // floor of 0.05 seconds.
      const double duration = std::max(0.05, NavigationSlideAnimator::Duration * left);
      std::weak_ptr<NavigationController> weak = std::static_pointer_cast<NavigationController>(sharedController());
      ViewAnimation::animate(
          duration, 0, AnimationOptionCurveEaseOut,
          [&] {
            const double p = complete ? 1 : 0;
            swiping_->from->view()->setFrame(swiping_->fromFrame.offsetBy(width * p, 0));
            swiping_->to->view()->setFrame(
                swiping_->toFrame.offsetBy(-width * NavigationSlideAnimator::Parallax * (1 - p), 0));
          },
          [weak, complete](bool) {
            if (auto self = weak.lock()) self->finishSwipe(complete);
          });
      break;
    }
    default: break;
  }
}

void NavigationController::finishSwipe(bool complete) {
  if (!swiping_) return;
  // swiping_ is moved out first, so a second call returns early and childrenForAppearance stops
  // counting the swipe.
  const auto swipe = std::move(swiping_);
  castShadow(*swipe->from->view(), false);
  if (complete) {
    swipe->from->view()->removeFromSuperview();
    const auto it = std::find(stack_.begin(), stack_.end(), swipe->from);
    // The stack is edited directly instead of through popTo, because the views are already in
    // place and no new transition must start.
    if (it != stack_.end()) stack_.erase(it);
    swipe->from->willMoveToParentViewController(nullptr);
    leaving_.push_back(swipe->from);
    shown_ = swipe->to;
    alignChildAppearance(*swipe->from, false, false);
    alignChildAppearance(*swipe->to, true, false);
  } else {
    // A reverted swipe removes the uncovered view and puts the source back at its resting frame.
    swipe->to->view()->removeFromSuperview();
    ViewAnimation::performWithoutAnimation([&] { swipe->from->view()->setFrame(swipe->fromFrame); });
    alignChildAppearance(*swipe->to, false, false);
    alignChildAppearance(*swipe->from, true, false);
  }
  transitioning_ = false;
  // The bar was not touched during the swipe; it now reflects the final stack.
  updateBar(false);
  settle(shown_);
  if (complete) {
    if (auto d = delegate()) d->didShowViewController(*this, swipe->to, true);
  }
  // Runs any stack change that was deferred while the swipe was active.
  if (syncPending_) {
    syncPending_ = false;
    sync(pendingOperation_, pendingAnimated_);
  }
}

}  // namespace kit
