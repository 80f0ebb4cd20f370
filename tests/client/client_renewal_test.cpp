// The silent renewal of the stored session (SessionRenewal): what is owed when the server gives no
// answer about the session, what pays it, what a refusal clears, and the order in which the
// screens hear of it.
#include "core/service/SessionRenewal.h"
#include "core/service/UseLoginManagerd.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/client/ClientHarness.h"
#include "tests/support/AnswerGate.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/Settle.h"

using namespace clienttest;

namespace {

using Event = SessionRenewal::Event;

QString nameOf(Event event) {
  switch (event) {
    case Event::Started: return QStringLiteral("started");
    case Event::Renewed: return QStringLiteral("renewed");
    case Event::Kept: return QStringLiteral("kept");
    case Event::Refused: return QStringLiteral("refused");
    case Event::NoSession: return QStringLiteral("no session");
  }
  return QString();
}

// What the screens hear, on the main thread, with whether the session was stored at that moment.
class Changes {
public:
  Changes() {
    handle_ = kit::NotificationCenter::defaultCenter().observe(
        SessionRenewal::kChangedNotification, [this](const kit::Notification& notification) {
          const auto* change = std::any_cast<SessionRenewal::Change>(&notification.object);
          ASSERT_NE(change, nullptr);
          probe.add(nameOf(change->event), UseLoginManagerd::isLogin(), change->error);
        });
  }
  // Serves the main queue until this many were heard.
  bool waitFor(size_t count) { return probe.runMainUntil(count); }

  Probe probe;

private:
  kit::ObserverHandle handle_;
};

class RenewalTest : public ClientTest {
protected:
  void TearDown() override {
    for (auto& gate : gates_) gate->open();
    ClientTest::TearDown();
  }
  flowtest::AnswerGate& holdAuthc() {
    gates_.push_back(std::make_unique<flowtest::AnswerGate>());
    server->control().setOverride("Authc", flowtest::heldBy(*gates_.back(), 1));
    return *gates_.back();
  }
  // Runs "Home" to its one callback.
  Probe::Event home() {
    Probe probe;
    WebService::sharedInstance().asyncHomePageWithisNew(
        0, [&](const homeModel&) { probe.add("success"); }, probe.failure());
    EXPECT_TRUE(probe.runMainUntil(1));
    return probe.at(0);
  }
  std::vector<std::unique_ptr<flowtest::AnswerGate>> gates_;
};

TEST_F(RenewalTest, AnUnansweredRenewalIsOwedAndTheFirstRequestThatSucceedsPaysIt) {
  const LoginResponse first = signIn();
  SessionRenewal& renewal = SessionRenewal::sharedInstance();
  flowtest::ClosedPort closed;
  ASSERT_NE(closed.port(), 0);
  WebService::sharedInstance().setServerAddress(closed.baseUrl());
  Changes changes;

  renewal.renew();
  ASSERT_TRUE(changes.waitFor(2));
  EXPECT_EQ(changes.probe.names(), (QStringList{"started", "kept"}));
  EXPECT_EQ(changes.probe.at(1).error.description, QStringLiteral("未能连接到服务器。"));
  EXPECT_EQ(renewal.state(), SessionRenewal::State::Owed);
  EXPECT_EQ(UserProfile::sharedInstance().accessToken(), first.accessToken);

  // A request that fails as well pays nothing.
  EXPECT_EQ(home().name, QStringLiteral("failure"));
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(renewal.state(), SessionRenewal::State::Owed);
  EXPECT_EQ(changes.probe.size(), 2u);

  // The server answers again: the request that succeeds brings the renewal with the secret.
  WebService::sharedInstance().setServerAddress(server->baseUrl());
  EXPECT_EQ(home().name, QStringLiteral("success"));
  ASSERT_TRUE(changes.waitFor(4));
  EXPECT_EQ(changes.probe.names(), (QStringList{"started", "kept", "started", "renewed"}));
  EXPECT_EQ(renewal.state(), SessionRenewal::State::None);
  const auto authc = server->control().requests("Authc");
  ASSERT_EQ(authc.size(), 1u);
  EXPECT_EQ(authc[0].params.value("secret").toString(), first.userInfo.secret);
  EXPECT_EQ(authc[0].params.value("vcode").toString(), QString());
  EXPECT_NE(UserProfile::sharedInstance().accessToken(), first.accessToken);

  // Nothing is owed any more: the next success renews nothing.
  EXPECT_EQ(home().name, QStringLiteral("success"));
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(server->control().requests("Authc").size(), 1u);
}

TEST_F(RenewalTest, ARenewalUnderWayIsNotStartedTwice) {
  signIn();
  flowtest::AnswerGate& gate = holdAuthc();
  Changes changes;
  SessionRenewal::sharedInstance().renew();
  ASSERT_TRUE(flowtest::waitUntil([&] { return gate.waiting() == 1; }));
  SessionRenewal::sharedInstance().renew();
  EXPECT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::Running);
  gate.open();
  ASSERT_TRUE(changes.waitFor(2));
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(changes.probe.names(), (QStringList{"started", "renewed"}));
  EXPECT_EQ(server->control().requests("Authc").size(), 1u);
}

TEST_F(RenewalTest, ARefusalClearsTheLocalSessionBeforeTheScreensHearOfIt) {
  signIn();
  UserProfile& profile = UserProfile::sharedInstance();
  UserInfo user = *profile.userInfo();
  user.secret = QStringLiteral("not-the-secret");
  profile.setUserInfo(std::make_shared<const UserInfo>(user));
  Changes changes;
  SessionRenewal::sharedInstance().renew();
  ASSERT_TRUE(changes.waitFor(2));
  EXPECT_EQ(changes.probe.names(), (QStringList{"started", "refused"}));
  EXPECT_TRUE(changes.probe.at(0).value.toBool()) << "signed in while it ran";
  EXPECT_FALSE(changes.probe.at(1).value.toBool()) << "signed out when the screens heard";
  EXPECT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::None);
  EXPECT_EQ(profile.userInfo(), nullptr);
}

TEST_F(RenewalTest, WithoutAStoredSessionThereIsNothingToRenew) {
  Changes changes;
  SessionRenewal::sharedInstance().renew();
  ASSERT_TRUE(changes.waitFor(1));
  EXPECT_EQ(changes.probe.names(), QStringList{"no session"});
  EXPECT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::None);
  kit::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(server->control().requests("Authc").empty());
}

TEST_F(RenewalTest, ASignInWithACodeDropsTheAnswerOfTheRenewalUnderWay) {
  signIn();
  flowtest::AnswerGate& gate = holdAuthc();
  Changes changes;
  SessionRenewal::sharedInstance().renew();
  ASSERT_TRUE(flowtest::waitUntil([&] { return gate.waiting() == 1; }));
  // The code's sign-in is answered while the renewal waits.
  signIn(QStringLiteral("13900139000"));
  EXPECT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::None);
  gate.open();
  flowtest::settleReplies();
  EXPECT_EQ(changes.probe.names(), QStringList{"started"}) << "the old renewal's answer is not heard";
  EXPECT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::None);
}

}  // namespace
