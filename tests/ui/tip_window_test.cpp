// The window form of the overlay helper, through the test driver: a null view means the key
// window, the overlay covers the screen and takes its taps until the message hides.

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/Tip.h"

namespace {

class TipWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    kit::RunLoop::main().discardPending();
    auto screen = std::make_shared<kit::ViewController>();
    button = std::make_shared<kit::Button>(kit::Rect(100, 300, 175, 44));
    button->setTitle(QStringLiteral("兑换"));
    button->setTitleColor(kit::Color::blackColor());
    button->addTarget(kit::TouchUpInside, [this](kit::Control&) { ++presses; });
    screen->view()->addSubview(button);
    driver.setRootViewController(screen);
  }
  void TearDown() override { kit::RunLoop::main().discardPending(); }

  kit::testing::Driver driver;
  std::shared_ptr<kit::Button> button;
  int presses = 0;
};

TEST_F(TipWindowTest, NullViewShowsOverTheKeyWindowAndHidesAfterTwoSeconds) {
  ASSERT_EQ(kit::Window::keyWindow(), driver.windowPointer());
  flowtest::LogCapture log;
  Tip::tipError(QStringLiteral("登录已失效,请重新登录"), nullptr);
  driver.idle();
  EXPECT_TRUE(driver.isShowing(QStringLiteral("登录已失效,请重新登录")));
  EXPECT_EQ(log.lines(), QStringList{QStringLiteral("tip error :登录已失效,请重新登录")});
  ASSERT_EQ(uitest::overlayCount(driver.window()), 1);
  EXPECT_EQ(ProgressOverlay::overlayForView(driver.window())->frame(), driver.window().bounds());

  // The overlay takes the touches meant for the screen under it.
  EXPECT_FALSE(driver.tapText(QStringLiteral("兑换")));
  driver.tapAt(kit::Point(187, 322));
  EXPECT_EQ(presses, 0);

  driver.advance(1.9);
  EXPECT_TRUE(driver.isShowing(QStringLiteral("登录已失效,请重新登录")));
  driver.advance(0.5);
  EXPECT_FALSE(driver.isShowing(QStringLiteral("登录已失效,请重新登录")));
  EXPECT_EQ(uitest::overlayCount(driver.window()), 0);
  EXPECT_TRUE(driver.tapText(QStringLiteral("兑换")));
  EXPECT_EQ(presses, 1);
}

TEST_F(TipWindowTest, OverlayOnAScreenLeavesTheRestOfTheWindowAlone) {
  auto panel = std::make_shared<kit::View>(kit::Rect(0, 400, 375, 267));
  driver.topViewController()->view()->addSubview(panel);
  Tip::tipProgress(QStringLiteral("加载中"), panel);
  driver.idle();
  driver.advance(0.4);
  EXPECT_TRUE(driver.isShowing(QStringLiteral("加载中")));
  // The button above the panel still takes its taps.
  EXPECT_TRUE(driver.tapText(QStringLiteral("兑换")));
  EXPECT_EQ(presses, 1);
  Tip::tipHideOnView(panel);
  driver.idle();
  driver.advance(0.5);
  EXPECT_FALSE(driver.isShowing(QStringLiteral("加载中")));
}

}  // namespace
