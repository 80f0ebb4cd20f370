/*
 * Exercises the interactive back swipe of a NavigationController, the delegate's callbacks and a
 * pop animation the delegate supplies, using the test Driver's simulated touches and clock.
 * BackSwipeTest starts every case with B pushed over A, settled and with the journal emptied, so a
 * swipe has exactly one screen to reveal. The cases show a swipe popping when it goes past halfway
 * or is flicked quickly, and springing back with its appearance calls undone when it is short and
 * slow. They also show it doing nothing when it starts away from the left edge, when its
 * recognizer is disabled, when only the root remains or while a push slides. SwipeUnderACoverTest
 * repeats a swipe with a screen presented over the controller mid-drag and checks a Ledger for
 * balanced appearance calls.
 */
#include <gtest/gtest.h>

#include "AppearanceLedger.h"
#include "ScreenTestSupport.h"
#include "platform/host/Driver.h"
#include "platform/ui/AnimatedTransitioning.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TransitionContext.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

using kit::NavigationController;
using kit::Point;
using screentest::Journal;
using screentest::Screen;

namespace {

class BackSwipeTest : public ::testing::Test {
protected:
  kit::testing::Driver driver;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::shared_ptr<Screen> a = std::make_shared<Screen>("A", journal);
  std::shared_ptr<Screen> b = std::make_shared<Screen>("B", journal);
  std::shared_ptr<NavigationController> nav = NavigationController::make(a);

  void SetUp() override {
    driver.setRootViewController(nav);
    // Pushed unanimated and settled, so no slide is running when a case starts swiping.
    nav->pushViewController(b, false);
    driver.settle();
    // Drops the setup calls, so each case's journal starts with its swipe.
    journal->take();
  }
  // Swipe distances scale with the window, so "past halfway" holds for any window width.
  double width() const { return driver.window().bounds().width(); }
};

TEST_F(BackSwipeTest, SwipeFromTheLeftEdgePastHalfwayPops) {
  // The swipe starts 5 points from the left edge and ends at 70% of the width over 0.5 s, which is
  // past halfway.
  driver.swipe(Point(5, 300), Point(width() * 0.7, 300), 0.5);
  driver.settle();
  EXPECT_EQ(nav->topViewController(), a);
  // The appearance will-calls come as the drag starts, and willMoveOut only once the pop is
  // decided; a pop by the back button sends willMoveOut first.
  EXPECT_EQ(journal->take(), (QStringList{"B.willDisappear+", "A.willAppear+", "B.willMoveOut", "B.didDisappear+",
                                          "A.didAppear+", "B.didMoveOut"}));
  EXPECT_TRUE(driver.isShowing("A body"));
  EXPECT_FALSE(b->view()->window());
  // The bar follows the pop to A's title.
  EXPECT_EQ(nav->navigationBar()->titleLabel()->text(), "A");
}

TEST_F(BackSwipeTest, TheScreenFollowsTheFinger) {
  auto& w = driver.window();
  // Touch 0 starts 4 points from the edge, inside the edge zone the swipe needs.
  w.touchBegan(0, Point(4, 300));
  // Five moves of 20 points, 0.02 s apart, leave the finger at x = 104, 100 points from where it
  // began.
  for (int x = 20; x <= 100; x += 20) {
    driver.advance(0.02);
    w.touchMoved(0, Point(4 + x, 300));
  }
  // Moved 100 points: the top screen is 100 points right, the one below peeks from the left.
  EXPECT_NEAR(b->view()->frame().x(), 100, 1e-6);
  // A sits partly off the left edge, in the window, while the drag is held.
  EXPECT_LT(a->view()->frame().x(), 0);
  EXPECT_TRUE(a->view()->window());
  // A cancelled touch leaves B on top once the driver settles.
  w.touchCancelled(0);
  driver.settle();
  EXPECT_EQ(nav->topViewController(), b);
}

TEST_F(BackSwipeTest, ShortSlowSwipeSpringsBackAndUndoesTheAppearance) {
  // 75 points over 1.0 s in 30 steps is about 75 points per second, short of halfway and too slow
  // to count as a flick.
  driver.swipe(Point(5, 300), Point(80, 300), 1.0, 30);
  driver.settle();
  EXPECT_EQ(nav->topViewController(), b);
  // The spring-back reverses the will-calls sent when the drag began: A disappears and B appears
  // again, and no move-out call is sent because B never leaves the stack.
  EXPECT_EQ(journal->take(), (QStringList{"B.willDisappear+", "A.willAppear+", "A.willDisappear", "A.didDisappear",
                                          "B.willAppear", "B.didAppear"}));
  EXPECT_EQ(b->view()->frame().x(), 0);
  EXPECT_FALSE(a->view()->window());
  EXPECT_TRUE(driver.isShowing("B body"));
}

TEST_F(BackSwipeTest, AQuickFlickPopsEvenIfShort) {
  // 95 points in 0.1 s, about 950 points per second, counts as a flick though it is far short of
  // halfway.
  driver.swipe(Point(5, 300), Point(100, 300), 0.1, 6);
  driver.settle();
  EXPECT_EQ(nav->topViewController(), a);
}

TEST_F(BackSwipeTest, OnlyFromTheEdgeOnlyWithSomethingToPopAndOnlyWhenEnabled) {
  // From the middle of the screen: nothing.
  driver.swipe(Point(100, 300), Point(350, 300), 0.3);
  driver.settle();
  EXPECT_EQ(nav->topViewController(), b);
  // Disabled: nothing.
  nav->interactivePopGestureRecognizer()->setEnabled(false);
  driver.swipe(Point(5, 300), Point(350, 300), 0.3);
  driver.settle();
  EXPECT_EQ(nav->topViewController(), b);
  // Turned back on, so the last part fails only for lack of a screen to pop.
  nav->interactivePopGestureRecognizer()->setEnabled(true);
  // On the root: nothing to pop.
  nav->popViewController(false);
  driver.settle();
  driver.swipe(Point(5, 300), Point(350, 300), 0.3);
  driver.settle();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_TRUE(driver.isShowing("A body"));
}

TEST_F(BackSwipeTest, NoSwipeWhileAPushSlides) {
  auto c = std::make_shared<Screen>("C", journal);
  nav->pushViewController(c, true);
  // The swipe begins while C's push slide is still running and is ignored.
  driver.swipe(Point(5, 300), Point(350, 300), 0.2, 6);
  driver.settle();
  EXPECT_EQ(nav->topViewController(), c);
}

// A delegate that keeps the swipe off while a push runs, as the swipe-back controller of the
// shell does, and records what it is told.
class Delegate : public kit::NavigationControllerDelegate {
public:
  // Gets "will:" or "did:" followed by the shown screen's title, in the order the controller
  // reports them.
  QStringList shown;
  void willShowViewController(NavigationController&, const std::shared_ptr<kit::ViewController>& c, bool) override {
    shown << "will:" + c->title();
  }
  void didShowViewController(NavigationController& n, const std::shared_ptr<kit::ViewController>& c, bool) override {
    shown << "did:" + c->title();
    // Re-enabling here means a swipe turned off before a push comes back only once that push has
    // finished showing.
    n.interactivePopGestureRecognizer()->setEnabled(true);
  }
};

TEST_F(BackSwipeTest, DelegateHearsWhatShows) {
  auto delegate = std::make_shared<Delegate>();
  nav->setDelegate(delegate);
  auto c = std::make_shared<Screen>("C", journal);
  nav->interactivePopGestureRecognizer()->setEnabled(false);
  nav->pushViewController(c, true);
  // willShow arrives at once when the push starts, and the swipe stays disabled through the slide.
  EXPECT_EQ(delegate->shown, QStringList{"will:C"});
  EXPECT_FALSE(nav->interactivePopGestureRecognizer()->isEnabled());
  driver.settle();
  EXPECT_EQ(delegate->shown, (QStringList{"will:C", "did:C"}));
  EXPECT_TRUE(nav->interactivePopGestureRecognizer()->isEnabled());
  // From [A, B, C] this swipe pops C, so the delegate hears of B next.
  driver.swipe(Point(5, 300), Point(300, 300), 0.3);
  driver.settle();
  EXPECT_EQ(delegate->shown, (QStringList{"will:C", "did:C", "will:B", "did:B"}));
}

// A pop that only fades, supplied by the delegate.
class FadeAnimator : public kit::AnimatedTransitioning {
public:
  // Counts how many transitions this animator ran; the test expects exactly one pop.
  int runs = 0;
  // The 0.5 s duration matches the fade passed to ViewAnimation::animate below, so the
  // transition's length and its picture agree.
  double transitionDuration(const std::shared_ptr<kit::TransitionContext>&) const override { return 0.5; }
  // Puts the incoming view at its final frame, beneath the outgoing one, and fades the outgoing
  // view out; the completion decides whether the transition counts.
  void animateTransition(const std::shared_ptr<kit::TransitionContext>& context) override {
    ++runs;
    auto to = context->viewForKey(kit::TransitionContext::Key::To);
    auto from = context->viewForKey(kit::TransitionContext::Key::From);
    to->setFrame(
        context->finalFrameForViewController(context->viewControllerForKey(kit::TransitionContext::Key::To).get()));
    // Placed below the from-view, so the fading view covers it until it has gone transparent.
    context->containerView()->insertSubviewBelow(to, from.get());
    kit::ViewAnimation::animate(
        0.5, [&] { from->setAlpha(0); },
        [context, from](bool) {
          // Alpha goes back to 1 before completing, so the from-view is not left invisible if the
          // transition is cancelled and it stays shown.
          from->setAlpha(1);
          // Completes as finished unless the transition was cancelled.
          context->completeTransition(!context->transitionWasCancelled());
        });
  }
};

class CustomPop : public kit::NavigationControllerDelegate {
public:
  std::shared_ptr<FadeAnimator> fade = std::make_shared<FadeAnimator>();
  std::shared_ptr<kit::AnimatedTransitioning> animationControllerForOperation(
      NavigationController&, Operation op, const std::shared_ptr<kit::ViewController>&,
      const std::shared_ptr<kit::ViewController>&) override {
    // Only pops get the fade; any other operation gets nullptr.
    return op == Operation::Pop ? fade : nullptr;
  }
};

TEST_F(BackSwipeTest, DelegateMaySupplyThePopAnimation) {
  auto delegate = std::make_shared<CustomPop>();
  nav->setDelegate(delegate);
  nav->popViewController(true);
  // 0.3 s into a 0.5 s fade, the transition is still running.
  driver.advance(0.3);
  EXPECT_TRUE(nav->isTransitioning()) << "the custom pop lasts 0.5 s";
  // B's frame stays at x = 0 throughout, because the fade never moves it.
  EXPECT_EQ(b->view()->frame().x(), 0) << "it fades instead of sliding";
  // 0.3 s plus 0.2 s reaches the fade's 0.5 s, so it is over.
  driver.advance(0.2);
  EXPECT_FALSE(nav->isTransitioning());
  EXPECT_EQ(delegate->fade->runs, 1);
  EXPECT_TRUE(driver.isShowing("A body"));
  EXPECT_FALSE(b->view()->window());
}

// A screen presented over the navigation controller while a back swipe is under way (as a sign-in
// screen that an expired session brings up): once the swipe has ended, the two screens have heard
// balanced appearance calls, whether the swipe went back or not.
class SwipeUnderACoverTest : public ::testing::TestWithParam<bool> {
protected:
  // Unlike BackSwipeTest nothing is cleared: the ledger weighs every appearance call since the
  // screens were made.
  void SetUp() override {
    driver.setRootViewController(nav);
    nav->pushViewController(top, false);
    driver.settle();
  }
  // Settles first so pending animation ends have landed, then asks the ledger which of the two
  // navigation screens has unmatched calls.
  void expectBalanced(const char* when) {
    driver.settle();
    const QStringList problems = screentest::unbalanced(*ledger, {first, top});
    EXPECT_TRUE(problems.isEmpty()) << when << ":\n" << problems.join(u'\n').toStdString();
  }

  kit::testing::Driver driver;
  // The cover writes to this ledger too, so its presentation and dismissal show up in the same
  // record.
  std::shared_ptr<screentest::Ledger> ledger = std::make_shared<screentest::Ledger>();
  std::shared_ptr<screentest::Counted> first = std::make_shared<screentest::Counted>("A", ledger);
  std::shared_ptr<screentest::Counted> top = std::make_shared<screentest::Counted>("B", ledger);
  std::shared_ptr<NavigationController> nav = NavigationController::make(first);
};

TEST_P(SwipeUnderACoverTest, TheSwipeEndsWithBalancedCalls) {
  const bool far = GetParam();
  auto& w = driver.window();
  w.touchBegan(0, Point(4, 300));
  // A short one slowly, so that it is no fling either.
  const double reach = far ? 300 : 60;
  for (double x = 20; x <= reach; x += 20) {
    driver.advance(far ? 0.02 : 0.2);
    w.touchMoved(0, Point(4 + x, 300));
  }
  auto cover = std::make_shared<screentest::Counted>("L", ledger);
  // The cover is presented unanimated while the finger is still down on the navigation controller.
  nav->presentViewController(cover, false);
  // The finger lifts only after the cover is up, so the pop or the spring-back finishes beneath
  // it.
  w.touchEnded(0, Point(4 + reach, 300));
  expectBalanced("covered");
  cover->dismissViewController(false);
  expectBalanced("uncovered");
  // Past halfway the swipe popped to A; the short one left B on top.
  EXPECT_EQ(nav->topViewController(), far ? first : top);
  EXPECT_TRUE((far ? first : top)->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Swipes, SwipeUnderACoverTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // Names the two instances after the swipe they make.
                           return std::string(info.param ? "past_halfway" : "short");
                         });

}  // namespace
