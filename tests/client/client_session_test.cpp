// Sign-in, sign-out and the expired session: what the client writes into the profile, the
// notification it posts, the order of the failure callback and the expiry handler, and a handler
// of its own for each reply that reports the expiry.
#include <QFile>

#include "core/model/ResultCode.h"
#include "core/service/UseLoginManagerd.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "server/ServerStore.h"
#include "tests/client/ClientHarness.h"
#include "tests/support/AnswerGate.h"
#include "tests/support/ServerOverrides.h"
#include "tests/support/Settle.h"
#include "tests/support/Wait.h"

using namespace clienttest;

namespace {

QVariantMap storedProfile() {
  return kit::PropertyList::readFile(UserProfile::sharedInstance().filePath()).value_or(QVariant()).toMap();
}

// ---- Sign-in ("Authc") ----

TEST_F(ClientTest, SignInFillsTheProfileAndLaterRequestsCarryTheNewToken) {
  const LoginResponse response = signIn(QStringLiteral("13900001234"));
  UserProfile& profile = UserProfile::sharedInstance();
  ASSERT_TRUE(response.accessToken.has_value());
  EXPECT_EQ(profile.accessToken(), response.accessToken);
  EXPECT_EQ(profile.mobile(), QStringLiteral("13900001234"));
  ASSERT_TRUE(profile.userInfo());
  EXPECT_EQ(*profile.userInfo(), response.userInfo);
  EXPECT_EQ(profile.inviteCode(), response.inviteCode);
  EXPECT_EQ(profile.mobiPrefix(), response.mobiPrefix);
  EXPECT_EQ(profile.unicPrefix(), response.unicPrefix);
  EXPECT_EQ(profile.cdmaPrefix(), response.cdmaPrefix);
  EXPECT_EQ(profile.ipPrefix(), response.ipPrefix);
  EXPECT_EQ(profile.isNewUser(), 1);  // the stand-in made this user just now
  EXPECT_EQ(profile.ios_status(), response.sysConfigList.ios_status);

  // Written through, except the in-memory status.
  const QVariantMap file = storedProfile();
  EXPECT_EQ(file.value("accessToken").toString(), *response.accessToken);
  EXPECT_EQ(file.value("userInfo").toMap().value("secret").toString(), response.userInfo.secret);
  EXPECT_FALSE(file.contains("ios_status"));

  Probe probe;
  WebService::sharedInstance().asyncHomePageWithisNew(
      1, [&](const homeModel&) { probe.add("success"); }, probe.failure());
  ASSERT_TRUE(probe.waitFor(1));
  EXPECT_EQ(probe.at(0).name, QStringLiteral("success")) << probe.at(0).error.description.toStdString();
  const auto home = server->control().requests("Home");
  ASSERT_EQ(home.size(), 1u);
  EXPECT_EQ(home[0].token, *response.accessToken);
  EXPECT_EQ(home[0].params.value("accessToken").toString(), *response.accessToken);
  EXPECT_EQ(home[0].params.value("mobile").toString(), QStringLiteral("13900001234"));
}

TEST_F(ClientTest, SilentSignInWithTheStoredSecret) {
  const LoginResponse first = signIn();
  Probe probe;
  WebService::sharedInstance().asyncLoginWithvcode(
      QStringLiteral(""), first.userInfo.secret, [&](const LoginResponse& r) { probe.add("success", *r.accessToken); },
      probe.failure());
  ASSERT_TRUE(probe.waitFor(1));
  ASSERT_EQ(probe.at(0).name, QStringLiteral("success"));
  EXPECT_EQ(UserProfile::sharedInstance().accessToken(), probe.at(0).value.toString());
  EXPECT_NE(probe.at(0).value.toString(), *first.accessToken);
  EXPECT_EQ(UserProfile::sharedInstance().isNewUser(), 0);
}

TEST_F(ClientTest, SignInReplyThatDoesNotFitLeavesTheProfileAsItWas) {
  UserProfile& profile = UserProfile::sharedInstance();
  profile.setAccessToken(QStringLiteral("old-token"));
  profile.setMobile(QStringLiteral("13800138000"));
  QVariantMap reply = modelFixture("LoginResponse");
  reply.remove("userInfo");
  answer("Authc", 0, reply);

  Probe probe;
  WebService::sharedInstance().asyncLoginWithvcode(
      "123456", "", [&](const LoginResponse&) { probe.add("success"); }, probe.failure());
  ASSERT_TRUE(probe.waitFor(1));
  EXPECT_EQ(probe.names(), QStringList{"failure"});
  EXPECT_EQ(profile.accessToken(), QStringLiteral("old-token"));
  EXPECT_FALSE(profile.userInfo());
  EXPECT_EQ(profile.inviteCode(), std::nullopt);
}

// A success without a session in it (a gateway's or a broken server's "{}") must not take the
// place of the session the profile holds: the sign-in fails as an unreadable reply, which keeps it.
TEST_F(ClientTest, ASignInReplyWithoutASessionFailsAndKeepsTheStoredOne) {
  const LoginResponse first = signIn();
  UserProfile& profile = UserProfile::sharedInstance();
  const auto storedUser = profile.userInfo();
  const QVariantMap full = modelFixture("LoginResponse");
  QVariantMap noSecret = full;
  QVariantMap user = noSecret.value("userInfo").toMap();
  user.remove("secret");
  noSecret.insert("userInfo", user);
  QVariantMap noToken = full;
  noToken.remove("accessToken");
  QVariantMap blankToken = full;
  blankToken.insert("accessToken", " ");
  const std::pair<const char*, QVariant> payloads[] = {
      {"no payload", QVariant()}, {"an empty payload", QVariantMap()}, {"a text", QStringLiteral("ok")},
      {"no token", noToken},      {"a blank token", blankToken},       {"no secret", noSecret},
  };
  for (const auto& [name, payload] : payloads) {
    for (const QString& code : {QString(), QStringLiteral("123456")}) {
      SCOPED_TRACE(std::string(name) + (code.isEmpty() ? " (renewal)" : " (sign-in with a code)"));
      answer("Authc", 0, payload);
      Probe probe;
      WebService::sharedInstance().asyncLoginWithvcode(
          code, code.isEmpty() ? first.userInfo.secret : QString(), [&](const LoginResponse&) { probe.add("success"); },
          probe.failure());
      ASSERT_TRUE(probe.waitFor(1));
      ASSERT_EQ(probe.at(0).name, QStringLiteral("failure"));
      const kit::Error error = probe.at(0).error;
      EXPECT_EQ(error.code, WebService::kUnreadableReplyCode);
      EXPECT_EQ(error.description, QStringLiteral("返回数据错误"));
      EXPECT_TRUE(SessionRenewal::failureKeepsSession(error));
      EXPECT_EQ(profile.accessToken(), first.accessToken);
      EXPECT_EQ(profile.mobile(), first.userInfo.mobile);
      ASSERT_TRUE(profile.userInfo());
      EXPECT_EQ(*profile.userInfo(), *storedUser);
      EXPECT_EQ(storedProfile().value("accessToken").toString(), first.accessToken.value_or(QString()));
    }
  }
}

// ---- Sign-out ("Logout") ----

TEST_F(ClientTest, LogoutPostsItsNotificationOnTheWorkerBeforeSuccess) {
  signIn();
  Probe probe;
  kit::ObserverHandle observer = kit::NotificationCenter::defaultCenter().observe(
      WebService::kLogoutNotification, [&](const kit::Notification&) { probe.add("notification"); });
  WebService::sharedInstance().loginoutSuccess(probe.done(), probe.failure());
  ASSERT_TRUE(probe.waitFor(2));
  EXPECT_EQ(probe.names(), (QStringList{"notification", "success"}));
  EXPECT_FALSE(probe.at(0).onMainThread);
  // The client does not clear the session itself: that is the caller's step.
  EXPECT_TRUE(UseLoginManagerd::isLogin());
}

TEST_F(ClientTest, FailedLogoutPostsNothingAndKeepsTheSession) {
  signIn();
  answer("Logout", 9999, QVariant(), "服务器繁忙");
  Probe probe;
  kit::ObserverHandle observer = kit::NotificationCenter::defaultCenter().observe(
      WebService::kLogoutNotification, [&](const kit::Notification&) { probe.add("notification"); });
  LogCapture log;
  UseLoginManagerd::loginOutrequestWithBlock(probe.event("finished"));
  ASSERT_TRUE(flowtest::waitUntil([&] { return log.count("responseData: ") >= 1; }));
  EXPECT_EQ(log.count("responseData: "), 1);
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(probe.size(), 0u);
  EXPECT_TRUE(UseLoginManagerd::isLogin());
}

TEST_F(ClientTest, LogoutWithoutNetworkKeepsTheSession) {
  signIn();
  const QString address = server->baseUrl();
  HttpTransport::closeIdleConnections();
  server->stop();
  LogCapture log;
  UseLoginManagerd::loginOutrequest();
  ASSERT_TRUE(flowtest::waitUntil([&] { return log.count("failed with error: ") >= 2; }));
  EXPECT_EQ(log.count("failed with error: "), 2);
  EXPECT_TRUE(UseLoginManagerd::isLogin());
  Q_UNUSED(address);
}

TEST_F(ClientTest, SessionManagerSignsOutAndClearsTheLocalSession) {
  signIn();
  kit::UserDefaults::standard().setObject(QVariantList{1, 2}, "MsgReadArray");
  Probe probe;
  UseLoginManagerd::logoutWithFinish(probe.event("finished"));
  ASSERT_TRUE(probe.waitFor(1));
  EXPECT_FALSE(probe.at(0).onMainThread);
  EXPECT_FALSE(UseLoginManagerd::isLogin());
  EXPECT_FALSE(UserProfile::sharedInstance().userInfo());
  EXPECT_FALSE(kit::UserDefaults::standard().objectForKey("MsgReadArray").isValid());
  // The server ended the session too.
  EXPECT_EQ(server->control().requests("Logout").size(), 1u);
}

// Whatever ends an account (a sign-out, the server's word that the session expired, or a sign-in
// over the session, of another number or the same one) clears the same stored keys and counts of
// it, in memory and on disk; what belongs to the device or is kept by number stays. A sign-in's
// own reply counts the new account's unread messages: that count is the one kept.
TEST_F(ClientTest, EverySignOutAndEverySignInOverASessionClearsTheSameStoredKeys) {
  const QString first = QStringLiteral("13800138000");
  const QString next = QStringLiteral("13900139000");
  struct Path {
    const char* name;
    std::function<void()> run;
    std::optional<QString> signedIn;  // who is signed in after it
  };
  // The stand-in counts three unread messages for every number: the unread count after a sign-in.
  constexpr qint64 kUnreadOfTheNext = 3;
  const Path paths[] = {
      {"the settings' sign-out",
       [] {
         Probe probe;
         UseLoginManagerd::logoutWithFinish(probe.event("finished"));
         ASSERT_TRUE(probe.waitFor(1));
       },
       std::nullopt},
      {"an expired session",
       [this] {
         answer("Home", ResultCode::SessionInvalid, QVariant(), QStringLiteral("登录已失效"), 1);
         Probe probe;
         WebService::sharedInstance().asyncHomePageWithisNew(
             0, [&](const homeModel&) { probe.add("success"); }, probe.failure());
         ASSERT_TRUE(probe.waitUntilReleased());
         kit::RunLoop::main().runUntilIdle();
       },
       std::nullopt},
      {"a sign-in of another number over the session", [&] { signIn(next); }, next},
      {"a sign-in of the same number over the session", [&] { signIn(first); }, first},
  };
  // The keys of the session, those named here and any the session manager lists.
  QStringList sessionKeys{QStringLiteral("MsgDeleArray"), QStringLiteral("MsgReadArray"),
                          QStringLiteral("PopAdAddress")};
  for (const QString& key : UseLoginManagerd::kSessionDefaultsKeys) {
    if (!sessionKeys.contains(key)) sessionKeys << key;
  }
  const QStringList deviceKeys{QStringLiteral("首页滚动"), QStringLiteral("isAllowPushNotify"),
                               QStringLiteral("SearchHistory")};
  kit::UserDefaults& defaults = kit::UserDefaults::standard();
  UserProfile& profile = UserProfile::sharedInstance();
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    signIn(first);
    for (const QString& key : sessionKeys) defaults.setObject(QVariantList{QStringLiteral("of ") + first}, key);
    for (const QString& key : deviceKeys) defaults.setObject(QStringLiteral("kept"), key);
    profile.setMsgCount_dan(7);
    profile.setMsgCount_qun(4);
    profile.setUnReadMessageCount(1);

    path.run();
    const qint64 unread = path.signedIn ? kUnreadOfTheNext : 0;

    for (const QString& key : sessionKeys) EXPECT_FALSE(defaults.objectForKey(key).isValid()) << key.toStdString();
    for (const QString& key : deviceKeys) EXPECT_EQ(defaults.stringForKey(key), "kept") << key.toStdString();
    EXPECT_EQ(profile.msgCount_dan(), unread);
    EXPECT_EQ(profile.msgCount_qun(), 0);
    EXPECT_EQ(profile.unReadMessageCount(), 0);
    EXPECT_EQ(profile.mobile(), path.signedIn);
    EXPECT_EQ(UseLoginManagerd::isLogin(), path.signedIn.has_value());
    // And the next start agrees.
    kit::UserDefaults::resetForTesting();
    for (const QString& key : sessionKeys) EXPECT_FALSE(defaults.objectForKey(key).isValid()) << key.toStdString();
    const QVariantMap file = storedProfile();
    EXPECT_EQ(file.value("msgCount_dan").toLongLong(), unread);
    EXPECT_EQ(file.value("msgCount_qun").toLongLong(), 0);
    EXPECT_EQ(file.value("unReadMessageCount"), QVariant(false));
    EXPECT_EQ(file.value("mobile").toString(), path.signedIn.value_or(QString()));
  }
}

// The sign-out's answer is late: meanwhile the session ended otherwise and the user signed in again
// (with another number, or the same one). That newer session, its record and its lists stay.
TEST_F(ClientTest, ALateSignOutAnswerLeavesTheSessionSignedInAfterIt) {
  const std::pair<QString, QString> rounds[] = {{QStringLiteral("13800138000"), QStringLiteral("13900139000")},
                                                {QStringLiteral("13700137000"), QStringLiteral("13700137000")}};
  for (const auto& [first, again] : rounds) {
    SCOPED_TRACE(again.toStdString());
    signIn(first);
    flowtest::AnswerGate gate;
    server->control().setOverride("Logout", flowtest::heldBy(gate, 1));
    UseLoginManagerd::logoutWithFinish(nullptr);
    ASSERT_TRUE(flowtest::answersHeld(gate));

    // The answer the sign-out gets (a success, or for the number signed in again an expired
    // session) is about the session before.
    UseLoginManagerd::setToLogoutWithoutRequest();
    const LoginResponse second = signIn(again);
    kit::UserDefaults::standard().setObject(QVariantList{1, 2}, "MsgReadArray");
    gate.open();
    flowtest::settleReplies();

    UserProfile& profile = UserProfile::sharedInstance();
    EXPECT_EQ(profile.accessToken(), second.accessToken);
    EXPECT_EQ(profile.mobile(), again);
    ASSERT_TRUE(profile.userInfo());
    EXPECT_EQ(profile.userInfo()->secret, second.userInfo.secret);
    EXPECT_EQ(storedProfile().value("accessToken").toString(), second.accessToken.value_or(QString()));
    EXPECT_EQ(kit::UserDefaults::standard().objectForKey("MsgReadArray").toList(), (QVariantList{1, 2}));
    EXPECT_TRUE(ui->overlays.empty());
    EXPECT_TRUE(ui->presentations.empty());
    UseLoginManagerd::setToLogoutWithoutRequest();
  }
}

// ---- The expired session (1006 and 1008) ----

TEST_F(ClientTest, ExpiredSessionFailsFirstThenClearsAndPresentsOnTheMainQueue) {
  signIn();
  kit::UserDefaults::standard().setObject(QStringLiteral("http://127.0.0.1/ad.png"), "PopAdAddress");
  UserProfile::sharedInstance().setInviteCode(QStringLiteral("INV1"));
  server->withStore([](ServerStore& store) { store.expireAllSessions(); });

  Probe probe;
  WebService::sharedInstance().asyncHomePageWithisNew(
      0, [&](const homeModel&) { probe.add("success"); },
      // Holds the probe's token, so that waitUntilReleased waits for this request too.
      [&, token = probe.failure()](const kit::Error& error) {
        // The handler has not run yet: it is queued after us.
        probe.add("failure", UseLoginManagerd::isLogin(), error);
      });
  ASSERT_TRUE(probe.waitFor(1));
  const Probe::Event failure = probe.at(0);
  EXPECT_EQ(failure.name, QStringLiteral("failure"));
  EXPECT_FALSE(failure.onMainThread);
  EXPECT_EQ(failure.error.code, 1006);
  EXPECT_TRUE(failure.value.toBool());
  EXPECT_TRUE(ui->presentations.empty());

  // The handler is queued before the request lets its callbacks go: then one turn runs it.
  ASSERT_TRUE(probe.waitUntilReleased());
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(ui->order, (std::vector<QString>{"overlay", "present"}));
  ASSERT_EQ(ui->presentations.size(), 1u);
  EXPECT_EQ(ui->overlays, std::vector<QString>{QStringLiteral("您的账号可能在其它设备上登录或超时")});
  EXPECT_FALSE(ui->presentations[0].presenter);  // over the window's root screen
  EXPECT_FALSE(ui->presentations[0].callbacks.success);
  EXPECT_FALSE(UseLoginManagerd::isLogin());
  EXPECT_FALSE(kit::UserDefaults::standard().objectForKey("PopAdAddress").isValid());
  EXPECT_EQ(UserProfile::sharedInstance().inviteCode(), QStringLiteral("INV1"));
}

TEST_F(ClientTest, EachExpiredReplyRunsAHandlerOfItsOwn) {
  signIn();
  answer("Home", 1008, QVariant(), "会话超时");
  Probe probe;
  constexpr int kRequests = 8;
  for (int i = 0; i < kRequests; ++i) {
    WebService::sharedInstance().asyncHomePageWithisNew(
        0, [&](const homeModel&) { probe.add("success"); }, probe.failure());
  }
  // The main loop does not run while the replies come in, so every handler is pending at once.
  ASSERT_TRUE(probe.waitFor(kRequests));
  for (const auto& event : probe.events()) EXPECT_EQ(event.error.code, 1008);
  // Each handler is queued before its request lets its callbacks go.
  ASSERT_TRUE(probe.waitUntilReleased());
  kit::RunLoop::main().runUntilIdle();
  // Nothing merges them: each shows the text and asks for the sign-in screen (the platform
  // refuses a second one over the first, see the shell's test).
  std::vector<QString> expected;
  for (int i = 0; i < kRequests; ++i) {
    expected.push_back(QStringLiteral("overlay"));
    expected.push_back(QStringLiteral("present"));
  }
  EXPECT_EQ(ui->order, expected);
  EXPECT_EQ(ui->overlays, std::vector<QString>(kRequests, QStringLiteral("您的账号可能在其它设备上登录或超时")));
  EXPECT_FALSE(UseLoginManagerd::isLogin());

  // A later expired reply, while a sign-in screen is up, still tells the user why.
  UserProfile::sharedInstance().setAccessToken(QStringLiteral("t2"));
  Probe later;
  WebService::sharedInstance().asyncHomePageWithisNew(
      0, [&](const homeModel&) { later.add("success"); }, later.failure());
  ASSERT_TRUE(later.waitFor(1));
  ASSERT_TRUE(later.waitUntilReleased());
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(ui->overlays.size(), size_t(kRequests + 1));
  EXPECT_EQ(ui->presentations.size(), size_t(kRequests + 1));
  EXPECT_FALSE(UseLoginManagerd::isLogin());
}

TEST_F(ClientTest, ExpiryWithoutARegisteredShellStillClearsTheSession) {
  SessionUI::registerShared(nullptr);
  signIn();
  answer("Home", 1006, QVariant(), "登录已失效");
  Probe probe;
  WebService::sharedInstance().asyncHomePageWithisNew(
      0, [&](const homeModel&) { probe.add("success"); }, probe.failure());
  ASSERT_TRUE(probe.waitFor(1));
  ASSERT_TRUE(probe.waitUntilReleased());
  kit::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(UseLoginManagerd::isLogin());
}

// ---- One session rule for every request: commands and uploads ----

QByteArray avatarPng() {
  QFile file(flowtest::fixturePath(QStringLiteral("client/avatar.png")));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

// A request of each kind the client sends, and the word the stand-in records it under.
struct RequestKind {
  const char* name;
  QString word;
  void (*send)(Probe& probe);
};

const RequestKind kRequestKinds[] = {
    {"a command", QStringLiteral("Home"),
     [](Probe& p) {
       WebService::sharedInstance().asyncHomePageWithisNew(
           0, [&p](const homeModel&) { p.add("success"); }, p.failure());
     }},
    {"the avatar upload", QStringLiteral("AvatarUpload"),
     [](Probe& p) {
       WebService::sharedInstance().submmitUserHeaderImg(
           avatarPng(), [&p](const QVariant&) { p.add("success"); }, p.failure());
     }},
    {"the form upload", QStringLiteral("AvatarUpload"),
     [](Probe& p) {
       WebService::sharedInstance().asyncUpdateImageWithImageType(
           1, avatarPng(), [&p](qint64, const QString&) { p.add("success"); }, p.failure());
     }},
};

// Stores a session the stand-in still knows in the profile, as a sign-in of that number does.
void storeSession(const LoginResponse& signedIn) {
  UseLoginManagerd::replaceSession(std::nullopt, [&](UserProfile& profile) {
    profile.setMobile(signedIn.userInfo.mobile);
    profile.setUserInfo(std::make_shared<const UserInfo>(signedIn.userInfo));
    profile.setAccessToken(signedIn.accessToken);
  });
}

// A request asked for in one session that has not gone by the time that session ends (it waits
// here behind the profile's lock, which it takes to read its session and token as it goes) does
// not go in the next one, with the next user's token: nothing reaches the server, and the caller
// hears only that the session changed.
TEST_F(ClientTest, ARequestAskedInASessionThatEndedBeforeItWentIsNotSent) {
  const LoginResponse other = signIn(QStringLiteral("13900139000"));
  for (const RequestKind& kind : kRequestKinds) {
    SCOPED_TRACE(kind.name);
    signIn(QStringLiteral("13800138000"));
    Probe probe;
    UserProfile::sharedInstance().performAtomically([&](UserProfile&) {
      kind.send(probe);
      storeSession(other);
    });
    ASSERT_TRUE(probe.waitUntilReleased());
    ASSERT_EQ(probe.names(), QStringList{"failure"});
    EXPECT_EQ(probe.at(0).error.code, WebService::kSessionChangedCode);
    EXPECT_TRUE(server->control().requests(kind.word).empty()) << "sent with the other number's token";
    kit::RunLoop::main().runUntilIdle();
    EXPECT_EQ(UserProfile::sharedInstance().accessToken(), other.accessToken);
    EXPECT_TRUE(ui->presentations.empty());
  }
}

// The server's word that the session expired ends it whichever request it answers: the failure
// first, then the text over the window and the sign-in screen. An upload's "登录已失效" is no
// mere failure of the upload that leaves the user signed in.
TEST_F(ClientTest, AnExpiredAnswerToAnyRequestEndsTheSession) {
  for (const RequestKind& kind : kRequestKinds) {
    SCOPED_TRACE(kind.name);
    signIn();
    ui->overlays.clear();
    ui->presentations.clear();
    answer(kind.word, ResultCode::SessionInvalid, QVariant(), QStringLiteral("登录已失效,请重新登录"), 1);
    Probe probe;
    kind.send(probe);
    ASSERT_TRUE(probe.waitUntilReleased());
    ASSERT_EQ(probe.names(), QStringList{"failure"});
    EXPECT_EQ(probe.at(0).error.code, ResultCode::SessionInvalid);
    EXPECT_EQ(probe.at(0).error.description, QStringLiteral("登录已失效,请重新登录"));
    kit::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(UseLoginManagerd::isLogin());
    EXPECT_EQ(ui->overlays, std::vector<QString>{WebService::kSessionExpiredText});
    EXPECT_EQ(ui->presentations.size(), 1u);
  }
}

// Two requests of one session are turned away as expired, the second answer read only after the
// first one's handler ended the session: the user reads the text once and gets one sign-in
// screen, and the second request hears that its session changed.
TEST_F(ClientTest, AnExpiredAnswerReadAfterAnEarlierOneEndedTheSessionEndsNothingAgain) {
  signIn();
  flowtest::AnswerGate gate;
  TestControl::Override late =
      flowtest::answering(ResultCode::SessionInvalid, QStringLiteral("登录已失效"), QVariant(), 1);
  late.hold = gate.hold();
  server->control().setOverride("MessageList", late);
  Probe second;
  WebService::sharedInstance().asyncReqeutMessageListPageNo(
      1, [&](const MessageListModel&, qint64, qint64, qint64) { second.add("success"); }, second.failure());
  ASSERT_TRUE(flowtest::answersHeld(gate));

  answer("Home", ResultCode::SessionInvalid, QVariant(), QStringLiteral("登录已失效"), 1);
  Probe first;
  WebService::sharedInstance().asyncHomePageWithisNew(
      0, [&](const homeModel&) { first.add("success"); }, first.failure());
  ASSERT_TRUE(first.waitUntilReleased());
  kit::RunLoop::main().runUntilIdle();
  ASSERT_FALSE(UseLoginManagerd::isLogin());
  ASSERT_EQ(ui->presentations.size(), 1u);

  gate.open();
  ASSERT_TRUE(second.waitUntilReleased());
  kit::RunLoop::main().runUntilIdle();
  ASSERT_EQ(second.names(), QStringList{"failure"});
  EXPECT_EQ(second.at(0).error.code, WebService::kSessionChangedCode);
  EXPECT_EQ(ui->overlays, std::vector<QString>{WebService::kSessionExpiredText});
  EXPECT_EQ(ui->presentations.size(), 1u);
}

// ---- Presenting the sign-in screen ----

TEST_F(ClientTest, PresentInCtrlHandsTheScreenItsCallbacks) {
  Probe probe;
  UseLoginManagerd::presentInCtrl(
      nullptr, [&](const LoginResponse&) { probe.add("success"); }, [&] { probe.add("cancel"); },
      [&](const kit::Error&) { probe.add("failure"); });
  ASSERT_EQ(ui->presentations.size(), 1u);
  auto& callbacks = ui->presentations[0].callbacks;
  callbacks.failure(kit::Error("d", 1, "x"));
  callbacks.success(LoginResponse{});
  callbacks.cancel();
  EXPECT_EQ(probe.names(), (QStringList{"failure", "success", "cancel"}));

  // All callbacks may be unset; the screen still comes.
  UseLoginManagerd::presentInCtrl(nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(ui->presentations.size(), 2u);
  EXPECT_FALSE(ui->presentations[1].callbacks.success);
  EXPECT_FALSE(ui->presentations[1].callbacks.cancel);
  EXPECT_FALSE(ui->presentations[1].callbacks.failure);
}

TEST_F(ClientTest, CheckToLoginWhileSignedInAnswersFromTheStoreOnALaterTurn) {
  const LoginResponse signedIn = signIn();
  UserProfile::sharedInstance().setInviteCode(QStringLiteral("INV2"));
  // The sign-in's changes of the user record are told on a turn of their own: let them go first.
  kit::RunLoop::main().runUntilIdle();
  ASSERT_EQ(kit::RunLoop::main().pendingCount(), 0u);

  UseLoginManagerd::checkToLoginWithBaseController(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(kit::RunLoop::main().pendingCount(), 0u);

  Probe probe;
  std::optional<LoginResponse> given;
  UseLoginManagerd::checkToLoginWithBaseController(
      nullptr,
      [&](const LoginResponse& r) {
        given = r;
        probe.add("success");
      },
      nullptr, nullptr);
  EXPECT_EQ(probe.size(), 0u);  // not in the same turn
  kit::RunLoop::main().runUntilIdle();
  ASSERT_EQ(probe.size(), 1u);
  EXPECT_TRUE(probe.at(0).onMainThread);
  EXPECT_EQ(given->userInfo, signedIn.userInfo);
  EXPECT_EQ(given->accessToken, signedIn.accessToken);
  EXPECT_EQ(given->inviteCode, std::nullopt);
  EXPECT_TRUE(ui->presentations.empty());
}

TEST_F(ClientTest, CheckToLoginWhileSignedOutPresentsAndRelaysOnLaterTurns) {
  Probe probe;
  UseLoginManagerd::checkToLoginWithBaseController(
      nullptr, [&](const LoginResponse& r) { probe.add("success", r.isNew); }, [&] { probe.add("cancel"); },
      [&](const kit::Error& e) { probe.add("failure", QVariant(), e); });
  ASSERT_EQ(ui->presentations.size(), 1u);
  auto& callbacks = ui->presentations[0].callbacks;
  LoginResponse response{};
  response.isNew = 1;
  callbacks.success(response);
  callbacks.failure(kit::Error("d", 1102, "验证码错误"));
  callbacks.cancel();
  EXPECT_EQ(probe.size(), 0u);
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(probe.names(), (QStringList{"success", "failure", "cancel"}));
  EXPECT_EQ(probe.at(0).value.toLongLong(), 1);
  EXPECT_EQ(probe.at(1).error.code, 1102);

  // Unset callbacks give unset relays.
  UseLoginManagerd::checkToLoginWithBaseController(nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(ui->presentations.size(), 2u);
  EXPECT_FALSE(ui->presentations[1].callbacks.success);
}

}  // namespace
