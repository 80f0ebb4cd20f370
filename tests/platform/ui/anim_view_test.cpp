/*
 * Tests for block-based view animation. Changes made inside the block set the model at once, while
 * the layer's presentation moves from the old value to the new one over time. The tests cover
 * timing curves, delay, repeat and autoreverse, spring timing, and one completion shared by every
 * property the block changed. A new animation of the same property interrupts the old one,
 * starting from what is on screen. The touch tests run taps through the host driver and check that
 * an animating view, with its subviews, is skipped for hits unless its options allow user
 * interaction.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockTest.h"

using kit::AffineTransform;
using kit::Color;
using kit::Rect;
using kit::View;
using kit::ViewAnimation;

namespace {

class ViewAnimationTest : public flowtest::VirtualClockTest {
protected:
  std::shared_ptr<View> view = std::make_shared<View>(Rect(0, 0, 100, 50));
  // The presentation is what is on screen at the current virtual time, which can differ from the
  // view's model values.
  kit::LayerProperties shown() const { return view->layer()->presentation(); }
};

TEST_F(ViewAnimationTest, FrameLandsOnItsEndValueAtItsDuration) {
  std::vector<bool> completions;
  ViewAnimation::animate(
      0.3, 0, kit::AnimationOptionCurveLinear, [&] { view->setFrame(Rect(200, 100, 100, 50)); },
      [&](bool finished) { completions.push_back(finished); });
  // The model holds the end at once: hit testing and layout see where the view goes.
  EXPECT_EQ(view->frame(), Rect(200, 100, 100, 50));
  // The presentation still shows the starting frame, because no time has passed.
  EXPECT_EQ(shown().frame(), Rect(0, 0, 100, 50));

  advance(0.15);
  // Halfway through a linear 0.3 s animation, x has gone half of 0 to 200 and y half of 0 to 50.
  EXPECT_NEAR(shown().frame().x(), 100, 1e-6);
  EXPECT_NEAR(shown().frame().y(), 50, 1e-6);
  EXPECT_TRUE(completions.empty());

  advance(0.15);
  EXPECT_EQ(shown().frame(), Rect(200, 100, 100, 50));
  ASSERT_EQ(completions, std::vector<bool>{true});
  // A finished animation is removed from the layer.
  EXPECT_FALSE(view->layer()->hasAnimations());
}

TEST_F(ViewAnimationTest, CurvesPaceTheChange) {
  struct Case {
    unsigned option;
    double low, high;  // the fraction done at half time lies between
  };
  // Ease-in-out is symmetric, so it is half done at half time. Ease-in starts slowly and stays
  // below half; ease-out starts fast and is past half.
  const Case cases[] = {
      {kit::AnimationOptionCurveLinear, 0.499, 0.501},
      {kit::AnimationOptionCurveEaseInOut, 0.499, 0.501},
      {kit::AnimationOptionCurveEaseIn, 0.1, 0.4},
      {kit::AnimationOptionCurveEaseOut, 0.6, 0.9},
  };
  for (const Case& c : cases) {
    auto v = std::make_shared<View>(Rect(0, 0, 10, 10));
    // Starting from alpha 0 and going to 1 makes the opacity equal the fraction of the change that
    // is done.
    v->setAlpha(0);
    ViewAnimation::animate(1.0, 0, c.option, [&] { v->setAlpha(1); });
    advance(0.25);
    const double quarter = v->layer()->presentation().opacity;
    advance(0.25);
    const double half = v->layer()->presentation().opacity;
    EXPECT_GT(half, c.low) << c.option;
    EXPECT_LT(half, c.high) << c.option;
    EXPECT_LT(quarter, half) << c.option;
    advance(0.5);
    EXPECT_DOUBLE_EQ(v->layer()->presentation().opacity, 1);
  }
}

TEST_F(ViewAnimationTest, NewAnimationOfTheSamePropertyInterruptsTheOld) {
  std::vector<std::pair<int, bool>> completions;
  ViewAnimation::animate(
      1.0, 0, kit::AnimationOptionCurveLinear,
      [&] {
        // The view's centre starts at (50, 25), so halfway through a linear 1 s move, x reaches
        // 100.
        view->setCenter({150, 25});
      },
      [&](bool f) { completions.emplace_back(1, f); });
  advance(0.5);
  const kit::Point midway = shown().position;
  EXPECT_NEAR(midway.x, 100, 1e-6);
  ViewAnimation::animate(
      1.0, 0, kit::AnimationOptionCurveLinear,
      [&] {
        view->setCenter({0, 25});
      },
      [&](bool f) { completions.emplace_back(2, f); });
  // The second animation of position stopped the first at once: the first completion ran with
  // false.
  ASSERT_EQ(completions.size(), 1u);
  EXPECT_EQ(completions[0], std::make_pair(1, false));
  // The second starts from what showed, with no jump.
  EXPECT_NEAR(shown().position.x, midway.x, 1e-6);
  // The replacement runs its own full 1.0 s from where it began.
  advance(1.0);
  ASSERT_EQ(completions.size(), 2u);
  EXPECT_EQ(completions[1], std::make_pair(2, true));
  EXPECT_EQ(shown().position, kit::Point(0, 25));
}

TEST_F(ViewAnimationTest, OtherPropertiesOfTheViewKeepAnimating) {
  std::vector<bool> first;
  ViewAnimation::animate(
      1.0, [&] { view->setAlpha(0); }, [&](bool f) { first.push_back(f); });
  // This animates position, a different property from opacity, so the opacity animation runs to
  // its end and finishes true.
  ViewAnimation::animate(0.5, [&] { view->setCenter({10, 10}); });
  advance(1.0);
  EXPECT_EQ(first, std::vector<bool>{true});
}

TEST_F(ViewAnimationTest, DelayHoldsTheStartThenRuns) {
  bool done = false;
  ViewAnimation::animate(
      0.2, 0.3, kit::AnimationOptionCurveLinear, [&] { view->setAlpha(0); }, [&](bool) { done = true; });
  // With a 0.3 s delay, nothing has moved by 0.29 s.
  advance(0.29);
  EXPECT_DOUBLE_EQ(shown().opacity, 1);
  advance(0.11);
  // At 0.4 s the animation is 0.1 s into its 0.2 s run, so opacity is halfway from 1 to 0.
  EXPECT_NEAR(shown().opacity, 0.5, 1e-6);
  EXPECT_FALSE(done);
  advance(0.1);
  EXPECT_TRUE(done);
  EXPECT_DOUBLE_EQ(shown().opacity, 0);
}

TEST_F(ViewAnimationTest, OneCompletionForAllPropertiesOfTheBlock) {
  auto other = std::make_shared<View>(Rect(0, 0, 10, 10));
  int calls = 0;
  ViewAnimation::animate(
      0.4,
      [&] {
        view->setBackgroundColor(Color::redColor());
        view->setTransform(AffineTransform::makeScale(2, 2));
        other->setAlpha(0.5);
      },
      [&](bool finished) {
        EXPECT_TRUE(finished);
        ++calls;
      });
  // The view has two animations, background colour and transform; the other view's alpha is
  // animated separately. All three share one completion.
  EXPECT_EQ(view->layer()->animationKeys().size(), 2);
  advance(0.2);
  EXPECT_GT(shown().transform.a, 1.0);
  EXPECT_LT(shown().transform.a, 2.0);
  advance(0.2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(shown().transform, AffineTransform::makeScale(2, 2));
}

TEST_F(ViewAnimationTest, NothingToAnimateCompletesOnTheNextTurn) {
  struct Case {
    double duration;
    bool changes;
  };
  // Two ways to have nothing to animate: a duration with no change, or a change with zero
  // duration. In both cases the completion is deferred to the next run-loop turn, reached by
  // idle().
  for (const Case c : {Case{0.3, false}, Case{0, true}}) {
    bool finished = false;
    int calls = 0;
    ViewAnimation::animate(
        c.duration,
        [&] {
          if (c.changes) view->setAlpha(0.25);
        },
        [&](bool f) {
          finished = f;
          ++calls;
        });
    EXPECT_EQ(calls, 0) << "completions never run inside the call";
    idle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(view->layer()->hasAnimations());
  }
  // The zero-duration change was applied without animation.
  EXPECT_DOUBLE_EQ(shown().opacity, 0.25);
}

TEST_F(ViewAnimationTest, ChangesWithoutAnimationInsideABlockJump) {
  ViewAnimation::animate(1.0, [&] {
    view->setAlpha(0.5);
    // The change made without animation jumps at once, so opacity is the only key the layer gets.
    ViewAnimation::performWithoutAnimation([&] { view->setCenter({300, 300}); });
  });
  EXPECT_EQ(shown().position, kit::Point(300, 300));
  EXPECT_EQ(view->layer()->animationKeys(), QStringList{QStringLiteral("opacity")});
}

TEST_F(ViewAnimationTest, DisabledAnimationsApplyAtOnce) {
  ViewAnimation::setAnimationsEnabled(false);
  bool done = false;
  ViewAnimation::animate(
      1.0, [&] { view->setAlpha(0); }, [&](bool f) { done = f; });
  // The setting is static, so it is switched back on before the assertions run, and a failure
  // cannot leave it off for later tests.
  ViewAnimation::setAnimationsEnabled(true);
  EXPECT_DOUBLE_EQ(shown().opacity, 0);
  // Even with animations disabled, the completion waits for the next run-loop turn.
  idle();
  EXPECT_TRUE(done);
}

TEST_F(ViewAnimationTest, RepeatingReverseSwingsUntilRemoved) {
  bool finished = true;
  int calls = 0;
  ViewAnimation::animate(
      0.5, 0, kit::AnimationOptionRepeat | kit::AnimationOptionAutoreverse | kit::AnimationOptionCurveLinear,
      [&] { view->setAlpha(0); },
      [&](bool f) {
        finished = f;
        ++calls;
      });
  // The first half-second pass takes opacity to 0. Autoreverse then brings it back: 0.5 a
  // quarter-second later, and 1 at the end of the return.
  advance(0.5);
  EXPECT_NEAR(shown().opacity, 0, 1e-6);
  advance(0.25);
  EXPECT_NEAR(shown().opacity, 0.5, 1e-6);
  advance(0.25);
  EXPECT_NEAR(shown().opacity, 1, 1e-6);
  advance(10);
  // A repeating animation never finishes by itself: after ten more seconds there has been no
  // completion.
  EXPECT_EQ(calls, 0);
  view->layer()->removeAllAnimations();
  EXPECT_EQ(calls, 1);
  // Removing it calls the completion once, with false.
  EXPECT_FALSE(finished);
}

TEST_F(ViewAnimationTest, SpringTimingOvershootsAndSettlesAtTheEnd) {
  view->setCenter({0, 0});
  bool done = false;
  ViewAnimation::animateWithSpring(
      1.0, 0, 0.3, 0, 0,
      [&] {
        view->setCenter({100, 0});
      },
      [&](bool f) { done = f; });
  double highest = 0;
  // One hundred steps of 0.01 s cover the whole 1.0 s duration.
  for (int i = 0; i < 100; ++i) {
    advance(0.01);
    highest = std::max(highest, shown().position.x);
  }
  // With these spring arguments the centre overshoots the 100-point target by more than a point,
  // yet it rests exactly on it when the duration ends.
  EXPECT_GT(highest, 101);
  EXPECT_TRUE(done);
  EXPECT_EQ(shown().position.x, 100);
}

TEST_F(ViewAnimationTest, OverdampedSpringNeverOvershoots) {
  view->setAlpha(0);
  ViewAnimation::animateWithSpring(0.6, 0, 5.0, 5.0, 0, [&] { view->setAlpha(1); });
  double last = 0;
  for (int i = 0; i < 60; ++i) {
    advance(0.01);
    const double a = shown().opacity;
    // With these spring arguments, each step's opacity is at least the previous one and never
    // above 1.
    EXPECT_GE(a, last - 1e-9);
    EXPECT_LE(a, 1 + 1e-9);
    last = a;
  }
  EXPECT_DOUBLE_EQ(last, 1);
}

TEST_F(ViewAnimationTest, SubviewsThatFollowTheirSuperviewAnimateToo) {
  auto child = std::make_shared<View>(Rect(0, 0, 100, 50));
  // With FlexibleWidth, the child's width follows its superview, and that resize is animated
  // inside the same block.
  child->setAutoresizingMask(kit::FlexibleWidth);
  view->addSubview(child);
  ViewAnimation::animate(1.0, 0, kit::AnimationOptionCurveLinear, [&] { view->setFrame(Rect(0, 0, 200, 50)); });
  EXPECT_EQ(child->frame().width(), 200);
  advance(0.5);
  // Halfway through, the child's shown width is midway between 100 and 200.
  EXPECT_NEAR(child->layer()->presentation().bounds.width(), 150, 1e-6);
}

}  // namespace

// A button under a view animation, over a button behind it; taps go through the driver.
class AnimationTouchTest : public ::testing::Test {
protected:
  // The full-screen button is added first, and the panel with its button goes on top. The tap
  // point (150, 320) falls inside the panel at (100, 20), which is inside the panel's button.
  void SetUp() override {
    driver.setRootViewController(std::make_shared<kit::ViewController>());
    const auto root = driver.window().rootViewController()->view();
    behind->addTarget(kit::TouchUpInside, [this](kit::Control&) { ++behindTaps; });
    root->addSubview(behind);
    panel->addSubview(button);
    button->addTarget(kit::TouchUpInside, [this](kit::Control&) { ++buttonTaps; });
    root->addSubview(panel);
  }
  // Taps where the button is; returns which of the two took it.
  std::string tap() {
    // Counts are taken before the tap, so a rise shows which button received it.
    const int b = buttonTaps, h = behindTaps;
    driver.tapAt(kit::Point(150, 320));
    if (buttonTaps > b) return "button";
    if (behindTaps > h) return "behind";
    return "nothing";
  }

  kit::testing::Driver driver;
  std::shared_ptr<kit::Button> behind = std::make_shared<kit::Button>(Rect(0, 0, 375, 667));
  std::shared_ptr<View> panel = std::make_shared<View>(Rect(50, 300, 200, 40));
  std::shared_ptr<kit::Button> button = std::make_shared<kit::Button>(Rect(0, 0, 200, 40));
  int buttonTaps = 0;
  int behindTaps = 0;
};

TEST_F(AnimationTouchTest, AnimatedViewsTakeTouchesOnlyWhenTheOptionsAllowIt) {
  struct Case {
    const char* name;
    unsigned options;
    double delay;
    const char* during;  // 0.05 s after the block ran
  };
  // Without AllowUserInteraction, an animating view is skipped, even while it waits out its delay,
  // and the tap falls through to the button behind. With the option, the panel's button takes the
  // tap.
  const Case cases[] = {
      {"no options", kit::AnimationOptionNone, 0, "behind"},
      {"a curve only", kit::AnimationOptionCurveEaseOut, 0, "behind"},
      {"still waiting for its delay", kit::AnimationOptionNone, 0.2, "behind"},
      {"user interaction allowed", kit::AnimationOptionAllowUserInteraction, 0, "button"},
      {"allowed, with a delay", kit::AnimationOptionAllowUserInteraction | kit::AnimationOptionCurveLinear, 0.2,
       "button"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The panel (not the button) animates: its subviews are skipped with it.
    ViewAnimation::animate(0.3, c.delay, c.options, [&] { panel->setAlpha(panel->alpha() == 1.0 ? 0.95 : 1.0); });
    driver.advance(0.05);
    EXPECT_EQ(tap(), c.during);
    // Goes past the delay and the duration, so the animation has ended before the second tap.
    driver.advance(0.3 + c.delay);
    EXPECT_EQ(tap(), "button") << "once it ended";
  }
}

TEST_F(AnimationTouchTest, AnEndlessAnimationKeepsTheViewUntouchableUntilRemoved) {
  ViewAnimation::animate(0.5, 0, kit::AnimationOptionRepeat | kit::AnimationOptionAutoreverse,
                         [&] { panel->setAlpha(0.5); });
  // After three seconds the repeating animation is still running, and the panel is still skipped.
  driver.advance(3);
  EXPECT_EQ(tap(), "behind");
  panel->layer()->removeAllAnimations();
  // Once its animations are removed, the panel's button takes the tap with no time passing.
  EXPECT_EQ(tap(), "button");
}
