/*
 * Covers modal presentation and dismissal driven through a test Driver, whose advance and settle
 * move animations on by a given time or to their end. By default a presented screen rises over the
 * window within 0.4 seconds and takes the presenter's view out of it. The presenter is the top of
 * the parent chain, and it holds one presentation at a time; a second request is refused with a
 * log line. Dismissing from the bottom closes the whole chain, and a dismissal asked while the
 * presentation rises waits for it. A presentation asked from viewDidLoad waits until the presenter
 * appears. The over-full-screen and custom styles, including an interactive dismissal that may be
 * cancelled, are covered too.
 */
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "platform/foundation/Log.h"
#include "platform/host/Driver.h"
#include "platform/ui/AnimatedTransitioning.h"
#include "platform/ui/InteractiveTransitioning.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TransitionContext.h"
#include "platform/ui/TransitioningDelegate.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

using kit::Rect;
using kit::ViewController;
using screentest::Journal;
using screentest::Screen;

namespace {

class PresentTest : public ::testing::Test {
protected:
  kit::testing::Driver driver;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::shared_ptr<Screen> home = std::make_shared<Screen>("H", journal);
  std::shared_ptr<kit::NavigationController> nav = kit::NavigationController::make(home);
  QStringList logged;
  kit::LogSink oldSink;

  void SetUp() override {
    driver.setRootViewController(nav);
    // Drains the load and appearance calls caused by setting the root, so each test starts from an
    // empty journal.
    journal->take();
    // Log lines are captured so refusals can be asserted on. The previous sink is kept and put
    // back in TearDown.
    oldSink = kit::setLogSinkForTesting([this](const QString& line) { logged << line; });
  }
  void TearDown() override { kit::setLogSinkForTesting(oldSink); }
  std::shared_ptr<Screen> screen(const QString& name) { return std::make_shared<Screen>(name, journal); }
};

TEST_F(PresentTest, PresentedScreenRisesAndCoversTheWindow) {
  auto login = screen("L");
  int completions = 0;
  home->presentViewController(login, true, [&] { ++completions; });
  // Will calls come at once, in this order: the presented screen loads, then the presenter's
  // willDisappear, then the presented screen's willAppear.
  EXPECT_EQ(journal->take(), (QStringList{"L.load", "H.willDisappear+", "L.willAppear+"}));
  EXPECT_TRUE(login->isBeingPresented());
  // The presenter is the top of the parent chain.
  EXPECT_EQ(login->presentingViewController(), nav);
  EXPECT_EQ(home->presentedViewController(), login);
  EXPECT_EQ(nav->presentedViewController(), login);

  driver.advance(0.2);
  // At 0.2 s the on-screen (presentation layer) y lies strictly between the top and the 667
  // bottom, so the rise is animated rather than instant.
  const double y = login->view()->layer()->presentation().frame().y();
  EXPECT_GT(y, 0);
  EXPECT_LT(y, 667);
  EXPECT_EQ(completions, 0);

  driver.advance(0.2);
  EXPECT_EQ(completions, 1);
  // The did calls come after 0.4 s in total, with the presented screen first this time, together
  // with the single completion.
  EXPECT_EQ(journal->take(), (QStringList{"L.didAppear+", "H.didDisappear+"}));
  EXPECT_EQ(login->view()->frame(), driver.window().bounds());
  EXPECT_EQ(login->view()->superview().get(), &driver.window());
  EXPECT_FALSE(nav->view()->window()) << "the screen behind leaves the window";
  EXPECT_TRUE(driver.isShowing("L body"));
  EXPECT_FALSE(driver.isShowing("H body"));
  EXPECT_EQ(driver.topViewController(), login);
  EXPECT_EQ(driver.presentedViewController(), login);
  // A tap anywhere reaches the presented screen.
  EXPECT_TRUE(driver.tapAt({10, 300})->isDescendantOf(login->view().get()));
}

TEST_F(PresentTest, SecondPresentationFromTheSamePresenterIsRefused) {
  auto first = screen("L1"), second = screen("L2");
  nav->presentViewController(first, true);
  // Refused while the first rises, and while it is up, also when asked from a child.
  nav->presentViewController(second, true);
  driver.settle();
  home->presentViewController(second, false);
  driver.settle();
  EXPECT_EQ(nav->presentedViewController(), first);
  // A refused screen is never loaded and never gets a presenter.
  EXPECT_FALSE(second->isViewLoaded());
  EXPECT_EQ(second->presentingViewController(), nullptr);
  // Two refusals give two log lines: one while the first rises, one while it is up. The second was
  // asked from home, a child of the presenting navigation controller.
  ASSERT_EQ(logged.size(), 2);
  EXPECT_TRUE(logged[0].contains("already presenting")) << logged[0].toStdString();
  // The presented screen may present in turn.
  first->presentViewController(second, false);
  EXPECT_EQ(first->presentedViewController(), second);
  EXPECT_EQ(driver.topViewController(), second);
}

TEST_F(PresentTest, DismissSinksThePresentedScreenAndBringsThePresenterBack) {
  auto login = screen("L");
  home->presentViewController(login, false);
  journal->take();
  bool done = false;
  login->dismissViewController(true, [&] { done = true; });
  // Dismissal mirrors presentation: the presented screen's will comes first, then the presenter's.
  EXPECT_EQ(journal->take(), (QStringList{"L.willDisappear+", "H.willAppear+"}));
  EXPECT_TRUE(login->isBeingDismissed());
  EXPECT_TRUE(nav->view()->window()) << "the presenter is back under it for the slide";
  driver.advance(0.4);
  EXPECT_TRUE(done);
  EXPECT_EQ(journal->take(), (QStringList{"L.didDisappear+", "H.didAppear+"}));
  EXPECT_FALSE(login->view()->window());
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(login->presentingViewController(), nullptr);
  EXPECT_TRUE(driver.isShowing("H body"));
  EXPECT_EQ(nav->view()->superview().get(), &driver.window());
  // Now a new one may go up.
  home->presentViewController(screen("M"), false);
  EXPECT_NE(nav->presentedViewController(), nullptr);
}

TEST_F(PresentTest, DismissingFromTheBottomClosesTheWholeChain) {
  auto a = screen("A"), b = screen("B");
  home->presentViewController(a, false);
  a->presentViewController(b, false);
  journal->take();
  nav->dismissViewController(true);
  driver.settle();
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(a->presentedViewController(), nullptr);
  EXPECT_FALSE(a->view()->window());
  EXPECT_FALSE(b->view()->window());
  EXPECT_TRUE(driver.isShowing("H body"));
  // The bottom screen disappears and the home screen reappears exactly once each, even though two
  // screens came down.
  EXPECT_EQ(journal->entries.filter("B.didDisappear").size(), 1);
  EXPECT_EQ(journal->entries.filter("H.didAppear").size(), 1);
}

TEST_F(PresentTest, DismissAskedDuringThePresentationWaitsForIt) {
  auto a = screen("A");
  bool dismissed = false;
  home->presentViewController(a, true);
  driver.advance(0.1);
  // Asked 0.1 s into the rise; the completion still runs once both transitions finish under
  // settle.
  a->dismissViewController(true, [&] { dismissed = true; });
  driver.settle();
  EXPECT_TRUE(dismissed);
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_TRUE(driver.isShowing("H body"));
}

// Presents from viewDidLoad, before its view is in any window, as the home screen's gate does.
class Gate : public Screen {
public:
  using Screen::Screen;
  std::shared_ptr<Screen> login = std::make_shared<Screen>("L");
  void viewDidLoad() override {
    Screen::viewDidLoad();
    // Asked before the gate's view is in any window; the request is held until the gate appears,
    // and then the login goes up over the navigation controller.
    presentViewController(login, true);
  }
};

TEST(PresentWhileLoading, WaitsUntilThePresenterAppears) {
  kit::testing::Driver driver;
  auto gate = std::make_shared<Gate>("G");
  auto nav = kit::NavigationController::make(gate);
  driver.setRootViewController(nav);
  driver.settle();
  EXPECT_EQ(nav->presentedViewController(), gate->login);
  EXPECT_TRUE(driver.isShowing("L body"));
  EXPECT_FALSE(driver.isShowing("G body"));
}

TEST_F(PresentTest, OverFullScreenKeepsThePresenterUnderneath) {
  auto sheet = screen("S");
  sheet->setModalPresentationStyle(kit::ModalPresentationStyle::OverFullScreen);
  home->presentViewController(sheet, false);
  EXPECT_TRUE(nav->view()->window());
  EXPECT_TRUE(home->isVisible()) << "no disappearance for a screen that stays";
  sheet->dismissViewController(false);
  EXPECT_TRUE(home->isVisible());
}

// A custom transition with an interactive dismissal driven by hand, as a drag-to-dismiss does.
class Transition : public kit::TransitioningDelegate,
                   public kit::AnimatedTransitioning,
                   public kit::InteractiveTransitioning {
public:
  bool interactive = false;
  int presents = 0;
  std::shared_ptr<kit::TransitionContext> context;
  // Returns a pointer to this that shares ownership with keep, so one object can be handed out in
  // all three roles. The test points keep at the transition and resets it at the end.
  std::shared_ptr<Transition> self() { return std::shared_ptr<Transition>(keep, this); }
  std::shared_ptr<void> keep;

  std::shared_ptr<kit::AnimatedTransitioning> animationControllerForPresented(
      const std::shared_ptr<ViewController>&, const std::shared_ptr<ViewController>&,
      const std::shared_ptr<ViewController>&) override {
    // Counts how often a presentation asks for an animator, to prove the delegate is consulted.
    ++presents;
    return self();
  }
  std::shared_ptr<kit::AnimatedTransitioning> animationControllerForDismissed(
      const std::shared_ptr<ViewController>&) override {
    return self();
  }
  std::shared_ptr<kit::InteractiveTransitioning> interactionControllerForDismissal(
      const std::shared_ptr<kit::AnimatedTransitioning>&) override {
    // Without the flag, a dismissal gets no interaction controller and runs through
    // animateTransition alone.
    return interactive ? self() : nullptr;
  }
  double transitionDuration(const std::shared_ptr<kit::TransitionContext>&) const override { return 0.6; }
  void animateTransition(const std::shared_ptr<kit::TransitionContext>& c) override {
    auto to = c->viewForKey(kit::TransitionContext::Key::To);
    const Rect final = c->finalFrameForViewController(c->viewControllerForKey(kit::TransitionContext::Key::To).get());
    // The To view is added only when the context gives a non-empty final frame; otherwise the
    // container is left as it is.
    if (!final.isEmpty()) {
      to->setFrame(final);
      c->containerView()->addSubview(to);
    }
    // Shows at once; the test is about who is asked and what completing does.
    c->completeTransition(true);
  }
  void startInteractiveTransition(const std::shared_ptr<kit::TransitionContext>& c) override { context = c; }
};

TEST_F(PresentTest, CustomTransitionAndAnInteractiveDismissalThatMayBeCancelled) {
  auto transition = std::make_shared<Transition>();
  transition->keep = transition;
  auto card = screen("C");
  card->setTransitioningDelegate(transition);
  card->setModalPresentationStyle(kit::ModalPresentationStyle::Custom);
  home->presentViewController(card, true);
  EXPECT_EQ(transition->presents, 1);
  EXPECT_EQ(nav->presentedViewController(), card);

  transition->interactive = true;
  card->dismissViewController(true);
  ASSERT_NE(transition->context, nullptr);
  // The delegate supplied an interaction controller, so the context is interactive and
  // startInteractiveTransition stored it here.
  EXPECT_TRUE(transition->context->isInteractive());
  // The drag was too short: cancelled, the card stays.
  transition->context->cancelInteractiveTransition();
  // Cancelling and then completing with false is what keeps the card presented and visible.
  transition->context->completeTransition(false);
  EXPECT_EQ(nav->presentedViewController(), card);
  EXPECT_TRUE(card->isVisible());
  EXPECT_TRUE(driver.isShowing("C body"));
  // A long one finishes it.
  transition->context.reset();
  card->dismissViewController(true);
  ASSERT_NE(transition->context, nullptr);
  transition->context->finishInteractiveTransition();
  // Finishing and then completing with true removes the card and clears the presenter's link to
  // it.
  transition->context->completeTransition(true);
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_FALSE(card->view()->window());
  // Drops the ownership keep holds on its own object, so the transition can be freed when the test
  // ends.
  transition->keep.reset();
}

}  // namespace
