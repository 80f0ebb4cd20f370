// The auto-scrolling banner: moving on every interval and around the end, one picture staying
// put, swipes and the wheel in both directions, taps reporting the item in view, the timer only in
// a window, and pictures from the shared image cache over a placeholder.

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/ImageContext.h"
#include "platform/host/Driver.h"
#include "platform/ui/BannerView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

using namespace kit;

namespace {

class Taps : public BannerViewDelegate {
public:
  void bannerViewDidSelectItemAtIndex(BannerView&, long index) override { items.push_back(index); }
  std::vector<long> items;
};

class BannerTest : public ::testing::Test {
protected:
  void SetUp() override {
    driver = std::make_unique<kit::testing::Driver>();
    screen = std::make_shared<ViewController>();
    driver->setRootViewController(screen);
    banner = std::make_shared<BannerView>(Rect(0, 100, 375, 75));
    banner->setPlaceholderImageName(QStringLiteral("tipError"));
    banner->setDelegate(taps);
  }
  void TearDown() override {
    banner.reset();
    screen.reset();
    driver.reset();
  }
  void show(const QStringList& urls) {
    banner->setImageURLStringsGroup(urls);
    screen->view()->addSubview(banner);
    driver->settle();
  }
  // Time passes, with the frames an animation needs.
  void wait(double seconds) {
    driver->advance(seconds);
    driver->settle();
  }

  std::unique_ptr<kit::testing::Driver> driver;
  std::shared_ptr<ViewController> screen;
  std::shared_ptr<BannerView> banner;
  std::shared_ptr<Taps> taps = std::make_shared<Taps>();
};

const QStringList kThree = {"banner a", "banner b", "banner c"};

}  // namespace

TEST_F(BannerTest, MovesOnEveryFiveSecondsAndLoopsPastTheLast) {
  show(kThree);
  EXPECT_EQ(banner->autoScrollTimeInterval(), 5.0);
  EXPECT_EQ(banner->pageControl()->numberOfPages(), 3);
  wait(4.9);
  EXPECT_EQ(banner->currentIndex(), 0);
  for (long expected : {1, 2, 0, 1}) {
    wait(0.1);
    wait(0.5);  // the slide takes a moment
    EXPECT_EQ(banner->currentIndex(), expected);
    EXPECT_EQ(banner->pageControl()->currentPage(), expected);
    wait(4.4);
  }
  // After passing the end it rests on the first picture itself, not its stand-in after the last.
  EXPECT_EQ(banner->scrollView()->contentOffset().x, 2 * 375);
}

TEST_F(BannerTest, OnePictureNeverScrolls) {
  show({"banner a"});
  EXPECT_FALSE(banner->isTimerRunning());
  EXPECT_FALSE(banner->scrollView()->isScrollEnabled());
  EXPECT_FALSE(driver->isVisible(*banner->pageControl())) << "no dots for one picture";
  wait(20);
  EXPECT_EQ(banner->scrollView()->contentOffset().x, 0);
  driver->swipe(Point(300, 137), Point(40, 137), 0.3, 10);
  wait(1);
  EXPECT_EQ(banner->scrollView()->contentOffset().x, 0);
}

TEST_F(BannerTest, SwipesGoBothWaysAroundAndTapsReportTheItemInView) {
  show(kThree);
  driver->swipe(Point(40, 137), Point(330, 137), 0.3, 10);  // to the right, from the first
  wait(1);
  EXPECT_EQ(banner->currentIndex(), 2) << "the last picture comes before the first";
  ASSERT_TRUE(driver->tap(*banner));
  EXPECT_EQ(taps->items, std::vector<long>{2});

  driver->swipe(Point(330, 137), Point(40, 137), 0.3, 10);
  wait(1);
  EXPECT_EQ(banner->currentIndex(), 0);
  ASSERT_TRUE(driver->tap(*banner));
  EXPECT_EQ(taps->items, (std::vector<long>{2, 0}));
}

TEST_F(BannerTest, TheTimerRunsOnlyInAWindowAndWhenAllowed) {
  banner->setImageURLStringsGroup(kThree);
  EXPECT_FALSE(banner->isTimerRunning()) << "not in a window yet";
  screen->view()->addSubview(banner);
  EXPECT_TRUE(banner->isTimerRunning());
  banner->setAutoScroll(false);
  EXPECT_FALSE(banner->isTimerRunning());
  wait(12);
  EXPECT_EQ(banner->currentIndex(), 0);
  banner->setAutoScroll(true);
  banner->removeFromSuperview();
  EXPECT_FALSE(banner->isTimerRunning());
}

TEST_F(BannerTest, PicturesComeFromTheImageCacheOverThePlaceholder) {
  ImageContext context(Size(10, 10), true, 1);
  context.context().fillRect(Rect(0, 0, 10, 10), Color::redColor());
  const Image red = context.image();
  const QString cached = QStringLiteral("http://127.0.0.1:9/banner-red.png");
  ImageCache::shared().store(red, cached);
  show({cached, "not an address"});
  ASSERT_TRUE(banner->imageViewForItem(0));
  EXPECT_TRUE(banner->imageViewForItem(0)->image().isSameAs(red));
  EXPECT_EQ(banner->imageViewForItem(1)->image().name(), QStringLiteral("tipError")) << "a failed load keeps it";
  EXPECT_EQ(banner->imageViewForItem(0)->contentMode(), ContentMode::ScaleToFill);
  ImageCache::shared().remove(cached);
}

TEST_F(BannerTest, ASidewaysWheelTurnsThePicturesAroundAndUpAndDownScrollsThePage) {
  // On a page taller than the screen, as the home screen has it; no turning by itself.
  auto page = std::make_shared<ScrollView>(screen->view()->bounds());
  page->setContentSize(Size(375, 1500));
  screen->view()->addSubview(page);
  banner->setAutoScroll(false);
  banner->setImageURLStringsGroup(kThree);
  page->addSubview(banner);
  driver->settle();
  const Point over(187, 137);
  // A notch a picture, around the end both ways, the dots following.
  for (long expected : {1, 2, 0, 1}) {
    EXPECT_TRUE(driver->wheel(over, Point(60, 0)));
    wait(1);
    EXPECT_EQ(banner->currentIndex(), expected);
    EXPECT_EQ(banner->pageControl()->currentPage(), expected);
  }
  for (long expected : {0, 2}) {
    EXPECT_TRUE(driver->wheel(over, Point(-60, 0)));
    wait(1);
    EXPECT_EQ(banner->currentIndex(), expected);
  }
  // A touchpad stroke: one picture.
  EXPECT_TRUE(driver->touchpadScroll(over, Point(240, 0)));
  wait(1);
  EXPECT_EQ(banner->currentIndex(), 0);
  // Up and down over the banner: the page scrolls and the banner keeps its picture.
  EXPECT_TRUE(driver->wheel(over, Point(0, 60)));
  wait(1);
  EXPECT_EQ(page->contentOffset(), Point(0, 60));
  EXPECT_EQ(banner->currentIndex(), 0);
  EXPECT_EQ(banner->scrollView()->contentOffset().y, 0);
}
