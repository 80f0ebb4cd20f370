// The modal container with a shade: the content centred over the window, the shade taking every
// touch, closing on a shade tap (or not), dismissal with its completion after the fade, and a
// show during a fade-out.

#include <gtest/gtest.h>

#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/ModalShadeContainer.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace kit;

namespace {

// Each test gets a fresh driver with a screen holding a button behind where the shade will be, and
// a white 295 by 360 card whose close button fills its top-right corner.
class ModalShadeTest : public ::testing::Test {
protected:
  void SetUp() override {
    driver = std::make_unique<kit::testing::Driver>();
    screen = std::make_shared<ViewController>();
    // Taps that reach this button count in behindTaps, which shows whether touches get past the
    // shade.
    behind = std::make_shared<Button>(Rect(10, 600, 100, 40));
    behind->setTitle(QStringLiteral("behind"));
    behind->addTarget(TouchUpInside, [this](Control&) { ++behindTaps; });
    screen->view()->addSubview(behind);
    driver->setRootViewController(screen);

    card = std::make_shared<View>(Rect(0, 0, 295, 360));
    card->setBackgroundColor(Color::whiteColor());
    close = std::make_shared<Button>(Rect(255, 0, 40, 40));
    close->setTitle(QStringLiteral("x"));
    card->addSubview(close);
    // The container wraps the card but is not shown until a test calls show.
    container = std::make_shared<ModalShadeContainer>(card);
  }
  // The container is released before the driver, the reverse of the order they were made in.
  void TearDown() override {
    container.reset();
    driver.reset();
  }

  std::unique_ptr<kit::testing::Driver> driver;
  std::shared_ptr<ViewController> screen;
  std::shared_ptr<Button> behind;
  std::shared_ptr<View> card;
  std::shared_ptr<Button> close;
  std::shared_ptr<ModalShadeContainer> container;
  int behindTaps = 0;
};

}  // namespace

TEST_F(ModalShadeTest, ShowsTheContentCentredOverTheWindowAndTakesEveryTouch) {
  container->show();
  driver->settle();
  EXPECT_EQ(container->superview(), driver->windowPointer());
  EXPECT_TRUE(container->isShowing());
  // Centred: (375 - 295) / 2 = 40 and (667 - 360) / 2 = 153.5.
  EXPECT_EQ(driver->visibleRect(*card), Rect(40, 153.5, 295, 360));
  EXPECT_DOUBLE_EQ(container->shade()->alpha(), 1);

  // The picture is darker behind the shade than the card in front of it.
  const QImage image = driver->render(1);
  // (20, 20) lies left of the card, which starts at x 40, so this pixel shows the shade.
  EXPECT_LT(qGray(image.pixel(20, 20)), 140);
  // (187, 300) lies inside the card, whose white background gives full grey.
  EXPECT_EQ(qGray(image.pixel(187, 300)), 255);

  // (60, 620) lies inside the behind button's frame, so only the shade can keep the tap from
  // reaching it.
  EXPECT_TRUE(driver->tapAt(Point(60, 620)) != behind) << "the shade is in front of the screen";
  EXPECT_EQ(behindTaps, 0);
}

TEST_F(ModalShadeTest, AShadeTapClosesUnlessSwitchedOffAndTheContentTakesItsOwnTaps) {
  struct Case {
    bool closesOnTap;
    bool stillShowing;
  };
  // A new container each time, once closing on a shade tap and once not.
  for (const Case c : {Case{true, false}, Case{false, true}}) {
    container = std::make_shared<ModalShadeContainer>(card);
    container->setClosesOnBackgroundTap(c.closesOnTap);
    container->show();
    driver->settle();
    // (20, 20) is on the shade, outside the card.
    driver->tapAt(Point(20, 20));
    driver->settle();
    EXPECT_EQ(container->isShowing(), c.stillShowing) << c.closesOnTap;
    EXPECT_EQ(container->superview() != nullptr, c.stillShowing) << c.closesOnTap;
    // Dismissing without the fade clears this container at once, before the next case.
    container->dismiss(false);
  }

  container->setClosesOnBackgroundTap(false);
  int closes = 0;
  // The close button dismisses with the fade and counts the completion.
  close->addTarget(TouchUpInside, [&](Control&) { container->dismiss(true, [&] { ++closes; }); });
  container->show();
  driver->settle();
  ASSERT_TRUE(driver->tap(*close));
  EXPECT_EQ(closes, 0) << "the completion waits for the fade";
  driver->settle();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(container->superview(), nullptr);
  ASSERT_TRUE(driver->tap(*behind));
  EXPECT_EQ(behindTaps, 1) << "gone: touches reach the screen again";
}

// With nothing showing, dismiss calls its completion at once; a show made while a fade-out runs
// keeps the container up after the fade ends.
TEST_F(ModalShadeTest, DismissWhenNotShowingCompletesAtOnceAndAShowDuringTheFadeStays) {
  int done = 0;
  container->dismiss(true, [&] { ++done; });
  EXPECT_EQ(done, 1);

  container->show();
  driver->settle();
  // The fade-out starts and a new show follows before the driver settles.
  container->dismiss(true, [&] { ++done; });
  container->show();
  driver->settle();
  EXPECT_EQ(done, 2);
  EXPECT_TRUE(container->isShowing());
  EXPECT_EQ(container->superview(), driver->windowPointer()) << "the late fade-out does not take the new show away";
}

// While the container is shown, the window keeps it alive with no other owner; once dismissed and
// the fade is over, it is released.
TEST_F(ModalShadeTest, TheWindowKeepsAContainerNobodyElseHolds) {
  std::weak_ptr<ModalShadeContainer> weak = container;
  container->show();
  container.reset();
  driver->settle();
  auto held = weak.lock();
  ASSERT_TRUE(held);
  held->dismiss(true);
  held.reset();
  driver->settle();
  EXPECT_TRUE(weak.expired());
}
