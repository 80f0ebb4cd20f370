// The spare shell classes: the navigation controller whose swipe-back is off while a push is under
// way, and the two placeholder screens.
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Color.h"
#include "platform/host/Driver.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationItem.h"
#include "shell/CommonProViewController.h"
#include "shell/SwipNavigationController.h"
#include "shell/Welfare_ViewController.h"
#include "tests/support/TestHome.h"

namespace {

class SwipeNavigationTest : public ::testing::Test {
protected:
  void SetUp() override {
    driver = std::make_unique<kit::testing::Driver>(kit::Size(375, 667), 2);
    root = std::make_shared<CommonProViewController>();
    navigation = SwipNavigationController::make(root);
    driver->setRootViewController(navigation);
    driver->settle();
  }
  void TearDown() override {
    kit::RunLoop::main().runUntilIdle();
    navigation.reset();
    driver.reset();
    kit::RunLoop::main().discardPending();
  }
  // A finger from the left edge across most of the screen.
  void swipeBack() { driver->swipe(kit::Point(2, 300), kit::Point(330, 300), 0.3); }

  flowtest::TestHome home_;
  std::unique_ptr<kit::testing::Driver> driver;
  std::shared_ptr<CommonProViewController> root;
  std::shared_ptr<SwipNavigationController> navigation;
};

TEST_F(SwipeNavigationTest, ItIsItsGesturesDelegateAndItsOwnNavigationDelegate) {
  auto swipe = navigation->interactivePopGestureRecognizer();
  ASSERT_TRUE(swipe);
  EXPECT_EQ(swipe->delegate().get(), static_cast<kit::GestureRecognizerDelegate*>(navigation.get()));
  EXPECT_EQ(navigation->delegate().get(), static_cast<kit::NavigationControllerDelegate*>(navigation.get()));
  EXPECT_TRUE(swipe->isEnabled());
}

TEST_F(SwipeNavigationTest, NoSwipeBackWhileAPushIsUnderWay) {
  auto swipe = navigation->interactivePopGestureRecognizer();
  auto first = std::make_shared<CommonProViewController>();
  navigation->pushViewController(first, true);
  driver->advance(0.1);
  ASSERT_TRUE(navigation->isTransitioning());
  EXPECT_FALSE(swipe->isEnabled());
  // A swipe from the edge now pops nothing.
  swipeBack();
  driver->settle();
  EXPECT_EQ(navigation->topViewController(), first);
  EXPECT_TRUE(swipe->isEnabled());
  // Once the push has ended, the same swipe goes back.
  swipeBack();
  driver->settle();
  EXPECT_EQ(navigation->topViewController(), root);
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(SwipeNavigationTest, APushWithoutAnimationOrARefusedOneEndsWithTheGestureOn) {
  auto swipe = navigation->interactivePopGestureRecognizer();
  auto screen = std::make_shared<CommonProViewController>();
  navigation->pushViewController(screen, false);
  driver->idle();
  EXPECT_EQ(navigation->topViewController(), screen);
  EXPECT_TRUE(swipe->isEnabled());
  // The same screen again is refused: nothing is shown, so the gesture must not stay off.
  navigation->pushViewController(screen, true);
  EXPECT_TRUE(swipe->isEnabled());
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(SwipeNavigationTest, ThePlaceholderScreensAreEmptyPagesWithTheBackButton) {
  auto welfare = std::make_shared<Welfare_ViewController>();
  navigation->pushViewController(welfare, false);
  driver->settle();
  EXPECT_EQ(welfare->title(), QStringLiteral("福利"));
  EXPECT_TRUE(driver->isShowing(QStringLiteral("福利")));
  EXPECT_EQ(welfare->view()->backgroundColor(), kit::Color::whiteColor());
  EXPECT_TRUE(welfare->view()->subviews().empty());
  ASSERT_TRUE(welfare->navigationItem()->leftBarButtonItem());
  welfare->back();
  driver->settle();
  EXPECT_EQ(navigation->topViewController(), root);

  // The spare page: the base screen's look and nothing else.
  auto spare = std::make_shared<CommonProViewController>();
  navigation->pushViewController(spare, false);
  driver->settle();
  EXPECT_TRUE(spare->title().isEmpty());
  EXPECT_TRUE(spare->view()->subviews().empty());
  EXPECT_TRUE(spare->navigationItem()->leftBarButtonItem());
}

}  // namespace
