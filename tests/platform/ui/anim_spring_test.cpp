/*
 * Tests for the shared animation engine, driven frame by frame on a virtual clock: springs, a
 * timed tween and a decay move a property until they rest. Each animation is added under a string
 * key for one object. Adding a new animation under a used key stops the old one, and the stopped
 * one's completion runs with false before the add returns. The Progress helper records every value
 * the engine writes, so a test can check the whole path taken as well as where it ends. An object
 * that is freed takes its animations with it, and no callbacks run.
 */
#include <gtest/gtest.h>
#include <vector>

#include "platform/ui/AnimationEngine.h"
#include "platform/ui/DecayAnimation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/SpringAnimation.h"
#include "platform/ui/TweenAnimation.h"
#include "platform/ui/View.h"
#include "tests/support/VirtualClockTest.h"

using kit::AnimatableProperty;
using kit::AnimationEngine;
using kit::DynamicAnimation;
using kit::SpringAnimation;

namespace {

// An object with a progress value driven through a custom property, as popups do.
struct Progress {
  // The value last written by the engine, which is also what the property's getter reads.
  double value = 0;
  // Every value written, in order, so tests can find the peak of an overshoot.
  std::vector<double> written;
};

// The lambdas hold only a weak pointer, so the property never keeps its object alive. Once the
// object is gone, reads give 0.0 and writes are dropped.
AnimatableProperty progressProperty(const std::shared_ptr<Progress>& p) {
  std::weak_ptr<Progress> weak = p;
  return AnimatableProperty::scalar(
      QStringLiteral("popAnimationProgress"), [weak] { return weak.lock() ? weak.lock()->value : 0.0; },
      [weak](double v) {
        if (auto s = weak.lock()) {
          s->value = v;
          s->written.push_back(v);
        }
      },
      0.001);
}

// Every test uses the process-wide engine, so each one waits until its animations have left the
// engine before it ends.
class SpringEngineTest : public flowtest::VirtualClockTest {
protected:
  AnimationEngine& engine = AnimationEngine::shared();
  std::shared_ptr<Progress> progress = std::make_shared<Progress>();

  // Builds the animation without adding it: the caller still chooses the owner and the key.
  std::shared_ptr<SpringAnimation> spring(double to, double bounciness, double speed) {
    auto s = SpringAnimation::make(progressProperty(progress));
    s->setSpringBounciness(bounciness);
    s->setSpringSpeed(speed);
    s->setToValue(to);
    return s;
  }
  // Steps one frame at a time until nothing is running, with a cap of 600 frames. A spring that
  // never rests then fails the assertions instead of hanging the test.
  void settle() {
    for (int i = 0; i < 600 && engine.runningCount() > 0; ++i) advance(AnimationEngine::FrameInterval);
  }
};

TEST_F(SpringEngineTest, BouncySpringOvershootsAndComesToRestOnItsTarget) {
  auto s = spring(1.0, 5, 10);
  std::vector<bool> done;
  s->setCompletion([&](DynamicAnimation&, bool f) { done.push_back(f); });
  engine.addAnimation(progress, QStringLiteral("popAnimation"), s);
  // Adding only schedules the animation. Nothing is written until the clock ticks.
  EXPECT_TRUE(progress->written.empty()) << "the first frame follows on the next tick";
  settle();
  ASSERT_FALSE(progress->written.empty());
  // With bounciness 5, the largest value written is above the target of 1.0.
  EXPECT_GT(*std::max_element(progress->written.begin(), progress->written.end()), 1.0);
  EXPECT_DOUBLE_EQ(progress->value, 1.0);
  // The completion ran exactly once, with finished set to true.
  EXPECT_EQ(done, std::vector<bool>{true});
  // A finished animation leaves its key, so a later lookup finds nothing.
  EXPECT_EQ(engine.animationForKey(progress.get(), QStringLiteral("popAnimation")), nullptr);
  EXPECT_EQ(engine.runningCount(), 0u);
}

TEST_F(SpringEngineTest, BouncinesAndSpeedShapeTheMotion) {
  struct Case {
    double bounciness, speed;
    bool overshoots;
  };
  // Case 0 has no bounce and must approach without overshoot. Cases 1 and 2 differ only in
  // bounciness, and cases 2 and 3 only in speed.
  const Case cases[] = {{0, 12, false}, {4, 12, true}, {18, 12, true}, {18, 20, true}};
  std::vector<double> settleTimes;
  for (const Case& c : cases) {
    // A fresh object for each case, so the peak and the settle time measured belong to this case
    // alone.
    progress = std::make_shared<Progress>();
    engine.addAnimation(progress, QStringLiteral("k"), spring(1.0, c.bounciness, c.speed));
    const double start = now();
    settle();
    settleTimes.push_back(now() - start);
    const double peak = *std::max_element(progress->written.begin(), progress->written.end());
    // The 1e-6 margin means a spring that only lands on 1.0 does not count as an overshoot.
    EXPECT_EQ(peak > 1.0 + 1e-6, c.overshoots) << c.bounciness << " " << c.speed << " peak " << peak;
    EXPECT_DOUBLE_EQ(progress->value, 1.0);
  }
  // More bounce swings longer; more speed settles sooner.
  EXPECT_LT(settleTimes[1], settleTimes[2]);
  EXPECT_LT(settleTimes[3], settleTimes[2]);
}

TEST_F(SpringEngineTest, SameKeyReplacesTheRunningAnimation) {
  auto first = spring(1.0, 4, 12);
  auto second = spring(-1.0, 4, 12);
  std::vector<int> log;
  first->setCompletion([&](DynamicAnimation&, bool f) { log.push_back(f ? 1 : -1); });
  second->setCompletion([&](DynamicAnimation&, bool f) { log.push_back(f ? 2 : -2); });
  engine.addAnimation(progress, QStringLiteral("k"), first);
  advance(0.1);
  engine.addAnimation(progress, QStringLiteral("k"), second);
  // The first animation's completion has already run with finished false, and the second has not
  // finished yet.
  EXPECT_EQ(log, std::vector<int>{-1});
  EXPECT_EQ(engine.animationForKey(progress.get(), QStringLiteral("k")), second);
  // Replacement leaves one running animation, not two.
  EXPECT_EQ(engine.runningCount(), 1u);
  settle();
  EXPECT_EQ(log, (std::vector<int>{-1, 2}));
  EXPECT_DOUBLE_EQ(progress->value, -1.0);
}

TEST_F(SpringEngineTest, AReplacementAddedFromTheStoppedOnesCallbackIsReplacedToo) {
  // The stopped animation's callback adds one more under the same key; the animation being
  // added still ends up the only one there.
  auto first = spring(1.0, 4, 12);
  // This callback runs during the replacement, so it re-enters addAnimation under the key that is
  // being replaced.
  first->setCompletion([&](DynamicAnimation&, bool finished) {
    if (!finished) engine.addAnimation(progress, QStringLiteral("k"), spring(5.0, 4, 12));
  });
  engine.addAnimation(progress, QStringLiteral("k"), first);
  auto last = spring(-1.0, 4, 12);
  engine.addAnimation(progress, QStringLiteral("k"), last);
  // Even with the re-entrant add, the object ends up with the single key "k", holding the last
  // animation.
  EXPECT_EQ(engine.animationKeys(progress.get()), QStringList{"k"});
  EXPECT_EQ(engine.animationForKey(progress.get(), QStringLiteral("k")), last);
  settle();
  EXPECT_DOUBLE_EQ(progress->value, -1.0);
}

TEST_F(SpringEngineTest, KeysAreKeptPerObject) {
  auto other = std::make_shared<Progress>();
  engine.addAnimation(progress, QStringLiteral("k"), spring(1.0, 4, 12));
  auto s = SpringAnimation::make(progressProperty(other));
  s->setToValue(2.0);
  engine.addAnimation(other, QStringLiteral("k"), s);
  EXPECT_EQ(engine.runningCount(), 2u);
  settle();
  EXPECT_DOUBLE_EQ(progress->value, 1.0);
  EXPECT_DOUBLE_EQ(other->value, 2.0);
}

// Calling setToValue on the running object re-aims it in place. The completion set later replaces
// the first one, so only the last completion runs.
TEST_F(SpringEngineTest, RetargetingTurnsFromWhereItIsAndLastCompletionWins) {
  // A quick toggle on and off: one animation, re-aimed, and only the last completion runs.
  auto s = spring(1.0, 8, 20);
  int firstCalls = 0, lastCalls = 0;
  s->setCompletion([&](DynamicAnimation&, bool) { ++firstCalls; });
  engine.addAnimation(progress, QStringLiteral("popAnimation"), s);
  advance(0.05);
  const double reached = progress->value;
  EXPECT_GT(reached, 0);
  auto running = engine.animationForKey(progress.get(), QStringLiteral("popAnimation"));
  ASSERT_EQ(running, s);
  // Adds 1 for a finished end and 100 for a stopped one, so a total of exactly 1 proves a single
  // finished call.
  running->setCompletion([&](DynamicAnimation&, bool f) { lastCalls += f ? 1 : 100; });
  running->setToValue(0.0);
  advance(AnimationEngine::FrameInterval);
  // One frame after re-aiming, the value is still within 0.2 of where it was.
  EXPECT_NEAR(progress->value, reached, 0.2) << "no jump when re-aimed";
  settle();
  EXPECT_DOUBLE_EQ(progress->value, 0.0);
  EXPECT_EQ(firstCalls, 0);
  EXPECT_EQ(lastCalls, 1);
}

TEST_F(SpringEngineTest, StartVelocityPushesPastTheTargetOfAPressedButton) {
  auto layer = std::make_shared<kit::Layer>();
  // Starts shrunk to 0.95, as a pressed button is, and is then pushed outward by a starting
  // velocity of 3 on each axis.
  layer->setTransform(kit::AffineTransform::makeScale(0.95, 0.95));
  auto s = SpringAnimation::make(AnimatableProperty::layerScaleXY(layer));
  s->setVelocity(kit::Point(3.0, 3.0));
  s->setToValue(kit::Point(1.0, 1.0));
  s->setSpringBounciness(18);
  engine.addAnimation(layer, QStringLiteral("layerScaleSpringAnimation"), s);
  double peak = 0;
  for (int i = 0; i < 600 && engine.runningCount() > 0; ++i) {
    advance(AnimationEngine::FrameInterval);
    // a is the x scale of the affine transform.
    peak = std::max(peak, layer->transform().a);
  }
  // Peak above 1.02: the starting velocity carries the scale past its target of 1.
  EXPECT_GT(peak, 1.02);
  EXPECT_EQ(layer->transform(), kit::AffineTransform::makeScale(1, 1));
}

TEST_F(SpringEngineTest, TimedAnimationLandsAtItsDuration) {
  auto layer = std::make_shared<kit::Layer>();
  auto t = kit::TweenAnimation::make(AnimatableProperty::layerScaleXY(layer));
  t->setToValue(kit::Point(0.95, 0.95));
  bool done = false;
  t->setCompletion([&](DynamicAnimation&, bool f) { done = f; });
  engine.addAnimation(layer, QStringLiteral("layerScaleSmallAnimation"), t);
  // No duration was set, so this checks the default of 0.4 s.
  EXPECT_DOUBLE_EQ(t->duration(), 0.4);
  advance(0.2);
  // At half time the scale lies strictly between the start of 1.0 and the target of 0.95.
  EXPECT_GT(layer->transform().a, 0.95);
  EXPECT_LT(layer->transform().a, 1.0);
  EXPECT_FALSE(done);
  advance(0.2);
  EXPECT_TRUE(done);
  EXPECT_DOUBLE_EQ(layer->transform().a, 0.95);
}

TEST_F(SpringEngineTest, DecayGlidesToItsProjectedStopAndCanHandOverToASpring) {
  auto layer = std::make_shared<kit::Layer>();
  layer->setPosition({100, 100});
  auto decay = kit::DecayAnimation::make(AnimatableProperty::layerPosition(layer));
  decay->setVelocity(kit::Point(0, 500));
  const QString key = QStringLiteral("layerPositionAnimation");
  int applied = 0;
  // At the first frame, a spring back to the start replaces it with its velocity (y negated).
  decay->setDidApply([&](DynamicAnimation& a) {
    ++applied;
    auto back = SpringAnimation::make(AnimatableProperty::layerPosition(layer));
    // The y velocity is negated, so the spring starts moving back toward the start.
    back->setVelocity(kit::Point(a.currentVelocity()[0], -a.currentVelocity()[1]));
    back->setToValue(kit::Point(100, 100));
    engine.addAnimation(layer, key, back);
  });
  bool decayFinished = true;
  decay->setCompletion([&](DynamicAnimation&, bool f) { decayFinished = f; });
  engine.addAnimation(layer, key, decay);
  // The decay works out its stopping point when it is added, from its velocity. At 500 points per
  // second downward, that point lies more than 200 points below the start of 100.
  EXPECT_GT(decay->toValue()->at(1), 100 + 200) << "projected stop ahead of the fling";
  advance(AnimationEngine::FrameInterval);
  EXPECT_EQ(applied, 1);
  EXPECT_FALSE(decayFinished);
  settle();
  EXPECT_NEAR(layer->position().y, 100, 1e-9);

  // On its own it stops where it projected.
  auto alone = kit::DecayAnimation::make(AnimatableProperty::layerPosition(layer));
  alone->setVelocity(kit::Point(300, 0));
  engine.addAnimation(layer, key, alone);
  // The projection is read before any frame runs, then compared with where the layer comes to
  // rest.
  const double projected = alone->toValue()->at(0);
  settle();
  EXPECT_NEAR(layer->position().x, projected, 1.0);
  EXPECT_GT(layer->position().x, 200);
}

TEST_F(SpringEngineTest, AGoneObjectTakesItsAnimationsWithoutCallbacks) {
  auto s = spring(1.0, 4, 12);
  bool called = false;
  s->setCompletion([&](DynamicAnimation&, bool) { called = true; });
  engine.addAnimation(progress, QStringLiteral("k"), s);
  advance(0.05);
  // Drops the only owning pointer. The engine's next frame finds the object gone.
  progress.reset();
  advance(0.1);
  EXPECT_EQ(engine.runningCount(), 0u);
  // The animation was dropped without calling its completion.
  EXPECT_FALSE(called);
  // The frame timer stops once nothing runs.
  EXPECT_EQ(kit::RunLoop::main().pendingCount(), 0u);
}

TEST_F(SpringEngineTest, RemovingStopsUnfinished) {
  auto view = std::make_shared<kit::View>(kit::Rect(0, 0, 10, 10));
  auto s = SpringAnimation::make(AnimatableProperty::viewAlpha(view));
  // An explicit from value is written as soon as the animation is added, before any tick.
  s->setFromValue({0.0});
  s->setToValue(1.0);
  bool finished = true;
  s->setCompletion([&](DynamicAnimation&, bool f) { finished = f; });
  engine.addAnimation(view, QStringLiteral("a"), s);
  EXPECT_DOUBLE_EQ(view->alpha(), 0) << "an explicit start shows at once";
  // Removing all animations stops this one at once, and its completion runs with finished false.
  engine.removeAllAnimations(view.get());
  EXPECT_FALSE(finished);
  EXPECT_TRUE(engine.animationKeys(view.get()).isEmpty());
}

}  // namespace
