// The main run loop: virtual clock, delays and timers in time order, run-loop modes, and the
// real clock driven by Qt's event loop.
#include "platform/foundation/RunLoop.h"

#include <QCoreApplication>
#include <QStringList>

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Timer.h"
#include "tests/support/ClockRestore.h"
#include "tests/support/Wait.h"

namespace {

using kit::RunLoop;
using kit::Timer;

// Every test starts with an empty main loop running on the virtual clock, with start_ as its zero
// point. restore_ is built before SetUp and destroyed after TearDown, around the whole test.
class VirtualClockTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Leftover blocks from an earlier test are dropped before the clock switches, so they cannot
    // fire here.
    loop().discardPending();
    loop().setVirtualClockForTesting(true);
    start_ = loop().now();
  }
  void TearDown() override {
    // Tracking is switched off so that the next test starts in the default mode even if this one
    // failed halfway.
    loop().setTracking(false);
    loop().discardPending();
  }
  static RunLoop& loop() { return RunLoop::main(); }
  // Seconds since the test began, rounded to the millisecond to compare readings exactly.
  [[nodiscard]] double elapsed() const { return std::round((loop().now() - start_) * 1000.0) / 1000.0; }

  const flowtest::ClockRestore restore_;
  double start_ = 0;
};

// advance moves the virtual clock and fires each delay at its own time, in time order. Trace:
// after 0.4 nothing has fired; at 0.5 B fires; during the next 5.0 seconds C and D fire at 1.0 in
// posting order, then A at 2.0, and the clock ends at 5.5.
TEST_F(VirtualClockTest, DelaysFireInTimeOrderAtTheirTimes) {
  QStringList fired;
  QList<double> when;
  auto record = [&](const QString& name) {
    return [&, name] {
      fired << name;
      when << elapsed();
    };
  };
  kit::after(2.0, record("A"));
  kit::after(0.5, record("B"));
  kit::after(1.0, record("C"));
  kit::after(1.0, record("D"));  // same time: posting order

  loop().advance(0.4);
  EXPECT_TRUE(fired.isEmpty());
  loop().advance(0.1);
  EXPECT_EQ(fired, QStringList({"B"}));
  loop().advance(5.0);
  EXPECT_EQ(fired, QStringList({"B", "C", "D", "A"}));
  EXPECT_EQ(when, QList<double>({0.5, 1.0, 1.0, 2.0}));
  EXPECT_DOUBLE_EQ(elapsed(), 5.5);
}

// A deadline read from the clock before it moved keeps its time: a worker that read now() and
// then scheduled would otherwise fire one step late.
TEST_F(VirtualClockTest, ABlockAtAClockReadingFiresThenOrAtOnceIfItHasPassed) {
  // The clock is read at 0 and then moved to 3. read+1 is already past and fires at once at 3. The
  // NaN deadline also fires at once, giving the two entries 3.0. read+5 fires only when the clock
  // reaches 5, which is after 1.9 more seconds plus 0.1.
  QList<double> when;
  const double read = loop().now();
  loop().advance(3.0);
  loop().scheduleAt(read + 5.0, [&] { when << elapsed(); });
  loop().scheduleAt(read + 1.0, [&] { when << elapsed(); });  // already past
  loop().scheduleAt(std::nan(""), [&] { when << elapsed(); });
  loop().runUntilIdle();
  EXPECT_EQ(when, (QList<double>{3.0, 3.0}));
  loop().advance(1.9);
  EXPECT_EQ(when.size(), 2);
  loop().advance(0.1);
  EXPECT_EQ(when, (QList<double>{3.0, 3.0, 5.0}));
}

// The three pending items are the two delays and the async block. runUntilIdle runs only what is
// due now and never moves the clock, so the one-second delay is the single item left.
TEST_F(VirtualClockTest, NothingFiresUntilAskedAndIdleDoesNotMoveTime) {
  bool immediate = false;
  bool later = false;
  kit::after(0, [&] { immediate = true; });
  kit::after(1.0, [&] { later = true; });
  kit::mainQueue().async([] {});
  EXPECT_FALSE(immediate);
  EXPECT_EQ(loop().pendingCount(), 3u);

  loop().runUntilIdle();
  EXPECT_TRUE(immediate);
  EXPECT_FALSE(later);
  EXPECT_DOUBLE_EQ(elapsed(), 0.0);
  EXPECT_EQ(loop().pendingCount(), 1u);
}

// A block posted by the delay at 1.0 runs at 1.0, before the delay due at 1.2. The delay it posts
// for 0.5 later fires at 1.5.
TEST_F(VirtualClockTest, BlocksPostedByDelaysRunBeforeLaterDelays) {
  QStringList order;
  kit::after(1.0, [&] {
    order << QStringLiteral("delay@%1").arg(elapsed());
    kit::mainQueue().async([&] { order << QStringLiteral("block@%1").arg(elapsed()); });
    kit::after(0.5, [&] { order << QStringLiteral("nested@%1").arg(elapsed()); });
  });
  kit::after(1.2, [&] { order << QStringLiteral("other@%1").arg(elapsed()); });
  loop().advance(2.0);
  EXPECT_EQ(order, QStringList({"delay@1", "block@1", "other@1.2", "nested@1.5"}));
}

struct RepeatCase {
  double interval;
  int intervals;
};

class RepeatingTimerTest : public VirtualClockTest, public ::testing::WithParamInterface<RepeatCase> {};

// The timer must fire exactly once per interval, whether the clock jumps the whole span at once or
// moves one interval at a time. For example, 1/3 taken nine times is 3.0 seconds; rounding in the
// sum of thirds must not drop or add a fire.
TEST_P(RepeatingTimerTest, FiresOncePerIntervalInOneStepOrMany) {
  const RepeatCase c = GetParam();
  int inOneStep = 0;
  int inSteps = 0;
  auto a = Timer::scheduled(c.interval, true, [&](Timer&) { ++inOneStep; });
  loop().advance(c.interval * c.intervals);
  EXPECT_EQ(inOneStep, c.intervals);
  a->invalidate();

  auto b = Timer::scheduled(c.interval, true, [&](Timer&) { ++inSteps; });
  for (int i = 0; i < c.intervals; ++i) {
    loop().advance(c.interval);
  }
  EXPECT_EQ(inSteps, c.intervals);
  b->invalidate();
}

INSTANTIATE_TEST_SUITE_P(Intervals, RepeatingTimerTest,
                         ::testing::Values(RepeatCase{0.1, 10}, RepeatCase{0.3, 7}, RepeatCase{1.0 / 3.0, 9},
                                           RepeatCase{5.0, 3}, RepeatCase{1.0, 30}),
                         [](const ::testing::TestParamInfo<RepeatCase>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // interval appears as whole milliseconds, truncated: 1/3 gives
                           // "every333ms_9times".
                           return "every" + std::to_string(static_cast<int>(info.param.interval * 1000)) + "ms_" +
                                  std::to_string(info.param.intervals) + "times";
                         });

TEST_F(VirtualClockTest, TimerInvalidatedInsideItsBlockStopsAndIsReleased) {
  int fires = 0;
  auto sentinel = std::make_shared<int>(0);
  std::weak_ptr<Timer> weak;
  {
    // The block captures sentinel, so use_count counts the block's copy, and once the block is
    // destroyed the count drops by one.
    auto timer = Timer::scheduled(1.0, true, [&fires, sentinel](Timer& t) {
      if (++fires == 3) {
        t.invalidate();
        EXPECT_FALSE(t.isValid());
      }
    });
    weak = timer;
  }
  // Only the loop holds the timer now, and it keeps firing.
  ASSERT_FALSE(weak.expired());
  // The two owners are the local sentinel and the block's copy, held through the timer, which only
  // the loop keeps alive now.
  EXPECT_EQ(sentinel.use_count(), 2);
  loop().advance(10.0);
  EXPECT_EQ(fires, 3);
  // After invalidating itself at the third fire, the timer and its block are freed.
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(sentinel.use_count(), 1);  // the block and what it captured are gone
}

// Invalidating from outside frees the block at once: use_count falls to 1 before any further
// advance, no later fires follow, and fireDate reads 0.
TEST_F(VirtualClockTest, InvalidateFromOutsideLetsTheBlockGo) {
  auto sentinel = std::make_shared<int>(0);
  int fires = 0;
  auto timer = Timer::scheduled(1.0, true, [&fires, sentinel](Timer&) { ++fires; });
  loop().advance(1.0);
  timer->invalidate();
  EXPECT_EQ(sentinel.use_count(), 1);
  loop().advance(5.0);
  EXPECT_EQ(fires, 1);
  EXPECT_DOUBLE_EQ(timer->fireDate(), 0.0);
}

TEST_F(VirtualClockTest, OneShotTimerFiresOnceThenIsInvalid) {
  int fires = 0;
  auto timer = Timer::scheduled(2.0, false, [&](Timer& t) {
    ++fires;
    EXPECT_DOUBLE_EQ(t.interval(), 2.0);
  });
  EXPECT_NEAR(timer->fireDate() - start_, 2.0, 1e-9);
  loop().advance(1.999);
  EXPECT_EQ(fires, 0);
  loop().advance(0.001);
  EXPECT_EQ(fires, 1);
  EXPECT_FALSE(timer->isValid());
  loop().advance(10);
  EXPECT_EQ(fires, 1);
}

// fire() runs the block at once without moving a repeating timer's schedule, so it still fires at
// 1.0. A one-shot timer fired by hand becomes invalid. Firing an invalidated timer does nothing.
TEST_F(VirtualClockTest, FireByHandKeepsARepeatingScheduleAndEndsAOneShot) {
  int repeating = 0;
  int once = 0;
  auto r = Timer::scheduled(1.0, true, [&](Timer&) { ++repeating; });
  auto o = Timer::scheduled(1.0, false, [&](Timer&) { ++once; });
  r->fire();
  o->fire();
  EXPECT_EQ(repeating, 1);
  EXPECT_EQ(once, 1);
  EXPECT_TRUE(r->isValid());
  EXPECT_FALSE(o->isValid());
  loop().advance(1.0);
  EXPECT_EQ(repeating, 2);
  EXPECT_EQ(once, 1);
  r->invalidate();
  r->fire();
  EXPECT_EQ(repeating, 2);
}

// A repeating timer with a zero interval does not fire inside runUntilIdle, so that call still
// returns. The bounds allow only 9 or 10 fires in one millisecond of virtual time, so it cannot
// fire without limit.
TEST_F(VirtualClockTest, ZeroIntervalRepeatingTimerCannotSpinTheLoop) {
  int fires = 0;
  auto timer = Timer::scheduled(0, true, [&](Timer&) { ++fires; });
  loop().runUntilIdle();  // must return
  EXPECT_EQ(fires, 0);
  loop().advance(0.001);
  EXPECT_GE(fires, 9);
  EXPECT_LE(fires, 10);
  timer->invalidate();
}

// Trace: at t=1 both timers have fired once. While tracking until t=4, the common-mode timer fires
// at 2, 3 and 4 and the delay fires at 2.5, but the default-mode timer does not fire. Once
// tracking ends, its missed fires come as one (2), and the next one follows a second later (3).
TEST_F(VirtualClockTest, DefaultModeTimersWaitWhileTrackingCommonOnesDoNot) {
  int defaults = 0;
  int commons = 0;
  int delays = 0;
  auto d = Timer::scheduled(1.0, true, [&](Timer&) { ++defaults; });
  auto c = Timer::make(1.0, true, [&](Timer&) { ++commons; });
  loop().addTimer(c, kit::RunLoopMode::Common);
  kit::after(2.5, [&] { ++delays; });

  loop().advance(1.0);
  EXPECT_EQ(defaults, 1);
  EXPECT_EQ(commons, 1);

  loop().setTracking(true);
  loop().advance(3.0);  // t = 4
  EXPECT_EQ(defaults, 1);
  EXPECT_EQ(commons, 4);
  EXPECT_EQ(delays, 1);

  loop().setTracking(false);
  loop().runUntilIdle();  // the missed fires come as one
  EXPECT_EQ(defaults, 2);
  loop().advance(1.0);
  EXPECT_EQ(defaults, 3);
  d->invalidate();
  c->invalidate();
}

// Adding a timer that is already scheduled, even in another mode, neither resets nor doubles its
// schedule: it fires once at 1.0.
TEST_F(VirtualClockTest, AddingAScheduledTimerAgainChangesNothing) {
  int fires = 0;
  auto timer = Timer::scheduled(1.0, true, [&](Timer&) { ++fires; });
  loop().advance(0.5);
  loop().addTimer(timer, kit::RunLoopMode::Common);
  loop().advance(0.5);
  EXPECT_EQ(fires, 1);
  timer->invalidate();
}

// Switching between the virtual and the real clock never makes now() go backwards past a reading
// already given.
TEST_F(VirtualClockTest, ClockStaysMonotonicAcrossSwitches) {
  const double before = loop().now();
  loop().advance(100.0);
  EXPECT_NEAR(loop().now() - before, 100.0, 1e-9);
  loop().setVirtualClockForTesting(false);
  EXPECT_GE(loop().now(), before + 100.0);
  loop().setVirtualClockForTesting(true);
  EXPECT_GE(loop().now(), before + 100.0);
}

// discardPending also invalidates scheduled timers, so nothing fires even after five seconds.
TEST_F(VirtualClockTest, DiscardPendingDropsBlocksDelaysAndTimers) {
  bool ran = false;
  kit::mainQueue().async([&] { ran = true; });
  kit::after(1.0, [&] { ran = true; });
  auto timer = Timer::scheduled(1.0, true, [&](Timer&) { ran = true; });
  loop().discardPending();
  EXPECT_EQ(loop().pendingCount(), 0u);
  EXPECT_FALSE(timer->isValid());
  loop().advance(5.0);
  EXPECT_FALSE(ran);
}

// Each exception thrown by a block or a timer is logged as one line and the loop goes on to the
// next item. The sink captures lines by reference, so it is put back before the test ends.
TEST_F(VirtualClockTest, AThrowingBlockIsReportedAndTheLoopGoesOn) {
  QStringList lines;
  auto previous = kit::setLogSinkForTesting([&](const QString& line) { lines << line; });
  bool after = false;
  kit::mainQueue().async([] { throw std::runtime_error("boom"); });
  kit::mainQueue().async([&] { after = true; });
  auto timer = Timer::scheduled(1.0, false, [](Timer&) { throw std::runtime_error("tick"); });
  loop().advance(1.0);
  kit::setLogSinkForTesting(previous);
  EXPECT_TRUE(after);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].contains("boom"));
  EXPECT_TRUE(lines[1].contains("tick"));
}

// runUntil handles blocks posted to the main queue from worker threads until the condition holds,
// without moving virtual time. A delay one virtual second away cannot fire within a 0.05-second
// limit, so the call returns false.
TEST_F(VirtualClockTest, RunUntilWaitsForWorkersWithoutMovingVirtualTime) {
  std::atomic<bool> done{false};
  int delivered = 0;
  kit::globalQueue().async([&] {
    kit::mainQueue().async([&] {
      ++delivered;
      done = true;
    });
  });
  EXPECT_TRUE(loop().runUntil([&] { return done.load(); }, flowtest::kTestTimeLimit));
  EXPECT_EQ(delivered, 1);
  EXPECT_DOUBLE_EQ(elapsed(), 0.0);

  bool late = false;
  kit::after(1.0, [&] { late = true; });
  EXPECT_FALSE(loop().runUntil([&] { return late; }, 0.05));
  EXPECT_FALSE(late);
}

// A reply that arrives while runUntil lets Qt's events run, and queues more work of its own (a
// screen's reply that hides its overlay): the condition is looked at only once that follow-up ran
// too, as when the reply arrives while the loop drains its own queue.
TEST_F(VirtualClockTest, RunUntilLooksAtTheConditionWithFollowUpsDone) {
  bool replied = false;
  bool followedUp = false;
  bool posted = false;
  EXPECT_TRUE(loop().runUntil(
      [&] {
        if (!posted) {
          // Queued after the loop drained its queue, so that Qt's event processing runs it.
          posted = true;
          kit::mainQueue().async([&] {
            replied = true;
            kit::mainQueue().async([&] { followedUp = true; });
          });
        }
        return replied;
      },
      flowtest::kTestTimeLimit));
  EXPECT_TRUE(followedUp);
}

// --- Real clock ---

class RealClockTest : public ::testing::Test {
protected:
  // Same setup as the virtual-clock fixture, but on the real clock, so delays and timers fire
  // through Qt's event loop.
  void SetUp() override {
    RunLoop::main().discardPending();
    RunLoop::main().setVirtualClockForTesting(false);
  }
  void TearDown() override { RunLoop::main().discardPending(); }

private:
  const flowtest::ClockRestore restore_;
};

// Blocks posted from the main thread and from a worker wait until the Qt events are processed,
// then run in posting order.
TEST_F(RealClockTest, QtEventLoopRunsPostedBlocksInOrder) {
  QStringList order;
  kit::mainQueue().async([&] { order << "a"; });
  kit::mainQueue().async([&] { order << "b"; });
  std::thread worker([&] { kit::mainQueue().async([&] { order << "c"; }); });
  worker.join();
  EXPECT_TRUE(order.isEmpty());
  QCoreApplication::processEvents();
  EXPECT_EQ(order, QStringList({"a", "b", "c"}));
}

TEST_F(RealClockTest, DelaysAndTimersFireOnRealTime) {
  const double start = RunLoop::main().now();
  double firedAt = -1;
  int ticks = 0;
  kit::after(0.02, [&] { firedAt = RunLoop::main().now(); });
  auto timer = Timer::scheduled(0.01, true, [&](Timer&) { ++ticks; });
  // Both conditions are checked together; the time limit keeps a broken timer from hanging the
  // test.
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return firedAt >= 0 && ticks >= 3; }, flowtest::kTestTimeLimit));
  // The millisecond of slack covers the error of reading the clock.
  EXPECT_GE(firedAt - start, 0.02 - 1e-3);
  timer->invalidate();
}

TEST_F(RealClockTest, AdvanceProcessesEventsForThatLong) {
  bool fired = false;
  kit::after(0.01, [&] { fired = true; });
  const double start = RunLoop::main().now();
  // On the real clock, advance processes events for the real span asked, so the 0.01-second delay
  // fires within it.
  RunLoop::main().advance(0.05);
  EXPECT_TRUE(fired);
  EXPECT_GE(RunLoop::main().now() - start, 0.05 - 1e-3);
}

}  // namespace

// A screen that owns a timer whose block holds the screen: dropping the timer releases the screen,
// whose destructor invalidates the same timer again while the first release is under way.
TEST_F(VirtualClockTest, ReleasingABlockThatInvalidatesItsOwnTimerAgainIsSafe) {
  // Owner holds its timer and the timer's block holds the Owner, a cycle that only invalidation
  // breaks.
  struct Owner {
    std::shared_ptr<kit::Timer> timer;
    bool* destroyed = nullptr;
    ~Owner() {
      if (timer) timer->invalidate();
      *destroyed = true;
    }
  };
  bool destroyed = false;
  auto owner = std::make_shared<Owner>();
  owner->destroyed = &destroyed;
  owner->timer = kit::Timer::scheduled(6.0, false, [owner](kit::Timer&) {});
  std::weak_ptr<kit::Timer> timer = owner->timer;
  // After the reset, invalidating the timer frees the block, which destroys the Owner. Its
  // destructor invalidates the same timer again while the first invalidation is still under way,
  // and this must complete and set destroyed.
  owner.reset();  // now only the timer's block holds the owner
  ASSERT_FALSE(destroyed);
  timer.lock()->invalidate();
  EXPECT_TRUE(destroyed);
}
