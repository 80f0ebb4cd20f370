/*
 * Drives a drawer controller through a test driver and checks how it opens, closes and follows
 * gestures, what the centre and drawer screens hear of appearance, and how presented screens
 * interact with a sliding drawer. The `DrawerTest` fixture builds a home screen inside a
 * navigation controller at the centre, with drawers on both sides, and clears the journal so each
 * test reads only its own entries. The `DrawerCoverTest` template adds a ledger of appearance
 * counts. Its parameterised suites present a covering screen while the drawer moves and check that
 * the counts stay balanced.
 */
#include <gtest/gtest.h>
#include <ostream>

#include "AppearanceLedger.h"
#include "ScreenTestSupport.h"
#include "UiTestSupport.h"
#include "platform/host/Driver.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

using kit::DrawerController;
using kit::DrawerSide;
using kit::Point;
using screentest::Journal;
using screentest::Screen;

namespace {

// The start-up structure: home in a navigation controller at the centre, drawers on both sides.
class DrawerTest : public ::testing::Test {
protected:
  kit::testing::Driver driver;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::shared_ptr<Screen> home = std::make_shared<Screen>("H", journal);
  std::shared_ptr<kit::NavigationController> nav = kit::NavigationController::make(home);
  std::shared_ptr<Screen> menu = std::make_shared<Screen>("M", journal);
  std::shared_ptr<Screen> usage = std::make_shared<Screen>("U", journal);
  std::shared_ptr<DrawerController> drawer = DrawerController::make(nav);

  // Screen width in points; the right drawer's maximum is this full width, and the left leaves 70
  // points, so 305.
  static constexpr double W = 375;

  // Configuration comes before the root is set, the drawers are attached after it, and `settle`
  // lets their loading finish. The final `take` drops everything setup logged.
  void SetUp() override {
    drawer->setShowsShadow(true);
    drawer->setMaximumRightDrawerWidth(W);
    drawer->setMaximumLeftDrawerWidth(W - 70);
    // 14 is the sum 2+4+8; `OpensOnlyByTheGesturesOfTheMask` shows these bits open from the bar,
    // the body and the bezel respectively.
    drawer->setOpenDrawerGestureModeMask(14);
    // 126 adds 16, 32 and 64 to 14; `ClosesByTheGesturesOfTheCloseMask` shows those three close by
    // tapping the bar, tapping the centre and panning the drawer.
    drawer->setCloseDrawerGestureModeMask(126);
    drawer->setParallaxFactor(2.0);
    driver.setRootViewController(drawer);
    drawer->setLeftDrawerViewController(menu);
    drawer->setRightDrawerViewController(usage);
    driver.settle();
    journal->take();
  }
};

TEST_F(DrawerTest, ToggleOpensTheLeftDrawerAndTheCentreMovesAside) {
  bool done = false;
  // The completion receives the finished flag, so `done` turns true only when the slide has run to
  // its end.
  drawer->toggleDrawerSide(DrawerSide::Left, true, [&](bool f) { done = f; });
  EXPECT_EQ(journal->take(), QStringList{"M.willAppear+"});
  // The duration is derived from the distance travelled (305 points); advancing exactly that long
  // completes the slide without a separate settle.
  const double duration = DrawerController::animationDuration(W - 70);
  driver.advance(duration);
  EXPECT_TRUE(done);
  EXPECT_EQ(drawer->openSide(), DrawerSide::Left);
  // The centre is offset by the full left drawer width: 375 - 70 = 305.
  EXPECT_EQ(drawer->centerOffset(), W - 70);
  EXPECT_EQ(journal->take(), QStringList{"M.didAppear+"});
  EXPECT_TRUE(driver.isShowing("M body"));
  // The left drawer leaves 70 points of the centre showing.
  EXPECT_EQ(driver.visibleRect(*nav->view()).width(), 70);
  EXPECT_EQ(driver.visibleViewController(), menu);

  // Toggling the side that is already open closes it, reversing the appearance calls logged above.
  drawer->toggleDrawerSide(DrawerSide::Left, true);
  driver.settle();
  EXPECT_EQ(drawer->openSide(), DrawerSide::None);
  EXPECT_EQ(drawer->centerOffset(), 0);
  EXPECT_EQ(journal->take(), (QStringList{"M.willDisappear+", "M.didDisappear+"}));
  EXPECT_FALSE(driver.isShowing("M body"));
}

TEST_F(DrawerTest, RightDrawerIsAsWideAsTheScreen) {
  drawer->openDrawerSide(DrawerSide::Right, false);
  EXPECT_EQ(drawer->openSide(), DrawerSide::Right);
  // The right drawer is 375 wide, so the centre slides its whole width off to the left and no part
  // of it stays visible.
  EXPECT_EQ(drawer->centerOffset(), -W);
  EXPECT_EQ(driver.visibleRect(*usage->view()), kit::Rect(0, 0, W, 667));
  EXPECT_FALSE(driver.isShowing("H body"));
  drawer->closeDrawer(false);
  EXPECT_TRUE(driver.isShowing("H body"));
}

TEST_F(DrawerTest, DrawerTrailsWithTheParallaxFactor) {
  // Half open by a pan: the drawer trails by its width / 2.0 times the half still hidden.
  auto& w = driver.window();
  const double width = W - 70;
  w.touchBegan(0, Point(100, 300));
  for (int i = 1; i <= 10; ++i) {
    driver.advance(0.05);
    // Ten steps of 15.25 points, 0.05 s apart, bring the finger to 152.5 points, half of 305. The
    // drawer is then at -152.5 * 0.5 = -76.25.
    w.touchMoved(0, Point(100 + width / 2 * i / 10, 300));
  }
  EXPECT_NEAR(drawer->centerOffset(), width / 2, 1e-6);
  EXPECT_NEAR(menu->view()->frame().x(), -(width / 2.0) * 0.5, 1e-6);
  // A cancelled touch does not finish the pan; after settling, the centre is back at 0.
  w.touchCancelled(0);
  driver.settle();
  EXPECT_EQ(drawer->centerOffset(), 0);
  // Fully open, it sits in place.
  drawer->openDrawerSide(DrawerSide::Left, false);
  EXPECT_EQ(menu->view()->frame().x(), 0);
  // Without a factor it does not move.
  drawer->closeDrawer(false);
  drawer->setParallaxFactor(0);
  // With parallax off the same kind of pan leaves the drawer at x 0 the whole time.
  w.touchBegan(0, Point(100, 300));
  for (int i = 1; i <= 5; ++i) {
    driver.advance(0.05);
    w.touchMoved(0, Point(100 + 20 * i, 300));
  }
  EXPECT_EQ(menu->view()->frame().x(), 0);
  w.touchCancelled(0);
}

TEST_F(DrawerTest, OpensOnlyByTheGesturesOfTheMask) {
  struct Case {
    unsigned mask;
    Point from;
    bool opens;
  };
  // `body` is inside the centre's content, `bar` falls inside the navigation bar at y 40, and
  // `bezel` is 5 points from the left edge.
  const Point body(150, 400), bar(150, 40), bezel(5, 400);
  const Case cases[] = {
      {0, body, false}, {0, bar, false},  {0, bezel, false}, {2, body, false}, {2, bar, true},    {4, body, true},
      {4, bar, false},  {8, body, false}, {8, bezel, true},  {14, body, true}, {14, bezel, true}, {14, bar, true},
  };
  for (const Case& c : cases) {
    drawer->setOpenDrawerGestureModeMask(c.mask);
    // A 250-point rightward swipe in 0.25 s. Each case closes the drawer afterwards without
    // animation, so the next case starts from closed.
    driver.swipe(c.from, Point(c.from.x + 250, c.from.y), 0.25);
    driver.settle();
    EXPECT_EQ(drawer->openSide() == DrawerSide::Left, c.opens)
        << "mask " << c.mask << " from " << c.from.x << "," << c.from.y;
    drawer->closeDrawer(false);
  }
  // The centre view is the centre less its navigation bar, as the bits tell them apart.
  // Pulling to the left opens the right drawer.
  drawer->setOpenDrawerGestureModeMask(14);
  // Swiping leftward across the body opens the right drawer.
  driver.swipe(Point(300, 400), Point(50, 400), 0.25);
  driver.settle();
  EXPECT_EQ(drawer->openSide(), DrawerSide::Right);
}

TEST_F(DrawerTest, AVerticalPanDoesNotOpen) {
  // The pan moves 20 points sideways and 300 up; being mostly vertical, it leaves the drawer shut.
  driver.swipe(Point(150, 500), Point(170, 200), 0.3);
  driver.settle();
  EXPECT_EQ(drawer->openSide(), DrawerSide::None);
}

TEST_F(DrawerTest, ShortSlowPanSnapsBackAndAFlickOpens) {
  // 70 points over a full second in 30 steps: the drawer starts to appear, then returns. The
  // journal shows the menu beginning to appear and then disappearing, with no `didAppear`.
  driver.swipe(Point(150, 400), Point(220, 400), 1.0, 30);
  driver.settle();
  EXPECT_EQ(drawer->openSide(), DrawerSide::None);
  EXPECT_EQ(journal->take(), (QStringList{"M.willAppear+", "M.willDisappear+", "M.didDisappear+"}));
  // The same 70 points in 0.08 s over 4 steps is fast enough that the pan opens the drawer.
  driver.swipe(Point(150, 400), Point(220, 400), 0.08, 4);
  driver.settle();
  EXPECT_EQ(drawer->openSide(), DrawerSide::Left);
}

TEST_F(DrawerTest, ClosesByTheGesturesOfTheCloseMask) {
  struct Case {
    unsigned mask;
    bool tapCentre, tapBar, panDrawer;
  };
  const Case cases[] = {{0, false, false, false},
                        {32, true, false, false},
                        {16, false, true, false},
                        {64, false, false, true},
                        {126, true, true, true}};
  const double left = W - 70;
  for (const Case& c : cases) {
    drawer->setCloseDrawerGestureModeMask(c.mask);
    // `check` settles, compares the result against the case, then reopens the drawer at once so
    // the next gesture starts from open.
    auto check = [&](bool expectClosed, const char* what) {
      driver.settle();
      EXPECT_EQ(drawer->openSide() == DrawerSide::None, expectClosed) << what << " mask " << c.mask;
      drawer->openDrawerSide(DrawerSide::Left, false);
    };
    drawer->openDrawerSide(DrawerSide::Left, false);
    // x 335 lies on the 70-point strip of the centre left showing beside the 305-point drawer; y
    // 400 is in its body.
    driver.tapAt(Point(left + 30, 400));
    check(c.tapCentre, "tap centre");
    // Same strip, but y 40 falls inside the centre's navigation bar.
    driver.tapAt(Point(left + 30, 40));
    check(c.tapBar, "tap bar");
    // A 180-point leftward swipe starting on the open drawer.
    driver.swipe(Point(200, 400), Point(20, 400), 0.2);
    check(c.panDrawer, "pan drawer");
    drawer->closeDrawer(false);
  }
}

TEST_F(DrawerTest, WhileOpenTheCentreTakesNoTouchesOfItsOwn) {
  int taps = 0;
  // The button spans the full width, so it sits under the visible centre strip when the drawer is
  // open.
  auto button = std::make_shared<kit::Button>(kit::Rect(0, 300, W, 100));
  button->addTarget(kit::TouchUpInside, [&](kit::Control&) { ++taps; });
  home->view()->addSubview(button);
  // With no close gesture, a tap on the centre can neither close the drawer nor, as checked below,
  // reach the button.
  drawer->setCloseDrawerGestureModeMask(0);
  drawer->openDrawerSide(DrawerSide::Left, false);
  driver.tapAt(Point(W - 30, 350));
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(drawer->openSide(), DrawerSide::Left);
  drawer->closeDrawer(false);
  driver.tapAt(Point(W - 30, 350));
  EXPECT_EQ(taps, 1);
}

TEST_F(DrawerTest, ShadowAndTheControllerThatHoldsAScreen) {
  // The shadow is on the layer of the view that holds the navigation controller's view, not on
  // that view itself.
  EXPECT_GT(nav->view()->superview()->layer()->shadowOpacity(), 0);
  drawer->setShowsShadow(false);
  EXPECT_EQ(nav->view()->superview()->layer()->shadowOpacity(), 0);
  // `of` finds the drawer from a screen nested in the centre's navigation controller, from a
  // drawer screen, and returns null for a screen that is not attached.
  EXPECT_EQ(DrawerController::of(*home), drawer);
  EXPECT_EQ(DrawerController::of(*menu), drawer);
  EXPECT_EQ(drawer->centerViewController(), nav);
  EXPECT_EQ(DrawerController::of(*std::make_shared<Screen>("X")), nullptr);
}

TEST_F(DrawerTest, MenuItemTogglesAndReplacingTheOpenDrawerClosesIt) {
  home->navigationItem()->setLeftBarButtonItem(DrawerController::menuBarButtonItem([this](kit::BarButtonItem&) {
                                                 drawer->toggleDrawerSide(DrawerSide::Left, true);
                                               }),
                                               true);
  driver.settle();
  auto view = home->navigationItem()->leftBarButtonItem()->customView();
  // ASSERT because the checks after it depend on the bar item's view being tappable.
  ASSERT_TRUE(driver.tap(*view));
  driver.settle();
  EXPECT_EQ(drawer->openSide(), DrawerSide::Left);
  auto newMenu = std::make_shared<Screen>("M2", journal);
  journal->take();
  // Replacing the left controller while it is open closes the drawer, detaches the old menu and
  // sends it `didDisappear`.
  drawer->setLeftDrawerViewController(newMenu);
  EXPECT_EQ(drawer->openSide(), DrawerSide::None);
  EXPECT_EQ(menu->parentViewController(), nullptr);
  EXPECT_EQ(newMenu->parentViewController(), drawer);
  EXPECT_TRUE(journal->entries.contains("M.didDisappear"));
  drawer->openDrawerSide(DrawerSide::Left, false);
  EXPECT_TRUE(driver.isShowing("M2 body"));
}

TEST_F(DrawerTest, ANewCentreReplacesTheOldOne) {
  auto other = std::make_shared<Screen>("N", journal);
  // The old centre disappears before the new one is attached, loaded and shown, as the journal
  // order records.
  drawer->setCenterViewController(other);
  EXPECT_EQ(journal->take(), (QStringList{"H.willDisappear", "H.didDisappear", "N.willMoveIn", "N.load", "N.willAppear",
                                          "N.didMoveIn", "N.didAppear"}));
  EXPECT_EQ(nav->parentViewController(), nullptr);
  EXPECT_TRUE(driver.isShowing("N body"));
  EXPECT_FALSE(driver.isShowing("H body"));
}

TEST_F(DrawerTest, PushedScreensAndTheMasksTheHomeSets) {
  // The home screen turns the gestures off while a pushed screen shows.
  drawer->setOpenDrawerGestureModeMask(0);
  drawer->setCloseDrawerGestureModeMask(0);
  nav->pushViewController(std::make_shared<Screen>("P", journal), false);
  driver.settle();
  driver.swipe(Point(150, 400), Point(350, 400), 0.25);
  driver.settle();
  EXPECT_EQ(drawer->openSide(), DrawerSide::None);
  // The back swipe of the navigation controller still works at the edge.
  driver.swipe(Point(5, 400), Point(350, 400), 0.3);
  driver.settle();
  EXPECT_EQ(nav->topViewController(), home);
  EXPECT_EQ(drawer->openSide(), DrawerSide::None);
}

// The structure with a left drawer, its screens' appearance calls in a ledger, for tests that
// present a screen over it.
template <typename Param>
class DrawerCoverTest : public ::testing::TestWithParam<Param> {
protected:
  void SetUp() override {
    driver.setRootViewController(drawer);
    drawer->setMaximumLeftDrawerWidth(305);
    drawer->setLeftDrawerViewController(menu);
    driver.settle();
  }
  // Settles first so no animation is mid-way, then reports each unbalanced appearance sequence of
  // `home` and `menu`, one per line.
  void expectBalanced(const char* when) {
    driver.settle();
    const QStringList problems = screentest::unbalanced(*ledger, {home, menu});
    EXPECT_TRUE(problems.isEmpty()) << when << ":\n" << problems.join(u'\n').toStdString();
  }

  kit::testing::Driver driver;
  std::shared_ptr<screentest::Ledger> ledger = std::make_shared<screentest::Ledger>();
  std::shared_ptr<screentest::Counted> home = std::make_shared<screentest::Counted>("H", ledger);
  std::shared_ptr<screentest::Counted> menu = std::make_shared<screentest::Counted>("M", ledger);
  // The drawer holds the only reference to its navigation controller.
  std::shared_ptr<DrawerController> drawer = DrawerController::make(kit::NavigationController::make(home));
};

// A screen presented over the whole structure while a drawer slides open or closed (as a sign-in
// screen that an expired session brings up): the drawer's screens hear balanced appearance calls.
using DrawerAppearanceTest = DrawerCoverTest<bool>;

TEST_P(DrawerAppearanceTest, AScreenPresentedOverTheDrawerWhileItSlides) {
  const bool opening = GetParam();
  if (!opening) {
    // The closing case starts from open, without animation, so the animated close below has
    // something to slide back from.
    drawer->openDrawerSide(DrawerSide::Left, false);
    driver.settle();
  }
  if (opening) {
    drawer->openDrawerSide(DrawerSide::Left, true);
  } else {
    drawer->closeDrawer(true);
  }
  // 0.05 s leaves the slide under way when the cover is presented.
  driver.advance(0.05);
  auto cover = std::make_shared<screentest::Counted>("L", ledger);
  drawer->presentViewController(cover, false);
  expectBalanced("covered");
  EXPECT_FALSE(menu->isVisible());
  cover->dismissViewController(false);
  expectBalanced("uncovered");
  // After the cover goes, the slide has reached its destination: open for the opening case and
  // closed otherwise.
  EXPECT_EQ(drawer->openSide(), opening ? DrawerSide::Left : DrawerSide::None);
  EXPECT_EQ(menu->isVisible(), opening);
  EXPECT_TRUE(home->isVisible());
  // A further move without animation checks that the balance still holds after being covered.
  drawer->toggleDrawerSide(DrawerSide::Left, false);
  expectBalanced("toggled");
}

// Names the two instances `opening` and `closing` by their boolean parameter.
INSTANTIATE_TEST_SUITE_P(Slides, DrawerAppearanceTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "opening" : "closing");
                         });

// The drawer opened or closed while a full-screen screen presented over the structure covers it,
// or is still on its way up: the drawer's screen stays out of sight and hears nothing meanwhile,
// and appears with the structure when the cover goes, if the drawer is open by then.
struct UnderCover {
  const char* name;
  // When true the test closes the drawer under the cover; when false it opens it.
  bool openBefore;   // the drawer is open when the cover goes up, and is closed under it
  bool coverRising;  // the drawer moves while the cover still rises
  bool slides;       // the drawer moves with its animation
};
// gtest prints a parameter with this, so failure messages show only the case name.
void PrintTo(const UnderCover& c, std::ostream* os) { *os << c.name; }

using DrawerUnderCoverTest = DrawerCoverTest<UnderCover>;

TEST_P(DrawerUnderCoverTest, TheDrawersScreenHearsNothingWhileCovered) {
  const UnderCover& c = GetParam();
  if (c.openBefore) {
    drawer->openDrawerSide(DrawerSide::Left, false);
    driver.settle();
  }
  // Menu counts before the cover goes up; when the drawer starts closed, they must stay unchanged
  // throughout.
  const screentest::Ledger::Counts before = ledger->counts("M");
  auto cover = std::make_shared<screentest::Counted>("L", ledger);
  // The cover animates only in the rising cases; advancing 0.05 s leaves it partway up.
  drawer->presentViewController(cover, c.coverRising);
  if (c.coverRising) {
    driver.advance(0.05);
  } else {
    driver.settle();
  }
  // Going out of sight with the structure, if it showed.
  const screentest::Ledger::Counts covered =
      c.openBefore ? screentest::Ledger::Counts{1, 1, 1, c.coverRising ? 0 : 1} : before;
  ASSERT_EQ(ledger->counts("M"), covered);

  if (c.openBefore) {
    drawer->closeDrawer(c.slides);
  } else {
    drawer->openDrawerSide(DrawerSide::Left, c.slides);
  }
  // settle() waits for what moves in the window; out of it, the slide takes at most 0.35 s.
  driver.advance(0.4);
  expectBalanced("moved under the cover");
  EXPECT_EQ(drawer->openSide(), c.openBefore ? DrawerSide::None : DrawerSide::Left);
  // The last count is expected to equal `willDisappear`: by 0.4 s any rising cover has finished,
  // completing the pending disappearance. The appearance counts stay as before, since nothing
  // arrives while covered.
  EXPECT_EQ(ledger->counts("M"), (screentest::Ledger::Counts{before.willAppear, before.didAppear, covered.willDisappear,
                                                             covered.willDisappear}))
      << "nothing while covered";

  cover->dismissViewController(false);
  expectBalanced("uncovered");
  // The menu shows after uncovering exactly when the drawer ended up open, that is, when it
  // started closed.
  EXPECT_EQ(menu->isVisible(), !c.openBefore);
  EXPECT_TRUE(home->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Moves, DrawerUnderCoverTest,
                         ::testing::Values(UnderCover{"opened_at_once", false, false, false},
                                           UnderCover{"slid_open", false, false, true},
                                           UnderCover{"slid_open_while_the_cover_rises", false, true, true},
                                           UnderCover{"opened_at_once_while_the_cover_rises", false, true, false},
                                           UnderCover{"closed_at_once", true, false, false},
                                           UnderCover{"slid_closed", true, false, true},
                                           UnderCover{"slid_closed_while_the_cover_rises", true, true, true}),
                         [](const ::testing::TestParamInfo<UnderCover>& info) { return std::string(info.param.name); });

}  // namespace
