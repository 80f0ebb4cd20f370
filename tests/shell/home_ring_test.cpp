// The usage ring on its own: the geometry of the open arc, the sweep on the virtual clock, the
// value it keeps and shows, and what it draws.

#include <QImage>

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "platform/foundation/RunLoop.h"
#include "platform/host/Driver.h"
#include "platform/ui/ViewController.h"
#include "shell/HomeRingView.h"

namespace {

constexpr double kPi = std::numbers::pi;

class HomeRingTest : public ::testing::Test {
protected:
  void SetUp() override {
    driver = std::make_unique<kit::testing::Driver>(kit::Size(320, 568), 2);
    auto screen = std::make_shared<kit::ViewController>();
    driver->setRootViewController(screen);
    screen->view()->setBackgroundColor(kit::Color::blackColor());
    ring = std::make_shared<HomeRingView>(kit::Rect(70, 35, 180, 180));
    ring->setEmptyLineColor(kit::Color::whiteColor());
    ring->setEmptyLineWidth(10);
    ring->setProgressColor(kit::Color::fromRGBA(27 / 255.0, 133 / 255.0, 195 / 255.0));
    ring->setProgressLineWidth(10);
    ring->setShowValueString(false);
    screen->view()->addSubview(ring);
  }
  void TearDown() override {
    ring.reset();
    driver.reset();
    kit::RunLoop::main().discardPending();
  }

  // The colour drawn at an angle of the ring's circle, in window pixels.
  QColor colourAt(const QImage& image, double angle) const {
    const kit::Rect frame = ring->frame();
    const double r = ring->radius();
    const double x = frame.midX() + r * std::cos(angle);
    const double y = frame.midY() + r * std::sin(angle);
    return image.pixelColor(int(std::lround(x * 2)), int(std::lround(y * 2)));
  }

  std::unique_ptr<kit::testing::Driver> driver;
  std::shared_ptr<HomeRingView> ring;
};

TEST_F(HomeRingTest, ArcIsThreeQuartersOpenAtTheBottomGrowingFromItsLowerLeftEnd) {
  EXPECT_DOUBLE_EQ(ring->startAngle(), 3 * kPi / 4);
  EXPECT_DOUBLE_EQ(ring->endAngleForValue(0), 3 * kPi / 4);
  EXPECT_DOUBLE_EQ(ring->endAngleForValue(50), 3 * kPi / 4 + 3 * kPi / 4);
  EXPECT_DOUBLE_EQ(ring->endAngleForValue(100), 3 * kPi / 4 + 3 * kPi / 2);
  // The widest line stays inside the bounds.
  EXPECT_DOUBLE_EQ(ring->radius(), 90 - 5);
}

TEST_F(HomeRingTest, DrawsTrackAndValueArcAndLeavesTheBottomOpen) {
  ring->setValue(50);
  const QImage image = driver->render();
  const QColor arc(27, 133, 195);
  const auto near = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
           std::abs(a.blue() - b.blue()) < 12;
  };
  // Left (π): inside the first half, so the value arc.
  EXPECT_TRUE(near(colourAt(image, kPi), arc)) << colourAt(image, kPi).name().toStdString();
  // Right (2π): past the value, the white track.
  EXPECT_TRUE(near(colourAt(image, 2 * kPi), QColor(Qt::white)));
  // Bottom (π/2): the opening, background.
  EXPECT_TRUE(near(colourAt(image, kPi / 2), QColor(Qt::black)));
}

TEST_F(HomeRingTest, SweepRunsFromTheShownValueToTheHeldOneAndLandsOnTime) {
  ring->setValue(0);
  ring->setValueAnimateWithDuration(100, 0.5);
  // The home screen sets the final value at once right after starting the sweep.
  ring->setValue(40);
  EXPECT_TRUE(ring->isAnimating());
  EXPECT_DOUBLE_EQ(ring->displayedValue(), 0);
  driver->advance(0.125);
  EXPECT_NEAR(ring->displayedValue(), 10, 1e-6);
  driver->advance(0.25);
  EXPECT_NEAR(ring->displayedValue(), 30, 1e-6);
  driver->advance(0.125);
  EXPECT_FALSE(ring->isAnimating());
  EXPECT_DOUBLE_EQ(ring->displayedValue(), 40);
  EXPECT_EQ(ring->valueText(), QStringLiteral("40"));
}

TEST_F(HomeRingTest, StopShowsTheHeldValueAtOnce) {
  ring->setValueAnimateWithDuration(80, 0.5);
  driver->advance(0.1);
  ring->stopAnimation();
  ring->setValue(0);
  EXPECT_FALSE(ring->isAnimating());
  EXPECT_DOUBLE_EQ(ring->displayedValue(), 0);
}

TEST_F(HomeRingTest, ValueIsKeptWithinZeroAndTheMaximum) {
  const struct {
    double in;
    double held;
  } cases[] = {{-5, 0}, {0, 0}, {12.5, 12.5}, {100, 100}, {250, 100}, {NAN, 0}, {INFINITY, 0}};
  for (const auto& c : cases) {
    ring->setValue(c.in);
    EXPECT_DOUBLE_EQ(ring->value(), c.held) << c.in;
  }
}

TEST_F(HomeRingTest, ValueTextRoundsToTheNearestWholeNumber) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0, "0"}, {12.4, "12"}, {12.5, "13"}, {99.6, "100"}, {100, "100"}};
  for (const auto& c : cases) {
    ring->setValue(c.value);
    EXPECT_EQ(ring->valueText(), QString::fromLatin1(c.text)) << c.value;
  }
}

}  // namespace
