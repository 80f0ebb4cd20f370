/*
 * Checks layer animations against a virtual clock. A basic animation interpolates a key path in
 * the layer's presentation while the model keeps its own value. Fill mode, removal, delay, repeat
 * count and autoreverse decide what shows at each moment, and missing from, to and by values are
 * resolved from what shows and from the model. Keyframes follow their key times and curves, and
 * completions report whether an animation finished. Each test gets a fresh 100 by 100 layer, adds
 * animations, steps time with `advance` and reads presentation values at chosen instants.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "tests/support/VirtualClockTest.h"

using kit::AffineTransform;
using kit::AnimatableValue;
using kit::BasicAnimation;
using kit::KeyframeAnimation;
using kit::KeyPathAnimation;
using kit::Layer;
using kit::Rect;

namespace {

class LayerAnimationTest : public flowtest::VirtualClockTest {
protected:
  // A fresh layer for each test. Its model opacity is 1, which is what shows again once an
  // animation is removed.
  std::shared_ptr<Layer> layer = [] {
    auto l = std::make_shared<Layer>();
    l->setFrame(Rect(0, 0, 100, 100));
    return l;
  }();
  // presentation() is what shows now with running animations applied; opacity() is the model
  // value.
  double shownOpacity() const { return layer->presentation().opacity; }

  // An opacity fade that the tests read as linear: 0 to 1 over 0.4 s shows 0.25 at 0.1 s.
  std::shared_ptr<BasicAnimation> fade(double from, double to, double duration) {
    auto a = BasicAnimation::make(QStringLiteral("opacity"));
    a->setFromValue(from);
    a->setToValue(to);
    a->setDuration(duration);
    return a;
  }
};

TEST_F(LayerAnimationTest, BasicAnimationRunsAndReportsItsEndWithoutDrawing) {
  auto a = fade(0, 1, 0.4);
  std::vector<bool> stops;
  // The completion gets true when the animation runs to its end and false when it is stopped
  // early.
  a->setCompletion([&](bool f) { stops.push_back(f); });
  layer->addAnimation(QStringLiteral("fade"), a);
  EXPECT_DOUBLE_EQ(shownOpacity(), 0);
  advance(0.1);
  EXPECT_NEAR(shownOpacity(), 0.25, 1e-9);
  advance(0.3);
  // At 0.4 s in all, the animation ends once, reporting finished, and its key is cleared.
  ASSERT_EQ(stops, std::vector<bool>{true});
  EXPECT_EQ(layer->animationForKey(QStringLiteral("fade")), nullptr);
  // Removed at its end: the model shows again.
  EXPECT_DOUBLE_EQ(shownOpacity(), 1);
  EXPECT_DOUBLE_EQ(layer->opacity(), 1);
}

// Adding under a key already in use stops the old animation at once and tells its completion
// false; the new one then runs to its own end.
TEST_F(LayerAnimationTest, KeyReplacementStopsTheOldOne) {
  auto first = fade(0, 1, 1);
  auto second = fade(1, 0.5, 1);
  std::vector<int> order;
  first->setCompletion([&](bool f) { order.push_back(f ? 1 : -1); });
  second->setCompletion([&](bool f) { order.push_back(f ? 2 : -2); });
  layer->addAnimation(QStringLiteral("k"), first);
  advance(0.5);
  layer->addAnimation(QStringLiteral("k"), second);
  EXPECT_EQ(order, std::vector<int>{-1});
  EXPECT_EQ(layer->animationForKey(QStringLiteral("k")), second);
  advance(1);
  // The second animation began at 0.5 s and ends 1 s later, reporting finished.
  EXPECT_EQ(order, (std::vector<int>{-1, 2}));
}

// Only Forwards or Both, with removal off, keep the final 0.2 showing. A removed animation, or a
// kept one with Removed fill, falls back to the model's 1.
TEST_F(LayerAnimationTest, FillModeAndRemovalDecideWhatShowsAfterTheEnd) {
  struct Case {
    KeyPathAnimation::FillMode fill;
    bool removed;
    double after;  // opacity shown after the end (model is 1)
  };
  const Case cases[] = {
      {KeyPathAnimation::FillMode::Removed, true, 1},  {KeyPathAnimation::FillMode::Forwards, true, 1},
      {KeyPathAnimation::FillMode::Removed, false, 1}, {KeyPathAnimation::FillMode::Forwards, false, 0.2},
      {KeyPathAnimation::FillMode::Both, false, 0.2},
  };
  for (const Case& c : cases) {
    // Clears animations kept by an earlier case with removal off.
    layer->removeAllAnimations();
    auto a = fade(0.6, 0.2, 0.5);
    a->setFillMode(c.fill);
    a->setRemovedOnCompletion(c.removed);
    bool finished = false;
    a->setCompletion([&](bool f) { finished = f; });
    layer->addAnimation(QStringLiteral("f"), a);
    advance(0.5);
    EXPECT_TRUE(finished) << int(c.fill) << c.removed;
    EXPECT_DOUBLE_EQ(shownOpacity(), c.after) << int(c.fill) << c.removed;
    // Five seconds later the same value shows, so a kept fill does not wear off.
    advance(5);
    EXPECT_DOUBLE_EQ(shownOpacity(), c.after) << int(c.fill) << c.removed;
  }
}

// With a 0.5 s delay, the model's 1 shows before the start unless the fill is Backwards, which
// shows the from value 0.
TEST_F(LayerAnimationTest, DelayShowsTheStartOnlyWhenFilledBackwards) {
  for (const bool backwards : {false, true}) {
    layer->removeAllAnimations();
    auto a = fade(0, 0.5, 1);
    a->setDelay(0.5);
    if (backwards) a->setFillMode(KeyPathAnimation::FillMode::Backwards);
    bool started = false;
    a->setDidStart([&] { started = true; });
    layer->addAnimation({}, a);
    advance(0.25);
    EXPECT_FALSE(started);
    EXPECT_DOUBLE_EQ(shownOpacity(), backwards ? 0 : 1);
    advance(0.25);
    // didStart fires when the delay ends, 0.5 s in.
    EXPECT_TRUE(started);
    advance(0.5);
    // At 1 s the animation is 0.5 s into a 1 s fade from 0 to 0.5, so it shows 0.25.
    EXPECT_NEAR(shownOpacity(), 0.25, 1e-9);
    // Reaches delay plus duration, so this pass's animation ends before the next pass.
    advance(0.5);
  }
}

TEST_F(LayerAnimationTest, RepeatsAndReversesAsCounted) {
  // Two passes of 1 s, each forward then back: 4 s in all.
  auto a = fade(0, 1, 1);
  a->setRepeatCount(2);
  a->setAutoreverses(true);
  bool done = false;
  a->setCompletion([&](bool f) { done = f; });
  layer->addAnimation(QStringLiteral("r"), a);
  // The first pass rises over 0 to 1 s and falls back over 1 to 2 s. The second rises over 2 to 3
  // s and falls over 3 to 4 s. So 1.5 s shows 0.5, 2.25 s shows 0.25 and 3.5 s shows 0.5.
  const std::vector<std::pair<double, double>> samples = {{0.5, 0.5}, {1.0, 1.0}, {1.5, 0.5}, {2.25, 0.25}, {3.5, 0.5}};
  double t = 0;
  for (const auto& [at, value] : samples) {
    advance(at - t);
    t = at;
    EXPECT_NEAR(shownOpacity(), value, 1e-9) << at;
  }
  EXPECT_FALSE(done);
  advance(4 - t);
  EXPECT_TRUE(done);
  // Duration times repeat count times two for autoreverse: 1 × 2 × 2 = 4.
  EXPECT_DOUBLE_EQ(a->activeDuration(), 4);
}

TEST_F(LayerAnimationTest, ForeverNeverEndsUntilRemoved) {
  // The wobble of a chip: rotation there and back, the largest single-precision count.
  auto a = BasicAnimation::make(QStringLiteral("transform"));
  a->setFromValue(AffineTransform().rotatedBy(-0.03));
  a->setToValue(AffineTransform().rotatedBy(0.03));
  a->setDuration(0.13);
  a->setAutoreverses(true);
  a->setRepeatCount(3.40282347e38);
  a->setRemovedOnCompletion(false);
  bool stopped = false, finished = true;
  a->setCompletion([&](bool f) {
    stopped = true;
    finished = f;
  });
  layer->addAnimation(QStringLiteral("shakeAnimation"), a);
  // That repeat count is treated as repeating forever.
  EXPECT_TRUE(a->repeatsForever());
  advance(0.13);
  // One duration in, the rotation reaches the to value; after two durations autoreverse has
  // brought it back to the from value.
  EXPECT_NEAR(layer->presentation().transform.decompose().rotation, 0.03, 1e-9);
  advance(0.13);
  EXPECT_NEAR(layer->presentation().transform.decompose().rotation, -0.03, 1e-9);
  advance(1000);
  EXPECT_FALSE(stopped);
  layer->removeAnimation(QStringLiteral("shakeAnimation"));
  // Removal tells the completion false, and with no animation left the transform shows identity.
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(finished);
  EXPECT_TRUE(layer->presentation().transform.isIdentity());
}

TEST_F(LayerAnimationTest, MissingEndsComeFromWhatShowsAndTheModel) {
  // Model opacity 0.8, which also shows while nothing runs.
  layer->setOpacity(0.8);
  {
    // No start: what shows now.
    auto a = BasicAnimation::make(QStringLiteral("opacity"));
    a->setToValue(0.0);
    a->setDuration(1);
    layer->addAnimation(QStringLiteral("a"), a);
    // The start is resolved when the animation is added, from what shows at that moment.
    EXPECT_DOUBLE_EQ(std::get<double>(*a->startValue()), 0.8);
    advance(0.5);
    // Halfway from 0.8 to 0 is 0.4.
    EXPECT_NEAR(shownOpacity(), 0.4, 1e-9);
  }
  {
    // No end: the model; the start is what the running animation shows.
    auto b = BasicAnimation::make(QStringLiteral("opacity"));
    b->setDuration(1);
    layer->addAnimation(QStringLiteral("b"), b);
    // With `a` halfway through, 0.4 shows and becomes b's start; b's end is the model's 0.8.
    EXPECT_NEAR(std::get<double>(*b->startValue()), 0.4, 1e-9);
    EXPECT_DOUBLE_EQ(std::get<double>(*b->endValue()), 0.8);
  }
  {
    // A "by" value from what shows.
    auto c = BasicAnimation::make(QStringLiteral("position.x"));
    c->setByValue(30.0);
    c->setDuration(1);
    layer->addAnimation(QStringLiteral("c"), c);
    // position.x shows 50 for the 100-wide frame, so a by value of 30 ends at 80.
    EXPECT_DOUBLE_EQ(std::get<double>(*c->endValue()), 80);
  }
}

TEST_F(LayerAnimationTest, KeyframesFollowTheirKeyTimes) {
  // The pop-in of a popup: 0.01, 1.1, 0.9, 1 at 0.2, 0.5, 0.75, 1 of 0.4 s.
  auto a = KeyframeAnimation::make(QStringLiteral("transform"));
  a->setValues({AffineTransform::makeScale(0.01, 0.01), AffineTransform::makeScale(1.1, 1.1),
                AffineTransform::makeScale(0.9, 0.9), AffineTransform()});
  a->setKeyTimes({0.2, 0.5, 0.75, 1.0});
  a->setSegmentCurves({kit::AnimationCurve::easeInEaseOut(), kit::AnimationCurve::easeInEaseOut(),
                       kit::AnimationCurve::easeInEaseOut()});
  a->setDuration(0.4);
  layer->addAnimation({}, a);
  auto scale = [&] { return layer->presentation().transform.a; };
  // At time 0 the first value holds.
  EXPECT_NEAR(scale(), 0.01, 1e-9);
  advance(0.04);
  EXPECT_NEAR(scale(), 0.01, 1e-9) << "before the first key time the first value holds";
  // 0.2 s is half of 0.4 s, the second key time, where the value is 1.1.
  advance(0.16);  // 0.5 of the way
  EXPECT_NEAR(scale(), 1.1, 1e-9);
  advance(0.05);  // midway between 0.5 and 0.75 with an ease-in-ease-out: halfway in value
  // Ease-in-ease-out is symmetric, so at the segment's time midpoint the value is halfway from 1.1
  // to 0.9, which is 1.0.
  EXPECT_NEAR(scale(), 1.0, 1e-6);
  advance(0.15);
  // At 0.4 s the animation ends and is removed, leaving the model's identity transform.
  EXPECT_FALSE(layer->hasAnimations());
  EXPECT_TRUE(layer->presentation().transform.isIdentity());
}

TEST_F(LayerAnimationTest, DiscreteKeyframesStep) {
  auto a = KeyframeAnimation::make(QStringLiteral("opacity"));
  a->setValues({0.0, 0.5, 1.0});
  a->setCalculationMode(KeyframeAnimation::CalculationMode::Discrete);
  a->setDuration(1);
  layer->addAnimation({}, a);
  // With three values in discrete mode, the value steps rather than blends: 0 at 0.4 s and 0.5 at
  // 0.6 s.
  advance(0.4);
  EXPECT_DOUBLE_EQ(shownOpacity(), 0);
  advance(0.2);
  EXPECT_DOUBLE_EQ(shownOpacity(), 0.5);
}

TEST_F(LayerAnimationTest, StrokeEndAndSweepingPosition) {
  auto shape = std::make_shared<kit::ShapeLayer>();
  auto stroke = BasicAnimation::make(QStringLiteral("strokeEnd"));
  stroke->setFromValue(0.0);
  stroke->setToValue(1.0);
  stroke->setDuration(2);
  shape->addAnimation(QStringLiteral("stroke"), stroke);
  advance(0.5);
  // 0.5 s of a 2 s stroke shows strokeEnd 0.25.
  EXPECT_NEAR(shape->presentation().strokeEnd, 0.25, 1e-9);

  // A sweep from off the left to past the right, filled both ways, for ever.
  auto sweep = BasicAnimation::make(QStringLiteral("position.x"));
  sweep->setFromValue(-100.0);
  sweep->setToValue(200.0);
  sweep->setDuration(1.2);
  sweep->setFillMode(KeyPathAnimation::FillMode::Both);
  sweep->setRepeatCount(KeyPathAnimation::RepeatForever);
  layer->addAnimation(QStringLiteral("animation"), sweep);
  // 3.6 s is three full 1.2 s sweeps plus half of a fourth, and halfway from -100 to 200 is 50.
  advance(1.2 * 3 + 0.6);
  EXPECT_NEAR(layer->presentation().position.x, 50, 1e-6);
}

TEST_F(LayerAnimationTest, AnimationsOfAGoneLayerReportUnfinished) {
  auto a = fade(0, 1, 1);
  int calls = 0;
  bool finished = true;
  a->setCompletion([&](bool f) {
    ++calls;
    finished = f;
  });
  layer->addAnimation(QStringLiteral("x"), a);
  // Drops the test's references to both the animation and the layer; the end is still reported at
  // the animation's end time.
  a.reset();
  layer.reset();
  // Told at the time it would have ended, even though nothing holds the animation any more.
  advance(0.9);
  EXPECT_EQ(calls, 0);
  advance(0.1);
  // At 1 s, the end time, the completion is called once, with false.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(finished);
  advance(2);
  EXPECT_EQ(calls, 1);
}

// A completion that holds its own layer (an overlay keeps itself until its fade-out ends) closes
// a cycle through the layer's animation. When the run loop drops the end's wake-up unrun, the
// completion is never told and lets go of what it holds.
TEST_F(LayerAnimationTest, ACompletionWhoseEndTheRunLoopDroppedLetsGoUntold) {
  std::weak_ptr<Layer> weak = layer;
  int calls = 0;
  auto a = fade(1, 0, 0.3);
  // The completion captures the layer, so the layer, its animation and the completion keep one
  // another alive.
  a->setCompletion([held = layer, &calls](bool) { ++calls; });
  layer->addAnimation(QStringLiteral("fade"), a);
  a.reset();
  layer.reset();
  advance(0.1);
  ASSERT_FALSE(weak.expired()) << "its completion keeps it while it runs";
  // Drops the scheduled end without running it, which breaks the cycle and frees the layer.
  kit::RunLoop::main().discardPending();
  EXPECT_TRUE(weak.expired());
  advance(1);
  // The dropped end never reaches the completion.
  EXPECT_EQ(calls, 0);
}

}  // namespace
