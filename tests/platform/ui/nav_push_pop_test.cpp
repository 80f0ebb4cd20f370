/*
 * Drives a NavigationController through the test Driver and checks pushes and pops in three ways:
 * against the journal of appearance calls every Screen writes, against the presentation frames of
 * the slide, and against the navigation bar's title, back button and the content frame under the
 * bar. Each case starts with a stack holding only A, installed as the window's root, and with the
 * journal emptied, so every expected list begins with the case's own first call. Animated changes
 * update the stack and the will-calls at once, while the picture and the did-calls follow only as
 * the driver's clock advances or settles.
 */
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "platform/foundation/Log.h"
#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

using kit::NavigationBar;
using kit::NavigationController;
using kit::Rect;
using screentest::Journal;
using screentest::Screen;

namespace {

class NavigationTest : public ::testing::Test {
protected:
  kit::testing::Driver driver;
  // One journal is shared by every screen, so a single take shows the order of calls across
  // screens.
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::shared_ptr<Screen> root = std::make_shared<Screen>("A", journal);
  // The controller is made with A as its only entry before SetUp runs, so A is always the bottom
  // of the stack.
  std::shared_ptr<NavigationController> nav = NavigationController::make(root);

  void SetUp() override {
    driver.setRootViewController(nav);
    // Installing the root already logs calls for A; taking them here keeps them out of every
    // case's first comparison.
    journal->take();
  }
  // Each screen made here writes to the fixture's journal, so its calls interleave with A's in one
  // list.
  std::shared_ptr<Screen> screen(const QString& name) { return std::make_shared<Screen>(name, journal); }
};

TEST_F(NavigationTest, PushedScreenAppearsAfterItsSlide) {
  auto b = screen("B");
  nav->pushViewController(b, true);
  EXPECT_EQ(nav->topViewController(), b);
  // B loads its view only after willMoveIn, and both will-appearance calls come before any frame
  // of the slide.
  EXPECT_EQ(journal->take(), (QStringList{"B.willMoveIn", "B.load", "A.willDisappear+", "B.willAppear+"}));
  EXPECT_TRUE(nav->isTransitioning());
  // Captured before the slide moves so the end frame can be compared with where B's content
  // belongs.
  const Rect content = nav->contentFrameFor(*b);

  // At 0.15 s the slide is under way: B's picture sits strictly between the left edge and its
  // final x.
  driver.advance(0.15);
  const double x = b->view()->layer()->presentation().frame().x();
  EXPECT_GT(x, 0);
  EXPECT_LT(x, content.width());
  // No appearance call lands mid-slide; the did-calls wait for the end.
  EXPECT_TRUE(journal->take().isEmpty());

  // A further 0.15 s, 0.3 s in all, is enough for the slide to finish.
  driver.advance(0.15);
  EXPECT_FALSE(nav->isTransitioning());
  EXPECT_EQ(b->view()->layer()->presentation().frame(), content);
  EXPECT_EQ(journal->take(), (QStringList{"A.didDisappear+", "B.didAppear+", "B.didMoveIn"}));
  // A's view is taken out of the window only once the slide has ended, not when it starts.
  EXPECT_FALSE(root->view()->window()) << "the covered screen leaves the window";
  EXPECT_TRUE(driver.isShowing("B body"));
  EXPECT_FALSE(driver.isShowing("A body"));
  EXPECT_EQ(b->navigationController(), nav);
}

TEST_F(NavigationTest, BarShowsTitleAndBackButtonWithThePreviousTitle) {
  // An unanimated push updates the bar at once; the back button takes the title of the screen
  // below, here A.
  nav->pushViewController(screen("订单"), false);
  const auto& bar = nav->navigationBar();
  EXPECT_EQ(bar->titleLabel()->text(), "订单");
  ASSERT_NE(bar->backButton(), nullptr);
  EXPECT_EQ(bar->backButton()->currentTitle(), "A");
  EXPECT_TRUE(driver.isShowing("订单"));
  // A long previous title shows as the generic one.
  root->setTitle(QStringLiteral("一个很长很长的标题"));
  nav->pushViewController(screen("C"), false);
  EXPECT_EQ(bar->backTitle(), "订单");
  // Popping C leaves the first pushed screen on top, whose back title would come from A's long
  // title, so the bar falls back to the generic text.
  nav->popViewController(false);
  EXPECT_EQ(bar->backTitle(), "返回");
  // The root shows no back button.
  nav->popViewController(false);
  EXPECT_EQ(bar->backButton(), nullptr);
  // hidesBackButton and left items replace it.
  auto d = screen("D");
  // Set before the push, so the bar never shows a back button for D.
  d->navigationItem()->setHidesBackButton(true);
  nav->pushViewController(d, false);
  EXPECT_EQ(bar->backButton(), nullptr);
}

TEST_F(NavigationTest, BackButtonPopsAnimated) {
  auto b = screen("B");
  nav->pushViewController(b, false);
  journal->take();
  // tap reports whether it hit the button; the assertion stops the case if the bar has no back
  // button.
  ASSERT_TRUE(driver.tap(*nav->navigationBar()->backButton()));
  EXPECT_EQ(nav->topViewController(), root) << "the stack changes at once";
  // Unlike a push, willMoveOut leads, then the pair of will-appearance calls.
  EXPECT_EQ(journal->take(), (QStringList{"B.willMoveOut", "B.willDisappear+", "A.willAppear+"}));
  EXPECT_TRUE(driver.settle());
  EXPECT_EQ(journal->take(), (QStringList{"B.didDisappear+", "A.didAppear+", "B.didMoveOut"}));
  EXPECT_EQ(b->parentViewController(), nullptr);
  EXPECT_TRUE(driver.isShowing("A body"));
  EXPECT_FALSE(b->view()->window());
}

TEST_F(NavigationTest, PopToAndPopToRoot) {
  auto b = screen("B"), c = screen("C"), d = screen("D");
  nav->pushViewController(b, false);
  nav->pushViewController(c, false);
  nav->pushViewController(d, false);
  EXPECT_EQ(nav->viewControllers().size(), 4u);
  // The removed screens come back in stack order, lowest first: from [A, B, C, D] down to B that
  // is [C, D].
  auto popped = nav->popToViewController(b.get(), true);
  ASSERT_EQ(popped.size(), 2u);
  EXPECT_EQ(popped[0], c);
  EXPECT_EQ(popped[1], d);
  driver.settle();
  EXPECT_EQ(nav->topViewController(), b);
  EXPECT_EQ(c->parentViewController(), nullptr);
  EXPECT_TRUE(driver.isShowing("B body"));
  // Nothing to pop: the screen is on top already, or not in the stack.
  EXPECT_TRUE(nav->popToViewController(b.get(), true).empty());
  EXPECT_TRUE(nav->popToViewController(c.get(), true).empty());
  // From [A, B] only B is above the root, so one screen is returned.
  EXPECT_EQ(nav->popToRootViewController(false).size(), 1u);
  EXPECT_EQ(nav->popViewController(true), nullptr) << "the root never pops";
  EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(NavigationTest, PushingAShownControllerIsRefused) {
  QStringList lines;
  // Every log line goes to the local list for the case; the previous sink is kept to be put back.
  const auto old = kit::setLogSinkForTesting([&](const QString& line) { lines << line; });
  // A is already in the stack, so this push is refused and logs one line.
  nav->pushViewController(root, true);
  auto b = screen("B");
  nav->pushViewController(b, false);
  // The second push of B is refused as well, so the stack stays at [A, B] with two logged lines.
  nav->pushViewController(b, false);
  // The sink goes back before the expectations, while the list it writes into by reference still
  // exists.
  kit::setLogSinkForTesting(old);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_EQ(lines.size(), 2);
}

TEST_F(NavigationTest, ChangesDuringASlideWaitForIt) {
  auto b = screen("B"), c = screen("C");
  nav->pushViewController(b, true);
  driver.advance(0.1);
  // The stack grows at once to [A, B, C] even though B's slide is still running.
  nav->pushViewController(c, true);
  EXPECT_EQ(nav->viewControllers().size(), 3u);
  // At 0.3 s the first slide is over, and the queued B-to-C slide is running.
  driver.advance(0.2);
  // The first slide ended and the next one from B to C began.
  EXPECT_TRUE(nav->isTransitioning());
  driver.settle();
  EXPECT_TRUE(driver.isShowing("C body"));
  EXPECT_FALSE(b->view()->window());
  // A push and a pop while a slide runs cancel out: B stays on top, C never showed.
  journal->take();
  auto e = screen("E");
  // The push of E and the second pop are queued behind this slide and cancel each other, so E
  // never loads or appears.
  nav->popViewController(true);  // C -> B starts
  nav->pushViewController(e, true);
  nav->popViewController(true);
  driver.settle();
  EXPECT_EQ(nav->topViewController(), b);
  EXPECT_FALSE(journal->entries.contains("E.willAppear+"));
  EXPECT_EQ(e->parentViewController(), nullptr);
}

TEST_F(NavigationTest, ContentSitsUnderAnOpaqueBarAndUnderATranslucentOne) {
  const double w = driver.window().bounds().width(), h = driver.window().bounds().height();
  struct Case {
    bool translucent;
    unsigned edges;
    bool hidden;
    Rect expected;
  };
  // With a translucent bar the content reaches under it unless its edges exclude the top; an
  // opaque bar always pushes it down by 64; a hidden bar frees the whole window. With height h the
  // covered case gives a frame of (0, 64, w, h - 64).
  const Case cases[] = {
      {true, kit::RectEdgeAll, false, Rect(0, 0, w, h)},
      {true, kit::RectEdgeNone, false, Rect(0, 64, w, h - 64)},
      {false, kit::RectEdgeAll, false, Rect(0, 64, w, h - 64)},
      {false, kit::RectEdgeAll, true, Rect(0, 0, w, h)},
  };
  for (const Case& c : cases) {
    nav->navigationBar()->setTranslucent(c.translucent);
    // Both bar settings are set in each case, so nothing carries over from the one before.
    nav->setNavigationBarHidden(c.hidden);
    auto s = screen("S");
    s->setEdgesForExtendedLayout(c.edges);
    nav->pushViewController(s, false);
    driver.settle();
    EXPECT_EQ(s->view()->frame(), c.expected) << c.translucent << c.edges << c.hidden;
    EXPECT_EQ(driver.isVisible(*nav->navigationBar()), !c.hidden);
    // Popping back to A lets the next case push a fresh screen under its own bar settings.
    nav->popViewController(false);
  }
}

TEST_F(NavigationTest, HidingTheBarSlidesItAway) {
  // The second argument animates the change: the bar's hidden state flips at once and only its
  // picture slides.
  nav->setNavigationBarHidden(true, true);
  // The model is hidden at once; the picture slides.
  EXPECT_FALSE(driver.isVisible(*nav->navigationBar()));
  driver.advance(0.1);
  const double y = nav->navigationBar()->layer()->presentation().frame().y();
  EXPECT_LT(y, 0);
  // At 0.1 s the picture is between its shown y of 0 and its hidden y of minus the bar's height.
  EXPECT_GT(y, -NavigationBar::Height);
  driver.settle();
  EXPECT_FALSE(driver.isVisible(*nav->navigationBar()));
  // When settled, the bar's model frame rests exactly one bar height above the top edge.
  EXPECT_EQ(nav->navigationBar()->frame().y(), -NavigationBar::Height);
}

}  // namespace
