// The sliding-chunk bar (chunk timings on the virtual clock, starting twice, stopping) and the
// spoke spinner (its geometry, its redraw timer, the shared step).

#include <gtest/gtest.h>

#include "platform/foundation/Timer.h"
#include "platform/host/OffscreenRenderer.h"
#include "tests/support/VirtualClockTest.h"
#include "ui/DDIndicator.h"
#include "ui/GradualProgressView.h"

namespace {

class IndicatorsTest : public flowtest::VirtualClockTest {
protected:
  // Where a chunk shows now (its animation's value, not its model's).
  static double shownX(const kit::View& chunk) { return chunk.layer()->presentation().frame().x(); }
};

TEST_F(IndicatorsTest, ChunksSlideOneAfterAnotherAndComeBack) {
  auto bar = std::make_shared<GradualProgressView>(kit::Rect(0, 0, 320, 3));
  EXPECT_TRUE(bar->isHidden());
  EXPECT_TRUE(bar->clipsToBounds());
  EXPECT_EQ(bar->backgroundColor(), kit::Color::whiteColor());
  bar->startAnimating();
  bar->startAnimating();
  EXPECT_FALSE(bar->isHidden());
  ASSERT_EQ(bar->progressChunks().size(), 3u);
  EXPECT_EQ(bar->subviews().size(), 3u);
  for (const auto& chunk : bar->progressChunks()) {
    EXPECT_EQ(chunk->frame().size, kit::Size(36, 3));
    EXPECT_EQ(chunk->backgroundColor(), kit::Color::blueColor());
  }
  // (chunk, time since start, where it shows): each starts 0.25 s after the one before, crosses
  // from -36 to 320 in 0.75 s (ease in and out: halfway at half time), waits 0.4 s, goes again.
  struct Sample {
    int chunk;
    double time;
    double x;
  };
  const Sample samples[] = {
      {0, 0.2, -36}, {1, 0.45, -36},  {0, 0.625, 142}, {2, 0.7, -36},   {1, 0.875, 142}, {2, 1.125, 142}, {0, 1.2, -36},
      {1, 1.5, -36}, {0, 1.775, 142}, {2, 1.8, -36},   {1, 2.025, 142}, {2, 2.275, 142}, {0, 2.925, 142},
  };
  double now = 0;
  for (const Sample& s : samples) {
    advance(s.time - now);
    now = s.time;
    EXPECT_NEAR(shownX(*bar->progressChunks()[size_t(s.chunk)]), s.x, 0.5) << s.chunk << " at " << s.time;
  }
  bar->setProgressTintColor(kit::Color::redColor());
  for (const auto& chunk : bar->progressChunks()) EXPECT_EQ(chunk->backgroundColor(), kit::Color::redColor());
}

TEST_F(IndicatorsTest, StoppingEndsTheLoopsAndMayLeaveTheTrack) {
  struct Case {
    bool hidesWhenStopped;
  };
  for (const Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.hidesWhenStopped);
    auto bar = std::make_shared<GradualProgressView>(kit::Rect(0, 0, 320, 3));
    bar->setHidesWhenStopped(c.hidesWhenStopped);
    bar->stopAnimating();  // not running: nothing
    EXPECT_TRUE(bar->isHidden());
    bar->startAnimating();
    advance(0.6);
    const auto chunks = bar->progressChunks();
    bar->stopAnimating();
    EXPECT_FALSE(bar->isAnimating());
    EXPECT_TRUE(bar->progressChunks().empty());
    EXPECT_TRUE(bar->subviews().empty());
    EXPECT_EQ(bar->isHidden(), c.hidesWhenStopped);
    EXPECT_EQ(bar->backgroundColor(), kit::Color::whiteColor());
    advance(3);
    for (const auto& chunk : chunks) {
      EXPECT_FALSE(chunk->layer()->hasAnimations());
      EXPECT_EQ(chunk->frame().x(), -36);
    }
  }
}

TEST_F(IndicatorsTest, SpokesRunFromHalfToAQuarterOfTheHeight) {
  struct Case {
    kit::Size size;
    kit::Point center;
  };
  for (const Case& c : {Case{{40, 40}, {20, 20}}, Case{{80, 40}, {40, 20}}}) {
    auto spinner = std::make_shared<DDIndicator>(kit::Rect(kit::Point(5, 5), c.size));
    for (int step = 0; step < 20; ++step) {
      const double angle = step * M_PI / 10;
      const kit::Point outer = spinner->pointOnOuterCirecleWithAngel(step);
      const kit::Point inner = spinner->pointOnInnerCirecleWithAngel(step);
      EXPECT_NEAR(outer.x, c.center.x + 20 * std::cos(angle), 1e-9);
      EXPECT_NEAR(outer.y, c.center.y + 20 * std::sin(angle), 1e-9);
      EXPECT_NEAR(inner.x, c.center.x + 10 * std::cos(angle), 1e-9);
      EXPECT_NEAR(inner.y, c.center.y + 10 * std::sin(angle), 1e-9);
    }
    const kit::Color faint = spinner->getColorForStage(3, 0.1);
    EXPECT_EQ(faint, kit::Color::fromRGBA(1, 1, 1, 0.1));
  }
}

TEST_F(IndicatorsTest, ARunningSpinnerGoesWithItsOwnerAndTakesItsTimerAlong) {
  auto spinner = std::make_shared<DDIndicator>(kit::Rect(0, 0, 40, 40));
  spinner->startAnimating();
  const std::weak_ptr<kit::Timer> timer = spinner->timer();
  const std::weak_ptr<DDIndicator> watched = spinner;
  spinner.reset();
  EXPECT_TRUE(watched.expired()) << "the timer does not hold the view";
  advance(0.3);  // ticks with no view behind them do nothing
  const auto left = timer.lock();
  EXPECT_TRUE(!left || !left->isValid()) << "the view stopped its timer when it went";
}

TEST_F(IndicatorsTest, TheTimerAsksForRedrawsAndEachDrawingTurnsTheSharedStep) {
  auto a = std::make_shared<DDIndicator>(kit::Rect(0, 0, 40, 40));
  auto b = std::make_shared<DDIndicator>(kit::Rect(0, 0, 40, 40));
  a->setHidden(true);
  a->stopAnimating();  // without a start: only hidden
  EXPECT_TRUE(a->isHidden());
  EXPECT_FALSE(a->timer());

  const int before = DDIndicator::stageForTesting();
  a->startAnimating();
  EXPECT_FALSE(a->isHidden());
  ASSERT_TRUE(a->timer());
  EXPECT_TRUE(a->timer()->isValid());
  EXPECT_EQ(a->timer()->interval(), 0.1);
  EXPECT_EQ(DDIndicator::stageForTesting(), before + 1);
  (void)kit::OffscreenRenderer::renderToQImage(*a, 1);
  EXPECT_EQ(DDIndicator::stageForTesting(), before + 2);
  // Nothing asks again until the timer fires.
  (void)kit::OffscreenRenderer::renderToQImage(*a, 1);
  EXPECT_EQ(DDIndicator::stageForTesting(), before + 2);
  advance(0.1);
  EXPECT_TRUE(a->layer()->needsDisplay());

  // Two running: both redraw every tick, each moving the one step on.
  b->startAnimating();
  const int both = DDIndicator::stageForTesting();
  advance(0.1);
  (void)kit::OffscreenRenderer::renderToQImage(*a, 1);
  (void)kit::OffscreenRenderer::renderToQImage(*b, 1);
  EXPECT_EQ(DDIndicator::stageForTesting(), both + 2);

  a->stopAnimating();
  b->stopAnimating();
  EXPECT_TRUE(a->isHidden());
  EXPECT_FALSE(a->timer()->isValid());
  advance(0.3);
  EXPECT_FALSE(b->layer()->needsDisplay());
}

TEST_F(IndicatorsTest, SpokesFadeFromFaintToWhite) {
  auto spinner = std::make_shared<DDIndicator>(kit::Rect(0, 0, 80, 80));
  auto back = std::make_shared<kit::View>(kit::Rect(0, 0, 80, 80));
  back->setBackgroundColor(kit::Color::blackColor());
  back->addSubview(spinner);
  const int stage = DDIndicator::stageForTesting();
  const QImage image = kit::OffscreenRenderer::renderToQImage(*back, 1);
  // Spoke i (1 to 10) at step i + stage, alpha i / 10: the last is full white, the first faint.
  auto grayAt = [&](int i) {
    const double angle = (i + stage) * M_PI / 10;
    const double r = 30;  // between the inner (20) and outer (40) radius
    return qGray(image.pixel(int(40 + r * std::cos(angle)), int(40 + r * std::sin(angle))));
  };
  EXPECT_GT(grayAt(10), 200);
  EXPECT_LT(grayAt(1), 60);
  EXPECT_GT(grayAt(5), grayAt(2));
}

}  // namespace
