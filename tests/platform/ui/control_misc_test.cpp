/*
 * Checks the image view, activity indicator, page control, switch and progress view through their
 * public calls, simulated taps and rendered pixels. Timed behaviour runs under the ControlClock
 * fixture. Its SetUp puts the main run loop on a virtual clock, so advance moves time by exact
 * amounts and frames, spinner steps and slides can be checked at known instants. A helper builds
 * solid-colour images at a chosen scale so that drawn pixels can be compared with exact colours.
 */
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Switch.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/ClockRestore.h"

using kit::Color;
using kit::ContentMode;
using kit::Image;
using kit::Point;
using kit::Rect;
using kit::Size;
using kit::View;

namespace {

// Fills the whole image with one colour; the scale defaults to 1.
Image solid(Size size, Color color, double scale = 1) {
  kit::ImageContext context(size, false, scale);
  context.context().fillRect(Rect(Point(), size), color);
  return context.image();
}

// Runs a test on the virtual clock and puts back the clock it found.
class ControlClock : public ::testing::Test {
protected:
  void SetUp() override { kit::RunLoop::main().setVirtualClockForTesting(true); }
  static void advance(double seconds) { kit::RunLoop::main().advance(seconds); }

private:
  // As a member, it is constructed with the fixture, before SetUp runs.
  const flowtest::ClockRestore restore_;
};

}  // namespace

TEST(ControlImageView, ContentModesPlaceTheImage) {
  const Rect box(0, 0, 100, 50);
  const Size image(20, 20);
  struct Case {
    ContentMode mode;
    Rect expected;
  };
  // For a 20 x 20 image in a 100 x 50 box, aspect fit scales by min(100/20, 50/20) = 2.5 to 50 x
  // 50, centred at x 25. Aspect fill scales by max(5, 2.5) = 5 to 100 x 100, centred so that y
  // starts at -25. Center places it at ((100-20)/2, (50-20)/2) = (40, 15).
  const Case cases[] = {
      {ContentMode::ScaleToFill, Rect(0, 0, 100, 50)},
      {ContentMode::ScaleAspectFit, Rect(25, 0, 50, 50)},
      {ContentMode::ScaleAspectFill, Rect(0, -25, 100, 100)},
      {ContentMode::Center, Rect(40, 15, 20, 20)},
      {ContentMode::Top, Rect(40, 0, 20, 20)},
      {ContentMode::Bottom, Rect(40, 30, 20, 20)},
      {ContentMode::Left, Rect(0, 15, 20, 20)},
      {ContentMode::Right, Rect(80, 15, 20, 20)},
      {ContentMode::TopLeft, Rect(0, 0, 20, 20)},
      {ContentMode::BottomRight, Rect(80, 30, 20, 20)},
  };
  for (const Case& c : cases) EXPECT_EQ(kit::placeContent(c.mode, image, box), c.expected) << int(c.mode);
  // An empty image gives an empty placed size.
  EXPECT_EQ(kit::placeContent(ContentMode::Center, Size(), box).size, Size());
}

TEST(ControlImageView, DrawsTheImageByItsModeAndSizesToIt) {
  auto root = std::make_shared<View>(Rect(0, 0, 100, 50));
  root->setBackgroundColor(Color::whiteColor());
  // Built from an image, the view takes the image's 20 x 20 size as its frame even though the
  // image was made at scale 2, and it takes no touches by default.
  auto view = std::make_shared<kit::ImageView>(solid(Size(20, 20), Color::redColor(), 2));
  EXPECT_EQ(view->frame(), Rect(0, 0, 20, 20));
  EXPECT_FALSE(view->isUserInteractionEnabled());
  view->setFrame(Rect(0, 0, 100, 50));
  view->setContentMode(ContentMode::ScaleAspectFit);
  root->addSubview(view);
  QImage img = uitest::render(*root, 1);
  // Aspect fit draws the red image over x 25 to 75, so x 10 is still the white background.
  EXPECT_EQ(uitest::pixel(img, 10, 25), QColor(255, 255, 255));
  EXPECT_EQ(uitest::pixel(img, 50, 25), QColor(255, 0, 0));
  // Aspect fill overflows unless the view clips.
  view->setFrame(Rect(0, 10, 100, 30));
  view->setContentMode(ContentMode::ScaleAspectFill);
  img = uitest::render(*root, 1);
  EXPECT_EQ(uitest::pixel(img, 50, 2), QColor(255, 0, 0));
  view->setClipsToBounds(true);
  img = uitest::render(*root, 1);
  EXPECT_EQ(uitest::pixel(img, 50, 2), QColor(255, 255, 255));
  // The highlighted image shows while highlighted.
  view->setHighlightedImage(solid(Size(5, 5), Color::blueColor()));
  view->setHighlighted(true);
  img = uitest::render(*root, 1);
  EXPECT_EQ(uitest::pixel(img, 50, 20), QColor(0, 0, 255));
  // While highlighted, the fitting size is that of the 5 x 5 highlighted image.
  EXPECT_EQ(view->sizeThatFits(Size()), Size(5, 5));
  // No image: nothing drawn, no crash.
  view->setImage(Image());
  view->setHighlighted(false);
  img = uitest::render(*root, 1);
  EXPECT_EQ(uitest::pixel(img, 50, 20), QColor(255, 255, 255));
}

TEST_F(ControlClock, ImageViewPlaysItsFramesOnTheClock) {
  auto view = std::make_shared<kit::ImageView>(Rect(0, 0, 10, 10));
  const Image red = solid(Size(1, 1), Color::redColor()), green = solid(Size(1, 1), Color::greenColor()),
              blue = solid(Size(1, 1), Color::blueColor());
  view->setImage(red);
  view->setAnimationImages({green, blue});
  // Two frames over 1 s give 0.5 s each, and two repeats end the animation at 2 s, after which the
  // still image shows again.
  view->setAnimationDuration(1.0);
  view->setAnimationRepeatCount(2);
  EXPECT_TRUE(view->displayedImage().isSameAs(red));
  view->startAnimating();
  EXPECT_TRUE(view->isAnimating());
  EXPECT_TRUE(view->displayedImage().isSameAs(green));
  // At 0.6 s the second half of the first round shows blue.
  advance(0.6);
  EXPECT_TRUE(view->displayedImage().isSameAs(blue));
  advance(0.5);  // 1.1: second round, first frame
  EXPECT_TRUE(view->displayedImage().isSameAs(green));
  advance(1.0);  // 2.1: both rounds played
  EXPECT_FALSE(view->isAnimating());
  EXPECT_TRUE(view->displayedImage().isSameAs(red));
  // Without a duration each frame lasts a thirtieth of a second; without a count it runs on.
  view->setAnimationDuration(0);
  view->setAnimationRepeatCount(0);
  view->startAnimating();
  // With duration 0, each of the two frames lasts 1/30 s, so just past that point the second frame
  // shows.
  advance(1.0 / 30 + 0.001);
  EXPECT_TRUE(view->displayedImage().isSameAs(blue));
  // A repeat count of 0 keeps it running even after 100 s; stopping brings back the still image.
  advance(100);
  EXPECT_TRUE(view->isAnimating());
  view->stopAnimating();
  EXPECT_TRUE(view->displayedImage().isSameAs(red));
}

TEST_F(ControlClock, ActivityIndicatorTurnsOncePerSecond) {
  kit::ActivityIndicatorView spinner(kit::ActivityIndicatorView::Style::Gray);
  EXPECT_EQ(spinner.frame().size, Size(20, 20));
  EXPECT_TRUE(spinner.isHidden());  // hidden while stopped
  spinner.startAnimating();
  EXPECT_FALSE(spinner.isHidden());
  EXPECT_EQ(spinner.currentStep(), 0);
  advance(0.25);
  // The checks fit twelve steps to one turn a second: 0.25 s gives step 3, and 1.05 s in all gives
  // 12.6 steps, which wraps to step 0.
  EXPECT_EQ(spinner.currentStep(), 3);
  advance(0.80);
  EXPECT_EQ(spinner.currentStep(), 0);  // a whole turn and a bit
  spinner.stopAnimating();
  EXPECT_TRUE(spinner.isHidden());
  EXPECT_FALSE(spinner.isAnimating());
  // Turning off hiding when stopped shows the already-stopped spinner at once.
  spinner.setHidesWhenStopped(false);
  EXPECT_FALSE(spinner.isHidden());
  EXPECT_EQ(kit::ActivityIndicatorView(kit::ActivityIndicatorView::Style::WhiteLarge).frame().size, Size(37, 37));
  EXPECT_EQ(spinner.color(), Color::grayColor());
}

TEST_F(ControlClock, ActivityIndicatorDrawsItsSpokesTurning) {
  auto root = std::make_shared<View>(Rect(0, 0, 40, 40));
  root->setBackgroundColor(Color::whiteColor());
  auto spinner = std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorView::Style::WhiteLarge);
  spinner->setColor(Color::blackColor());
  root->addSubview(spinner);
  spinner->startAnimating();
  // At scale 2 on the 37 x 37 spinner, pixel (37, 8) is point (18.5, 4), near the top, and (37,
  // 66) is point (18.5, 33), near the bottom. The spokes are black on white, so a lower red value
  // means a more opaque spoke; half a second is half a turn.
  const QImage first = uitest::render(*root, 2);
  advance(0.5);
  const QImage half = uitest::render(*root, 2);
  // The brightest spoke moved from the top to the bottom.
  EXPECT_LT(uitest::pixel(first, 37, 8).red(), uitest::pixel(first, 37, 66).red());
  EXPECT_GT(uitest::pixel(half, 37, 8).red(), uitest::pixel(half, 37, 66).red());
}

TEST(ControlPageControl, TapsEitherSideMoveOnePage) {
  auto root = std::make_shared<View>(Rect(0, 0, 320, 100));
  auto dots = std::make_shared<kit::PageControl>(Rect(0, 50, 320, 37));
  dots->setNumberOfPages(4);
  root->addSubview(dots);
  int changes = 0;
  dots->addTarget(kit::ValueChanged, [&](kit::Control&) { ++changes; });
  EXPECT_EQ(dots->currentPage(), 0);
  // The control spans the full 320 width. A tap at x 300, right of its middle, moves one page
  // forward; a tap at x 10 moves one page back.
  uitest::tap(root, Point(300, 60));
  EXPECT_EQ(dots->currentPage(), 1);
  uitest::tap(root, Point(300, 60));
  uitest::tap(root, Point(300, 60));
  uitest::tap(root, Point(300, 60));  // already on the last page: no change
  EXPECT_EQ(dots->currentPage(), 3);
  // Three real page changes sent three ValueChanged events; the tap on the last page sent none.
  EXPECT_EQ(changes, 3);
  uitest::tap(root, Point(10, 60));
  EXPECT_EQ(dots->currentPage(), 2);
  EXPECT_EQ(changes, 4);
  // A page set in code is clamped to the last page, 3 of four, and cutting the count to two pages
  // pulls it to 1.
  dots->setCurrentPage(99);
  EXPECT_EQ(dots->currentPage(), 3);
  dots->setNumberOfPages(2);
  EXPECT_EQ(dots->currentPage(), 1);
  EXPECT_EQ(kit::PageControl::sizeForNumberOfPages(3).width, 39);
  EXPECT_EQ(changes, 4);  // setting in code sends nothing
}

TEST(ControlPageControl, DrawsTheCurrentDotBrighter) {
  auto root = std::make_shared<View>(Rect(0, 0, 100, 37));
  root->setBackgroundColor(Color::blackColor());
  auto dots = std::make_shared<kit::PageControl>(Rect(0, 0, 100, 37));
  dots->setNumberOfPages(3);
  dots->setCurrentPage(1);
  root->addSubview(dots);
  const QImage img = uitest::render(*root, 2);
  const Rect current = dots->dotRect(1), other = dots->dotRect(0);
  // Rendered at scale 2, so dot centres in points are doubled to get pixels. The current dot is
  // pure white on black; the others are a dim grey with red between 40 and 120.
  EXPECT_EQ(uitest::pixel(img, int(current.midX() * 2), int(current.midY() * 2)), QColor(255, 255, 255));
  const int dim = uitest::pixel(img, int(other.midX() * 2), int(other.midY() * 2)).red();
  EXPECT_GT(dim, 40);
  EXPECT_LT(dim, 120);
  dots->setHidesForSinglePage(true);
  dots->setNumberOfPages(1);
  const QImage single = uitest::render(*root, 2);
  // Pixel (100, 37) is point (50, 18.5), the control's centre; with one page and
  // hidesForSinglePage set, it shows the black root.
  EXPECT_EQ(uitest::pixel(single, 100, 37), QColor(0, 0, 0));
}

TEST_F(ControlClock, SwitchFlipsOnTapAndSlides) {
  auto root = std::make_shared<View>(Rect(0, 0, 200, 100));
  auto toggle = std::make_shared<kit::Switch>(Rect(10, 10, 200, 200));
  EXPECT_EQ(toggle->frame(), Rect(10, 10, 51, 31));  // the platform's size
  root->addSubview(toggle);
  QList<bool> reported;
  toggle->addTarget(kit::ValueChanged, [&](kit::Control& c) { reported << static_cast<kit::Switch&>(c).isOn(); });
  // Point (30, 25) lies inside the switch, which spans x 10 to 61 and y 10 to 41. The tap flips it
  // on, and the action reads the new value.
  uitest::tap(root, Point(30, 25));
  EXPECT_TRUE(toggle->isOn());
  EXPECT_EQ(reported, QList<bool>{true});
  EXPECT_LT(toggle->thumbPosition(), 0.01);  // the thumb has not moved yet
  advance(0.1);
  // The thumb position runs from 0 (off) to 1 (on); the test expects it past 0.3 after 0.1 s and
  // at exactly 1 by 0.3 s.
  EXPECT_GT(toggle->thumbPosition(), 0.3);
  EXPECT_LT(toggle->thumbPosition(), 1);
  advance(0.2);
  EXPECT_EQ(toggle->thumbPosition(), 1);
  uitest::tap(root, Point(30, 25));
  EXPECT_EQ(reported, (QList<bool>{true, false}));
  // Set in code: no event, no slide.
  toggle->setOn(true);
  EXPECT_EQ(toggle->thumbPosition(), 1);
  EXPECT_EQ(reported.size(), 2);
  // A drag that ends far away does not flip it.
  uitest::Gesture g(root, Point(30, 25));
  g.moveTo(Point(190, 95));
  g.moveTo(Point(30, 200));
  g.lift();
  EXPECT_TRUE(toggle->isOn());
}

TEST_F(ControlClock, ProgressViewClampsAndSlides) {
  auto root = std::make_shared<View>(Rect(0, 0, 100, 10));
  root->setBackgroundColor(Color::whiteColor());
  auto bar = std::make_shared<kit::ProgressView>(Rect(0, 4, 100, 30));
  // The requested height of 30 is replaced by a fixed height of 2.
  EXPECT_EQ(bar->frame().height(), 2);
  bar->setProgressTintColor(Color::redColor());
  root->addSubview(bar);
  // Progress is clamped to the range 0 to 1 in both directions.
  bar->setProgress(1.5);
  EXPECT_EQ(bar->progress(), 1);
  bar->setProgress(-1);
  EXPECT_EQ(bar->progress(), 0);
  bar->setProgress(0.5, true);
  EXPECT_EQ(bar->displayedProgress(), 0);
  // The animated change from 0 toward 0.5 is halfway, at 0.25, after 0.125 s and reaches 0.5 after
  // 0.325 s in all.
  advance(0.125);
  EXPECT_NEAR(bar->displayedProgress(), 0.25, 1e-9);
  advance(0.2);
  EXPECT_EQ(bar->displayedProgress(), 0.5);
  // At scale 2, pixel x 90 is point 45, inside the fill up to 50, and x 110 is point 55, beyond
  // it. Pixel y 10 is point 5, inside the bar at y 4 to 6.
  const QImage img = uitest::render(*root, 2);
  EXPECT_EQ(uitest::pixel(img, 90, 10), QColor(255, 0, 0));
  EXPECT_NE(uitest::pixel(img, 110, 10), QColor(255, 0, 0));
  // Without its own colour the fill takes the tint.
  bar->setProgressTintColor(std::nullopt);
  root->setTintColor(Color::greenColor());
  // With the bar's own colour cleared, progressTintColor reports the tint it takes from the root.
  EXPECT_EQ(bar->progressTintColor(), Color::greenColor());
}
