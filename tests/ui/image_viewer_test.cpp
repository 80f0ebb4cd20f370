// The image viewer: it grows out of the tapped rectangle to the screen's width with the
// rectangle's aspect, a tap shrinks it back and removes it, and zooming keeps the image centred.
#include <gtest/gtest.h>

#include "platform/graphics/Color.h"
#include "platform/graphics/ImageContext.h"
#include "platform/host/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockTest.h"
#include "ui/ImageViewer.h"

namespace {

// Builds a 60 x 30 picture in one flat colour. Both growth cases below use this same picture, yet
// they end at different sizes, so the shown size follows the tapped rectangle's aspect and not the
// image's own shape.
kit::Image picture() {
  kit::ImageContext context(kit::Size(60, 30), true, 1);
  context.context().setFillColor(kit::Color::fromRGBA(0.9, 0.3, 0.1));
  context.context().fillRect(kit::Rect(0, 0, 60, 30));
  return context.image();
}

// Reads the presentation layer, so the result is where the running animation shows the view now,
// not its model frame. It treats the layer's position as the centre: it takes half the bounds off
// each side.
kit::Rect shownFrame(const kit::View& view) {
  const kit::LayerProperties now = view.layer()->presentation();
  return kit::Rect(now.position.x - now.bounds.width() / 2, now.position.y - now.bounds.height() / 2,
                   now.bounds.width(), now.bounds.height());
}

// Each test gets a fresh 320 x 568 window at scale 2 with a plain root controller.
class Viewer : public flowtest::VirtualClockTest {
protected:
  void SetUp() override {
    VirtualClockTest::SetUp();
    driver = std::make_unique<kit::testing::Driver>(kit::Size(320, 568), 2);
    driver->setRootViewController(std::make_shared<kit::ViewController>());
  }
  // The driver goes first so its window and views are torn down while the virtual clock still
  // exists.
  void TearDown() override {
    driver.reset();
    VirtualClockTest::TearDown();
  }
  // Sizes the viewer to the whole window, then shows it animated from the given rectangle. No time
  // passes, so the caller sees the viewer at its starting frame.
  std::shared_ptr<ImageViewer> open(const kit::Rect& from) {
    auto viewer = ImageViewer::make(driver->window().bounds());
    viewer->setImage(picture());
    viewer->showFromRect(from, driver->windowPointer(), true);
    return viewer;
  }
  std::unique_ptr<kit::testing::Driver> driver;
};

// Worked numbers: 200 x 100 gives a height of 320 × 100 / 200 = 160 and y = (568 − 160) / 2 = 204.
// 100 x 300 gives 960, which is more than 568, so y is 0.
TEST_F(Viewer, GrowsFromTheTappedRectangleToTheScreensWidth) {
  const struct {
    kit::Rect from;
    kit::Rect shown;
  } cases[] = {
      // 200 x 100 tapped: 320 x 160, centred in the 568-point window.
      {kit::Rect(20, 300, 200, 100), kit::Rect(0, 204, 320, 160)},
      // Taller than wide: 100 x 300 gives 320 x 960, taller than the window, so it starts at the top.
      {kit::Rect(40, 100, 100, 300), kit::Rect(0, 0, 320, 960)},
  };
  for (const auto& c : cases) {
    auto viewer = open(c.from);
    EXPECT_EQ(viewer->superview(), driver->windowPointer());
    EXPECT_EQ(viewer->backgroundColor(), kit::Color::blackColor());
    EXPECT_EQ(viewer->contentSize(), c.shown.size);
    EXPECT_EQ(shownFrame(*viewer->viewForZoomingInScrollView()), c.from) << "it starts where the image was";
    // 0.15 s is partway through the growth. With the next 0.2 s (0.35 s in all), the growth is
    // over and the model frame is final.
    driver->advance(0.15);
    const kit::Rect halfway = shownFrame(*viewer->viewForZoomingInScrollView());
    EXPECT_GT(halfway.width(), c.from.width());
    EXPECT_LT(halfway.width(), c.shown.width());
    driver->advance(0.2);
    EXPECT_EQ(viewer->viewForZoomingInScrollView()->frame(), c.shown);
    // Lets the shrink finish, so the next case starts with no viewer left in the window.
    viewer->close();
    driver->advance(0.5);
  }
}

TEST_F(Viewer, ATapShrinksItBackAndRemovesIt) {
  auto viewer = open(kit::Rect(20, 300, 200, 100));
  driver->advance(0.4);
  // (160, 284) is the window's centre, inside the grown image (y 204 to 364).
  ASSERT_TRUE(driver->tapAt(kit::Point(160, 284)));
  EXPECT_TRUE(viewer->isClosing());
  // Closing clears the black backdrop and resets any scroll at once, before the shrink runs.
  EXPECT_EQ(viewer->backgroundColor(), kit::Color::clearColor());
  EXPECT_EQ(viewer->contentOffset(), kit::Point(0, 0));
  // Still attached at 0.2 s and gone by 0.35 s: the shrink ends in between and then removes the
  // viewer.
  driver->advance(0.2);
  EXPECT_EQ(viewer->superview(), driver->windowPointer()) << "still shrinking";
  driver->advance(0.15);
  EXPECT_EQ(viewer->superview(), nullptr);
  EXPECT_EQ(viewer->viewForZoomingInScrollView()->frame(), kit::Rect(20, 300, 200, 100));
}

// A viewer taken away while it shrinks back (its window goes) is freed: the shrink does not keep it.
TEST_F(Viewer, AViewerTakenAwayWhileItShrinksIsFreed) {
  // Only a weak reference outlives the block. It expires only if nothing else, such as the
  // unfinished shrink, still owns the viewer.
  std::weak_ptr<ImageViewer> weak;
  {
    auto viewer = open(kit::Rect(20, 300, 200, 100));
    weak = viewer;
    driver->advance(0.4);
    viewer->close();
    driver->advance(0.1);
    ASSERT_TRUE(viewer->superview()) << "still shrinking";
    viewer->removeFromSuperview();
  }
  EXPECT_TRUE(weak.expired());
}

// A tap 0.1 s into opening reverses it. By 0.45 s the viewer is gone and its image is back on the
// tapped rectangle.
TEST_F(Viewer, ATapWhileItOpensTurnsItBackAtOnce) {
  auto viewer = open(kit::Rect(20, 300, 200, 100));
  driver->advance(0.1);
  viewer->tap();
  driver->advance(0.35);
  EXPECT_EQ(viewer->superview(), nullptr);
  EXPECT_EQ(viewer->viewForZoomingInScrollView()->frame(), kit::Rect(20, 300, 200, 100));
}

// The scale is clamped to 0.5 to 2. At 0.5 the content is 160 x 80, narrower than the window, so
// it is centred at (160, 284). At 2 it is 640 x 320, whose centre x is 320; it is still shorter
// than 568, so it stays vertically centred at 284.
TEST_F(Viewer, ZoomingStaysWithinItsLimitsAndKeepsASmallerImageCentred) {
  auto viewer = open(kit::Rect(20, 300, 200, 100));
  driver->advance(0.4);
  const struct {
    double asked;
    double scale;
    kit::Point centre;
  } cases[] = {
      {0.5, 0.5, kit::Point(160, 284)},
      {0.2, 0.5, kit::Point(160, 284)},
      {2.0, 2.0, kit::Point(320, 284)},
      {3.0, 2.0, kit::Point(320, 284)},
  };
  for (const auto& c : cases) {
    viewer->setZoomScale(c.asked);
    EXPECT_DOUBLE_EQ(viewer->zoomScale(), c.scale) << c.asked;
    EXPECT_EQ(viewer->contentSize(), kit::Size(320 * c.scale, 160 * c.scale)) << c.asked;
    EXPECT_EQ(viewer->viewForZoomingInScrollView()->center(), c.centre) << c.asked;
  }
}

}  // namespace
