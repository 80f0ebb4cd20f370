// MainThread::bind and post: callbacks from any thread come back on the main queue with their
// owner, and are dropped once the owner is gone; bindRetaining keeps the owner for its reply.
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

#include "core/util/MainThread.h"
#include "platform/foundation/Dispatch.h"
#include "tests/support/VirtualClockTest.h"

namespace {

// An owner that writes down what reached it, and where.
struct Screen {
  std::vector<QString> calls;
  int offMain = 0;
  void record(const QString& call) {
    if (!kit::isMainThread()) ++offMain;
    calls.push_back(call);
  }
};

class MainThreadTest : public flowtest::VirtualClockTest {};

TEST_F(MainThreadTest, CallsFromAWorkerRunOnTheMainQueueWithTheirArgumentsInOrder) {
  auto screen = std::make_shared<Screen>();
  auto reply = MainThread::bind(
      screen, [](Screen& self, int n, const QString& text) { self.record(QString::number(n) + text); });
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) reply(i, QStringLiteral("x"));
  });
  worker.join();
  EXPECT_TRUE(screen->calls.empty()) << "ran before the main queue did";
  idle();
  EXPECT_EQ(screen->calls, (std::vector<QString>{QStringLiteral("0x"), QStringLiteral("1x"), QStringLiteral("2x")}));
  EXPECT_EQ(screen->offMain, 0);
}

TEST_F(MainThreadTest, FromTheMainThreadItStillRunsLaterNeverInline) {
  auto screen = std::make_shared<Screen>();
  MainThread::post(screen, [](Screen& self) { self.record(QStringLiteral("posted")); });
  MainThread::bind(screen, [](Screen& self, const QString& text) { self.record(text); })(QStringLiteral("bound"));
  EXPECT_TRUE(screen->calls.empty());
  idle();
  EXPECT_EQ(screen->calls, (std::vector<QString>{QStringLiteral("posted"), QStringLiteral("bound")}));
}

TEST_F(MainThreadTest, AnOwnerGoneBeforeTheMainQueueRunsDropsTheCallAndItsArguments) {
  auto screen = std::make_shared<Screen>();
  std::weak_ptr<Screen> weak = screen;
  auto payload = std::make_shared<int>(7);
  std::weak_ptr<int> weakPayload = payload;
  bool ran = false;
  auto reply = MainThread::bind(weak, [&ran](Screen&, const std::shared_ptr<int>&) { ran = true; });
  std::thread worker([&, copy = payload] { reply(copy); });
  worker.join();
  payload.reset();
  screen.reset();
  idle();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(weakPayload.expired()) << "the dropped call kept its arguments";
}

TEST_F(MainThreadTest, TheCallbackDoesNotKeepItsOwnerAliveWhileQueued) {
  auto screen = std::make_shared<Screen>();
  std::weak_ptr<Screen> weak = screen;
  auto reply = MainThread::bind(screen, [](Screen& self) { self.record(QStringLiteral("late")); });
  reply();
  screen.reset();
  EXPECT_TRUE(weak.expired()) << "a queued call holds its owner";
  idle();
}

// The retaining form is for a reply that must land after the screen was left: the screen lives
// until the callback has run, then goes with it.
TEST_F(MainThreadTest, ARetainingCallbackKeepsItsOwnerUntilItHasRun) {
  auto screen = std::make_shared<Screen>();
  std::weak_ptr<Screen> weak = screen;
  QStringList heard;
  {
    auto reply = MainThread::bindRetaining(screen, [&heard](Screen&, const QString& text) { heard << text; });
    screen.reset();
    EXPECT_FALSE(weak.expired()) << "held for the reply";
    std::thread worker([reply] { reply(QStringLiteral("late")); });
    worker.join();
  }
  EXPECT_FALSE(weak.expired()) << "held while queued";
  idle();
  EXPECT_EQ(heard, QStringList{QStringLiteral("late")});
  EXPECT_TRUE(weak.expired()) << "and let go once it ran";
}

TEST_F(MainThreadTest, TheOwnerLivesThroughTheCallEvenWhenTheCallDropsTheLastOtherReference) {
  auto holder = std::make_shared<std::shared_ptr<Screen>>(std::make_shared<Screen>());
  std::weak_ptr<Screen> weak = *holder;
  bool aliveAtEnd = false;
  MainThread::post(weak, [holder, &aliveAtEnd, weak](Screen& self) {
    holder->reset();  // the screen's last outside reference goes, as a dismissal would
    self.record(QStringLiteral("after"));
    aliveAtEnd = !weak.expired();
  });
  idle();
  EXPECT_TRUE(aliveAtEnd);
  EXPECT_TRUE(weak.expired());
}

TEST_F(MainThreadTest, ADropAfterSomeCallsRanStopsOnlyTheLaterOnes) {
  auto screen = std::make_shared<Screen>();
  std::weak_ptr<Screen> weak = screen;
  int runs = 0;
  auto reply = MainThread::bind(weak, [&runs](Screen&) { ++runs; });
  reply();
  idle();
  reply();
  screen.reset();
  idle();
  EXPECT_EQ(runs, 1);
}

}  // namespace
