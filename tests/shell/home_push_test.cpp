// A push received while the app runs: the home screen shows its alert in a banner over whatever
// shows, and a tap leads to the message centre (a probe screen stands in for it).

#include "core/profile/UserProfile.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/HomePushBanner.h"
#include "shell/Message_ViewController.h"
#include "tests/shell/home_harness.h"

namespace hometest {
namespace {

class HomePushTest : public HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    registerHomeRoutes();
    storeSession(0);
    answer(QStringLiteral("Home"), 0, homePayload(QStringLiteral("1"), QStringLiteral("2")));
    launch();
    ASSERT_TRUE(waitForHome());
    driver->settle();
  }
  void TearDown() override {
    HomePushBanner::setTapHandler({});
    HomeTest::TearDown();
  }

  // What the system hands the delegate for a push.
  void receive(const QVariantMap& payload) {
    app->applicationdidReceiveRemoteNotificationfetchCompletionHandler(payload, [](int) {});
    driver->settle();
  }
  static QVariantMap payload(const QVariant& alert) {
    return QVariantMap{{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), alert}}}};
  }
};

TEST_F(HomePushTest, BannerShowsTheAlertAndItsTapOpensTheMessageCentre) {
  receive(payload(QStringLiteral("您有一条新消息")));
  auto banner = HomePushBanner::current();
  ASSERT_NE(banner, nullptr);
  EXPECT_TRUE(driver->isShowing(QStringLiteral("您有一条新消息")));
  EXPECT_EQ(banner->frame().y(), 0);

  ASSERT_TRUE(driver->tap(*banner->tapArea()));
  driver->settle();
  EXPECT_EQ(HomePushBanner::current(), nullptr);
  EXPECT_FALSE(driver->isShowing(QStringLiteral("您有一条新消息")));
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0]->route, Routing::Route::Messages);
  EXPECT_EQ(topScreen(), routed[0]);
  // Covered home: no drawer gestures.
  EXPECT_EQ(drawer()->openDrawerGestureModeMask(), 0u);
}

TEST_F(HomePushTest, TapWhileTheMessageCentreIsOnTopOnlyAsksItToReload) {
  // The real message centre behind the bottom bar's message button.
  Message_ViewController::registerWithRouting();
  ASSERT_TRUE(driver->tap(*std::dynamic_pointer_cast<kit::Button>(driver->findViewWithTag(10001))));
  driver->settle();
  const auto centre = std::dynamic_pointer_cast<Message_ViewController>(topScreen());
  ASSERT_NE(centre, nullptr);
  ASSERT_TRUE(waitUntil([&] { return requests(QStringLiteral("MessageList")).size() == 1 && !centre->isload(); }));

  int refreshes = 0;
  auto observer = kit::NotificationCenter::defaultCenter().observe(Home_ViewController::kRefreshMsgNotification,
                                                                   [&](const kit::Notification&) { ++refreshes; });
  receive(payload(QStringLiteral("第二条")));
  ASSERT_NE(HomePushBanner::current(), nullptr);
  auto& list = holdAnswers(QStringLiteral("MessageList"));  // still under way when looked at
  ASSERT_TRUE(driver->tap(*HomePushBanner::current()->tapArea()));
  driver->settle();
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(topScreen(), centre) << "no second message centre";
  // The one on top asks for its first page again.
  EXPECT_TRUE(centre->isload());
  list.open();
  ASSERT_TRUE(waitUntil([&] { return requests(QStringLiteral("MessageList")).size() == 2 && !centre->isload(); }));
}

TEST_F(HomePushTest, BannerOverAnotherScreenHidesByItself) {
  ASSERT_TRUE(driver->tap(*std::dynamic_pointer_cast<kit::Button>(driver->findViewWithTag(10003))));
  driver->settle();
  receive(payload(QStringLiteral("活动开始了")));
  EXPECT_TRUE(driver->isShowing(QStringLiteral("活动开始了")));
  driver->advance(HomePushBanner::kDisplaySeconds + 1);
  driver->settle();
  EXPECT_FALSE(driver->isShowing(QStringLiteral("活动开始了")));
  EXPECT_EQ(routed.size(), 1u);
}

// A banner taken away while it slides out (its host goes) is freed: the slide does not keep it.
TEST_F(HomePushTest, ABannerTakenAwayWhileItSlidesOutIsFreed) {
  receive(payload(QStringLiteral("活动开始了")));
  std::weak_ptr<HomePushBanner> weak = HomePushBanner::current();
  ASSERT_FALSE(weak.expired());
  HomePushBanner::dismiss(weak.lock());
  driver->advance(HomePushBanner::kSlideSeconds / 2);
  ASSERT_TRUE(weak.lock() && weak.lock()->superview()) << "still sliding";
  weak.lock()->removeFromSuperview();
  EXPECT_TRUE(weak.expired());
}

// A push while a banner is up takes its place in that banner: no second slide from above (a run
// of pushes would otherwise keep a banner sliding for as long as they come), and the banner stays
// its full time from the newer push. One that comes while the banner slides out brings a new one.
TEST_F(HomePushTest, APushWhileTheBannerIsUpTakesItsPlace) {
  LogCapture log;
  receive(payload(QStringLiteral("第一条")));
  const auto banner = HomePushBanner::current();
  ASSERT_NE(banner, nullptr);
  driver->advance(HomePushBanner::kDisplaySeconds - 1);
  receive(payload(QStringLiteral("第二条")));
  EXPECT_EQ(HomePushBanner::current(), banner) << "another banner slid in";
  EXPECT_EQ(banner->frame().y(), 0);
  EXPECT_TRUE(driver->isShowing(QStringLiteral("第二条")));
  EXPECT_FALSE(driver->isShowing(QStringLiteral("第一条")));
  EXPECT_EQ(log.count(QStringLiteral("push banner: shown")), 1);
  EXPECT_EQ(log.count(QStringLiteral("push banner: text replaced")), 1);

  // Past the first push's time the banner stays; its own time over, it goes.
  driver->advance(2);
  driver->settle();
  EXPECT_TRUE(driver->isShowing(QStringLiteral("第二条")));
  driver->advance(HomePushBanner::kDisplaySeconds - 2 + 0.1);
  driver->settle();
  EXPECT_FALSE(driver->isShowing(QStringLiteral("第二条")));
  EXPECT_EQ(HomePushBanner::current(), nullptr);
  EXPECT_EQ(log.count(QStringLiteral("push banner: gone")), 1);

  receive(payload(QStringLiteral("第三条")));
  const auto third = HomePushBanner::current();
  ASSERT_NE(third, nullptr);
  HomePushBanner::dismiss(third);
  driver->advance(HomePushBanner::kSlideSeconds / 2);
  receive(payload(QStringLiteral("第四条")));
  const auto fourth = HomePushBanner::current();
  ASSERT_NE(fourth, nullptr);
  EXPECT_NE(fourth, third);
  EXPECT_EQ(fourth->frame().y(), 0);
  EXPECT_TRUE(driver->isShowing(QStringLiteral("第四条")));
  EXPECT_FALSE(driver->isShowing(QStringLiteral("第三条")));
}

// The "消息" dot comes with a push whose badge says messages wait unread, while home shows; a
// badge of 0 takes it away; a push with no number for a badge leaves it as it is.
TEST_F(HomePushTest, APushsBadgeSetsTheMessageDotWhileHomeShows) {
  flowtest::settleReplies();
  UserProfile::sharedInstance().setMsgCount_qun(0);
  const auto messages =
      std::dynamic_pointer_cast<kit::Button>(homeScreen()->view()->viewWithTag(Home_ViewController::kMessageButtonTag));
  ASSERT_NE(messages, nullptr);
  struct Step {
    const char* name;
    QVariant badge;  // none: no badge at all
    const char* normal;
    const char* highlighted;
  };
  const Step steps[] = {
      {"badge 0", 0, "Home_msg_1", "Home_msg_2"},
      {"badge 2", 2, "Home_msg_3", "Home_msg_4"},
      {"no badge", QVariant(), "Home_msg_3", "Home_msg_4"},
      {"a negative badge counts as 0", -2, "Home_msg_1", "Home_msg_2"},
      {"badge 1", 1, "Home_msg_3", "Home_msg_4"},
      {"a badge as text", QStringLiteral("0"), "Home_msg_3", "Home_msg_4"},
      {"badge 0 again", 0, "Home_msg_1", "Home_msg_2"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    QVariantMap aps{{QStringLiteral("alert"), QStringLiteral("您有新消息")}};
    if (step.badge.isValid()) aps.insert(QStringLiteral("badge"), step.badge);
    receive(QVariantMap{{QStringLiteral("aps"), aps}});
    EXPECT_EQ(topScreen(), homeScreen());
    EXPECT_EQ(messages->imageForState(kit::Normal)->name(), QString::fromLatin1(step.normal));
    EXPECT_EQ(messages->imageForState(kit::Highlighted)->name(), QString::fromLatin1(step.highlighted));
  }
}

// A home made later (the app's start-up run again in the same process) takes the pushes over: an
// older one still alive shows none of them, so a push shows once, in the newest home's banner.
TEST_F(HomePushTest, OnlyTheNewestHomeShowsAPush) {
  ASSERT_NE(homeScreen(), nullptr);
  LogCapture log;
  auto newer = std::make_shared<Home_ViewController>();
  ASSERT_NE(newer->view(), nullptr);
  driver->settle();
  receive(payload(QStringLiteral("只在最新的首页")));
  ASSERT_NE(HomePushBanner::current(), nullptr);
  EXPECT_EQ(HomePushBanner::current()->text(), QStringLiteral("只在最新的首页"));
  EXPECT_EQ(log.count(QStringLiteral("push banner: shown")), 1);
  EXPECT_EQ(log.count(QStringLiteral("push banner: text replaced")), 0) << "the older home showed it too";
}

TEST_F(HomePushTest, PayloadsOfOtherShapes) {
  // An alert given as title and body shows the body; one without a body, its title.
  const struct {
    QVariantMap alert;
    const char* shown;
  } alerts[] = {
      {{{QStringLiteral("title"), QStringLiteral("标题")}, {QStringLiteral("body"), QStringLiteral("正文")}}, "正文"},
      {{{QStringLiteral("title"), QStringLiteral("只有标题")}}, "只有标题"},
  };
  for (const auto& a : alerts) {
    receive(payload(a.alert));
    ASSERT_NE(HomePushBanner::current(), nullptr) << a.shown;
    EXPECT_EQ(HomePushBanner::current()->text(), QString::fromUtf8(a.shown));
    HomePushBanner::dismiss(HomePushBanner::current());
    driver->settle();
  }

  // No alert, no "aps", a number: no banner, and the app goes on.
  for (const QVariantMap& odd : {QVariantMap{{QStringLiteral("aps"), QVariantMap{}}}, QVariantMap{},
                                 QVariantMap{{QStringLiteral("aps"), 5}}, payload(42)}) {
    receive(odd);
    EXPECT_EQ(HomePushBanner::current(), nullptr);
  }
  EXPECT_EQ(topScreen(), homeScreen());
}

}  // namespace
}  // namespace hometest
