// The silent renewal of the stored session (SessionRenewal): what is owed when the server gives no
// answer about the session, what pays it, what a refusal clears, and the order in which the
// screens hear of it.
#include <QFile>

#include <curl/curl.h>
#include <functional>

#include "core/model/ResultCode.h"
#include "core/service/SessionRenewal.h"
#include "core/service/UseLoginManagerd.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/TransportFailure.h"
#include "server/ServerStore.h"
#include "tests/client/ClientHarness.h"
#include "tests/support/AnswerGate.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/DroppingPort.h"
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
  // Serves the main queue until this many were heard, or the work under way ended without them
  // (but for an answer the gate holds, if given).
  bool waitFor(size_t count, const flowtest::AnswerGate* holding = nullptr) {
    return probe.runMainUntil(count, holding);
  }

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
  // Runs "Home" to its one callback (the gate, if given, holds an answer meanwhile).
  Probe::Event home(const flowtest::AnswerGate* holding = nullptr) {
    Probe probe;
    WebService::sharedInstance().asyncHomePageWithisNew(
        0, [&](const homeModel&) { probe.add("success"); }, probe.failure());
    if (!probe.runMainUntil(1, holding)) {
      ADD_FAILURE() << "\"Home\" never answered";
      return {};
    }
    return probe.at(0);
  }
  // A sign-in with a code that the server answers with the very session it gave `before` (the
  // same number, secret and token): a new session of the profile all the same.
  void signInAgainWithTheSameToken(const LoginResponse& before) {
    QVariantMap reply = modelFixture("LoginResponse");
    reply.insert("accessToken", *before.accessToken);
    QVariantMap user = reply.value("userInfo").toMap();
    user.insert("mobile", before.userInfo.mobile);
    user.insert("secret", before.userInfo.secret);
    reply.insert("userInfo", user);
    answer("Authc", ResultCode::Ok, reply, QStringLiteral("ok"), 1);
    Probe probe;
    WebService::sharedInstance().asyncLoginWithvcode(
        QStringLiteral("123456"), QString(), [&](const LoginResponse&) { probe.add("success"); }, probe.failure());
    ASSERT_TRUE(probe.runMainUntil(1));
    ASSERT_EQ(probe.names(), QStringList{"success"}) << probe.at(0).error.description.toStdString();
    ASSERT_EQ(UserProfile::sharedInstance().accessToken(), before.accessToken);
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
  ASSERT_TRUE(flowtest::answersHeld(gate));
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

// ---- What the answer to a renewal says about the session ----

// Only the server's word that the session or the secret that renews it is void signs the user out.
// Every other failure, a busy server's and any other result code included, keeps the session and
// owes a renewal.
TEST_F(RenewalTest, OnlyAnAnswerThatTheSessionOrItsSecretIsVoidEndsIt) {
  flowtest::ClosedPort closed;
  flowtest::DroppingPort dropping;
  ASSERT_NE(closed.port(), 0);
  ASSERT_NE(dropping.port(), 0);
  const auto at = [](const QString& address) {
    return [address] { WebService::sharedInstance().setServerAddress(address); };
  };
  const auto answered = [this](int code, const char* text, const QVariant& data = QVariant()) {
    return [this, code, text, data] { answer("Authc", code, data, QString::fromUtf8(text), 1); };
  };
  const auto overridden = [this](const TestControl::Override& once) {
    return [this, once] {
      TestControl::Override o = once;
      o.times = 1;
      server->control().setOverride("Authc", o);
    };
  };
  TestControl::Override gateway = flowtest::httpFailure(502);
  gateway.httpBody = R"({"message":"Bad Gateway"})";
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool keeps;
    const char* text;
  };
  const Case cases[] = {
      // The session or its secret is void.
      {"the session is invalid", answered(ResultCode::SessionInvalid, "会话无效"), false, "会话无效"},
      {"the session expired", answered(ResultCode::SessionExpired, "会话已过期"), false, "会话已过期"},
      {"the secret is refused", answered(ResultCode::SilentSignInRefused, "登录信息已失效"), false, "登录信息已失效"},
      {"a secret the server does not know",
       [] {
         UserProfile& profile = UserProfile::sharedInstance();
         UserInfo user = *profile.userInfo();
         user.secret = QStringLiteral("not-the-secret");
         profile.setUserInfo(std::make_shared<const UserInfo>(user));
       },
       false, "登录信息已失效,请重新登录"},
      // The server answered about itself or the request.
      {"the server is busy", answered(ResultCode::ServerFault, "服务器繁忙,请稍后再试"), true, "服务器繁忙,请稍后再试"},
      {"too many tries", answered(ResultCode::TooManyTries, "操作过于频繁,请稍后再试"), true,
       "操作过于频繁,请稍后再试"},
      {"a parameter the server does not take", answered(ResultCode::BadParameter, "参数错误"), true, "参数错误"},
      {"a code of another command", answered(ResultCode::WrongImageCode, "验证失败"), true, "验证失败"},
      {"a code the app does not know", answered(4242, "未知错误"), true, "未知错误"},
      {"an image code failure",
       answered(ResultCode::ImageCodeFailure, "ok", QVariantMap{{"imageData", QStringLiteral("图片验证失败")}}), true,
       "图片验证失败"},
      // No answer of the server.
      {"nothing listens", at(closed.baseUrl()), true, "未能连接到服务器。"},
      {"the connection drops", at(dropping.baseUrl()), true, "网络连接已中断。"},
      {"the server's error page", overridden(flowtest::httpFailure(500)), true,
       "无法连接到服务器,请检查网络或稍后再试"},
      {"a gateway's page in JSON", overridden(gateway), true, "无法连接到服务器,请检查网络或稍后再试"},
      {"a body that is no reply", overridden(flowtest::brokenBody()), true, "返回数据错误"},
      {"a success without a session", answered(ResultCode::Ok, "ok", QVariantMap()), true, "返回数据错误"},
  };
  // A number of its own for every case: the stand-in limits the codes sent to one number.
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WebService::sharedInstance().setServerAddress(server->baseUrl());
    server->control().clearOverrides();
    UseLoginManagerd::setToLogoutWithoutRequest();
    SessionRenewal::sharedInstance().resetForTesting();
    const LoginResponse signedIn = signIn(QStringLiteral("1380013%1").arg(++round, 4, 10, QLatin1Char('0')));
    ui->presentations.clear();
    c.arrange();
    Changes changes;
    SessionRenewal::sharedInstance().renew();
    ASSERT_TRUE(changes.waitFor(2));
    flowtest::settleReplies();
    const kit::Error why = changes.probe.at(1).error;
    EXPECT_EQ(why.description, QString::fromUtf8(c.text));
    EXPECT_EQ(SessionRenewal::failureKeepsSession(why), c.keeps);
    UserProfile& profile = UserProfile::sharedInstance();
    if (c.keeps) {
      EXPECT_EQ(changes.probe.names(), (QStringList{"started", "kept"}));
      EXPECT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::Owed);
      EXPECT_EQ(profile.accessToken(), signedIn.accessToken);
      ASSERT_TRUE(profile.userInfo());
      EXPECT_EQ(profile.userInfo()->mobile, signedIn.userInfo.mobile);
      EXPECT_TRUE(ui->presentations.empty());
    } else {
      EXPECT_EQ(changes.probe.names(), (QStringList{"started", "refused"}));
      EXPECT_FALSE(changes.probe.at(1).value.toBool()) << "signed out when the screens heard";
      EXPECT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::None);
      EXPECT_FALSE(profile.accessToken().has_value());
      EXPECT_EQ(profile.userInfo(), nullptr);
    }
  }
  // What a request that waited too long, or a name that did not resolve, fails with; and a reply
  // that came for a session no longer held.
  for (const long code : {long(CURLE_OPERATION_TIMEDOUT), long(CURLE_COULDNT_RESOLVE_HOST)}) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(SessionRenewal::failureKeepsSession(
        kit::Error(HttpTransport::kErrorDomain, code, kit::transport::describe(code))));
  }
  EXPECT_TRUE(SessionRenewal::failureKeepsSession(
      kit::Error(WebService::kResponseErrorDomain, WebService::kSessionChangedCode, QString())));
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
  ASSERT_TRUE(flowtest::answersHeld(gate));
  // The code's sign-in is answered while the renewal waits.
  signIn(QStringLiteral("13900139000"));
  EXPECT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::None);
  gate.open();
  flowtest::settleReplies();
  EXPECT_EQ(changes.probe.names(), QStringList{"started"}) << "the old renewal's answer is not heard";
  EXPECT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::None);
}

// ---- A renewal whose answer comes after the session changed ----

// What the profile holds of a session, in memory and in its file.
struct StoredSession {
  std::optional<QString> token;
  std::optional<QString> mobile;
  QString secret;
  QString fileToken;
  QString fileSecret;

  static StoredSession now() {
    UserProfile& profile = UserProfile::sharedInstance();
    const QVariantMap file = kit::PropertyList::readFile(profile.filePath()).value_or(QVariant()).toMap();
    const auto user = profile.userInfo();
    return StoredSession{profile.accessToken(), profile.mobile(), user ? user->secret : QString(),
                         file.value("accessToken").toString(),
                         file.value("userInfo").toMap().value("secret").toString()};
  }
  friend bool operator==(const StoredSession&, const StoredSession&) = default;
  friend void PrintTo(const StoredSession& s, std::ostream* os) {
    *os << "token " << s.token.value_or("(none)").toStdString() << ", number "
        << s.mobile.value_or("(none)").toStdString() << ", secret " << s.secret.toStdString() << ", file token "
        << s.fileToken.toStdString();
  }
};

// Whatever the held renewal's answer says (a renewed session or a refusal), the session that the
// user's sign-out or sign-in left meanwhile is what the profile keeps, and the screens hear nothing
// of the old renewal.
TEST_F(RenewalTest, AnAnswerThatComesAfterASignOutOrAnotherSignInChangesNothing) {
  enum class Then { Nothing, SameNumber, AnotherNumber };
  struct Case {
    const char* name;
    bool signOut;
    Then signIn;  // a sign-in with a code after it
  };
  const Case cases[] = {
      {"signed out", true, Then::Nothing},
      {"signed in with another number", false, Then::AnotherNumber},
      {"signed out, then in again with the same number", true, Then::SameNumber},
      {"signed out, then in with another number", true, Then::AnotherNumber},
  };
  // Numbers of their own for every round: the stand-in limits the codes sent to one number.
  int round = 0;
  auto number = [&round](int which) {
    return QStringLiteral("1380000%1%2").arg(round, 2, 10, QLatin1Char('0')).arg(which, 2, 10, QLatin1Char('0'));
  };
  for (const bool refused : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (refused ? ", then the renewal is refused" : ", then the renewal renews"));
      ++round;
      UseLoginManagerd::setToLogoutWithoutRequest();
      SessionRenewal::sharedInstance().resetForTesting();
      signIn(number(1));
      gates_.push_back(std::make_unique<flowtest::AnswerGate>());
      flowtest::AnswerGate& gate = *gates_.back();
      TestControl::Override held = refused ? flowtest::answering(ResultCode::SilentSignInRefused,
                                                                 QStringLiteral("登录信息已失效"), QVariant(), 1)
                                           : flowtest::heldBy(gate, 1);
      held.hold = gate.hold();
      server->control().setOverride("Authc", held);
      Changes changes;
      SessionRenewal::sharedInstance().renew();
      ASSERT_TRUE(flowtest::answersHeld(gate));

      if (c.signOut) {
        Probe out;
        UseLoginManagerd::loginOutrequestWithBlock(out.event("signed out"));
        ASSERT_TRUE(out.waitFor(1, &gate));
      }
      if (c.signIn != Then::Nothing) signIn(number(c.signIn == Then::SameNumber ? 1 : 2));
      const StoredSession before = StoredSession::now();
      ASSERT_EQ(before.token.has_value(), c.signIn != Then::Nothing);

      gate.open();
      flowtest::settleReplies();
      EXPECT_EQ(StoredSession::now(), before);
      EXPECT_EQ(changes.probe.names(), QStringList{"started"}) << "the old renewal's answer is not heard";
      EXPECT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::None);
    }
  }
}

// ---- A request the server turns away as expired while a renewal is owed ----

class ExpiredWhileOwedTest : public RenewalTest {
protected:
  // Signed in, then a renewal that found the server away: the session stands, a renewal is owed.
  // The server is back, and no longer holds the token (tokens last a week).
  void owe() {
    first = signIn();
    flowtest::ClosedPort closed;
    ASSERT_NE(closed.port(), 0);
    WebService::sharedInstance().setServerAddress(closed.baseUrl());
    const size_t heard = changes.probe.size();
    SessionRenewal::sharedInstance().renew();
    ASSERT_TRUE(changes.waitFor(heard + 2));
    ASSERT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::Owed);
    WebService::sharedInstance().setServerAddress(server->baseUrl());
    server->withStore([](ServerStore& store) { store.expireAllSessions(); });
    server->control().clearRequests();
  }
  // "MessageList" to its one callback, the main queue served meanwhile.
  Probe::Event messages() {
    Probe probe;
    WebService::sharedInstance().asyncReqeutMessageListPageNo(
        1, [&](const MessageListModel&, qint64, qint64, qint64) { probe.add("success"); }, probe.failure());
    EXPECT_TRUE(probe.runMainUntil(1));
    flowtest::settleReplies();
    EXPECT_EQ(probe.size(), 1u);
    return probe.size() > 0 ? probe.at(0) : Probe::Event{};
  }

  LoginResponse first;
  Changes changes;
};

TEST_F(ExpiredWhileOwedTest, TheStoredSecretRenewsTheSessionAndTheRequestIsSentOnceMore) {
  owe();
  const Probe::Event outcome = messages();
  EXPECT_EQ(outcome.name, QStringLiteral("success")) << outcome.error.description.toStdString();
  const auto authc = server->control().requests("Authc");
  ASSERT_EQ(authc.size(), 1u);
  EXPECT_EQ(authc[0].params.value("secret").toString(), first.userInfo.secret);
  const auto sent = server->control().requests("MessageList");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].token, first.accessToken);
  EXPECT_EQ(sent[1].token, UserProfile::sharedInstance().accessToken());
  EXPECT_NE(sent[1].token, first.accessToken);
  // Still signed in, with the renewed session; nothing told the user the session was over.
  EXPECT_TRUE(UseLoginManagerd::isLogin());
  EXPECT_EQ(UserProfile::sharedInstance().userInfo()->secret, first.userInfo.secret);
  EXPECT_TRUE(ui->overlays.empty());
  EXPECT_TRUE(ui->presentations.empty());
  EXPECT_EQ(changes.probe.names(), (QStringList{"started", "kept", "started", "renewed"}));
  EXPECT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::None);
}

// An avatar upload turned away as expired waits for the renewal as a command does, and goes once
// more with a body made with the renewed token.
TEST_F(ExpiredWhileOwedTest, AnExpiredUploadGoesOnceMoreWithTheRenewedToken) {
  owe();
  QFile file(flowtest::fixturePath(QStringLiteral("client/avatar.png")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray png = file.readAll();
  Probe probe;
  WebService::sharedInstance().submmitUserHeaderImg(
      png, [&](const QVariant& address) { probe.add("success", address); }, probe.failure());
  ASSERT_TRUE(probe.runMainUntil(1));
  ASSERT_EQ(probe.names(), QStringList{"success"}) << probe.at(0).error.description.toStdString();
  const std::optional<QString> renewed = UserProfile::sharedInstance().accessToken();
  ASSERT_NE(renewed, first.accessToken);
  const auto sent = server->control().requests("AvatarUpload");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].rawBody, WebService::avatarUploadBody(first.accessToken, png));
  EXPECT_EQ(sent[1].rawBody, WebService::avatarUploadBody(renewed, png));
  EXPECT_EQ(server->control().requests("Authc").size(), 1u);
  EXPECT_TRUE(UseLoginManagerd::isLogin());
  EXPECT_TRUE(ui->presentations.empty());
}

TEST_F(ExpiredWhileOwedTest, ARefusedRenewalEndsTheSessionAsTheExpiryDoes) {
  owe();
  UserProfile& profile = UserProfile::sharedInstance();
  UserInfo user = *profile.userInfo();
  user.secret = QStringLiteral("not-the-secret");
  profile.setUserInfo(std::make_shared<const UserInfo>(user));
  const Probe::Event outcome = messages();
  EXPECT_EQ(outcome.name, QStringLiteral("failure"));
  EXPECT_EQ(outcome.error.code, 1006);
  EXPECT_EQ(server->control().requests("MessageList").size(), 1u) << "not sent again";
  EXPECT_FALSE(UseLoginManagerd::isLogin());
  EXPECT_EQ(ui->overlays, std::vector<QString>{QStringLiteral("您的账号可能在其它设备上登录或超时")});
  EXPECT_EQ(ui->presentations.size(), 1u);
  EXPECT_EQ(changes.probe.names(), (QStringList{"started", "kept", "started", "refused"}));
}

TEST_F(ExpiredWhileOwedTest, TheRequestIsSentOnceMoreOnlyOnce) {
  owe();
  answer("MessageList", 1006, QVariant(), QStringLiteral("登录信息已失效"));
  const Probe::Event outcome = messages();
  EXPECT_EQ(outcome.name, QStringLiteral("failure"));
  EXPECT_EQ(outcome.error.code, 1006);
  EXPECT_EQ(server->control().requests("MessageList").size(), 2u);
  EXPECT_EQ(server->control().requests("Authc").size(), 1u);
  // The renewed session was turned away too: that ends it.
  EXPECT_FALSE(UseLoginManagerd::isLogin());
  EXPECT_EQ(ui->presentations.size(), 1u);
}

TEST_F(ExpiredWhileOwedTest, WhileTheRenewalGetsNoAnswerTheRequestFailsWithWhyAndTheSessionStays) {
  owe();
  TestControl::Override gateway = flowtest::httpFailure(502);
  gateway.httpBody = R"({"message":"Bad Gateway"})";
  server->control().setOverride("Authc", gateway);
  const Probe::Event outcome = messages();
  EXPECT_EQ(outcome.name, QStringLiteral("failure"));
  EXPECT_EQ(outcome.error.description, QStringLiteral("无法连接到服务器,请检查网络或稍后再试"));
  EXPECT_EQ(server->control().requests("MessageList").size(), 1u);
  EXPECT_EQ(UserProfile::sharedInstance().accessToken(), first.accessToken);
  EXPECT_TRUE(ui->overlays.empty());
  EXPECT_TRUE(ui->presentations.empty());
  EXPECT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::Owed);
}

TEST_F(ExpiredWhileOwedTest, SeveralExpiredRequestsWaitForOneRenewal) {
  owe();
  flowtest::AnswerGate& gate = holdAuthc();
  Probe probe;
  constexpr int kRequests = 4;
  for (int i = 0; i < kRequests; ++i) {
    WebService::sharedInstance().asyncReqeutMessageListPageNo(
        1, [&](const MessageListModel&, qint64, qint64, qint64) { probe.add("success"); }, probe.failure());
  }
  ASSERT_TRUE(
      flowtest::waitUntil([&] { return gate.waiting() == 1 || probe.size() > 0 || flowtest::workUnderWayEnded(); }));
  ASSERT_EQ(probe.size(), 0u) << probe.at(0).error.description.toStdString();
  ASSERT_EQ(gate.waiting(), 1) << "no renewal went out";
  ASSERT_TRUE(flowtest::waitUntil([&] {
    return server->control().requests("MessageList").size() == kRequests ||
           flowtest::workUnderWayEnded(size_t(gate.held()));
  }));
  ASSERT_EQ(server->control().requests("MessageList").size(), size_t(kRequests));
  gate.open();
  ASSERT_TRUE(probe.runMainUntil(kRequests));
  flowtest::settleReplies();
  EXPECT_EQ(probe.names(), QStringList(kRequests, QStringLiteral("success")));
  EXPECT_EQ(server->control().requests("Authc").size(), 1u);
  EXPECT_EQ(server->control().requests("MessageList").size(), size_t(2 * kRequests));
  EXPECT_TRUE(ui->presentations.empty());
}

TEST_F(ExpiredWhileOwedTest, AnExpiredReplyThatArrivesAfterTheRenewalUsesTheRenewedSession) {
  owe();
  // The list's answer is on its way while another request brings about the renewal.
  gates_.push_back(std::make_unique<flowtest::AnswerGate>());
  flowtest::AnswerGate& late = *gates_.back();
  TestControl::Override expired = flowtest::answering(1006, QStringLiteral("登录信息已失效"), QVariant(), 1);
  expired.hold = late.hold();
  server->control().setOverride("MessageList", expired);
  Probe list;
  WebService::sharedInstance().asyncReqeutMessageListPageNo(
      1, [&](const MessageListModel&, qint64, qint64, qint64) { list.add("success"); }, list.failure());
  ASSERT_TRUE(flowtest::answersHeld(late));
  EXPECT_EQ(home(&late).name, QStringLiteral("success"));
  ASSERT_TRUE(changes.waitFor(4, &late));
  ASSERT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::None);

  late.open();
  ASSERT_TRUE(list.runMainUntil(1));
  flowtest::settleReplies();
  EXPECT_EQ(list.names(), QStringList{"success"}) << list.at(0).error.description.toStdString();
  EXPECT_EQ(server->control().requests("MessageList").size(), 2u);
  EXPECT_EQ(server->control().requests("Authc").size(), 1u);
  EXPECT_TRUE(UseLoginManagerd::isLogin());
  EXPECT_TRUE(ui->presentations.empty());
}

// A sign-in is no request of the session that is owed a renewal: turned away as expired, it fails
// at once and ends that session as any expiry does, however the renewal would have gone.
TEST_F(ExpiredWhileOwedTest, ASignInTurnedAwayAsExpiredFailsAtOnceWithoutARenewal) {
  owe();
  answer("Authc", ResultCode::SessionInvalid, QVariant(), QStringLiteral("登录信息已失效"), 1);
  Probe probe;
  WebService::sharedInstance().asyncLoginWithvcode(
      QStringLiteral("123456"), QString(), [&](const LoginResponse&) { probe.add("success"); }, probe.failure());
  ASSERT_TRUE(probe.runMainUntil(1));
  flowtest::settleReplies();
  EXPECT_EQ(probe.names(), QStringList{"failure"});
  EXPECT_EQ(probe.at(0).error.code, ResultCode::SessionInvalid);
  const auto authc = server->control().requests("Authc");
  ASSERT_EQ(authc.size(), 1u) << "a renewal went out";
  EXPECT_EQ(authc[0].params.value("vcode").toString(), QStringLiteral("123456"));
  EXPECT_FALSE(UseLoginManagerd::isLogin());
  EXPECT_EQ(ui->presentations.size(), 1u);
  EXPECT_EQ(changes.probe.names(), (QStringList{"started", "kept"}));
}

// The requests waiting for the renewal belong to the session it renews: when that session ends
// (signed out, or another signed in), they fail at once, before the renewal's answer comes, and
// are not sent again; the session after it stays.
TEST_F(ExpiredWhileOwedTest, ARequestWaitingForTheRenewalFailsAsSoonAsTheSessionEnds) {
  struct Case {
    const char* name;
    bool signInAgain;
  };
  const Case cases[] = {{"signed out", false}, {"another number signed in", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseLoginManagerd::setToLogoutWithoutRequest();
    SessionRenewal::sharedInstance().resetForTesting();
    owe();
    flowtest::AnswerGate& gate = holdAuthc();
    Probe list;
    WebService::sharedInstance().asyncReqeutMessageListPageNo(
        1, [&](const MessageListModel&, qint64, qint64, qint64) { list.add("success"); }, list.failure());
    ASSERT_TRUE(
        flowtest::waitUntil([&] { return gate.waiting() == 1 || list.size() > 0 || flowtest::workUnderWayEnded(); }));
    ASSERT_EQ(list.size(), 0u) << "did not wait for the renewal";
    ASSERT_EQ(gate.waiting(), 1) << "no renewal went out";
    ASSERT_EQ(server->control().requests("MessageList").size(), 1u);
    server->control().clearRequests();

    if (c.signInAgain) {
      signIn(QStringLiteral("13900139000"));
    } else {
      UseLoginManagerd::setToLogoutWithoutRequest();
    }
    const std::optional<QString> after = UserProfile::sharedInstance().accessToken();
    // The renewal's answer is still held; the session's end has told the requests waiting for it
    // at once, on the thread that ended it.
    ASSERT_EQ(list.size(), 1u) << "still waiting for the renewal of a session that ended";
    EXPECT_EQ(gate.waiting(), 1);
    // What its session's expiry said is nothing to the session after: it hears only that its own
    // has ended.
    EXPECT_EQ(list.names(), QStringList{"failure"});
    EXPECT_EQ(list.at(0).error.code, WebService::kSessionChangedCode);

    gate.open();
    flowtest::settleReplies();
    EXPECT_EQ(list.size(), 1u);
    EXPECT_TRUE(server->control().requests("MessageList").empty()) << "sent again";
    EXPECT_EQ(UserProfile::sharedInstance().accessToken(), after);
    EXPECT_TRUE(ui->presentations.empty());
    EXPECT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::None);
  }
}

// A request that goes in no session of its own (the code request, the sign-out) waits for the
// renewal as well when it is turned away as expired, and goes once more only in the session it
// went out in. Here the same number signed in again meanwhile, the server handed that sign-in the
// same token, and the new session's renewal renewed it before the old answer came: the request
// is not sent again with the renewed token of a session after its own.
TEST_F(ExpiredWhileOwedTest, AnUnboundRequestGoesOnceMoreOnlyInTheSessionItWentOutIn) {
  struct Case {
    const char* name;
    QString word;
    std::function<void(Probe&)> send;
  };
  const Case cases[] = {
      {"the code request", QStringLiteral("SmsVcode"),
       [](Probe& p) {
         WebService::sharedInstance().asyncGetVcode(
             QStringLiteral("13800138000"), 1, [&p](const QVariant&) { p.add("success"); }, p.failure());
       }},
      {"the sign-out", WebService::kSignOutCommand,
       [](Probe& p) { WebService::sharedInstance().loginoutSuccess(p.done(), p.failure()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseLoginManagerd::setToLogoutWithoutRequest();
    SessionRenewal::sharedInstance().resetForTesting();
    owe();
    gates_.push_back(std::make_unique<flowtest::AnswerGate>());
    flowtest::AnswerGate& late = *gates_.back();
    TestControl::Override expired =
        flowtest::answering(ResultCode::SessionInvalid, QStringLiteral("登录信息已失效"), QVariant(), 1);
    expired.hold = late.hold();
    server->control().setOverride(c.word, expired);
    Probe probe;
    c.send(probe);
    ASSERT_TRUE(flowtest::answersHeld(late));
    const quint64 wentOutIn = UserProfile::sharedInstance().sessionSerial();

    signInAgainWithTheSameToken(first);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(UserProfile::sharedInstance().sessionSerial(), wentOutIn);
    const size_t heard = changes.probe.size();
    SessionRenewal::sharedInstance().renew();
    ASSERT_TRUE(changes.waitFor(heard + 2));
    ASSERT_EQ(changes.probe.names().mid(int(heard)), (QStringList{"started", "renewed"}));
    const std::optional<QString> renewed = UserProfile::sharedInstance().accessToken();
    ASSERT_NE(renewed, first.accessToken);

    late.open();
    ASSERT_TRUE(probe.waitUntilReleased());
    flowtest::settleReplies();
    ASSERT_EQ(probe.names(), QStringList{"failure"});
    EXPECT_EQ(probe.at(0).error.code, WebService::kSessionChangedCode);
    EXPECT_EQ(server->control().requests(c.word).size(), 1u) << "sent again with the next session's token";
    EXPECT_EQ(UserProfile::sharedInstance().accessToken(), renewed);
    EXPECT_TRUE(UseLoginManagerd::isLogin());
    EXPECT_TRUE(ui->presentations.empty());
  }
}

// A sign-in takes the place of the session that was owed a renewal, even when the server hands it
// the same token again: nothing is owed any more, and the next request that succeeds renews nothing.
TEST_F(RenewalTest, ASignInWithTheSameTokenLeavesNoRenewalOwed) {
  const LoginResponse first = signIn();
  flowtest::ClosedPort closed;
  ASSERT_NE(closed.port(), 0);
  WebService::sharedInstance().setServerAddress(closed.baseUrl());
  Changes changes;
  SessionRenewal::sharedInstance().renew();
  ASSERT_TRUE(changes.waitFor(2));
  ASSERT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::Owed);
  WebService::sharedInstance().setServerAddress(server->baseUrl());

  signInAgainWithTheSameToken(first);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::None);

  EXPECT_EQ(home().name, QStringLiteral("success"));
  flowtest::settleReplies();
  EXPECT_EQ(server->control().requests("Authc").size(), 1u) << "the sign-in's session was renewed";
  EXPECT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::None);
  EXPECT_EQ(changes.probe.names(), (QStringList{"started", "kept"}));
}

// A renewal answered with a success that holds no session is a sign-in reply that failed: the
// renewal stays owed, and that reply does not count as the request that pays it.
TEST_F(RenewalTest, ARenewalReplyWithoutASessionDoesNotStartAnotherRenewal) {
  const LoginResponse first = signIn();
  answer("Authc", ResultCode::Ok, QVariantMap(), QStringLiteral("ok"), 1);
  Changes changes;
  SessionRenewal::sharedInstance().renew();
  ASSERT_TRUE(changes.waitFor(2));
  flowtest::settleReplies();
  EXPECT_EQ(changes.probe.names(), (QStringList{"started", "kept"}));
  EXPECT_EQ(server->control().requests("Authc").size(), 1u);
  EXPECT_EQ(SessionRenewal::sharedInstance().state(), SessionRenewal::State::Owed);
  EXPECT_EQ(UserProfile::sharedInstance().accessToken(), first.accessToken);
}

// Without a renewal owed, an expired reply ends the session at once, as it always did.
TEST_F(RenewalTest, WithNothingOwedAnExpiredReplyEndsTheSession) {
  signIn();
  server->withStore([](ServerStore& store) { store.expireAllSessions(); });
  EXPECT_EQ(home().error.code, 1006);
  ASSERT_TRUE(flowtest::waitUntil([&] { return !ui->presentations.empty() || flowtest::workUnderWayEnded(); }));
  ASSERT_EQ(ui->presentations.size(), 1u);
  EXPECT_TRUE(server->control().requests("Authc").empty());
  EXPECT_FALSE(UseLoginManagerd::isLogin());
}

}  // namespace
