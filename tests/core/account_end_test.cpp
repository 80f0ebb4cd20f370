// The step at which the app lets go of an account: taken by every sign-in and every session end
// (through UseLoginManagerd::replaceSession), never by a renewal of the session held; what joined
// it forgets on the main thread, before anything of the next session reaches the main queue.
#include <QString>

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <vector>

#include "core/profile/SessionScope.h"
#include "core/profile/UserProfile.h"
#include "core/service/AccountEnd.h"
#include "core/service/UseLoginManagerd.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestHome.h"
#include "tests/support/VirtualClockTest.h"

namespace {

// Stores a session of the number, as a sign-in's reply does.
bool signIn(const QString& mobile) {
  return UseLoginManagerd::replaceSession(std::nullopt, [&](UserProfile& p) {
    p.setMobile(mobile);
    p.setAccessToken(QStringLiteral("token of ") + mobile);
  });
}

class AccountEndTest : public flowtest::VirtualClockTest {
protected:
  void SetUp() override {
    VirtualClockTest::SetUp();
    UserProfile::resetForTesting();
    kit::UserDefaults::resetForTesting();
  }
  void TearDown() override {
    VirtualClockTest::TearDown();
    UserProfile::resetForTesting();
    kit::UserDefaults::resetForTesting();
  }

  static UserProfile& profile() { return UserProfile::sharedInstance(); }

  flowtest::TestHome home_;
};

// What happens to the session, and whether the account is let go of.
struct Change {
  const char* name;
  void (*run)();
  bool forgets;
};

const Change kChanges[] = {
    {"a sign-in", [] { signIn(QStringLiteral("13900139000")); }, true},
    {"a sign-out", [] { UseLoginManagerd::setToLogoutWithoutRequest(); }, true},
    {"an answer that clears the session it was sent in",
     [] { UseLoginManagerd::setToLogoutWithoutRequest(UserProfile::sharedInstance().sessionSerial()); }, true},
    {"an answer that comes for a session no longer held",
     [] { UseLoginManagerd::setToLogoutWithoutRequest(UserProfile::sharedInstance().sessionSerial() + 1); }, false},
    {"a renewal of the session held",
     [] {
       UserProfile& p = UserProfile::sharedInstance();
       p.performForSession(p.sessionSerial(), [](UserProfile& q) { q.setAccessToken(QStringLiteral("renewed")); });
     },
     false},
};

TEST_F(AccountEndTest, EverySignInAndSessionEndIsOneStepOnTheMainThreadARenewalIsNone) {
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.name);
    ASSERT_TRUE(signIn(QStringLiteral("13800138000")));
    idle();
    int forgotten = 0;
    int offMain = 0;
    const kit::ObserverHandle joined = AccountEnd::join([&] {
      ++forgotten;
      if (!kit::isMainThread()) ++offMain;
    });
    // From a worker, as the server client's answers do.
    std::thread(change.run).join();
    EXPECT_EQ(forgotten, 0) << "forgotten off the main queue, or in place";
    idle();
    EXPECT_EQ(forgotten, change.forgets ? 1 : 0);
    EXPECT_EQ(offMain, 0);
  }
}

// The sign-in's own answer and its first figures are queued after the step: what the new account
// shows first is never forgotten in its place.
TEST_F(AccountEndTest, TheStepComesBeforeTheNextSessionsFirstAnswerOnTheMainQueue) {
  ASSERT_TRUE(signIn(QStringLiteral("13800138000")));
  idle();
  std::vector<QString> order;
  const kit::ObserverHandle joined = AccountEnd::join([&] { order.push_back(QStringLiteral("forgotten")); });
  std::thread([&] {
    ASSERT_TRUE(signIn(QStringLiteral("13900139000")));
    // The sign-in's success, handed over for the session it stored.
    const SessionScope scope(UserProfile::sharedInstance().sessionSerial());
    MainThread::inSession([&] { order.push_back(QStringLiteral("signed in")); });
  }).join();
  idle();
  EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("forgotten"), QStringLiteral("signed in")}));
}

TEST_F(AccountEndTest, WhatLeftIsNotToldAndWhatJoinsWhileTheStepRunsHearsTheNextOne) {
  int first = 0;
  int late = 0;
  kit::ObserverHandle lateHandle;
  kit::ObserverHandle firstHandle = AccountEnd::join([&] {
    ++first;
    if (!lateHandle.token().isValid()) lateHandle = AccountEnd::join([&] { ++late; });
  });
  int gone = 0;
  kit::ObserverHandle goneHandle = AccountEnd::join([&] { ++gone; });
  goneHandle.reset();

  UseLoginManagerd::setToLogoutWithoutRequest();
  idle();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(late, 0);
  EXPECT_EQ(gone, 0);
  ASSERT_TRUE(signIn(QStringLiteral("13800138000")));
  idle();
  EXPECT_EQ(first, 2);
  EXPECT_EQ(late, 1);
  EXPECT_EQ(gone, 0);
}

}  // namespace
