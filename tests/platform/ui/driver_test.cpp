/*
 * Exercises the test driver that the UI tests rely on. It finds views only when they actually
 * show, taps through hit-testing, settles animations on a virtual clock, renders and writes
 * pictures, and tracks which controller is visible across stacks, drawers and presented screens.
 * Each fixture test starts from a fresh driver whose root is a bare view controller, adding views
 * to its root view.
 */
#include "platform/host/Driver.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "tests/support/TestHome.h"

using kit::Label;
using kit::Rect;
using kit::View;

namespace {

// Builds a label with the given text and frame, for adding to the screen.
std::shared_ptr<Label> label(const QString& text, const Rect& frame) {
  auto l = std::make_shared<Label>(frame);
  l->setText(text);
  return l;
}

class DriverTest : public ::testing::Test {
protected:
  kit::testing::Driver driver;
  std::shared_ptr<kit::ViewController> screen = std::make_shared<kit::ViewController>();
  void SetUp() override { driver.setRootViewController(screen); }
  void add(const std::shared_ptr<View>& v) { screen->view()->addSubview(v); }
};

// Each hidden case fails a different visibility check. One is hidden outright, one is nearly
// transparent at alpha 0.005, and one starts at x 400, past the 375-point width. Another lies at x
// 60 inside a 50-wide clipping parent, and the last sits in a parent with alpha 0.
TEST_F(DriverTest, FindsOnlyWhatShows) {
  auto shown = label("看得见", Rect(10, 10, 100, 20));
  auto hidden = label("藏起来", Rect(10, 40, 100, 20));
  hidden->setHidden(true);
  auto clear = label("透明", Rect(10, 70, 100, 20));
  clear->setAlpha(0.005);
  auto outside = label("屏幕外", Rect(400, 10, 100, 20));
  auto box = std::make_shared<View>(Rect(10, 100, 50, 20));
  box->setClipsToBounds(true);
  box->addSubview(label("剪掉", Rect(60, 0, 100, 20)));
  auto faded = std::make_shared<View>(Rect(0, 200, 200, 100));
  faded->setAlpha(0);
  faded->addSubview(label("随父透明", Rect(0, 0, 100, 20)));
  for (const auto& v : std::vector<std::shared_ptr<View>>{shown, hidden, clear, outside, box, faded}) add(v);

  EXPECT_EQ(driver.findViewWithText("看得见"), shown);
  for (const char* gone : {"藏起来", "透明", "屏幕外", "剪掉", "随父透明"}) {
    EXPECT_EQ(driver.findViewWithText(gone), nullptr) << gone;
  }
  EXPECT_EQ(driver.visibleTexts(), QStringList{"看得见"});
  shown->setTag(42);
  EXPECT_EQ(driver.findViewWithTag(42), shown);
  // Lookup by tag also skips views that do not show.
  shown->setHidden(true);
  EXPECT_EQ(driver.findViewWithTag(42), nullptr);
}

TEST_F(DriverTest, FindsByTypeAndButtonsByTheirTitle) {
  auto button = std::make_shared<kit::Button>(Rect(10, 10, 100, 44));
  button->setTitle("登录");
  add(button);
  add(label("标签", Rect(10, 80, 100, 20)));
  // A button is found by its title as though it were text; `findView` returns the first view of
  // the type.
  EXPECT_EQ(driver.findViewWithText("登录"), button);
  EXPECT_EQ(driver.findView<kit::Button>(), button);
  const auto labels = driver.findViews<Label>([](const Label& l) { return l.text() == "标签"; });
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_TRUE(driver.isShowing("标签"));
}

TEST_F(DriverTest, TapsReachTheRightControlAndNotThroughCovers) {
  int a = 0, b = 0;
  auto first = std::make_shared<kit::Button>(Rect(10, 10, 100, 44));
  first->setTitle("甲");
  first->addTarget(kit::TouchUpInside, [&](kit::Control&) { ++a; });
  auto second = std::make_shared<kit::Button>(Rect(10, 100, 100, 44));
  second->setTitle("乙");
  second->addTarget(kit::TouchUpInside, [&](kit::Control&) { ++b; });
  add(first);
  add(second);
  EXPECT_TRUE(driver.tapText("乙"));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  auto cover = std::make_shared<View>(Rect(0, 90, 375, 100));
  add(cover);
  // The cover spans y 90–190 and so overlaps the second button (y 100–144); the tap lands on the
  // cover and the button is not counted.
  EXPECT_FALSE(driver.tapText("乙")) << "something in front would take the touch";
  EXPECT_EQ(b, 1);
  cover->setUserInteractionEnabled(false);
  EXPECT_TRUE(driver.tapText("乙")) << "a cover that takes no touches lets it through";
  EXPECT_EQ(b, 2);
  EXPECT_FALSE(driver.tapText("丙"));
  // `tapAt` returns the view that took the touch, here the first button at (50, 30).
  EXPECT_EQ(driver.tapAt({50, 30}), first);
  EXPECT_EQ(a, 1);
}

TEST_F(DriverTest, SettleWaitsForAnimationsButNotForEndlessOnes) {
  auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
  add(v);
  const double start = kit::RunLoop::main().now();
  kit::ViewAnimation::animate(1.0, [&] { v->setAlpha(0.5); });
  // `settle` advances the virtual clock until the one-second animation ends, within a single 1/30
  // s frame.
  EXPECT_TRUE(driver.settle());
  EXPECT_NEAR(kit::RunLoop::main().now() - start, 1.0, 1.0 / 30);
  kit::ViewAnimation::animate(0.5, 0, kit::AnimationOptionRepeat, [&] { v->setAlpha(0); });
  // A repeating animation never ends; `settle` still returns true, and the clock stays under 1.2
  // s, so it spent under 0.2 s on it.
  EXPECT_TRUE(driver.settle());
  EXPECT_LT(kit::RunLoop::main().now() - start, 1.2);
}

TEST_F(DriverTest, RendersWhatShowsAndWritesPictures) {
  screen->view()->setBackgroundColor(kit::Color::redColor());
  const QImage image = driver.render();
  // The default render uses scale 2: 375×667 points become 750×1334 pixels.
  EXPECT_EQ(image.size(), QSize(750, 1334));
  EXPECT_EQ(QColor(image.pixel(5, 5)), QColor(255, 0, 0));
  flowtest::TestHome home;
  const QString path = home.path() + "/shots/screen.png";
  // Written at scale 1, the picture's pixels are points.
  ASSERT_TRUE(driver.writePng(path, 1));
  EXPECT_EQ(QImage(path).size(), QSize(375, 667));
}

TEST(DriverScreens, VisibleControllerFollowsStacksAndDrawers) {
  kit::testing::Driver driver(kit::Size(320, 568));
  auto home = std::make_shared<screentest::Screen>("H");
  auto pushed = std::make_shared<screentest::Screen>("P");
  auto menu = std::make_shared<screentest::Screen>("M");
  auto nav = kit::NavigationController::make(home);
  // The second argument attaches `menu` as a drawer, which the open below shows.
  auto drawer = kit::DrawerController::make(nav, menu);
  driver.setRootViewController(drawer);
  EXPECT_EQ(driver.window().bounds(), Rect(0, 0, 320, 568));
  EXPECT_EQ(driver.visibleViewController(), home);
  nav->pushViewController(pushed, false);
  EXPECT_EQ(driver.visibleViewController(), pushed);
  drawer->openDrawerSide(kit::DrawerSide::Left, false);
  // With the drawer open, the visible controller is the menu, although the top controller is still
  // the drawer.
  EXPECT_EQ(driver.visibleViewController(), menu);
  EXPECT_EQ(driver.topViewController(), drawer);
  EXPECT_EQ(driver.presentedViewController(), nullptr);
  auto modal = std::make_shared<screentest::Screen>("L");
  // A screen presented from home takes over as the visible controller.
  home->presentViewController(modal, false);
  EXPECT_EQ(driver.presentedViewController(), modal);
  EXPECT_EQ(driver.visibleViewController(), modal);
}

TEST(DriverScreens, PutsTheScreenBackWhenItGoes) {
  const kit::Size before = kit::Screen::main().size();
  {
    // While this driver lives, the main screen has its size and the run loop uses a virtual clock;
    // destroying it restores the earlier size.
    kit::testing::Driver small(kit::Size(320, 480), 1);
    EXPECT_EQ(kit::Screen::main().size(), kit::Size(320, 480));
    EXPECT_TRUE(kit::RunLoop::main().usesVirtualClock());
  }
  EXPECT_EQ(kit::Screen::main().size(), before);
}

}  // namespace
