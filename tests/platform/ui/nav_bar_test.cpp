/*
 * Checks the navigation bar through a test driver that shows a navigation controller over one home
 * screen. Each test changes the top item or the bar's appearance, settles the driver so layout and
 * animations finish, then checks frames, visible texts, rendered pixels or tap counts. Positions
 * are read with visibleRect, and colours are compared within a small distance.
 */
#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "UiTestSupport.h"
#include "platform/graphics/Font.h"
#include "platform/host/Driver.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"

using kit::BarButtonItem;
using kit::Color;
using kit::NavigationBar;
using kit::NavigationController;
using kit::Rect;
using screentest::Screen;

namespace {

class NavigationBarTest : public ::testing::Test {
protected:
  kit::testing::Driver driver;
  // home is declared before nav, so it already exists when nav is made around it.
  std::shared_ptr<Screen> home = std::make_shared<Screen>("首页");
  std::shared_ptr<NavigationController> nav = NavigationController::make(home);
  void SetUp() override { driver.setRootViewController(nav); }
  // Gives the bar owned by the controller as a reference.
  NavigationBar& bar() { return *nav->navigationBar(); }
};

TEST_F(NavigationBarTest, BarIsSixtyFourPointsWithTheTitleCentredBelowTheStatusBar) {
  driver.settle();
  // 64 points is the 20-point status bar plus a 44-point bar, across the 375-point width.
  EXPECT_EQ(bar().frame(), Rect(0, 0, 375, 64));
  // Converted with no target view, so the midpoints can be compared with window positions: 187.5
  // across and 20 + 22 down, the middle of the part below the status bar.
  const Rect title = bar().titleLabel()->convertRect(bar().titleLabel()->bounds(), nullptr);
  EXPECT_NEAR(title.midX(), 187.5, 0.5);
  EXPECT_NEAR(title.midY(), 20 + 22, 0.5);
  EXPECT_TRUE(driver.visibleTexts().contains("首页"));
}

TEST_F(NavigationBarTest, ItemsCallTheirActionsAndSitAtTheirSides) {
  int left = 0, right = 0, custom = 0;
  auto leftItem = BarButtonItem::withTitle("编辑", BarButtonItem::Style::Plain, [&](BarButtonItem&) { ++left; });
  auto rightItem = BarButtonItem::withTitle("完成", BarButtonItem::Style::Done, [&](BarButtonItem&) { ++right; });
  auto button = std::make_shared<kit::Button>(Rect(0, 0, 26, 26));
  button->setBackgroundColor(Color::redColor());
  button->addTarget(kit::TouchUpInside, [&](kit::Control&) { ++custom; });
  auto customItem = BarButtonItem::withCustomView(button);
  home->navigationItem()->setLeftBarButtonItem(leftItem);
  // Right items are listed from the right edge inward, so the Done item is outermost and the
  // custom red button sits to its left.
  home->navigationItem()->setRightBarButtonItems({rightItem, customItem});
  driver.settle();

  const auto doneView = driver.findViewWithText("完成");
  ASSERT_NE(doneView, nullptr);
  const Rect done = driver.visibleRect(*doneView);
  // 375 - 8 = 367: the outermost right item keeps an 8-point margin.
  EXPECT_NEAR(done.maxX(), 375 - 8, 0.5) << "the first right item sits at the right edge";
  const Rect red = driver.visibleRect(*button);
  EXPECT_LT(red.maxX(), done.minX()) << "the next one to its left";
  EXPECT_LT(driver.visibleRect(*driver.findViewWithText("编辑")).minX(), 20);

  EXPECT_TRUE(driver.tapText("编辑"));
  EXPECT_TRUE(driver.tapText("完成"));
  EXPECT_TRUE(driver.tap(*button));
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 1);
  EXPECT_EQ(custom, 1);
  // A disabled item takes no taps.
  rightItem->setEnabled(false);
  driver.tapText("完成");
  EXPECT_EQ(right, 1);
}

TEST_F(NavigationBarTest, ChangingTheTopItemRedrawsTheBar) {
  home->setTitle("流量");
  driver.settle();
  EXPECT_TRUE(driver.isShowing("流量"));
  auto titleView = std::make_shared<kit::Label>(Rect(0, 0, 120, 30));
  titleView->setText("自定义");
  // A title view takes the place of the title text, so the text must disappear.
  home->navigationItem()->setTitleView(titleView);
  driver.settle();
  EXPECT_TRUE(driver.isShowing("自定义"));
  EXPECT_FALSE(driver.isShowing("流量"));
  home->navigationItem()->setRightBarButtonItem(BarButtonItem::withTitle("加", BarButtonItem::Style::Plain), true);
  // 0.1 seconds into the animated change, the bar's front sublayer is still partly transparent.
  driver.advance(0.1);
  EXPECT_LT(bar().layer()->sublayers().front()->presentation().opacity, 1) << "an animated change fades in";
  driver.settle();
  EXPECT_TRUE(driver.isShowing("加"));
}

TEST_F(NavigationBarTest, TitleAttributesAndBarTintPaintTheBar) {
  kit::TextAttributes attributes;
  attributes.font = kit::Font::boldSystemFont(17);
  attributes.foregroundColor = Color::whiteColor();
  bar().setTitleTextAttributes(attributes);
  // The tint is the RGB colour (19, 183, 246) given in the 0 to 1 range; an opaque bar shows it
  // without blending.
  bar().setBarTintColor(Color::fromRGBA(19 / 255.0, 183 / 255.0, 246 / 255.0));
  bar().setTranslucent(false);
  EXPECT_EQ(bar().titleLabel()->textColor(), Color::whiteColor());
  driver.settle();
  const QImage image = driver.render(1);
  // The bar's colour fills it, the status bar area included; the content starts under it.
  for (const int y : {5, 30, 60}) {
    EXPECT_LE(uitest::distance(uitest::pixel(image, 5, y), QColor(19, 183, 246)), 2) << y;
  }
  EXPECT_LE(uitest::distance(uitest::pixel(image, 5, 100), QColor(255, 255, 255)), 2);
  // With an opaque bar, the home view starts below its 64 points.
  EXPECT_EQ(home->view()->frame().y(), 64);
}

// The translucent setting is left unchanged: a white tint over black content at y 30 gives red
// between 200 and 250, not pure white and not black.
TEST_F(NavigationBarTest, TranslucentBarLetsTheContentShowThrough) {
  home->view()->setBackgroundColor(Color::blackColor());
  bar().setBarTintColor(Color::whiteColor());
  driver.settle();
  const QColor seen = uitest::pixel(driver.render(1), 5, 30);
  EXPECT_LT(seen.red(), 250);
  EXPECT_GT(seen.red(), 200);
}

TEST_F(NavigationBarTest, FixedSpaceMovesItemsAndANegativeOnePullsThemOut) {
  auto item = BarButtonItem::withTitle("右");
  home->navigationItem()->setRightBarButtonItems({BarButtonItem::fixedSpace(-10), item});
  driver.settle();
  const double pulled = driver.visibleRect(*driver.findViewWithText("右")).maxX();
  home->navigationItem()->setRightBarButtonItems({BarButtonItem::fixedSpace(20), item});
  driver.settle();
  const double pushed = driver.visibleRect(*driver.findViewWithText("右")).maxX();
  // Going from a -10 space to a 20 space moves the item 20 - (-10) = 30 points further from the
  // edge.
  EXPECT_NEAR(pulled - pushed, 30, 0.5);
}

}  // namespace
