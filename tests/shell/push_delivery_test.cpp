// A push from the stand-in server to the screen, over loopback: after sign-in the app binds, reports
// its channel and holds the push connection; what the server sends to the channel (or a message it
// adds for the user) shows as the home screen's banner and sets the badge; while the window is not
// active it also goes to the desktop's list; a dropped connection comes back without losing or
// repeating a push; with push switched off nothing is bound, and the settings' switch closes and
// opens the connection; after any sign-out nothing more of the account shows until a sign-in binds
// again; a failed bind goes again, and a channel the server forgot is bound anew, while the session
// lasts.
#include <algorithm>
#include <tuple>

#include "core/service/SessionRenewal.h"
#include "core/service/UseLoginManagerd.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/ApplicationState.h"
#include "platform/services/DesktopNotifications.h"
#include "platform/services/PushService.h"
#include "platform/services/RemoteNotifications.h"
#include "platform/ui/Button.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "shell/HomePushBanner.h"
#include "shell/MyBaiduPush.h"
#include "shell/SettingViewController.h"
#include "shell/SystemSetting.h"
#include "tests/shell/home_harness.h"

namespace hometest {
namespace {

class PushDeliveryTest : public HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    registerHomeRoutes();
    storeSession(0);
    answer(QStringLiteral("Home"), 0, homePayload(QStringLiteral("1"), QStringLiteral("2")));
    kit::RemoteNotifications::shared().resetForTesting();
    kit::DesktopNotifications::shared().clearHistory();
    received_ = kit::NotificationCenter::defaultCenter().observe(
        AppDelegate::kRemoteNotification, [this](const kit::Notification& n) { posted.push_back(n.userInfo); });
  }
  void TearDown() override {
    received_ = {};
    kit::ApplicationState::shared().setActive(true);
    kit::DesktopNotifications::shared().waitUntilSent();
    kit::DesktopNotifications::shared().clearHistory();
    HomePushBanner::setTapHandler({});
    HomeTest::TearDown();
    kit::RemoteNotifications::shared().resetForTesting();
  }

  // Launches signed in and waits until the binding is reported and the push connection is open.
  void launchBound() {
    SystemSetting::sharedInstance().reloadForTesting();
    launch();
    ASSERT_TRUE(waitForHome());
    ASSERT_TRUE(waitUntil([&] { return !server->pushBinding(kMobile).second.isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return kit::PushService::shared().isConnected(); }));
    channel = server->pushBinding(kMobile).first;
    ASSERT_EQ(channel, kit::PushService::shared().channelId());
    driver->settle();
  }

  // Until the report has failed `count` times (each failure says when it goes again), or the work
  // under way has ended with fewer: a try that was never sent, or sent after a pause other than the
  // one the test moved the clock by, fails at once.
  bool waitForReportFailures(const LogCapture& log, int count) {
    const QString failed = QStringLiteral("push channel report failed");
    waitUntil([&] { return log.count(failed) >= count || flowtest::workUnderWayEnded(); });
    return log.count(failed) >= count;
  }

  bool waitForBanner(const QString& text) {
    return waitUntil([&] { return HomePushBanner::current() && HomePushBanner::current()->text() == text; });
  }

  static QVariantMap alert(const QString& text, const QVariant& badge = QVariant()) {
    QVariantMap aps{{QStringLiteral("alert"), text}};
    if (badge.isValid()) aps.insert(QStringLiteral("badge"), badge);
    return {{QStringLiteral("aps"), aps}};
  }

  QString channel;
  std::vector<QVariantMap> posted;
  kit::ObserverHandle received_;
};

TEST_F(PushDeliveryTest, APushSentByTheServerShowsTheBannerAndSetsTheBadge) {
  launchBound();
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("您的流量即将用完"), 3)));
  ASSERT_TRUE(waitForBanner(QStringLiteral("您的流量即将用完")));
  EXPECT_EQ(kit::RemoteNotifications::shared().applicationIconBadgeNumber(), 3);
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], alert(QStringLiteral("您的流量即将用完"), 3));
  driver->settle();
  EXPECT_TRUE(driver->isShowing(QStringLiteral("您的流量即将用完")));
  // In front: nothing for the desktop's list.
  kit::DesktopNotifications::shared().waitUntilSent();
  EXPECT_TRUE(kit::DesktopNotifications::shared().history().empty());
  // The tap leads to the message centre.
  ASSERT_TRUE(driver->tap(*HomePushBanner::current()->tapArea()));
  driver->settle();
  EXPECT_EQ(topScreen(), routed.back());
  EXPECT_EQ(routed.back()->route, Routing::Route::Messages);
}

TEST_F(PushDeliveryTest, AMessageAddedOnTheServerArrivesAsABanner) {
  launchBound();
  InterfaceServer::NewMessage message;
  message.mobile = kMobile;
  message.title = QStringLiteral("30M流量包已到账");
  bool pushed = false;
  ASSERT_TRUE(server->addMessage(message, &pushed).has_value());
  ASSERT_TRUE(pushed);
  ASSERT_TRUE(waitForBanner(QStringLiteral("30M流量包已到账")));
  EXPECT_GE(kit::RemoteNotifications::shared().applicationIconBadgeNumber(), 1);
}

TEST_F(PushDeliveryTest, WhileTheWindowIsNotActiveThePushAlsoGoesToTheDesktopList) {
  launchBound();
  kit::ApplicationState::shared().setActive(false);
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("后台收到的推送"))));
  ASSERT_TRUE(waitForBanner(QStringLiteral("后台收到的推送")));
  kit::DesktopNotifications::shared().waitUntilSent();
  const auto history = kit::DesktopNotifications::shared().history();
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].body, QStringLiteral("后台收到的推送"));
}

TEST_F(PushDeliveryTest, ADroppedConnectionComesBackWithoutLosingOrRepeatingAPush) {
  launchBound();
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("first"))));
  ASSERT_TRUE(waitForBanner(QStringLiteral("first")));
  // The network drops; the server sends before the app is back.
  server->dropPushStreams(channel);
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("while away"))));
  ASSERT_TRUE(waitForBanner(QStringLiteral("while away")));
  EXPECT_EQ(kit::PushService::shared().connectionCount(), 2);
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("after"))));
  ASSERT_TRUE(waitForBanner(QStringLiteral("after")));
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_EQ(posted[1], alert(QStringLiteral("while away")));
}

// A new user's stored session goes to the home page without renewing, straight from the home
// screen's loading, before the rest of the start-up: the bind it asks for still gets through.
TEST_F(PushDeliveryTest, ANewUsersSessionBindsAtLaunch) {
  UserProfile::sharedInstance().setIsNewUser(1);
  launchBound();
  EXPECT_EQ(UserProfile::sharedInstance().isNewUser(), 1) << "a home reply without a pop-up keeps the flag";
  EXPECT_EQ(requests(QStringLiteral("CustomerPushAccountPost")).size(), 1u);
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("新用户的推送"))));
  EXPECT_TRUE(waitForBanner(QStringLiteral("新用户的推送")));
}

// The settings' push switch: off closes the connection and nothing of a push shows any more;
// on registers and binds again.
TEST_F(PushDeliveryTest, ThePushSwitchClosesTheConnectionAndOpensItAgain) {
  launchBound();
  Routing::sharedInstance().push(centreNavigation(), Routing::Target{Routing::Route::Settings, {}}, false);
  driver->settle();
  auto settings = std::dynamic_pointer_cast<SettingViewController>(topScreen());
  ASSERT_TRUE(settings);
  auto pushSwitch =
      std::dynamic_pointer_cast<kit::Switch>(settings->tableView()->cellForRow(kit::IndexPath(0, 0))->accessoryView());
  ASSERT_TRUE(pushSwitch && pushSwitch->isOn());

  ASSERT_TRUE(driver->tap(*pushSwitch));
  driver->settle();
  EXPECT_FALSE(kit::PushService::shared().isConnected()) << "the connection closed";
  EXPECT_EQ(kit::PushService::shared().connectionCount(), 0);
  // A payload that still reaches the app shows nothing: no banner, badge or desktop notice.
  kit::ApplicationState::shared().setActive(false);
  kit::RemoteNotifications::shared().receiveRemoteNotification(alert(QStringLiteral("关闭后"), 4));
  driver->settle();
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(kit::RemoteNotifications::shared().applicationIconBadgeNumber(), 0);
  kit::DesktopNotifications::shared().waitUntilSent();
  EXPECT_TRUE(kit::DesktopNotifications::shared().history().empty());
  kit::ApplicationState::shared().setActive(true);

  ASSERT_TRUE(driver->tap(*pushSwitch));
  driver->settle();
  ASSERT_TRUE(waitUntil([&] { return requests(QStringLiteral("CustomerPushAccountPost")).size() >= 2; }));
  EXPECT_EQ(requests(QStringLiteral("CustomerPushAccountPost")).size(), 2u);
  ASSERT_TRUE(waitUntil([&] { return kit::PushService::shared().isConnected(); }));
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("打开后"), 2)));
  ASSERT_TRUE(waitUntil([&] { return posted.size() >= 1; }));
  EXPECT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0], alert(QStringLiteral("打开后"), 2));
  EXPECT_EQ(kit::RemoteNotifications::shared().applicationIconBadgeNumber(), 2);
}

// ---- Sign-outs ----

class PushSignOutTest;

struct SignOut {
  const char* name;
  // Up to the last step, and the step that signs out.
  void (*prepare)(PushSignOutTest& test);
  void (*signOut)(PushSignOutTest& test);
  // Whether the server hears of it ("Logout").
  bool serverHears;
  // Whether the session ends at the server too (heard, or expired there): its channel then takes
  // nothing more of the account.
  bool sessionEndsAtServer;
};

class PushSignOutTest : public PushDeliveryTest, public ::testing::WithParamInterface<SignOut> {
public:
  using PushDeliveryTest::answer;
  using PushDeliveryTest::centreNavigation;
  using PushDeliveryTest::driver;
  using PushDeliveryTest::homeScreen;
  using PushDeliveryTest::server;
  using PushDeliveryTest::waitUntil;
};

// The previous user's private message must not reach the next person at the computer: the banner
// up at the sign-out goes with it, the stream closes, and what is sent for the account meanwhile
// shows neither then nor after the next sign-in, whose binding shows what is sent from then on.
TEST_P(PushSignOutTest, AfterASignOutNothingOfTheAccountShowsUntilASignInBindsAgain) {
  const SignOut& way = GetParam();
  launchBound();
  way.prepare(*this);
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("B的私人消息"))));
  ASSERT_TRUE(waitForBanner(QStringLiteral("B的私人消息")));
  const size_t shownBefore = posted.size();

  way.signOut(*this);
  ASSERT_TRUE(waitUntil([&] { return signInPresented(); }));
  ASSERT_FALSE(UseLoginManagerd::isLogin());
  driver->idle();
  EXPECT_EQ(HomePushBanner::current(), nullptr);
  EXPECT_FALSE(driver->isShowing(QStringLiteral("B的私人消息"))) << "the banner stayed over the sign-in screen";
  EXPECT_FALSE(kit::PushService::shared().isConnected());
  EXPECT_EQ(kit::PushService::shared().connectionCount(), 0);
  EXPECT_EQ(server->pushBinding(kMobile).first.isEmpty(), way.serverHears);

  // Sent while signed out: to the device's channel, and a message for the account.
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("退出后发往设备的"))));
  InterfaceServer::NewMessage message;
  message.mobile = kMobile;
  message.title = QStringLiteral("退出后的私人消息");
  bool pushed = false;
  ASSERT_TRUE(server->addMessage(message, &pushed).has_value());
  EXPECT_EQ(pushed, !way.sessionEndsAtServer);

  // Signed in again (the expiry's text over the window goes by itself first): bound anew.
  const size_t reports = requests(QStringLiteral("CustomerPushAccountPost")).size();
  driver->advance(3);
  driver->settle();
  signInOnScreen(kMobile);
  ASSERT_TRUE(waitUntil([&] {
    return requests(QStringLiteral("CustomerPushAccountPost")).size() > reports &&
           kit::PushService::shared().isConnected();
  }));
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("重新登录后的推送"))));
  ASSERT_TRUE(waitForBanner(QStringLiteral("重新登录后的推送")));
  // Payloads come in order: what was sent before would have come first.
  ASSERT_GT(posted.size(), shownBefore);
  EXPECT_EQ(std::vector<QVariantMap>(posted.begin() + std::ptrdiff_t(shownBefore), posted.end()),
            std::vector<QVariantMap>{alert(QStringLiteral("重新登录后的推送"))});
}

// The ways a session ends: the settings' sign-out, which the server hears, and two it never hears.
void openSignOutQuestion(PushSignOutTest& test) {
  Routing::sharedInstance().push(test.centreNavigation(), Routing::Target{Routing::Route::Settings, {}}, false);
  test.driver->settle();
  ASSERT_TRUE(test.driver->tapText(QStringLiteral("退出登录")));
  test.driver->settle();
}
void confirmSignOut(PushSignOutTest& test) {
  ASSERT_TRUE(test.driver->tapText(QStringLiteral("确定")));
  ASSERT_TRUE(test.waitUntil([] { return !UseLoginManagerd::isLogin(); }));
  flowtest::settleReplies();
  test.driver->advance(SettingViewController::kSignInDelaySeconds + 0.1);
}
void expireAtServer(PushSignOutTest& test) {
  test.server->withStore([](ServerStore& store) { store.expireAllSessions(); });
  // The home page's own reply, which then hears so.
  test.server->control().clearOverride(QStringLiteral("Home"));
}
void requestHome(PushSignOutTest& test) { test.homeScreen()->request(); }
void refuseTheNextRenewal(PushSignOutTest& test) {
  test.answer(QStringLiteral("Authc"), 1006, QVariant(), QStringLiteral("登录信息已失效"), 1);
}
void renew(PushSignOutTest&) { SessionRenewal::sharedInstance().renew(); }

INSTANTIATE_TEST_SUITE_P(Ways, PushSignOutTest,
                         ::testing::Values(SignOut{"settings", openSignOutQuestion, confirmSignOut, true, true},
                                           SignOut{"expired_session", expireAtServer, requestHome, false, true},
                                           SignOut{"refused_renewal", refuseTheNextRenewal, renew, false, false}),
                         [](const ::testing::TestParamInfo<SignOut>& info) { return std::string(info.param.name); });

// However the session is cleared, the binding goes with it before the call returns: the stream
// closes, a banner up goes, and the next sign-in binds afresh. The form that names no session is
// the one for a stored token without a user record; the other clears the session an answer was
// about.
TEST_F(PushDeliveryTest, EachFormOfClearingTheSessionGivesUpTheBinding) {
  struct Case {
    const char* name;
    void (*clear)();
  };
  const Case cases[] = {
      {"no session named", [] { UseLoginManagerd::setToLogoutWithoutRequest(); }},
      {"the session held",
       [] { ASSERT_TRUE(UseLoginManagerd::setToLogoutWithoutRequest(UserProfile::sharedInstance().sessionSerial())); }},
  };
  launchBound();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("会话中的推送"))));
    ASSERT_TRUE(waitForBanner(QStringLiteral("会话中的推送")));
    c.clear();
    EXPECT_FALSE(UseLoginManagerd::isLogin());
    EXPECT_FALSE(kit::PushService::shared().isConnected());
    EXPECT_TRUE(kit::PushService::shared().channelId().isEmpty());
    driver->idle();
    EXPECT_FALSE(HomePushBanner::current()) << "the banner stayed";
    // Signed in again (and bound) for the next case.
    storeSession(0);
    MyBaiduPush::sharedInstance().bind();
    ASSERT_TRUE(waitUntil([&] { return kit::PushService::shared().isConnected(); }));
  }
}

// A sign-in over a session, with no sign-out before it, ends that session as a sign-out does: a
// banner of its push goes, and its stream closes before the new session binds.
TEST_F(PushDeliveryTest, ASignInOverASessionTakesItsBannerAndStreamAway) {
  launchBound();
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("上一个会话的推送"))));
  ASSERT_TRUE(waitForBanner(QStringLiteral("上一个会话的推送")));
  storeSession(0);
  driver->idle();
  EXPECT_FALSE(HomePushBanner::current()) << "the banner of the session before stayed";
  EXPECT_FALSE(kit::PushService::shared().isConnected());
}

// A session that takes another's place without a sign-out (a sign-in over it) does not keep the
// stream the other's report opened: it is closed until this session's own report is accepted.
TEST_F(PushDeliveryTest, AStreamOfTheSessionBeforeClosesUntilTheNewReportIsAccepted) {
  launchBound();
  storeSession(0);
  auto& held = holdAnswers(QStringLiteral("CustomerPushAccountPost"));
  MyBaiduPush::sharedInstance().bind();
  EXPECT_FALSE(kit::PushService::shared().isConnected());
  ASSERT_TRUE(waitUntil([&] { return held.waiting() == 1; }));
  EXPECT_FALSE(kit::PushService::shared().isConnected());
  held.open();
  ASSERT_TRUE(waitUntil([&] { return kit::PushService::shared().isConnected(); }));
  ASSERT_TRUE(server->sendPush(channel, alert(QStringLiteral("新会话的推送"))));
  EXPECT_TRUE(waitForBanner(QStringLiteral("新会话的推送")));
}

// A report that keeps failing is tried again only while its session lasts: after a sign-out the
// pause ends without a report, and no stream opens.
TEST_F(PushDeliveryTest, ASignOutEndsTheTriesOfAFailingReport) {
  TestControl::Override busy;
  busy.httpStatus = 503;
  server->control().setOverride(QStringLiteral("CustomerPushAccountPost"), busy);
  LogCapture log;
  launch();
  ASSERT_TRUE(waitForHome());
  ASSERT_TRUE(waitForReportFailures(log, 1));
  EXPECT_TRUE(log.contains(QStringLiteral("(again in 1 s)")));
  driver->advance(MyBaiduPush::reportPauseSeconds(1));
  ASSERT_TRUE(waitForReportFailures(log, 2));
  EXPECT_TRUE(log.contains(QStringLiteral("(again in 2 s)")));
  EXPECT_FALSE(kit::PushService::shared().isConnected());
  // A server that does not answer says nothing about the channel: the same one is reported again.
  EXPECT_FALSE(log.contains(QStringLiteral("binding anew")));
  const auto tries = requests(QStringLiteral("CustomerPushAccountPost"));
  ASSERT_EQ(tries.size(), 2u);
  EXPECT_EQ(tries[1].params.value(QStringLiteral("channel")), tries[0].params.value(QStringLiteral("channel")));

  UseLoginManagerd::setToLogoutWithoutRequest();
  const size_t reports = requests(QStringLiteral("CustomerPushAccountPost")).size();
  driver->advance(MyBaiduPush::kLongestReportPause);
  flowtest::settleReplies();
  EXPECT_EQ(requests(QStringLiteral("CustomerPushAccountPost")).size(), reports);
  EXPECT_FALSE(kit::PushService::shared().isConnected());
}

// ---- A channel the service forgot, a bind that failed ----

class PushRebind;

// How the first try of the session's binding fails.
struct Failure {
  const char* name;
  // Launches signed in and makes one step fail; the failure has been heard when it returns.
  void (*fail)(PushRebind& test);
  // The start of the line that says so, and that the step goes again after a pause.
  const char* logged;
};

void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.name; }

// How the session ends while the step waits for its next try.
struct Ending {
  const char* name;
  void (*end)(PushRebind& test);
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class PushRebind : public PushDeliveryTest {
public:
  using PushDeliveryTest::channel;
  using PushDeliveryTest::holdAnswers;
  using PushDeliveryTest::launch;
  using PushDeliveryTest::launchBound;
  using PushDeliveryTest::server;
  using PushDeliveryTest::storeSession;
  using PushDeliveryTest::waitForHome;
  using PushDeliveryTest::waitUntil;

  // The server forgets the channel, as it does when it makes room for other devices' channels: a
  // report of it is refused as an unknown channel, its stream as an unknown one.
  void forgetChannel(const QString& id) {
    server->withStore(
        [&](ServerStore& store) { store.db().run("DELETE FROM push_channels WHERE channel_id = ?", {id}); });
  }

  // The channel the first try bound; empty when no bind got through.
  QString first;
  // What the app logs from before its launch on.
  LogCapture log;

protected:
  [[nodiscard]] virtual const Failure& failure() const = 0;
  // The line that says the failed step goes again after `seconds`.
  [[nodiscard]] bool triesAgainIn(int seconds) const {
    const QString start = QString::fromUtf8(failure().logged);
    const QString pause = QStringLiteral("(again in %1 s)").arg(seconds);
    const QStringList lines = log.lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& line) { return line.contains(start) && line.endsWith(pause); });
  }
  [[nodiscard]] size_t reports() const { return requests(QStringLiteral("CustomerPushAccountPost")).size(); }
};

class PushRebindTest : public PushRebind, public ::testing::WithParamInterface<Failure> {
protected:
  [[nodiscard]] const Failure& failure() const override { return GetParam(); }
};

class PushRebindEndTest : public PushRebind, public ::testing::WithParamInterface<std::tuple<Failure, Ending>> {
protected:
  [[nodiscard]] const Failure& failure() const override { return std::get<0>(GetParam()); }
  [[nodiscard]] const Ending& ending() const { return std::get<1>(GetParam()); }
};

// Bound, then the channel forgotten before the server heard the report.
void forgottenBeforeItsReport(PushRebind& test) {
  auto& held = test.holdAnswers(QStringLiteral("CustomerPushAccountPost"));
  test.launch();
  ASSERT_TRUE(test.waitForHome());
  ASSERT_TRUE(flowtest::answersHeld(held));
  test.first = kit::PushService::shared().channelId();
  ASSERT_FALSE(test.first.isEmpty());
  test.forgetChannel(test.first);
  held.open();
  flowtest::settleReplies();
}
// Reported and streaming, then the channel forgotten and the stream dropped: its reconnect finds
// no such channel.
void forgottenWhileStreaming(PushRebind& test) {
  test.launchBound();
  test.first = test.channel;
  test.forgetChannel(test.first);
  test.server->dropPushStreams(test.first);
  ASSERT_TRUE(test.waitUntil([&] { return test.log.contains(QStringLiteral("(giving up)")); }));
  flowtest::settleReplies();
}
// The service answers the first bind with an error.
void aBindThatFails(PushRebind& test) {
  TestControl::Override busy;
  busy.httpStatus = 503;
  busy.httpBody = R"({"error":"busy"})";
  busy.times = 1;
  test.server->control().setOverride(QStringLiteral("PushBind"), busy);
  test.launch();
  ASSERT_TRUE(test.waitForHome());
  flowtest::settleReplies();
}

void signOut(PushRebind&) { UseLoginManagerd::setToLogoutWithoutRequest(); }
void signInOverTheSession(PushRebind& test) { test.storeSession(0); }

// However the first try failed, the step goes again after the pause, a forgotten channel by a new
// bind, and the session ends up with a channel the server took and a stream that brings its pushes.
TEST_P(PushRebindTest, TheSessionBindsAgainAndGetsItsPushes) {
  failure().fail(*this);
  ASSERT_TRUE(triesAgainIn(1)) << "no try again was scheduled";
  EXPECT_FALSE(kit::PushService::shared().isConnected());
  const size_t before = reports();

  driver->advance(MyBaiduPush::reportPauseSeconds(1));
  flowtest::settleReplies();
  ASSERT_GT(reports(), before) << "the binding was not tried again";
  const QString bound = kit::PushService::shared().channelId();
  ASSERT_FALSE(bound.isEmpty());
  EXPECT_NE(bound, first) << "the forgotten channel was reported again";
  EXPECT_EQ(
      requests(QStringLiteral("CustomerPushAccountPost")).back().params.value(QStringLiteral("channel")).toString(),
      bound);
  ASSERT_EQ(server->pushBinding(kMobile).first, bound);
  EXPECT_EQ(MyBaiduPush::sharedInstance().channelId(), bound);
  ASSERT_TRUE(waitUntil([&] { return kit::PushService::shared().isConnected(); }));
  ASSERT_TRUE(server->sendPush(bound, alert(QStringLiteral("重新绑定后的推送"))));
  EXPECT_TRUE(waitForBanner(QStringLiteral("重新绑定后的推送")));
}

// A session that ends while the step waits for its next try ends the tries: nothing is bound or
// reported for it any more, and no stream opens.
TEST_P(PushRebindEndTest, ASessionEndedDuringThePauseBindsNoMore) {
  failure().fail(*this);
  ASSERT_TRUE(triesAgainIn(1)) << "no try again was scheduled";
  ending().end(*this);
  const size_t before = reports();
  driver->advance(MyBaiduPush::kLongestReportPause);
  flowtest::settleReplies();
  EXPECT_EQ(reports(), before);
  EXPECT_TRUE(kit::PushService::shared().channelId().isEmpty()) << "bound again for the ended session";
  EXPECT_FALSE(kit::PushService::shared().isConnected());
}

const Failure kFailures[] = {
    {"forgotten_before_its_report", forgottenBeforeItsReport, "push channel unknown to the server"},
    {"forgotten_while_streaming", forgottenWhileStreaming, "push channel stream refused"},
    {"bind_fails", aBindThatFails, "push channel not bound"},
};

INSTANTIATE_TEST_SUITE_P(Ways, PushRebindTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Ways, PushRebindEndTest,
                         ::testing::Combine(::testing::ValuesIn(kFailures),
                                            ::testing::Values(Ending{"sign_out", signOut},
                                                              Ending{"sign_in_over_it", signInOverTheSession})),
                         [](const ::testing::TestParamInfo<std::tuple<Failure, Ending>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// ---- Another number after an expiry ----

// How the server meets the next number's channel report.
enum class Report { Fails, Held, Answered };

struct AfterExpiry {
  const char* name;
  Report report;
};

void PrintTo(const AfterExpiry& way, std::ostream* out) { *out << way.name; }

class PushAfterExpiryTest : public PushDeliveryTest, public ::testing::WithParamInterface<AfterExpiry> {
protected:
  const QString other = QStringLiteral("13900139000");

  // A message for the number, added at the server (which pushes it to the channel that number
  // reported, if it still has one).
  void messageFor(const QString& mobile, const QString& title) {
    InterfaceServer::NewMessage message;
    message.mobile = mobile;
    message.title = title;
    ASSERT_TRUE(server->addMessage(message).has_value());
  }
  [[nodiscard]] size_t reportsFrom(const QString& mobile) const {
    size_t n = 0;
    for (const auto& report : requests(QStringLiteral("CustomerPushAccountPost"))) {
      n += report.params.value(QStringLiteral("mobile")).toString() == mobile ? 1 : 0;
    }
    return n;
  }
};

// The first number's session expires at the server, which the app learns from a home reply: the
// sign-in screen. Another number signs in on the same device, and the server keeps sending the
// first number's messages to the channel until the other's report takes it. Whether that report
// fails for a while, waits at the server or is answered at once, the channel's stream opens only
// once it has been taken: nothing of the first number shows, and the other's own message does.
TEST_P(PushAfterExpiryTest, AMessageForTheExpiredNumberNeverShowsForTheNext) {
  const AfterExpiry& way = GetParam();
  openAccount(other);
  storeSession(0);
  launchBound();
  server->withStore([](ServerStore& store) { store.expireAllSessions(); });
  server->control().clearOverride(QStringLiteral("Home"));
  homeScreen()->request();
  ASSERT_TRUE(waitUntil([&] { return signInPresented() && !UseLoginManagerd::isLogin(); }));
  EXPECT_FALSE(kit::PushService::shared().isConnected());

  LogCapture log;
  flowtest::AnswerGate* held = nullptr;
  if (way.report == Report::Fails) {
    TestControl::Override broken;
    broken.httpStatus = 500;
    server->control().setOverride(QStringLiteral("CustomerPushAccountPost"), broken);
  } else if (way.report == Report::Held) {
    held = &holdAnswers(QStringLiteral("CustomerPushAccountPost"));
  }
  const size_t heard = posted.size();
  // (The expiry's text over the window goes by itself first.)
  driver->advance(3);
  driver->settle();
  signInOnScreen(other);
  ASSERT_TRUE(waitUntil([&] { return reportsFrom(other) >= 1; }));
  if (way.report == Report::Fails) {
    // Tried again after a pause that grows.
    ASSERT_TRUE(waitForReportFailures(log, 1));
    EXPECT_TRUE(log.contains(QStringLiteral("(again in 1 s)")));
    driver->advance(MyBaiduPush::reportPauseSeconds(1));
    ASSERT_TRUE(waitForReportFailures(log, 2));
    EXPECT_TRUE(log.contains(QStringLiteral("(again in 2 s)")));
    EXPECT_EQ(reportsFrom(other), 2u);
  } else if (held) {
    ASSERT_TRUE(waitUntil([&] { return held->waiting() == 1; }));
  }

  // Sent for the first number while the other's report is not through (after it, on the server).
  messageFor(kMobile, QStringLiteral("先前号码的私人消息"));
  if (way.report != Report::Answered) {
    EXPECT_FALSE(kit::PushService::shared().isConnected()) << "the stream opened before the report was accepted";
    // The report goes through: the server answers again, or lets the held answer go.
    if (held) {
      held->open();
    } else {
      server->control().clearOverride(QStringLiteral("CustomerPushAccountPost"));
      driver->advance(MyBaiduPush::reportPauseSeconds(2));
    }
  }
  ASSERT_TRUE(waitUntil([&] {
    return server->pushBinding(other).first == channel && kit::PushService::shared().isConnected() &&
           server->pushStreams(channel) == 1;
  }));
  messageFor(other, QStringLiteral("新号码的消息"));
  ASSERT_TRUE(waitForBanner(QStringLiteral("新号码的消息")));
  // Pushes come in order: one for the first number would have come before.
  driver->idle();
  ASSERT_GE(posted.size(), heard);
  ASSERT_EQ(posted.size() - heard, 1u);
  EXPECT_EQ(posted.back().value(QStringLiteral("aps")).toMap().value(QStringLiteral("alert")).toString(),
            QStringLiteral("新号码的消息"));
}

INSTANTIATE_TEST_SUITE_P(Reports, PushAfterExpiryTest,
                         ::testing::Values(AfterExpiry{"failing", Report::Fails}, AfterExpiry{"held", Report::Held},
                                           AfterExpiry{"answered", Report::Answered}),
                         [](const ::testing::TestParamInfo<AfterExpiry>& info) {
                           return std::string(info.param.name);
                         });

TEST(PushReportPause, DoublesFromASecondUpToAMinute) {
  const std::pair<int, double> cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {6, 32}, {7, 60}, {8, 60}, {1000, 60}};
  for (const auto& [failures, seconds] : cases) {
    EXPECT_DOUBLE_EQ(MyBaiduPush::reportPauseSeconds(failures), seconds) << failures;
  }
}

TEST_F(PushDeliveryTest, WithPushSwitchedOffNothingIsBoundOrReported) {
  const PreferenceGuard pushOff(SystemSetting::kIsAllowPushNotify, false);
  LogCapture log;
  launch();
  ASSERT_TRUE(waitForHome());
  ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("push channel not bound")); }));
  EXPECT_FALSE(kit::PushService::shared().isConnected());
  flowtest::settleReplies();
  EXPECT_TRUE(requests(QStringLiteral("CustomerPushAccountPost")).empty());
  EXPECT_TRUE(server->pushBinding(kMobile).first.isEmpty());
}

}  // namespace
}  // namespace hometest
