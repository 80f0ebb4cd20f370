// Gesture recognisers driven by fingers at the window: taps, pans, long presses and swipes,
// who wins when several watch the same touches, and what the touched view gets.
#include <gtest/gtest.h>
#include <vector>

#include "gesture_harness.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"

using namespace kit;
using h8test::RecordingView;
using State = GestureRecognizer::State;

namespace {

// Each test gets the UiTest setup: a virtual clock, a fresh 375 x 667 window and its dispatcher.
// Pending run-loop work is thrown away in TearDown, so a timer left by one test cannot fire in the
// next.
class GestureTest : public h8test::UiTest {};

// Records every state a recogniser reports to its handler.
struct StateLog {
  std::vector<State> states;
  // The action captures this, so it may only run while the StateLog is alive. States are appended
  // in the order the recogniser reports them, so index 0 is always the first report.
  GestureRecognizer::Action action() {
    return [this](GestureRecognizer& g) { states.push_back(g.state()); };
  }
};

// Answering true for every pair lets the inner and outer pans both recognise the same drag, as
// checked in InnerPanWinsUnlessTheDelegateLetsBothRecognise.
class AllowBoth : public GestureRecognizerDelegate {
public:
  bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override { return true; }
};

// Refusing every touch means the recogniser never sees the finger, so it cannot recognise and
// cannot cancel the view's touches.
class RefuseTouches : public GestureRecognizerDelegate {
public:
  bool shouldReceiveTouch(GestureRecognizer&, const Touch&) override { return false; }
};

// The recogniser still receives touches, but it is refused leave to begin, so it never reports and
// never cancels the view.
class RefuseBegin : public GestureRecognizerDelegate {
public:
  bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return false; }
};

}  // namespace

// The control's frame is relative to the container, so in window points it spans x 20 to 120 and y
// 120 to 164. The first tap at (60, 140) hits the control. The second at (300, 250) hits only the
// container, whose frame spans y 100 to 300.
TEST_F(GestureTest, TapReachesTheControlUnderTheFingerNotTheTapOfItsContainer) {
  auto container = std::make_shared<View>(Rect(0, 100, 375, 200));
  auto control = std::make_shared<Control>(Rect(20, 20, 100, 44));
  container->addSubview(control);
  window->addSubview(container);
  int containerTaps = 0, controlTaps = 0;
  container->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++containerTaps; }));
  control->addTarget(TouchUpInside, [&](Control&) { ++controlTaps; });

  tap(Point(60, 140));
  EXPECT_EQ(controlTaps, 1);
  EXPECT_EQ(containerTaps, 0);

  tap(Point(300, 250));
  EXPECT_EQ(controlTaps, 1);
  EXPECT_EQ(containerTaps, 1);
}

// tap() presses, waits 0.05 s and lifts. By default the recognised tap cancels the view's touch,
// so the view logs B then C rather than E. With cancelling turned off, the view ends normally and
// the handler still runs, making two reports in all.
TEST_F(GestureTest, RecognisedTapCancelsTheViewsTouchesUnlessToldNot) {
  auto view = std::make_shared<RecordingView>(Rect(0, 0, 200, 200));
  window->addSubview(view);
  auto recognizer = std::make_shared<TapGestureRecognizer>();
  StateLog log;
  recognizer->addTarget(log.action());
  view->addGestureRecognizer(recognizer);

  tap(Point(50, 50));
  EXPECT_EQ(view->log, "BC");
  ASSERT_EQ(log.states.size(), 1u);
  EXPECT_EQ(log.states[0], State::Ended);
  EXPECT_EQ(recognizer->state(), State::Possible) << "reset once its touches are gone";

  view->log.clear();
  recognizer->setCancelsTouchesInView(false);
  tap(Point(50, 50));
  EXPECT_EQ(view->log, "BE");
  EXPECT_EQ(log.states.size(), 2u);
}

// A 15-point move is expected to be too far for a tap. The tap fails quietly and the view gets its
// whole sequence with no cancel.
TEST_F(GestureTest, TapFailsWhenTheFingerWandersAndTheViewKeepsItsTouches) {
  auto view = std::make_shared<RecordingView>(Rect(0, 0, 300, 300));
  window->addSubview(view);
  int taps = 0;
  view->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; }));

  fingers->touchBegan(0, Point(50, 50));
  fingers->touchMoved(0, Point(50, 65));
  fingers->touchEnded(0, Point(50, 65));
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(view->log, "BME");
}

// The single tap is made to wait on the double tap. After one tap, nothing fires until the double
// tap's wait runs out, which the test expects between 0.3 and 0.4 s of clock. Two taps 0.1 s and
// about 4 points apart are then expected to be read as one double tap.
TEST_F(GestureTest, SingleTapWaitsForTheDoubleTapToFail) {
  auto view = std::make_shared<View>(Rect(0, 0, 300, 300));
  window->addSubview(view);
  int singles = 0, doubles = 0;
  auto single = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++singles; });
  auto twice = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++doubles; });
  twice->setNumberOfTapsRequired(2);
  single->requireGestureRecognizerToFail(twice);
  view->addGestureRecognizer(single);
  view->addGestureRecognizer(twice);

  tap(Point(100, 100));
  EXPECT_EQ(singles, 0) << "still waiting for a second tap";
  advance(0.3);
  EXPECT_EQ(singles, 0);
  advance(0.1);
  EXPECT_EQ(singles, 1);
  EXPECT_EQ(doubles, 0);

  tap(Point(100, 100));
  advance(0.1);
  tap(Point(104, 102));
  advance(1);
  EXPECT_EQ(doubles, 1);
  EXPECT_EQ(singles, 1) << "the double tap makes the single one fail";
}

// The drag covers 200 points in 10 steps of 20 points, each 0.02 s apart, so the velocity at the
// end is 20 / 0.02 = 1000 points per second. The second target reads the translation on every
// report but the velocity only on Ended.
TEST_F(GestureTest, PanReportsTranslationVelocityAndStates) {
  auto view = std::make_shared<View>(Rect(0, 0, 375, 667));
  window->addSubview(view);
  auto pan = std::make_shared<PanGestureRecognizer>();
  StateLog log;
  Point translation, velocity;
  pan->addTarget(log.action());
  pan->addTarget([&](GestureRecognizer& g) {
    auto& p = static_cast<PanGestureRecognizer&>(g);
    translation = p.translationInView(view.get());
    if (g.state() == State::Ended) velocity = p.velocityInView(view.get());
  });
  view->addGestureRecognizer(pan);

  drag(Point(100, 100), Point(100, 300), 0.2, 10);
  ASSERT_GE(log.states.size(), 3u);
  EXPECT_EQ(log.states.front(), State::Began);
  EXPECT_EQ(log.states[1], State::Changed);
  EXPECT_EQ(log.states.back(), State::Ended);
  EXPECT_TRUE(h8test::near(translation.x, 0));
  EXPECT_TRUE(h8test::near(translation.y, 200));
  EXPECT_TRUE(h8test::near(velocity.y, 1000, 1)) << velocity.y;
  EXPECT_EQ(pan->state(), State::Possible);
}

TEST_F(GestureTest, PanTranslationFollowsTheViewsScaleAndCanBeRebased) {
  auto view = std::make_shared<View>(Rect(0, 0, 200, 200));
  view->setTransform(AffineTransform::makeScale(2, 2));
  view->setCenter(Point(187, 333));
  window->addSubview(view);
  auto pan = std::make_shared<PanGestureRecognizer>();
  std::vector<Point> seen;
  pan->addTarget([&](GestureRecognizer& g) {
    auto& p = static_cast<PanGestureRecognizer&>(g);
    seen.push_back(p.translationInView(view.get()));
    // Zeroing the translation inside the handler makes each report the movement since the previous
    // report, not a running total.
    p.setTranslation(Point(), view.get());
  });
  view->addGestureRecognizer(pan);

  drag(Point(150, 300), Point(250, 300), 0.2, 4);
  // Began, three Changed, Ended (the lift adds no movement).
  ASSERT_EQ(seen.size(), 5u);
  // Each step moves 25 window points: 12.5 of the doubled view's own points, counted afresh
  // because the handler resets the translation.
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(h8test::near(seen[i].x, 12.5, 0.01)) << i;
  // The Ended report comes from the lift, which happens at the last moved point, so nothing has
  // moved since the reset.
  EXPECT_TRUE(h8test::near(seen[4].x, 0, 0.01));
}

// A move of (6, 4) in three steps is expected to fall short of what starts a pan. The recogniser
// reports nothing, and the view sees B, three M and E uncancelled.
TEST_F(GestureTest, ShortDragDoesNotBeginAPanAndTheViewSeesItAll) {
  auto view = std::make_shared<RecordingView>(Rect(0, 0, 375, 667));
  window->addSubview(view);
  StateLog log;
  view->addGestureRecognizer(std::make_shared<PanGestureRecognizer>(log.action()));
  drag(Point(100, 100), Point(106, 104), 0.1, 3);
  EXPECT_TRUE(log.states.empty());
  EXPECT_EQ(view->log, "BMMME");
}

// No runUntilIdle is called here; advancing the clock alone is expected to fire the press timer.
// It must not fire at 0.79 s and must fire by 0.81 s, once the 0.8 s minimum has passed.
TEST_F(GestureTest, LongPressBeginsAfterItsDurationOnTheClock) {
  auto view = std::make_shared<RecordingView>(Rect(0, 0, 375, 667));
  window->addSubview(view);
  auto press = std::make_shared<LongPressGestureRecognizer>();
  press->setMinimumPressDuration(0.8);
  StateLog log;
  press->addTarget(log.action());
  view->addGestureRecognizer(press);

  fingers->touchBegan(0, Point(100, 100));
  advance(0.79);
  EXPECT_TRUE(log.states.empty());
  advance(0.02);
  ASSERT_EQ(log.states.size(), 1u);
  EXPECT_EQ(log.states[0], State::Began);
  EXPECT_EQ(view->log, "BC") << "the view loses the touch once the press is recognised";
  fingers->touchMoved(0, Point(130, 100));
  fingers->touchEnded(0, Point(130, 100));
  EXPECT_EQ((std::vector<State>{State::Began, State::Changed, State::Ended}), log.states);
}

// The default duration is never set here. Nothing fires on a lift at 0.3 s, while a 0.6 s press
// begins, so the default lies between those two values. A 30-point move before the duration makes
// the press fail, and it stays failed through the later 1 s wait.
TEST_F(GestureTest, LongPressFailsWhenLiftedEarlyOrMovedAway) {
  auto view = std::make_shared<View>(Rect(0, 0, 375, 667));
  window->addSubview(view);
  StateLog log;
  view->addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>(log.action()));

  fingers->touchBegan(0, Point(100, 100));
  advance(0.3);
  fingers->touchEnded(0, Point(100, 100));
  advance(1);
  EXPECT_TRUE(log.states.empty());

  fingers->touchBegan(0, Point(100, 100));
  advance(0.1);
  fingers->touchMoved(0, Point(100, 130));
  advance(1);
  fingers->touchEnded(0, Point(100, 130));
  EXPECT_TRUE(log.states.empty());

  fingers->touchBegan(0, Point(100, 100));
  advance(0.6);
  fingers->touchEnded(0, Point(100, 100));
  EXPECT_EQ((std::vector<State>{State::Began, State::Ended}), log.states);
}

// All drags start at (180, 300) and take 10 steps. The diagonal case has neither axis dominant,
// the slow one spreads 120 points over 2 s, and the short one moves only 20 points.
TEST_F(GestureTest, SwipeRecognisesOnlyItsDirections) {
  struct Case {
    const char* name;
    Point delta;
    unsigned directions;
    double seconds;
    bool recognised;
  };
  const Case cases[] = {
      {"right", {120, 5}, SwipeGestureRecognizer::Right, 0.15, true},
      {"left, only right allowed", {-120, 0}, SwipeGestureRecognizer::Right, 0.15, false},
      {"left", {-120, 10}, SwipeGestureRecognizer::Left, 0.15, true},
      {"up or down, up", {0, -90}, SwipeGestureRecognizer::Up | SwipeGestureRecognizer::Down, 0.15, true},
      {"down", {8, 90}, SwipeGestureRecognizer::Down, 0.15, true},
      {"diagonal", {80, 80}, SwipeGestureRecognizer::Right, 0.15, false},
      {"too slow", {120, 0}, SwipeGestureRecognizer::Right, 2.0, false},
      {"too short", {20, 0}, SwipeGestureRecognizer::Right, 0.1, false},
  };
  // Each case uses a fresh full-screen view and removes it at the end. Otherwise an earlier case's
  // view, lying on top, would catch the next drag.
  for (const auto& c : cases) {
    auto view = std::make_shared<View>(Rect(0, 0, 375, 667));
    window->addSubview(view);
    auto swipe = std::make_shared<SwipeGestureRecognizer>();
    swipe->setDirection(c.directions);
    int count = 0;
    swipe->addTarget([&](GestureRecognizer&) { ++count; });
    view->addGestureRecognizer(swipe);
    drag(Point(180, 300), Point(180 + c.delta.x, 300 + c.delta.y), c.seconds, 10);
    EXPECT_EQ(count, c.recognised ? 1 : 0) << c.name;
    view->removeFromSuperview();
  }
}

// The start point (100, 100) lies in both views, since inner spans 50 to 250 in window points.
// Without a delegate, only the innermost pan reports. The delegate is set on innerPan only, and
// that alone is expected to let the outer pan run to Ended as well.
TEST_F(GestureTest, InnerPanWinsUnlessTheDelegateLetsBothRecognise) {
  auto outer = std::make_shared<View>(Rect(0, 0, 375, 667));
  auto inner = std::make_shared<View>(Rect(50, 50, 200, 200));
  outer->addSubview(inner);
  window->addSubview(outer);
  StateLog outerLog, innerLog;
  auto outerPan = std::make_shared<PanGestureRecognizer>(outerLog.action());
  auto innerPan = std::make_shared<PanGestureRecognizer>(innerLog.action());
  outer->addGestureRecognizer(outerPan);
  inner->addGestureRecognizer(innerPan);

  drag(Point(100, 100), Point(100, 200));
  EXPECT_FALSE(innerLog.states.empty());
  EXPECT_TRUE(outerLog.states.empty());

  auto both = std::make_shared<AllowBoth>();
  innerPan->setDelegate(both);
  innerLog.states.clear();
  drag(Point(100, 100), Point(100, 200));
  EXPECT_FALSE(innerLog.states.empty());
  EXPECT_FALSE(outerLog.states.empty());
  EXPECT_EQ(outerLog.states.back(), State::Ended);
}

// Neither delegate case lets the recogniser recognise, so the view's touch is never cancelled and
// logs B then E. After setDelegate({}), only the enabled flag decides. Once the recogniser is
// removed, it has no view and further taps do not reach it.
TEST_F(GestureTest, DelegateAndEnabledFlagKeepTouchesFromARecogniser) {
  auto view = std::make_shared<RecordingView>(Rect(0, 0, 375, 667));
  window->addSubview(view);
  int taps = 0;
  auto recognizer = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; });
  view->addGestureRecognizer(recognizer);

  auto refuseTouches = std::make_shared<RefuseTouches>();
  recognizer->setDelegate(refuseTouches);
  tap(Point(10, 10));
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(view->log, "BE");

  auto refuseBegin = std::make_shared<RefuseBegin>();
  recognizer->setDelegate(refuseBegin);
  view->log.clear();
  tap(Point(10, 10));
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(view->log, "BE");

  recognizer->setDelegate({});
  recognizer->setEnabled(false);
  tap(Point(10, 10));
  EXPECT_EQ(taps, 0);
  recognizer->setEnabled(true);
  tap(Point(10, 10));
  EXPECT_EQ(taps, 1);

  view->removeGestureRecognizer(recognizer.get());
  EXPECT_EQ(recognizer->view(), nullptr);
  tap(Point(10, 10));
  EXPECT_EQ(taps, 1);
}

// Every front view covers (50, 50) to (150, 150), so the tap at (80, 80) lands on it unless hit
// testing skips it. Alpha 0.005 is expected to be skipped and 0.02 to be hit, so the cutoff lies
// between those two values.
TEST_F(GestureTest, TouchesSkipHiddenSilentAndTransparentViews) {
  auto back = std::make_shared<RecordingView>(Rect(0, 0, 375, 667));
  window->addSubview(back);
  struct Case {
    const char* name;
    std::function<void(View&)> setUp;
    bool frontGetsIt;
  };
  const Case cases[] = {
      {"plain", [](View&) {}, true},
      {"hidden", [](View& v) { v.setHidden(true); }, false},
      {"no interaction", [](View& v) { v.setUserInteractionEnabled(false); }, false},
      {"nearly transparent", [](View& v) { v.setAlpha(0.005); }, false},
      {"faint but visible", [](View& v) { v.setAlpha(0.02); }, true},
  };
  for (const auto& c : cases) {
    auto front = std::make_shared<RecordingView>(Rect(50, 50, 100, 100));
    window->addSubview(front);
    c.setUp(*front);
    back->log.clear();
    tap(Point(80, 80));
    EXPECT_EQ(front->log, c.frontGetsIt ? "BE" : "") << c.name;
    EXPECT_EQ(back->log, c.frontGetsIt ? "" : "BE") << c.name;
    front->removeFromSuperview();
  }
}

// pan stays alive through the local pointer after its view is removed and freed. The later move
// and lift are then expected to leave it detached, back in Possible, with the dispatcher holding
// no touches.
TEST_F(GestureTest, RemovingTheViewMidGestureLeavesNothingBroken) {
  auto view = std::make_shared<View>(Rect(0, 0, 375, 667));
  window->addSubview(view);
  StateLog log;
  auto pan = std::make_shared<PanGestureRecognizer>(log.action());
  view->addGestureRecognizer(pan);
  fingers->touchBegan(0, Point(100, 100));
  fingers->touchMoved(0, Point(100, 150));
  view->removeFromSuperview();
  view.reset();
  fingers->touchMoved(0, Point(100, 200));
  fingers->touchEnded(0, Point(100, 200));
  EXPECT_EQ(pan->view(), nullptr);
  EXPECT_EQ(pan->state(), State::Possible);
  EXPECT_FALSE(fingers->isTouching());
}

// The centre jumps when the second finger lands, from (100, 130) to (150, 215). The translation
// must not take that jump. It counts only real movement of the fingers from then on.
TEST_F(GestureTest, TwoFingerPanFollowsTheirCentreWithoutJumpsAsFingersComeAndGo) {
  auto view = std::make_shared<View>(Rect(0, 0, 375, 667));
  window->addSubview(view);
  auto pan = std::make_shared<PanGestureRecognizer>();
  pan->setMinimumNumberOfTouches(2);
  Point translation;
  int reports = 0;
  pan->addTarget([&](GestureRecognizer& g) {
    ++reports;
    translation = static_cast<PanGestureRecognizer&>(g).translationInView(view.get());
  });
  view->addGestureRecognizer(pan);

  // One finger alone moves without a pan.
  fingers->touchBegan(0, Point(100, 100));
  fingers->touchMoved(0, Point(100, 130));
  EXPECT_EQ(reports, 0);
  // A second finger far away: the centre jumps, the translation does not.
  fingers->touchBegan(1, Point(200, 300));
  fingers->touchMoved(0, Point(100, 150));
  fingers->touchMoved(1, Point(200, 320));
  ASSERT_GT(reports, 0);
  EXPECT_EQ(pan->state(), GestureRecognizer::State::Changed);
  EXPECT_EQ(pan->numberOfTouches(), 2u);
  // Both fingers moved 20: the centre moved 20, on top of the 30 the first finger made alone.
  EXPECT_TRUE(h8test::near(translation.y, 50, 0.01)) << translation.y;
  // After finger 1 lifts, the pan keeps reporting with finger 0 alone. The centre switches from
  // the two-finger midpoint to that finger, yet the translation grows only by its 10-point move,
  // from 50 to 60.
  fingers->touchEnded(1, Point(200, 320));
  fingers->touchMoved(0, Point(100, 160));
  EXPECT_TRUE(h8test::near(translation.y, 60, 0.01)) << "no jump when a finger lifts";
  fingers->touchEnded(0, Point(100, 160));
  EXPECT_EQ(pan->state(), GestureRecognizer::State::Possible);
  EXPECT_FALSE(fingers->isTouching());
}

// The tap at (100, 100) lands in inner, which spans 50 to 150, so both recognisers see it. The
// single tap is still waiting when inner is removed and freed. The wait is then expected to end at
// once, with no clock advance. On the next tap only outer is hit, so the single tap has nothing to
// wait for.
TEST_F(GestureTest, ATapWaitingOnARecogniserThatLeavesGoesAhead) {
  auto outer = std::make_shared<View>(Rect(0, 0, 375, 667));
  auto inner = std::make_shared<View>(Rect(50, 50, 100, 100));
  outer->addSubview(inner);
  window->addSubview(outer);
  int singles = 0;
  auto single = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++singles; });
  auto twice = std::make_shared<TapGestureRecognizer>();
  twice->setNumberOfTapsRequired(2);
  single->requireGestureRecognizerToFail(twice);
  outer->addGestureRecognizer(single);
  inner->addGestureRecognizer(twice);

  tap(Point(100, 100));
  EXPECT_EQ(singles, 0);
  inner->removeFromSuperview();
  inner.reset();
  EXPECT_EQ(singles, 1) << "the double tap it waited for is gone with its view";
  advance(1);
  EXPECT_EQ(singles, 1);
  tap(Point(100, 100));
  EXPECT_EQ(singles, 2) << "nothing left to wait for";
}
