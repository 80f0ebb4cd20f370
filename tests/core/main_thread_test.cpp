// MainThread::bind and post: callbacks from any thread come back on the main queue with their
// owner, and are dropped once the owner is gone or the session of the answer they carry has
// ended; bindRetaining keeps the owner for its reply and lets it go on the main thread.
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

#include "core/profile/SessionScope.h"
#include "core/profile/UserProfile.h"
#include "core/service/UseLoginManagerd.h"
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

// ---- Where a retained owner goes ----

// Writes down on which thread it went.
struct Tracked {
  std::atomic<int>* gone;  // 1: on the main thread, 2: elsewhere
  explicit Tracked(std::atomic<int>* gone) : gone(gone) {}
  ~Tracked() { *gone = kit::isMainThread() ? 1 : 2; }
};

// The server client lets its callbacks go on its worker, and may do so after the main queue ran
// (and dropped) the call they queued: the owner's last reference is then the worker's.
TEST_F(MainThreadTest, ARetainedOwnerWhoseLastReferenceGoesOnAWorkerIsLetGoOnTheMainThread) {
  std::atomic<int> gone{0};
  auto screen = std::make_shared<Tracked>(&gone);
  std::function<void(const QString&)> reply = MainThread::bindRetaining(screen, [](Tracked&, const QString&) {});
  screen.reset();  // the user left the screen
  std::thread([&] { reply(QStringLiteral("done")); }).join();
  idle();  // the reply ran and its queued copy went
  EXPECT_EQ(gone, 0) << "let go while the callback was still held";
  std::thread([&] { reply = nullptr; }).join();
  EXPECT_EQ(gone, 0) << "let go on the worker";
  idle();
  EXPECT_EQ(gone, 1) << "not let go on the main thread";
}

TEST_F(MainThreadTest, ARetainedOwnerWhoseLastReferenceGoesOnTheMainThreadGoesAtOnce) {
  std::atomic<int> gone{0};
  auto screen = std::make_shared<Tracked>(&gone);
  std::function<void()> reply = MainThread::bindRetaining(screen, [](Tracked&) {});
  screen.reset();
  reply = nullptr;
  EXPECT_EQ(gone, 1);
}

// ---- Calls that carry an answer's session ----

class MainThreadSessionTest : public MainThreadTest {
protected:
  void SetUp() override {
    MainThreadTest::SetUp();
    UserProfile::resetForTesting();
  }
  void TearDown() override {
    MainThreadTest::TearDown();
    UserProfile::resetForTesting();
  }
  static quint64 held() { return UserProfile::sharedInstance().sessionSerial(); }
  // A sign-in of another number, a sign-out or an expiry: the profile moves on to a new session.
  static void replaceSession() {
    UseLoginManagerd::replaceSession(std::nullopt, [](UserProfile&) {});
  }
  // Calls the callable on a worker while it hands over an answer of `session`, as the server
  // client does.
  template <class Call>
  static void answerOnAWorker(std::optional<quint64> session, Call call) {
    std::thread([&] {
      const SessionScope scope(session);
      call();
    }).join();
  }
};

TEST_F(MainThreadSessionTest, ACallCarryingAnEndedSessionIsDroppedOnTheMainThreadSuccessAndFailureAlike) {
  struct Case {
    const char* name;
    bool retaining;
    bool replaced;  // the session ended between the call and the main queue
  };
  const Case cases[] = {
      {"bound, session held", false, false},
      {"bound, session ended", false, true},
      {"retaining, session held", true, false},
      {"retaining, session ended", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = std::make_shared<Screen>();
    std::function<void(const QString&)> success;
    std::function<void(int)> failure;
    if (c.retaining) {
      success = MainThread::bindRetaining(screen, [](Screen& self, const QString& text) { self.record(text); });
      failure = MainThread::bindRetaining(screen, [](Screen& self, int code) { self.record(QString::number(code)); });
    } else {
      success = MainThread::bind(screen, [](Screen& self, const QString& text) { self.record(text); });
      failure = MainThread::bind(screen, [](Screen& self, int code) { self.record(QString::number(code)); });
    }
    answerOnAWorker(held(), [&] {
      success(QStringLiteral("figures"));
      failure(-4);
    });
    if (c.replaced) replaceSession();
    idle();
    const std::vector<QString> heard = {QStringLiteral("figures"), QStringLiteral("-4")};
    EXPECT_EQ(screen->calls, c.replaced ? std::vector<QString>() : heard);
  }
}

TEST_F(MainThreadSessionTest, ACallOutsideAnyAnswerRunsWhateverTheSession) {
  auto screen = std::make_shared<Screen>();
  auto call = MainThread::bind(screen, [](Screen& self) { self.record(QStringLiteral("ran")); });
  answerOnAWorker(std::nullopt, call);
  std::thread(call).join();
  MainThread::post(screen, [](Screen& self) { self.record(QStringLiteral("posted")); });
  replaceSession();
  idle();
  EXPECT_EQ(screen->calls,
            (std::vector<QString>{QStringLiteral("ran"), QStringLiteral("ran"), QStringLiteral("posted")}));
}

// The check on the main thread and what the callback does there are not one step: a session may
// end on another thread while it runs. What it writes into the profile is checked as it writes.
TEST_F(MainThreadSessionTest, ACallbackRunsForItsAnswersSessionSoItsProfileWritesStopWhenThatSessionEnds) {
  UserProfile& profile = UserProfile::sharedInstance();
  profile.setGiftUrl(QStringLiteral("before"));
  auto screen = std::make_shared<Screen>();
  std::optional<quint64> acting;
  auto reply = MainThread::bind(screen, [&](Screen& self, const QString& url) {
    acting = SessionScope::current();
    UserProfile::sharedInstance().setGiftUrl(url);
    // Signed out on another thread while the screen is being filled.
    std::thread(replaceSession).join();
    UserProfile::sharedInstance().setGiftUrl(url + QStringLiteral(" again"));
    UserProfile::sharedInstance().setMsgCount_dan(9);
    self.record(url);
  });
  const quint64 session = held();
  answerOnAWorker(session, [&] { reply(QStringLiteral("theirs")); });
  idle();
  EXPECT_EQ(screen->calls, std::vector<QString>{QStringLiteral("theirs")});
  EXPECT_EQ(acting, session);
  EXPECT_EQ(profile.giftUrl(), QStringLiteral("theirs"));
  EXPECT_EQ(profile.msgCount_dan(), 0);
  EXPECT_EQ(SessionScope::current(), std::nullopt) << "the scope outlived the callback";
}

}  // namespace
