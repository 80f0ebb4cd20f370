// The older animated first-launch guide: pictures by the screen's height, sliding in over the
// window, paging with the dots hidden on the last page, the two buttons that close it and announce
// the choice, the launch-image mask, the sliding title tips and the turning sun.
#include <QCoreApplication>

#include <cmath>
#include <gtest/gtest.h>

#include "core/util/CommonUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/host/Driver.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/FirstLaunchPageView.h"
#include "tests/support/TestHome.h"

namespace {

class FirstLaunchPageTest : public ::testing::Test {
protected:
  void show(kit::Size screen = kit::Size(375, 667)) {
    driver = std::make_unique<kit::testing::Driver>(screen, 2);
    driver->setRootViewController(std::make_shared<kit::ViewController>());
    guide = FirstLaunchPageView::make();
  }
  void TearDown() override {
    kit::RunLoop::main().runUntilIdle();
    guide.reset();
    driver.reset();
    kit::RunLoop::main().discardPending();
  }
  // Where the view shows now (its left edge), while an animation may still be moving it.
  static double shownX(const kit::View& view) {
    const kit::LayerProperties shown = view.layer()->presentation();
    return shown.position.x - shown.anchorPoint.x * shown.bounds.width();
  }
  [[nodiscard]] bool onWindow() const { return guide->superviewPointer() == &driver->window(); }
  // A swipe, then the page's snap (the pager's own animation).
  void swipe(double fromX, double toX) {
    driver->swipe(kit::Point(fromX, 300), kit::Point(toX, 300), 0.2);
    driver->advance(1.0);
  }
  void swipeToNextPage() { swipe(330, 40); }

  flowtest::TestHome home_;
  std::unique_ptr<kit::testing::Driver> driver;
  std::shared_ptr<FirstLaunchPageView> guide;
};

TEST(FirstLaunchNames, PicturesFollowTheScreensHeightAndSystem) {
  const std::pair<double, const char*> classes[] = {{480, "i4"}, {481, "i5"},  {568, "i5"}, {569, "i6"},
                                                    {667, "i6"}, {668, "i6s"}, {736, "i6s"}};
  for (const auto& [height, name] : classes) EXPECT_EQ(FirstLaunchPageView::screenClass(height), name) << height;
  struct Mask {
    double height;
    unsigned system;
    const char* name;
  };
  const Mask masks[] = {
      {736, 12, "LaunchImage-800-Portrait-736h"},
      {667, 6, "LaunchImage-800-667h"},
      {568, 7, "LaunchImage-700-568h"},
      {568, 6, "LaunchImage-568h"},
      {480, 7, "LaunchImage-700"},
      {480, 6, "LaunchImage"},
  };
  for (const Mask& m : masks) {
    SCOPED_TRACE(m.name);
    EXPECT_EQ(FirstLaunchPageView::launchImageName(m.height, m.system), QString::fromLatin1(m.name));
    EXPECT_FALSE(kit::Image::named(QString::fromLatin1(m.name)).isNull());
  }
}

TEST_F(FirstLaunchPageTest, ItSlidesInOverTheWindowWithFourPagesAndTwoButtons) {
  show();
  ASSERT_GE(CommonUtil::SystemVersion(), 7u);
  guide->LoadLaunchBgImg();
  ASSERT_TRUE(onWindow());
  EXPECT_EQ(driver->window().subviews().back(), guide);
  driver->settle();
  EXPECT_EQ(guide->frame(), kit::Rect(0, 0, 375, 667));
  // The first picture is the 667-point one.
  EXPECT_EQ(FirstLaunchPageView::LaunchImgNameWithPageNum(1), QStringLiteral("launchOneBg_i6"));
  ASSERT_TRUE(guide->imgBg1());
  EXPECT_EQ(guide->imgBg1()->image().name(), QStringLiteral("launchOneBg_i6"));
  EXPECT_FALSE(guide->imgBg1()->image().isNull());
  EXPECT_EQ(guide->backScrollView()->contentSize(), kit::Size(4 * 375, 0));
  EXPECT_EQ(guide->pageCtl()->numberOfPages(), 4);
  // The buttons on the last page.
  const double x = 3 * 375 + (375 - 215) / 2.0;
  EXPECT_EQ(guide->zhuCeButton()->convertRect(guide->zhuCeButton()->bounds(), guide->backScrollView().get()),
            kit::Rect(x, 667 * 3.7 / 5, 215, 40));
  EXPECT_EQ(guide->scanButton()->convertRect(guide->scanButton()->bounds(), guide->backScrollView().get()),
            kit::Rect(x, 667 * 3.7 / 5 + 50, 215, 40));
  EXPECT_EQ(guide->zhuCeButton()->titleForState(kit::Normal).value_or(QString()), QStringLiteral("注册领流量"));
  EXPECT_EQ(guide->scanButton()->titleForState(kit::Normal).value_or(QString()), QStringLiteral("随便逛逛"));
}

TEST_F(FirstLaunchPageTest, WithoutAnimationItStaysJustRightOfTheScreen) {
  show();
  guide->addToWindowAnimated(false);
  driver->settle();
  ASSERT_TRUE(onWindow());
  EXPECT_EQ(guide->frame().x(), 375);
  EXPECT_TRUE(driver->visibleRect(*guide).isEmpty());
}

TEST_F(FirstLaunchPageTest, TheDotsFollowThePagesAndHideOnTheLast) {
  show();
  guide->LoadLaunchBgImg();
  driver->settle();
  const auto dots = guide->pageCtl();
  for (long page = 1; page <= 3; ++page) {
    swipeToNextPage();
    SCOPED_TRACE(page);
    EXPECT_EQ(dots->currentPage(), page);
    EXPECT_EQ(dots->isHidden(), page == 3);
  }
  // Past the last page nothing moves and the guide stays.
  swipeToNextPage();
  EXPECT_TRUE(onWindow());
  EXPECT_EQ(dots->currentPage(), 3);
  swipe(40, 330);
  EXPECT_EQ(dots->currentPage(), 2);
  EXPECT_FALSE(dots->isHidden());
  // An offset of a fifth page (never reached by paging) closes it.
  guide->backScrollView()->setContentOffset(kit::Point(4 * 375, 0));
  guide->scrollViewDidEndDecelerating(*guide->backScrollView());
  driver->settle();
  EXPECT_FALSE(onWindow());
}

TEST_F(FirstLaunchPageTest, EachButtonClosesTheGuideAndAnnouncesItsChoice) {
  struct Case {
    bool jump;
    QString notification;
  };
  for (const Case& c : {Case{true, FirstLaunchPageView::kJumpNotification},
                        Case{false, FirstLaunchPageView::kLookAroundNotification}}) {
    SCOPED_TRACE(c.notification.toStdString());
    show();
    QStringList posted;
    kit::ObserverHandle observer =
        kit::NotificationCenter::defaultCenter().observe(QString(), [&](const kit::Notification& n) {
          if (n.name.startsWith(QStringLiteral("FirstLaunch"))) posted << n.name;
        });
    guide->LoadLaunchBgImg();
    driver->settle();
    guide->backScrollView()->setContentOffset(kit::Point(3 * 375, 0));
    driver->settle();
    ASSERT_TRUE(driver->tap(c.jump ? *guide->zhuCeButton() : *guide->scanButton()));
    EXPECT_EQ(posted, QStringList{c.notification});
    // It fades over 0.3 s, then leaves the window without its pictures, opaque again.
    driver->idle();
    driver->advance(0.2);
    EXPECT_TRUE(onWindow());
    EXPECT_LT(guide->layer()->presentation().opacity, 1.0);
    driver->advance(0.15);
    driver->settle();
    EXPECT_FALSE(onWindow());
    EXPECT_DOUBLE_EQ(guide->alpha(), 1);
    EXPECT_EQ(guide->imgBg1()->superviewPointer()->superviewPointer(), nullptr);
    TearDown();
  }
}

TEST_F(FirstLaunchPageTest, TheMaskCoversTheGuideWithASpinnerAndTakesItsTouches) {
  show();
  guide->addToWindowAnimated(false);
  guide->addLaunchImageAsMask();
  ASSERT_TRUE(guide->maskView());
  EXPECT_EQ(guide->maskView()->image().name(), QStringLiteral("LaunchImage-800-667h"));
  EXPECT_EQ(guide->maskView()->frame(), kit::Rect(0, 0, 375, 667));
  EXPECT_EQ(guide->subviews().back(), guide->maskView());
  EXPECT_FALSE(guide->isUserInteractionEnabled());
  auto spinner = std::dynamic_pointer_cast<kit::ActivityIndicatorView>(guide->maskView()->subviews().front());
  ASSERT_TRUE(spinner);
  EXPECT_TRUE(spinner->isAnimating());
  EXPECT_DOUBLE_EQ(spinner->frame().midX(), 375 / 2.0);
}

TEST_F(FirstLaunchPageTest, TitleTipsSlideInFromBothSidesOneAfterTheOther) {
  struct Case {
    double width;
    double a, b;
    kit::Size first, second;
    const char* firstName;
  };
  const Case cases[] = {
      {375, 375 / 2.0 - 103, 375 / 2.0 - 102, kit::Size(207, 41), kit::Size(204, 21), "LaunchOneTip1_2"},
      {320, 320 / 2.0 - 87, 320 / 2.0 - 85, kit::Size(175, 35), kit::Size(171, 18), "LaunchOneTip1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    show(kit::Size(c.width, 568));
    const auto pager = guide->backScrollView();
    guide->addTitleTip(1);
    // A second call replaces the tips of the first.
    guide->addTitleTip(1);
    int firsts = 0;
    for (const auto& view : pager->subviews()) firsts += view->tag() == FirstLaunchPageView::kFirstTipTag;
    EXPECT_EQ(firsts, 1);
    auto first = std::dynamic_pointer_cast<kit::ImageView>(pager->viewWithTag(FirstLaunchPageView::kFirstTipTag));
    auto second = std::dynamic_pointer_cast<kit::ImageView>(pager->viewWithTag(FirstLaunchPageView::kSecondTipTag));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->image().name(), QString::fromLatin1(c.firstName));
    EXPECT_FALSE(first->image().isNull());
    EXPECT_EQ(first->frame(), kit::Rect(c.width + c.a, 30, c.first.width, c.first.height));
    // The second starts left of its page and moves only after the first has arrived.
    EXPECT_DOUBLE_EQ(shownX(*second), c.width - c.second.width);
    driver->advance(0.41);
    EXPECT_DOUBLE_EQ(shownX(*first), c.width + c.a);
    driver->advance(0.41);
    EXPECT_EQ(second->frame(), kit::Rect(c.width + c.b, 80, c.second.width, c.second.height));
    EXPECT_DOUBLE_EQ(shownX(*second), c.width + c.b);
    TearDown();
  }
}

// The animations the views run now.
std::vector<std::shared_ptr<kit::LayerAnimation>> running(const std::vector<const kit::View*>& views) {
  std::vector<std::shared_ptr<kit::LayerAnimation>> found;
  for (const kit::View* view : views) {
    for (const QString& key : view->layer()->animationKeys()) found.push_back(view->layer()->animationForKey(key));
  }
  return found;
}

// Lets the main loop run its posted work round by round, as the window system's event loop does,
// without moving the clock: true once the running animations stay the same for a few rounds. Two
// loops of steps that keep replacing each other never let it (the loop would never go idle).
bool goesQuiet(const std::vector<const kit::View*>& views) {
  auto last = running(views);
  int unchanged = 0;
  for (int round = 0; round < 200 && unchanged < 5; ++round) {
    QCoreApplication::sendPostedEvents();
    auto now = running(views);
    unchanged = now == last ? unchanged + 1 : 0;
    last = std::move(now);
  }
  return unchanged >= 5;
}

TEST_F(FirstLaunchPageTest, TheSunAndTheCloudStartedTwiceRunOneLoopEach) {
  show();
  auto sun = std::make_shared<kit::ImageView>(kit::Rect(0, 0, 40, 40));
  auto cloud = std::make_shared<kit::ImageView>(kit::Rect(100, 50, 60, 30));
  guide->setSunAndCloud(sun, cloud);
  guide->startAnimationSun();
  guide->startYunMove();
  driver->advance(0.3);
  // Started again while their loops run (a page shown again, say).
  guide->startAnimationSun();
  guide->startAnimationSun();
  guide->startYunMove();
  guide->startYunMove();
  ASSERT_TRUE(goesQuiet({sun.get(), cloud.get()})) << "two loops cancel each other without end";
  driver->idle();
  // One loop each: the sun turns six degrees a step, the cloud drifts 20 points and back.
  const double angle = guide->angleSun();
  driver->advance(0.151);
  EXPECT_DOUBLE_EQ(guide->angleSun(), angle + 6);
  driver->advance(0.15 * 2);
  EXPECT_DOUBLE_EQ(guide->angleSun(), angle + 18);
  const double x = cloud->frame().x();
  driver->advance(2.6);
  EXPECT_NEAR(std::abs(cloud->frame().x() - x), 20, 1e-9);
  guide->setSunAndCloud(nullptr, nullptr);
  kit::RunLoop::main().discardPending();
}

// A guide taken away while it fades out is freed: the fade does not keep it.
TEST_F(FirstLaunchPageTest, AGuideTakenAwayWhileItFadesIsFreed) {
  show();
  guide->LoadLaunchBgImg();
  driver->settle();
  std::weak_ptr<FirstLaunchPageView> weak = guide;
  guide->close();
  driver->idle();
  driver->advance(0.1);
  ASSERT_TRUE(onWindow()) << "still fading";
  guide->removeFromWindow();
  guide.reset();
  EXPECT_TRUE(weak.expired());
}

// The background drifts on each tick of its timer; a guide taken away mid-drift takes the picture
// with it: the drift does not keep the picture.
TEST_F(FirstLaunchPageTest, APictureTakenAwayWhileItDriftsIsFreed) {
  show();
  guide->LoadLaunchBgImg();
  driver->settle();
  std::weak_ptr<kit::View> picture = guide->imgBg1();
  ASSERT_FALSE(picture.expired());
  const auto tick = kit::Timer::make(1, false, {});
  guide->timerFired(*tick);
  driver->advance(1);
  guide->removeFromWindow();
  guide.reset();
  EXPECT_TRUE(picture.expired());
}

TEST_F(FirstLaunchPageTest, AShowingStartedWhileAnEarlierOneFadesOutStays) {
  show();
  guide->LoadLaunchBgImg();
  driver->settle();
  guide->close();
  driver->idle();
  driver->advance(0.1);
  guide->LoadLaunchBgImg();
  driver->settle();
  driver->advance(1);
  EXPECT_TRUE(onWindow()) << "the new showing is not closed";
  EXPECT_DOUBLE_EQ(guide->alpha(), 1);
  EXPECT_DOUBLE_EQ(guide->layer()->presentation().opacity, 1);
  ASSERT_TRUE(guide->imgBg1());
  EXPECT_TRUE(guide->imgBg1()->superviewPointer()) << "its pages stay";
  // It closes when asked.
  guide->close();
  driver->idle();
  driver->settle();
  EXPECT_FALSE(onWindow());
}

TEST_F(FirstLaunchPageTest, TheSunTurnsSixDegreesAStepWhileThereIsOne) {
  show();
  // Without a sun there is nothing to turn and nothing keeps running.
  guide->startAnimationSun();
  driver->advance(0.5);
  EXPECT_DOUBLE_EQ(guide->angleSun(), 0);
  auto sun = std::make_shared<kit::ImageView>(kit::Rect(0, 0, 40, 40));
  guide->setSunAndCloud(sun, nullptr);
  guide->startAnimationSun();
  // The first step turns to 0 degrees, which is no change: it ends at once.
  driver->idle();
  EXPECT_DOUBLE_EQ(guide->angleSun(), 6);
  driver->advance(0.151);
  EXPECT_DOUBLE_EQ(guide->angleSun(), 12);
  // Counter-clockwise, to the angle of the step under way.
  EXPECT_NEAR(sun->transform().decompose().rotation, -12 * M_PI / 180, 1e-9);
  driver->advance(0.15 * 3);
  EXPECT_DOUBLE_EQ(guide->angleSun(), 30);
  guide->setSunAndCloud(nullptr, nullptr);
}

}  // namespace
