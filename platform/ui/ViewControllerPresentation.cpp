// Modal presentation and dismissal of ViewController.

#include <QString>

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

#include "platform/foundation/Log.h"
#include "platform/ui/InteractiveTransitioning.h"
#include "platform/ui/ModalSlideAnimator.h"
#include "platform/ui/TransitionContext.h"
#include "platform/ui/TransitioningDelegate.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace kit {

namespace {

// The class name of a controller, for the log.
QString describe(const ViewController* c) {
  // A null controller is logged as a placeholder rather than dereferenced by typeid below.
  if (!c) return QStringLiteral("(none)");
  const char* mangled = typeid(*c).name();
  int status = 0;
  // typeid on the dereferenced controller names its dynamic type; __cxa_demangle returns a
  // malloc'd buffer and sets status to 0 on success, otherwise the mangled name is logged, and
  // std::free accepts the null it may leave.
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  const QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
  std::free(plain);
  return name;
}

}  // namespace

// The steps of a presentation and of a dismissal (a friend of ViewController).
class PresentationTransition {
public:
  // Refuses a null, unowned, already shown or busy case; queues on the root while it has no
  // window; otherwise links root and controller and runs the transition.
  static void present(ViewController& source, const std::shared_ptr<ViewController>& controller, bool animated,
                      ViewController::Completion completion);
  static void dismiss(ViewController& source, bool animated, ViewController::Completion completion);

private:
  static void closeAtOnce(const std::shared_ptr<ViewController>& presenter);
  // Runs, in order, the steps queued on the presenter while it was transitioning, such as a
  // dismissal that had to wait.
  static void afterTransition(const std::shared_ptr<ViewController>& presenter);
};

// Climbs parentViewController to the topmost ancestor, where presentations are recorded, so a
// child inside a container presents and dismisses through it; null when no shared_ptr owns this
// controller.
std::shared_ptr<ViewController> ViewController::presentationRoot() {
  auto c = sharedController();
  while (c) {
    auto parent = c->parentViewController();
    if (!parent) break;
    c = parent;
  }
  return c;
}

// Checks this controller, then each ancestor, and returns the first non-null presented_, so a
// child reports what its container presents; null when nothing presents or this is unowned.
std::shared_ptr<ViewController> ViewController::presentedViewController() const {
  for (auto c = std::static_pointer_cast<const ViewController>(weak_from_this().lock()); c;
       c = c->parentViewController()) {
    if (c->presented_) return c->presented_;
  }
  return nullptr;
}

// Same walk as presentedViewController, over the weak presenting_ links; an expired presenter is
// skipped and the search continues upward.
std::shared_ptr<ViewController> ViewController::presentingViewController() const {
  for (auto c = std::static_pointer_cast<const ViewController>(weak_from_this().lock()); c;
       c = c->parentViewController()) {
    if (auto p = c->presenting_.lock()) return p;
  }
  return nullptr;
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           Completion completion) {
  PresentationTransition::present(*this, controller, animated, std::move(completion));
}

void ViewController::dismissViewController(bool animated, Completion completion) {
  PresentationTransition::dismiss(*this, animated, std::move(completion));
}

// Replays presentations queued while the view had no window; it does nothing until the view is
// loaded and in one.
void ViewController::runPendingPresentations() {
  if (pending_.empty() || !isViewLoaded() || !view_->window()) return;
  // The list is moved out and cleared first, so a presentation queued again during replay lands in
  // a fresh list instead of the one being iterated.
  auto waiting = std::move(pending_);
  pending_.clear();
  // Holds this controller alive for the loop, in case a presentation drops its last other owner.
  const auto self = sharedController();
  for (auto& p : waiting) presentViewController(p.controller, p.animated, std::move(p.completion));
}

void PresentationTransition::afterTransition(const std::shared_ptr<ViewController>& presenter) {
  // Moved out and cleared before running, so a step that queues another (a dismissal that must
  // wait again) adds to a fresh list and is not run in this pass.
  auto queued = std::move(presenter->afterTransition_);
  presenter->afterTransition_.clear();
  for (auto& step : queued) step();
}

void PresentationTransition::present(ViewController& source, const std::shared_ptr<ViewController>& controller,
                                     bool animated, ViewController::Completion completion) {
  // A null controller is ignored without a log.
  if (!controller) return;
  const auto root = source.presentationRoot();
  if (!root) {
    log(QStringLiteral("Attempt to present %1 from a controller no shared pointer holds; refused")
            .arg(describe(controller.get())));
    return;
  }
  // Refused: the root itself, a child of some container, or a controller some presenter already
  // links to.
  if (controller == root || controller->parentViewController() || controller->presenting_.lock()) {
    log(QStringLiteral("Attempt to present %1, which is already shown; refused").arg(describe(controller.get())));
    return;
  }
  // One presentation per root, and none while a transition runs; when only transitioning_ is set
  // the third name logs as the placeholder.
  if (root->presented_ || root->transitioning_) {
    log(QStringLiteral("Attempt to present %1 on %2 which is already presenting %3; refused")
            .arg(describe(controller.get()), describe(root.get()), describe(root->presented_.get())));
    return;
  }
  const auto window = root->isViewLoaded() ? root->view()->window() : nullptr;
  if (!window) {
    // Presenting while the presenter is still loading: it goes up once the presenter appears.
    root->pending_.push_back({controller, animated, std::move(completion)});
    return;
  }

  // Links are made before any animation, so a second present is refused and a dismiss queues until
  // done runs.
  root->presented_ = controller;
  controller->presenting_ = root;
  root->transitioning_ = true;
  controller->beingPresented_ = true;
  // Only a full-screen presentation sends the presenter disappearance calls and later takes its
  // view out of the window.
  const bool fullScreen = controller->presentationStyle_ == ModalPresentationStyle::FullScreen;
  const auto toView = controller->view();
  const Rect final = window->bounds();

  const auto delegate = controller->transitioningDelegate();
  std::shared_ptr<AnimatedTransitioning> animator;
  std::shared_ptr<InteractiveTransitioning> interactor;
  // The delegate is asked only for animated presentations, and for an interactor only once it gave
  // an animator.
  if (animated && delegate) {
    animator = delegate->animationControllerForPresented(controller, root, source.sharedController());
    if (animator) interactor = delegate->interactionControllerForPresentation(animator);
  }
  // Animated with no custom animator falls back to the default slide; unanimated leaves animator
  // null, which completes at once below.
  if (animated && !animator) animator = std::make_shared<ModalSlideAnimator>(true);

  if (fullScreen) root->beginAppearanceTransition(false, animated);
  controller->beginAppearanceTransition(true, animated);

  std::weak_ptr<View> weakWindow = window;
  // Run by the context once the transition ends; completed false means the presentation was
  // cancelled and is undone.
  auto done = [root, controller, fullScreen, animator, completion, weakWindow](bool completed) {
    root->transitioning_ = false;
    controller->beingPresented_ = false;
    if (completed) {
      controller->endAppearanceTransition();
      if (fullScreen) {
        root->endAppearanceTransition();
        // Out of sight under a full-screen presentation.
        if (root->view_->superview()) {
          root->view_->removeFromSuperview();
          // Tells dismissal and closeAtOnce to put the presenter's view back under this one.
          controller->tookPresenterView_ = true;
        }
      }
    } else {
      // Cancelled: the view leaves and each appearance call is reversed with an instant begin/end
      // pair, then the links are cut so the root can present again.
      controller->view_->removeFromSuperview();
      controller->beginAppearanceTransition(false, false);
      controller->endAppearanceTransition();
      if (fullScreen) {
        root->beginAppearanceTransition(true, false);
        root->endAppearanceTransition();
      }
      root->presented_.reset();
      controller->presenting_.reset();
    }
    if (animator) animator->animationEnded(completed);
    // The caller's completion runs only when the presentation stuck; afterTransition runs last,
    // once transitioning_ is false, so a queued dismissal proceeds.
    if (completed && completion) completion();
    afterTransition(root);
  };
  auto context = std::make_shared<TransitionContext>(window, root, controller, animated, std::move(done));
  // Recorded so closeAtOnce can finish this transition early.
  root->transition_ = context;
  context->setFrames(TransitionContext::Key::From, window->bounds(), window->bounds());
  // The presented view starts from an empty rect and ends filling the window; the presenter stays
  // at the window bounds.
  context->setFrames(TransitionContext::Key::To, Rect(), final);
  // Without an animator the view is placed and the transition completes synchronously, so done has
  // run before present returns.
  if (!animator) {
    toView->setFrame(final);
    window->addSubview(toView);
    context->completeTransition(true);
  } else if (interactor) {
    context->setInteractive(true);
    interactor->startInteractiveTransition(context);
  } else {
    animator->animateTransition(context);
  }
}

// Closes at once what the presented controller of `presenter` presents in turn, top first.
void PresentationTransition::closeAtOnce(const std::shared_ptr<ViewController>& presenter) {
  // A presentation or dismissal under way ends first, as if its animation had run out, so that
  // its appearance calls are made and its completion cannot act later on what is closed here.
  // Ending it may start a dismissal that waited for it, which ends the same way.
  std::shared_ptr<TransitionContext> ended;
  // Completing runs done, whose afterTransition may start a waiting dismissal with a new context,
  // so the loop repeats; it stops if the same context is still recorded after completion, which
  // would otherwise spin.
  while (presenter->transitioning_) {
    const auto running = presenter->transition_.lock();
    if (!running || running == ended) break;
    ended = running;
    running->completeTransition(true);
  }
  // Recursion closes the deeper presentations before this one, top first.
  const auto top = presenter->presented_;
  if (!top) return;
  closeAtOnce(top);
  const bool fullScreen = top->presentationStyle_ == ModalPresentationStyle::FullScreen;
  // A presenter whose view was taken out is put back under the closing view and sized to its
  // container.
  if (top->tookPresenterView_ && presenter->isViewLoaded() && top->isViewLoaded()) {
    if (auto container = top->view_->superview()) {
      container->insertSubviewBelow(presenter->view_, top->view_.get());
      presenter->view_->setFrame(container->bounds());
    }
  }
  // Unanimated appearance calls, in the same disappear/appear order dismiss uses.
  top->beginAppearanceTransition(false, false);
  if (fullScreen) presenter->beginAppearanceTransition(true, false);
  if (top->isViewLoaded()) top->view_->removeFromSuperview();
  top->endAppearanceTransition();
  if (fullScreen) presenter->endAppearanceTransition();
  // Unlinked last, after the views and appearance calls are settled.
  presenter->presented_.reset();
  top->presenting_.reset();
}

void PresentationTransition::dismiss(ViewController& source, bool animated, ViewController::Completion completion) {
  const auto root = source.presentationRoot();
  if (!root) return;
  std::shared_ptr<ViewController> presenter;
  // When the root presents something that is dismissed; otherwise the root is itself presented and
  // its presenter closes it, so both sides can call dismiss.
  if (root->presented_) {
    presenter = root;
  } else {
    presenter = root->presenting_.lock();
  }
  if (!presenter) return;
  // The source is captured weakly, so a controller freed while waiting drops its queued dismissal;
  // the presenter is looked up anew when the step runs.
  if (presenter->transitioning_) {
    // Waits for the presentation (or dismissal) under way to end.
    std::weak_ptr<ViewController> weakSource = source.sharedController();
    presenter->afterTransition_.push_back([weakSource, animated, completion] {
      if (auto s = weakSource.lock()) dismiss(*s, animated, completion);
    });
    return;
  }
  const auto target = presenter->presented_;
  if (!target) return;
  // Whatever the target presents in turn is closed at once, and any transition on the target is
  // finished, before the target itself animates away.
  closeAtOnce(target);

  const bool fullScreen = target->presentationStyle_ == ModalPresentationStyle::FullScreen;
  const auto targetView = target->view();
  const auto container = targetView->superview();
  // With no superview there is no view to move, so the target gets instant disappearance calls and
  // the completion runs at once.
  if (!container) {
    // Nothing on screen to animate: unlink and report.
    target->beginAppearanceTransition(false, false);
    target->endAppearanceTransition();
    presenter->presented_.reset();
    target->presenting_.reset();
    if (completion) completion();
    return;
  }
  // The presenter's view goes back below the target before the animation, so the target slides off
  // to reveal it.
  if (target->tookPresenterView_ && presenter->isViewLoaded()) {
    container->insertSubviewBelow(presenter->view_, targetView.get());
    presenter->view_->setFrame(container->bounds());
    target->tookPresenterView_ = false;
  }
  presenter->transitioning_ = true;
  target->beingDismissed_ = true;

  const auto delegate = target->transitioningDelegate();
  std::shared_ptr<AnimatedTransitioning> animator;
  std::shared_ptr<InteractiveTransitioning> interactor;
  if (animated && delegate) {
    animator = delegate->animationControllerForDismissed(target);
    if (animator) interactor = delegate->interactionControllerForDismissal(animator);
  }
  if (animated && !animator) animator = std::make_shared<ModalSlideAnimator>(false);

  // Target begins disappearing before the presenter begins appearing, mirroring present.
  target->beginAppearanceTransition(false, animated);
  if (fullScreen) presenter->beginAppearanceTransition(true, animated);

  // completed false means the dismissal was cancelled and the target stays presented.
  auto done = [presenter, target, fullScreen, animator, completion](bool completed) {
    presenter->transitioning_ = false;
    target->beingDismissed_ = false;
    if (completed) {
      target->view_->removeFromSuperview();
      target->endAppearanceTransition();
      if (fullScreen) presenter->endAppearanceTransition();
      presenter->presented_.reset();
      target->presenting_.reset();
    } else {
      // Stays up: the appearance turns back.
      target->beginAppearanceTransition(true, false);
      target->endAppearanceTransition();
      if (fullScreen) {
        presenter->beginAppearanceTransition(false, false);
        presenter->endAppearanceTransition();
        // The presenter's view is taken out again, as a finished full-screen presentation leaves
        // it.
        if (presenter->view_->superview()) {
          presenter->view_->removeFromSuperview();
          target->tookPresenterView_ = true;
        }
      }
    }
    if (animator) animator->animationEnded(completed);
    if (completed && completion) completion();
    afterTransition(presenter);
  };
  // The target is the From side and the presenter the To side, inside the container the target's
  // view sat in.
  auto context = std::make_shared<TransitionContext>(container, target, presenter, animated, std::move(done));
  presenter->transition_ = context;
  // The target moves from its current frame to an empty rect; the presenter stays at the container
  // bounds.
  context->setFrames(TransitionContext::Key::From, targetView->frame(), Rect());
  context->setFrames(TransitionContext::Key::To, container->bounds(), container->bounds());
  // Without an animator the dismissal completes synchronously inside this call.
  if (!animator) {
    context->completeTransition(true);
  } else if (interactor) {
    context->setInteractive(true);
    interactor->startInteractiveTransition(context);
  } else {
    animator->animateTransition(context);
  }
}

}  // namespace kit
