// The stored session through outages and through sign-ins that the home screen did not ask for:
// a renewal that gets no answer about the session keeps it, says why on the home screen and is
// tried again; a refusal still signs out; the drawers work while the renewal waits; and whoever
// presented the sign-in screen, the home screen loads the signed-in subscriber's data and binds
// the push channel for them.

#include "core/model/ResultCode.h"
#include "core/service/SessionRenewal.h"
#include "core/service/UseLoginManagerd.h"
#include "platform/host/HostWindow.h"
#include "platform/services/PushService.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "server/ServerStore.h"
#include "shell/HomePopupContainer.h"
#include "shell/HomePushBanner.h"
#include "shell/HomeRingView.h"
#include "shell/HomeSessionBar.h"
#include "shell/LoginViewController.h"
#include "shell/Message_ViewController.h"
#include "shell/SessionUIImpl.h"
#include "tests/shell/home_harness.h"
#include "tests/support/DroppingPort.h"
#include "tests/support/ServerOverrides.h"

namespace hometest {
namespace {

const QString kRetry = QStringLiteral("重试");
const QString kOtherMobile = QStringLiteral("13900139000");

// What the profile holds of the session.
struct StoredSession {
  std::optional<QString> token;
  QString secret;
  std::optional<QString> mobile;
  friend bool operator==(const StoredSession&, const StoredSession&) = default;
};

StoredSession storedSession() {
  UserProfile& profile = UserProfile::sharedInstance();
  const auto user = profile.userInfo();
  return StoredSession{profile.accessToken(), user ? user->secret : QString(), profile.mobile()};
}

class HomeSessionTest : public HomeTest {
protected:
  void TearDown() override {
    HomeTest::TearDown();
    // After the client has let go of it.
    dropping_.reset();
  }

  std::unique_ptr<flowtest::DroppingPort> dropping_;
};

// ---- A renewal that gets no answer about the session ----

struct Outage {
  const char* name;
  // Makes the renewal fail, and ends that.
  void (*begin)(HomeSessionTest& test);
  void (*end)(HomeSessionTest& test);
  // What the home screen says.
  const char* text;
};

class HomeOutageTest : public HomeSessionTest, public ::testing::WithParamInterface<Outage> {
public:
  // For the table's functions.
  using HomeSessionTest::answer;
  using HomeSessionTest::dropping_;
  using HomeSessionTest::server;
  using HomeSessionTest::serverDown;
  using HomeSessionTest::serverUp;
};

TEST_P(HomeOutageTest, TheStoredSessionStaysTheReasonShowsAndARetryRenewsItOnceTheServerAnswers) {
  const Outage& outage = GetParam();
  storeSession(0);
  const StoredSession before = storedSession();
  ASSERT_TRUE(before.token);
  // A later start: the profile comes from its file.
  UserProfile::resetForTesting();
  outage.begin(static_cast<HomeOutageTest&>(*this));

  launch();
  const QString text = QString::fromUtf8(outage.text);
  ASSERT_TRUE(waitUntil([&] { return driver->isShowing(kRetry) || signInPresented(); }));
  driver->settle();
  ASSERT_FALSE(signInPresented()) << "signed out";
  ASSERT_TRUE(driver->isShowing(text)) << driver->visibleTexts().join('|').toStdString();
  EXPECT_EQ(storedSession(), before);
  EXPECT_TRUE(driver->isShowing(kRetry));
  EXPECT_EQ(homeOverlay(), nullptr);
  settleReplies();
  EXPECT_TRUE(requests(QStringLiteral("Home")).empty());

  // A retry while the cause lasts shows that it runs, however soon it fails: the progress over
  // the page, the strip in place with its button off. Then the same reason again, and the
  // session is still kept.
  const size_t authcBefore = requests(QStringLiteral("Authc")).size();
  const std::shared_ptr<kit::Button> retry = homeScreen()->sessionBar()->retryButton();
  ASSERT_TRUE(driver->tapText(kRetry));
  ASSERT_TRUE(waitUntil([] { return SessionRenewal::sharedInstance().state() == SessionRenewal::State::Owed; }));
  settleReplies();
  driver->idle();
  EXPECT_NE(homeOverlay(), nullptr) << "no sign that the retry ran";
  EXPECT_TRUE(driver->isShowing(kRetry));
  EXPECT_FALSE(retry->isEnabled());
  driver->advance(1);
  driver->settle();
  EXPECT_EQ(homeOverlay(), nullptr);
  EXPECT_TRUE(driver->isShowing(text)) << driver->visibleTexts().join('|').toStdString();
  EXPECT_TRUE(retry->isEnabled());
  EXPECT_FALSE(signInPresented());
  EXPECT_EQ(storedSession(), before);
  // The stand-in server heard the second try when it was there to hear it.
  EXPECT_EQ(requests(QStringLiteral("Authc")).size(), authcBefore == 0 ? 0u : authcBefore + 1);

  // Back: the retry renews with the stored secret, and the home data loads.
  outage.end(static_cast<HomeOutageTest&>(*this));
  server->control().clearRequests();
  ASSERT_TRUE(driver->tapText(kRetry));
  ASSERT_TRUE(waitForHome());
  driver->settle();
  const auto authc = requests(QStringLiteral("Authc"));
  ASSERT_EQ(authc.size(), 1u);
  EXPECT_EQ(authc[0].params.value(QStringLiteral("secret")).toString(), before.secret);
  EXPECT_EQ(authc[0].params.value(QStringLiteral("vcode")).toString(), QString());
  EXPECT_EQ(requests(QStringLiteral("Home")).size(), 1u);
  EXPECT_TRUE(UseLoginManagerd::isLogin());
  EXPECT_NE(UserProfile::sharedInstance().accessToken(), before.token);
  EXPECT_FALSE(driver->isShowing(text));
  EXPECT_FALSE(driver->isShowing(kRetry));
  EXPECT_FALSE(signInPresented());
}

INSTANTIATE_TEST_SUITE_P(
    Outages, HomeOutageTest,
    ::testing::Values(
        Outage{"nothing listens", [](HomeSessionTest& t) { static_cast<HomeOutageTest&>(t).serverDown(); },
               [](HomeSessionTest& t) { static_cast<HomeOutageTest&>(t).serverUp(); }, "未能连接到服务器。"},
        Outage{"the server drops the connection",
               [](HomeSessionTest& t) {
                 auto& test = static_cast<HomeOutageTest&>(t);
                 test.dropping_ = std::make_unique<flowtest::DroppingPort>();
                 ASSERT_NE(test.dropping_->port(), 0);
                 WebService::sharedInstance().setServerAddress(test.dropping_->baseUrl());
               },
               [](HomeSessionTest& t) { static_cast<HomeOutageTest&>(t).serverUp(); }, "网络连接已中断。"},
        Outage{"too many tries",
               [](HomeSessionTest& t) {
                 static_cast<HomeOutageTest&>(t).answer(QStringLiteral("Authc"), 1104, QVariant(),
                                                        QStringLiteral("操作过于频繁,请稍后再试"));
               },
               [](HomeSessionTest& t) {
                 static_cast<HomeOutageTest&>(t).server->control().clearOverride(QStringLiteral("Authc"));
               },
               "操作过于频繁,请稍后再试"},
        Outage{"the server is busy",
               [](HomeSessionTest& t) {
                 static_cast<HomeOutageTest&>(t).answer(QStringLiteral("Authc"), ResultCode::ServerFault, QVariant(),
                                                        QStringLiteral("服务器繁忙,请稍后再试"));
               },
               [](HomeSessionTest& t) {
                 static_cast<HomeOutageTest&>(t).server->control().clearOverride(QStringLiteral("Authc"));
               },
               "服务器繁忙,请稍后再试"},
        Outage{"the server answers with a code that does not void the session",
               [](HomeSessionTest& t) {
                 static_cast<HomeOutageTest&>(t).answer(QStringLiteral("Authc"), ResultCode::WrongImageCode, QVariant(),
                                                        QStringLiteral("验证失败"));
               },
               [](HomeSessionTest& t) {
                 static_cast<HomeOutageTest&>(t).server->control().clearOverride(QStringLiteral("Authc"));
               },
               "验证失败"},
        Outage{"the server answers with its error page",
               [](HomeSessionTest& t) {
                 static_cast<HomeOutageTest&>(t).server->control().setOverride(QStringLiteral("Authc"),
                                                                               flowtest::httpFailure(500));
               },
               [](HomeSessionTest& t) {
                 static_cast<HomeOutageTest&>(t).server->control().clearOverride(QStringLiteral("Authc"));
               },
               "无法连接到服务器,请检查网络或稍后再试"},
        Outage{"the server says the request is not authorised",
               [](HomeSessionTest& t) {
                 static_cast<HomeOutageTest&>(t).server->control().setOverride(QStringLiteral("Authc"),
                                                                               flowtest::httpFailure(401));
               },
               [](HomeSessionTest& t) {
                 static_cast<HomeOutageTest&>(t).server->control().clearOverride(QStringLiteral("Authc"));
               },
               "无法连接到服务器,请检查网络或稍后再试"},
        Outage{"a body that is no reply",
               [](HomeSessionTest& t) {
                 static_cast<HomeOutageTest&>(t).server->control().setOverride(QStringLiteral("Authc"),
                                                                               flowtest::brokenBody());
               },
               [](HomeSessionTest& t) {
                 static_cast<HomeOutageTest&>(t).server->control().clearOverride(QStringLiteral("Authc"));
               },
               "返回数据错误"},
        Outage{"a page that is no reply",
               [](HomeSessionTest& t) {
                 static_cast<HomeOutageTest&>(t).server->control().setOverride(QStringLiteral("Authc"),
                                                                               flowtest::httpFailure(200));
               },
               [](HomeSessionTest& t) {
                 static_cast<HomeOutageTest&>(t).server->control().clearOverride(QStringLiteral("Authc"));
               },
               "返回数据错误"},
        Outage{"the renewal's reply carries no session",
               [](HomeSessionTest& t) {
                 static_cast<HomeOutageTest&>(t).answer(QStringLiteral("Authc"), 0, QVariantMap());
               },
               [](HomeSessionTest& t) {
                 static_cast<HomeOutageTest&>(t).server->control().clearOverride(QStringLiteral("Authc"));
               },
               "返回数据错误"},
        Outage{"a gateway answers in JSON",
               [](HomeSessionTest& t) {
                 TestControl::Override gateway = flowtest::httpFailure(502);
                 gateway.httpBody = R"({"message":"Bad Gateway"})";
                 static_cast<HomeOutageTest&>(t).server->control().setOverride(QStringLiteral("Authc"), gateway);
               },
               [](HomeSessionTest& t) {
                 static_cast<HomeOutageTest&>(t).server->control().clearOverride(QStringLiteral("Authc"));
               },
               "无法连接到服务器,请检查网络或稍后再试"}),
    [](const ::testing::TestParamInfo<Outage>& info) {
      std::string name;
      for (const char* c = info.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return name;
    });

TEST_F(HomeSessionTest, TheFirstRequestThatSucceedsAfterAnOutageRenewsTheKeptSession) {
  storeSession(0);
  const StoredSession before = storedSession();
  serverDown();
  launch();
  ASSERT_TRUE(waitUntil([&] { return driver->isShowing(kRetry); }));
  driver->settle();
  ASSERT_TRUE(UseLoginManagerd::isLogin());

  // The server is back; the user asks for the figures ("流量校准"), with the session it kept. The
  // figures come, and the renewal they bring about is held at the server: the strip stays while
  // that renewal runs, its button off, as for a retry.
  serverUp();
  flowtest::AnswerGate& renewal = holdAnswers(QStringLiteral("Authc"));
  ASSERT_TRUE(driver->tapText(QStringLiteral("流量校准")));
  ASSERT_TRUE(waitForHome(1));
  ASSERT_TRUE(flowtest::answersHeld(renewal));
  driver->idle();
  EXPECT_TRUE(driver->isShowing(kRetry)) << "the strip went while the renewal it stands for runs";
  EXPECT_FALSE(homeScreen()->sessionBar()->retryButton()->isEnabled());
  renewal.open();
  ASSERT_TRUE(waitUntil([&] { return requests(QStringLiteral("Home")).size() >= 2; }));
  ASSERT_TRUE(waitForHome(2));
  settleReplies();
  driver->settle();
  EXPECT_EQ(requests(QStringLiteral("Authc")).size(), 1u);
  EXPECT_EQ(requests(QStringLiteral("Home")).front().params.value(QStringLiteral("accessToken")).toString(),
            before.token.value_or(QString()));
  EXPECT_NE(UserProfile::sharedInstance().accessToken(), before.token);
  EXPECT_FALSE(driver->isShowing(kRetry));
  EXPECT_FALSE(signInPresented());
}

// ---- The page under the strip ----

TEST_F(HomeSessionTest, TheStripTakesRoomAboveThePageWhichComesBackAsItWasWhenTheStripGoes) {
  storeSession(0);
  serverDown();
  launch();
  ASSERT_TRUE(waitUntil([&] { return driver->isShowing(kRetry) || signInPresented(); }));
  driver->settle();
  ASSERT_TRUE(driver->isShowing(kRetry));
  const auto home = homeScreen();
  const kit::View& view = *home->view();
  // Where a part of the page is on the screen's view (also where it is scrolled out of sight).
  const auto onView = [&](const std::shared_ptr<kit::View>& part) { return part->convertRect(part->bounds(), &view); };
  const double stripBottom = onView(home->sessionBar()).maxY();
  const double barTop = onView(home->baseBar()).minY();
  // Where the page's parts are on a page that never had the strip.
  const kit::Rect top = home->mainBGView()->frame();
  const kit::Rect blocks = home->SortEnterBG()->frame();

  // The page begins under the strip, not behind it.
  EXPECT_DOUBLE_EQ(onView(home->sessionBar()).minY(), 0);
  EXPECT_DOUBLE_EQ(onView(home->mainBGView()).minY(), stripBottom);
  // Scrolled to its end, the last row of blocks is clear of the tab bar.
  const kit::Point middle = driver->visibleRect(view).center();
  const kit::Point notch(0, kit::HostWindow::pointsPerWheelNotch());
  for (int i = 0; i < 10; ++i) driver->wheel(middle, notch);
  driver->settle();
  EXPECT_LE(onView(home->SortEnterBG()).maxY(), barTop) << "the last row stays under the tab bar";

  // Back at the top, five notches down; then the server is back and the retry renews: the strip
  // goes.
  for (int i = 0; i < 10; ++i) driver->wheel(middle, kit::Point(0, -notch.y));
  for (int i = 0; i < 5; ++i) driver->wheel(middle, notch);
  driver->settle();
  serverUp();
  ASSERT_TRUE(driver->tapText(kRetry));
  ASSERT_TRUE(waitForHome());
  settleReplies();
  driver->settle();
  ASSERT_FALSE(driver->isShowing(kRetry));
  // The page is where it is on a page that never had the strip: its top right under the
  // navigation bar, its blocks right above the tab bar, no gap; and the wheel does not move the
  // page that fits.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "when the strip went" : "after the wheel");
    EXPECT_DOUBLE_EQ(onView(home->mainBGView()).minY(), top.minY());
    EXPECT_DOUBLE_EQ(onView(home->SortEnterBG()).maxY(), blocks.maxY());
    for (int i = 0; i < 5; ++i) driver->wheel(middle, notch);
    driver->settle();
  }
}

// The token expired on the server while the app could not reach it; the secret still renews it.
TEST_F(HomeSessionTest, AnExpiredTokenIsRenewedWithTheSecretWhenTheMessagesOpenAfterAnOutage) {
  Message_ViewController::registerWithRouting();
  storeSession(0);
  const StoredSession before = storedSession();
  server->withStore([](ServerStore& store) { store.expireAllSessions(); });
  serverDown();
  launch();
  ASSERT_TRUE(waitUntil([&] { return driver->isShowing(kRetry) || signInPresented(); }));
  driver->settle();
  ASSERT_TRUE(driver->isShowing(kRetry));

  // The server is back; the user opens the messages instead of tapping "重试".
  serverUp();
  server->control().clearRequests();
  ASSERT_TRUE(driver->tapText(QStringLiteral("消息")));
  ASSERT_TRUE(waitUntil([&] { return requests(QStringLiteral("MessageList")).size() >= 2 || signInPresented(); }));
  ASSERT_FALSE(signInPresented()) << "signed out";
  ASSERT_TRUE(waitForHome());
  settleReplies();
  driver->settle();
  EXPECT_FALSE(signInPresented());
  EXPECT_TRUE(UseLoginManagerd::isLogin());
  EXPECT_EQ(storedSession().secret, before.secret);
  EXPECT_EQ(storedSession().mobile, before.mobile);
  EXPECT_NE(storedSession().token, before.token);
  const auto authc = requests(QStringLiteral("Authc"));
  ASSERT_EQ(authc.size(), 1u);
  EXPECT_EQ(authc[0].params.value(QStringLiteral("secret")).toString(), before.secret);
  // The list was asked for again with the renewed session, and the home data loaded with it.
  const auto lists = requests(QStringLiteral("MessageList"));
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[1].token, storedSession().token);
  EXPECT_EQ(requests(QStringLiteral("Home")).size(), 1u);
  EXPECT_FALSE(driver->isShowing(kRetry));
}

// ---- A renewal that the server refuses ----

struct Refusal {
  const char* name;
  void (*arrange)(HomeSessionTest& test);
};

class HomeRefusalTest : public HomeSessionTest, public ::testing::WithParamInterface<Refusal> {
public:
  using HomeSessionTest::answer;
};

TEST_P(HomeRefusalTest, ARefusedRenewalStillSignsOut) {
  storeSession(0);
  GetParam().arrange(*this);
  launch();
  ASSERT_TRUE(waitUntil([&] { return signInPresented(); }));
  settleReplies();
  driver->settle();
  EXPECT_EQ(requests(QStringLiteral("Authc")).size(), 1u);
  EXPECT_FALSE(UseLoginManagerd::isLogin());
  EXPECT_EQ(UserProfile::sharedInstance().userInfo(), nullptr);
  EXPECT_FALSE(driver->isShowing(kRetry));
  EXPECT_TRUE(requests(QStringLiteral("Home")).empty());
}

INSTANTIATE_TEST_SUITE_P(Refusals, HomeRefusalTest,
                         ::testing::Values(Refusal{"wrong_secret",
                                                   [](HomeSessionTest&) {
                                                     // The server's own refusal of a secret it does not know.
                                                     UserProfile& profile = UserProfile::sharedInstance();
                                                     UserInfo user = *profile.userInfo();
                                                     user.secret = QStringLiteral("not-the-secret");
                                                     profile.setUserInfo(std::make_shared<const UserInfo>(user));
                                                   }},
                                           Refusal{"session_invalid",
                                                   [](HomeSessionTest& t) {
                                                     static_cast<HomeRefusalTest&>(t).answer(
                                                         QStringLiteral("Authc"), ResultCode::SessionInvalid,
                                                         QVariant(), QStringLiteral("登录信息已失效"));
                                                   }},
                                           Refusal{"session_expired",
                                                   [](HomeSessionTest& t) {
                                                     static_cast<HomeRefusalTest&>(t).answer(
                                                         QStringLiteral("Authc"), ResultCode::SessionExpired,
                                                         QVariant(), QStringLiteral("登录已过期"));
                                                   }},
                                           Refusal{"secret_refused",
                                                   [](HomeSessionTest& t) {
                                                     static_cast<HomeRefusalTest&>(t).answer(
                                                         QStringLiteral("Authc"), ResultCode::SilentSignInRefused,
                                                         QVariant(), QStringLiteral("登录信息已失效,请重新登录"));
                                                   }}),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// ---- The drawers while the renewal waits ----

TEST_F(HomeSessionTest, TheDrawersWorkWhileTheRenewalWaitsAndStayOpenWhenItEnds) {
  storeSession(0);
  int lefts = 0;
  int rights = 0;
  Home_ViewController::setDrawerFactoriesForTesting(
      [&] {
        ++lefts;
        return std::make_shared<DrawerProbe>(QStringLiteral("left"));
      },
      [&] {
        ++rights;
        return std::make_shared<DrawerProbe>(QStringLiteral("right"));
      });
  flowtest::AnswerGate& renewal = holdAnswers(QStringLiteral("Authc"));
  launch();
  ASSERT_TRUE(waitUntil([&] { return renewal.waiting() == 1; }));
  driver->settle();
  ASSERT_NE(homeOverlay(), nullptr);

  // The menu button.
  ASSERT_TRUE(menuButton());
  ASSERT_TRUE(driver->tap(*menuButton()));
  driver->settle();
  EXPECT_EQ(drawer()->openSide(), kit::DrawerSide::Left);
  drawer()->closeDrawer(false);
  driver->settle();
  // A drag from the left edge across the waiting page.
  driver->swipe(kit::Point(4, 320), kit::Point(280, 320), 0.3);
  driver->settle();
  ASSERT_EQ(drawer()->openSide(), kit::DrawerSide::Left);
  const auto menu = drawer()->leftDrawerViewController();

  // The renewal ends while the menu is open: the home data loads and the menu stays as it is.
  renewal.open();
  ASSERT_TRUE(waitForHome());
  driver->settle();
  EXPECT_EQ(requests(QStringLiteral("Home")).size(), 1u);
  EXPECT_EQ(drawer()->openSide(), kit::DrawerSide::Left);
  EXPECT_EQ(drawer()->leftDrawerViewController(), menu);
  EXPECT_EQ(lefts, 1);
  EXPECT_EQ(rights, 1);
}

// ---- A sign-in that the home screen did not ask for ----

struct Signer {
  const char* name;
  // Who signs in on the screen that the expired session brought up.
  bool sameNumber;
};

class HomeResignTest : public HomeSessionTest, public ::testing::WithParamInterface<Signer> {};

TEST_P(HomeResignTest, ASignInAfterTheSessionExpiredReloadsHomeAndBindsPushForTheSignedInNumber) {
  const QString next = GetParam().sameNumber ? kMobile : kOtherMobile;
  ASSERT_NO_FATAL_FAILURE(launchWithTwoAccounts(kOtherMobile));
  ASSERT_EQ(homeScreen()->FlowLab()->text(), QStringLiteral("250M/1000M"));
  const QString channel = server->pushBinding(kMobile).first;
  ASSERT_FALSE(channel.isEmpty());

  // The session ends on the server; the next command hears so and the sign-in screen comes up.
  server->withStore([](ServerStore& store) { store.expireAllSessions(); });
  server->control().clearRequests();
  homeScreen()->request();
  ASSERT_TRUE(waitUntil([&] { return signInPresented(); }));
  ASSERT_TRUE(waitForHome(2));
  // The expiry's text over the window goes by itself.
  driver->advance(3);
  driver->settle();
  signInOnScreen(next);
  ASSERT_TRUE(waitUntil([&] { return UseLoginManagerd::isLogin() && UserProfile::sharedInstance().mobile() == next; }));
  ASSERT_TRUE(waitUntil([&] { return requestsFrom(QStringLiteral("Home"), next) >= 1; }));
  ASSERT_TRUE(waitForHome(3));
  ASSERT_TRUE(waitUntil([&] { return server->pushBinding(next).first == channel; }));
  MyBaiduPush::sharedInstance().waitForReports();
  settleReplies();
  driver->settle();

  // Home shows the signed-in number's figures, loaded once.
  EXPECT_FALSE(signInPresented());
  EXPECT_EQ(UserProfile::sharedInstance().mobile(), next);
  EXPECT_EQ(homeScreen()->FlowLab()->text(),
            GetParam().sameNumber ? QStringLiteral("250M/1000M") : QStringLiteral("20M/80M"));
  EXPECT_EQ(requestsFrom(QStringLiteral("Home"), next), GetParam().sameNumber ? 2u : 1u);
  // The push channel is reported once, for the signed-in number only.
  EXPECT_EQ(requests(QStringLiteral("CustomerPushAccountPost")).size(), 1u);
  EXPECT_EQ(requestsFrom(QStringLiteral("CustomerPushAccountPost"), next), 1u);
  if (!GetParam().sameNumber) EXPECT_TRUE(server->pushBinding(kMobile).first.isEmpty());

  // The signed-in number's messages arrive; the other's do not come here.
  InterfaceServer::NewMessage mine;
  mine.mobile = next;
  mine.title = QStringLiteral("给现在登录的号码");
  bool pushed = false;
  ASSERT_TRUE(server->addMessage(mine, &pushed).has_value());
  ASSERT_TRUE(pushed);
  ASSERT_TRUE(waitUntil([&] {
    return HomePushBanner::current() && HomePushBanner::current()->text() == QStringLiteral("给现在登录的号码");
  }));
  if (!GetParam().sameNumber) {
    InterfaceServer::NewMessage theirs;
    theirs.mobile = kMobile;
    theirs.title = QStringLiteral("给先前的号码");
    pushed = true;
    ASSERT_TRUE(server->addMessage(theirs, &pushed).has_value());
    EXPECT_FALSE(pushed);
  }
}

INSTANTIATE_TEST_SUITE_P(Signers, HomeResignTest,
                         ::testing::Values(Signer{"another_number", false}, Signer{"the_same_number", true}),
                         [](const ::testing::TestParamInfo<Signer>& info) { return std::string(info.param.name); });

// ---- An answer that comes after its session ended ----

// The first number's home page is on its way when the number signs out and another signs in; it
// comes once the other's home shows, and must leave that home as it is: its figures, no pop-up, no
// error, and the other's gift address.
TEST_F(HomeSessionTest, AHomePageThatComesAfterItsSessionEndedLeavesTheNextNumbersHomeAsItIs) {
  ASSERT_NO_FATAL_FAILURE(launchWithTwoAccounts(kOtherMobile));
  ASSERT_EQ(homeScreen()->FlowLab()->text(), QStringLiteral("250M/1000M"));
  flowtest::ToastLog toasts;
  const QString theirGift = QStringLiteral("http://127.0.0.1/their-gift.html");
  const QVariantMap gift =
      adEntry(77, QStringLiteral("给先前号码的礼物"), 1, 0, server->baseUrl() + "/images/popup_gift.png");
  flowtest::AnswerGate& late =
      holdAnswers(QStringLiteral("Home"), 1,
                  flowtest::answering(0, QStringLiteral("ok"),
                                      homePayload(QStringLiteral("900"), QStringLiteral("1000"), {}, gift, theirGift)));
  homeScreen()->request();
  ASSERT_TRUE(waitUntil([&] { return late.waiting() == 1; }));

  // Signed out (as the settings screen does once the server agrees), then the other number signs
  // in on the sign-in screen and its home shows.
  UseLoginManagerd::setToLogoutWithoutRequest();
  UseLoginManagerd::presentInCtrl(homeScreen(), {}, {}, {});
  ASSERT_TRUE(waitUntil([&] { return signInPresented(); }));
  driver->settle();
  signInOnScreen(kOtherMobile);
  ASSERT_TRUE(waitUntil([&] { return requestsFrom(QStringLiteral("Home"), kOtherMobile) >= 1; }));
  ASSERT_TRUE(waitUntil([&] { return homeScreen()->FlowLab()->text() == QStringLiteral("20M/80M"); }));
  driver->settle();
  const int handled = homeScreen()->homeRequestsFinished();
  const std::optional<QString> giftAddress = UserProfile::sharedInstance().giftUrl();
  ASSERT_NE(giftAddress, theirGift);
  const double ring = homeScreen()->progressBar()->value();

  late.open();
  settleReplies();
  driver->settle();
  EXPECT_EQ(homeScreen()->FlowLab()->text(), QStringLiteral("20M/80M"));
  EXPECT_DOUBLE_EQ(homeScreen()->progressBar()->value(), ring);
  EXPECT_EQ(homeScreen()->homeRequestsFinished(), handled) << "the home screen took the answer";
  EXPECT_FALSE(homeScreen()->popAdMod().has_value());
  EXPECT_FALSE(homeScreen()->popupContainer() && homeScreen()->popupContainer()->isShowing());
  EXPECT_EQ(UserProfile::sharedInstance().giftUrl(), giftAddress);
  EXPECT_EQ(toasts.allErrorToasts(), 0);
  EXPECT_EQ(homeOverlay(), nullptr);
  EXPECT_EQ(UserProfile::sharedInstance().mobile(), kOtherMobile);
}

}  // namespace
}  // namespace hometest
