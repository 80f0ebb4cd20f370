// The settings screen: its rows signed in and out, the three switches and what they store and
// register, the store page for a rating, the image cache emptied behind the banner's sequence on
// the virtual clock, and the sign-out road: the question, a refused "Logout" that keeps the
// session, and a sign-out whose new sign-in returns to the one home screen.
#include <QStringList>
#include <QUrl>

#include "Categories/UIColor_Common.h"
#include "core/config/Settings.h"
#include "core/service/SessionUI.h"
#include "core/service/UseLoginManagerd.h"
#include "platform/graphics/ImageCache.h"
#include "platform/services/RemoteNotifications.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "shell/LoginViewController.h"
#include "shell/SessionUIImpl.h"
#include "shell/SettingViewController.h"
#include "shell/SystemSetting.h"
#include "tests/shell/home_harness.h"

namespace hometest {
namespace {

class SettingsTest : public HomeTest {
protected:
  void SetUp() override {
    HomeTest::SetUp();
    kit::RemoteNotifications::shared().resetForTesting();
    Routing::sharedInstance().setExternalOpenerForTesting([this](const QUrl& url) {
      opened << url.toString();
      return systemOpens;
    });
  }
  void TearDown() override {
    HomeTest::TearDown();
    kit::ImageCache::shared().clearAll();
    kit::RemoteNotifications::shared().resetForTesting();
  }

  // Signed in (or not), the app launched, and the settings screen pushed from the home screen.
  void openSettings(bool signedIn = true) {
    if (signedIn) {
      storeSession(0);
      answer(QStringLiteral("Home"), 0, homePayload(QStringLiteral("1"), QStringLiteral("2")));
    }
    SystemSetting::sharedInstance().reloadForTesting();
    launch();
    if (signedIn) {
      ASSERT_TRUE(waitForHome());
    } else {
      // The sign-in screen the gate presented goes away unused.
      driver->settle();
      driver->presentedViewController()->dismissViewController(false);
    }
    driver->settle();
    Routing::sharedInstance().push(centreNavigation(), Routing::Target{Routing::Route::Settings, {}}, false);
    driver->settle();
    settings = std::dynamic_pointer_cast<SettingViewController>(topScreen());
    ASSERT_TRUE(settings);
  }

  [[nodiscard]] std::shared_ptr<kit::TableViewCell> cell(long section, long row) const {
    return settings->tableView()->cellForRow(kit::IndexPath(section, row));
  }
  [[nodiscard]] std::shared_ptr<kit::Switch> toggle(long row) const {
    return std::dynamic_pointer_cast<kit::Switch>(cell(0, row)->accessoryView());
  }
  void tapRow(long section, long row) {
    ASSERT_TRUE(driver->tap(*cell(section, row)->textLabel()));
    driver->settle();
  }
  [[nodiscard]] std::shared_ptr<kit::Label> bannerLabel() const {
    auto banner = settings->cacheBanner();
    if (!banner) return nullptr;
    for (const auto& view : banner->subviews()) {
      if (auto label = std::dynamic_pointer_cast<kit::Label>(view)) return label;
    }
    return nullptr;
  }
  [[nodiscard]] std::shared_ptr<kit::ActivityIndicatorView> bannerSpinner() const {
    auto banner = settings->cacheBanner();
    if (!banner) return nullptr;
    for (const auto& view : banner->subviews()) {
      if (auto spinner = std::dynamic_pointer_cast<kit::ActivityIndicatorView>(view)) return spinner;
    }
    return nullptr;
  }
  [[nodiscard]] bool hasBackButton() const {
    return settings->navigationItem()->leftBarButtonItem() != nullptr && !settings->navigationItem()->hidesBackButton();
  }
  // Answers the sign-out question with the button of that title (the main queue has not run
  // since: the server's answer has not been handled yet).
  void answerSignOut(const QString& button) {
    tapRow(2, 0);
    ASSERT_TRUE(driver->isShowing(QStringLiteral("确认要退出吗？")));
    ASSERT_TRUE(driver->tapText(button));
  }

  std::shared_ptr<SettingViewController> settings;
  QStringList opened;
  // Whether the system takes the address it is handed.
  bool systemOpens = true;
};

TEST_F(SettingsTest, SignedInTheScreenHasThreeSectionsWithTheSignOutRow) {
  kit::UserDefaults::standard().setBool(false, QStringLiteral("isPlaySoundNotify"));
  openSettings();
  EXPECT_EQ(settings->title(), QStringLiteral("设置"));
  const auto& table = *settings->tableView();
  EXPECT_EQ(table.separatorStyle(), kit::TableView::SeparatorStyle::None);
  ASSERT_EQ(settings->tableView()->numberOfSections(), 3);
  const QStringList titles[] = {{QStringLiteral("接收推送通知"), QStringLiteral("声音"), QStringLiteral("振动")},
                                {QStringLiteral("好评"), QStringLiteral("清除缓存")},
                                {QStringLiteral("退出登录")}};
  for (long section = 0; section < 3; ++section) {
    ASSERT_EQ(settings->tableView()->numberOfRows(section), titles[section].size());
    EXPECT_DOUBLE_EQ(settings->tableView()->rectForHeader(section).height(), 10);
    for (long row = 0; row < titles[section].size(); ++row) {
      SCOPED_TRACE(titles[section][row].toStdString());
      EXPECT_EQ(cell(section, row)->textLabel()->text(), titles[section][row]);
      EXPECT_TRUE(driver->isShowing(titles[section][row]));
    }
  }
  // The switches show the stored preferences.
  EXPECT_TRUE(toggle(0)->isOn());
  EXPECT_FALSE(toggle(1)->isOn());
  EXPECT_TRUE(toggle(2)->isOn());
  EXPECT_EQ(toggle(0)->tag(), 100);
  // The rating and cache rows show a chevron; sign-out is red and centred.
  EXPECT_EQ(cell(1, 0)->accessoryType(), kit::TableViewCell::AccessoryType::DisclosureIndicator);
  EXPECT_EQ(cell(2, 0)->textLabel()->textAlignment(), kit::TextAlignment::Center);
  EXPECT_EQ(cell(2, 0)->textLabel()->textColor(), UIColor_Common::colorFromHexString(QStringLiteral("#E44C4C")));
  // A tap on a switch row's text does not light the row up.
  for (long row = 0; row < 3; ++row) {
    EXPECT_EQ(cell(0, row)->selectionStyle(), kit::TableViewCell::SelectionStyle::None);
  }
  tapRow(0, 1);
  EXPECT_FALSE(settings->tableView()->indexPathForSelectedRow().has_value());
  EXPECT_FALSE(toggle(1)->isOn());
}

TEST_F(SettingsTest, SignedOutWhenTheScreenLoadsThereIsNoSignOutRow) {
  openSettings(false);
  EXPECT_EQ(settings->tableView()->numberOfSections(), 2);
  EXPECT_FALSE(driver->isShowing(QStringLiteral("退出登录")));
}

TEST_F(SettingsTest, SwitchesStoreTheirPreferenceAndThePushSwitchRegisters) {
  openSettings();
  kit::RemoteNotifications& notifications = kit::RemoteNotifications::shared();
  notifications.registerForRemoteNotifications();
  struct Case {
    long row;
    QString key;
  };
  const Case cases[] = {{0, QStringLiteral("isAllowPushNotify")},
                        {1, QStringLiteral("isPlaySoundNotify")},
                        {2, QStringLiteral("isVibrateNotify")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.toStdString());
    ASSERT_TRUE(driver->tap(*toggle(c.row)));
    driver->settle();
    EXPECT_FALSE(toggle(c.row)->isOn());
    EXPECT_FALSE(kit::UserDefaults::standard().boolForKey(c.key));
    // The push switch unregisters at once; the others leave the registration alone.
    EXPECT_EQ(notifications.isRegisteredForRemoteNotifications(), c.row != 0);
    if (c.row == 0) {
      notifications.registerUserNotificationSettings(0);
      ASSERT_TRUE(driver->tap(*toggle(0)));
      driver->settle();
      EXPECT_TRUE(kit::UserDefaults::standard().boolForKey(c.key));
      EXPECT_TRUE(notifications.isRegisteredForRemoteNotifications());
      EXPECT_EQ(notifications.userNotificationTypes(), 7u);
    }
  }
  // Nothing else changed: the order preference stays on.
  EXPECT_TRUE(kit::UserDefaults::standard().boolForKey(QStringLiteral("isAllowOrderNotify")));
}

TEST_F(SettingsTest, TheRatingRowOpensTheStorePageOfTheAppOrSaysItCannot) {
  flowtest::ToastLog log;
  openSettings();
  tapRow(1, 0);
  const Settings& config = Settings::shared();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0],
            QStringLiteral("https://%1/cn/app/id%2?mt=8").arg(config.appStoreProductPageHost(), config.appStoreId()));
  EXPECT_FALSE(settings->tableView()->indexPathForSelectedRow().has_value());
  EXPECT_EQ(log.errorToasts(QStringLiteral("打开失败，请确定已安装浏览器")), 0);
  // Where nothing opens web pages, the row says so instead of doing nothing.
  systemOpens = false;
  tapRow(1, 0);
  EXPECT_EQ(opened.size(), 2);
  EXPECT_EQ(log.errorToasts(QStringLiteral("打开失败，请确定已安装浏览器")), 1);
}

TEST_F(SettingsTest, ClearingTheCacheRunsTheBannerSequenceAndEmptiesTheImageCache) {
  openSettings();
  // The home screen's pictures are downloaded and cached on workers: done before the cache empties.
  settleReplies();
  for (bool filled : {true, false}) {
    SCOPED_TRACE(filled ? "a filled cache" : "an empty cache");
    kit::ImageCache& cache = kit::ImageCache::shared();
    if (filled) {
      ASSERT_TRUE(cache.store(kit::Image::named(QStringLiteral("headBG")), QStringLiteral("http://127.0.0.1/a.png")));
      ASSERT_GT(cache.diskBytes(), 0);
    }
    flowtest::LogCapture log;
    tapRow(1, 1);
    auto banner = settings->cacheBanner();
    ASSERT_TRUE(banner);
    const kit::Rect hidden = settings->bannerHiddenFrame();
    const kit::Rect shown = settings->bannerShownFrame();
    // 60 points above the screen's bottom (below the view under the bar), and 32 higher.
    EXPECT_EQ(hidden, kit::Rect(0, 607, 375, 32));
    EXPECT_EQ(shown, kit::Rect(0, 575, 375, 32));

    // Up it comes with the spinner (the tap's settle ran the 0.4 s slide).
    EXPECT_EQ(banner->frame(), shown);
    EXPECT_EQ(bannerLabel()->text(), QStringLiteral("正在清除缓存，请稍候..."));
    EXPECT_TRUE(bannerSpinner()->isAnimating());
    EXPECT_TRUE(driver->isShowing(QStringLiteral("正在清除缓存，请稍候...")));
    // The cache is measured and emptied off the main thread.
    ASSERT_TRUE(waitUntil([&] { return settings->bannerStage() == SettingViewController::BannerStage::Pausing; }));
    EXPECT_EQ(cache.diskBytes(), 0);
    EXPECT_TRUE(cache.imageFromMemory(QStringLiteral("http://127.0.0.1/a.png")).isNull());
    EXPECT_TRUE(log.contains(QStringLiteral("清除缓存")));

    // 1.2 s later it slides down for 0.4 s...
    driver->advance(1.19);
    EXPECT_EQ(settings->bannerStage(), SettingViewController::BannerStage::Pausing);
    EXPECT_EQ(bannerLabel()->text(), QStringLiteral("正在清除缓存，请稍候..."));
    driver->advance(0.02);
    EXPECT_EQ(settings->bannerStage(), SettingViewController::BannerStage::SlidingOut);
    driver->advance(0.42);
    // ...and comes up again with the new text and no spinner, over 0.2 s.
    EXPECT_EQ(settings->bannerStage(), SettingViewController::BannerStage::ComingBack);
    EXPECT_EQ(bannerLabel()->text(), QStringLiteral("缓存已清除"));
    EXPECT_FALSE(bannerSpinner()->isAnimating());
    EXPECT_FALSE(driver->isVisible(*bannerSpinner()));
    driver->advance(0.22);
    EXPECT_EQ(settings->bannerStage(), SettingViewController::BannerStage::Staying);
    EXPECT_EQ(banner->frame(), shown);
    EXPECT_TRUE(driver->isShowing(QStringLiteral("缓存已清除")));
    // It stays 0.8 s, then goes in 0.2 s and is removed.
    driver->advance(0.7);
    EXPECT_EQ(settings->bannerStage(), SettingViewController::BannerStage::Staying);
    driver->advance(0.3);
    EXPECT_EQ(settings->bannerStage(), SettingViewController::BannerStage::None);
    EXPECT_EQ(banner->superviewPointer(), nullptr);
    EXPECT_FALSE(driver->isShowing(QStringLiteral("缓存已清除")));
  }
}

TEST_F(SettingsTest, CancellingTheSignOutQuestionChangesNothing) {
  openSettings();
  answerSignOut(QStringLiteral("取消"));
  driver->settle();
  EXPECT_FALSE(driver->isShowing(QStringLiteral("确认要退出吗？")));
  EXPECT_TRUE(hasBackButton());
  settleReplies();
  EXPECT_TRUE(UseLoginManagerd::isLogin());
  EXPECT_TRUE(requests(QStringLiteral("Logout")).empty());
}

TEST_F(SettingsTest, ARefusedLogoutShowsTheErrorAndStaysSignedIn) {
  openSettings();
  // The server holds its refusal, so that the screen can be seen waiting for it.
  auto& refusal =
      holdAnswers(QStringLiteral("Logout"), 1, flowtest::answering(9999, QStringLiteral("退出失败，请稍后再试")));
  flowtest::ToastLog log;
  answerSignOut(QStringLiteral("确定"));
  // No way back while the answer is awaited.
  ASSERT_TRUE(waitUntil([&] { return refusal.waiting() == 1; }));
  EXPECT_FALSE(hasBackButton());
  refusal.open();
  ASSERT_TRUE(waitUntil([&] { return log.errorToasts(QStringLiteral("退出失败，请稍后再试")) == 1; }));
  driver->settle();
  EXPECT_TRUE(UseLoginManagerd::isLogin());
  EXPECT_TRUE(hasBackButton());
  EXPECT_FALSE(log.contains(QStringLiteral("成功退出")));
  // Nothing asks for a new sign-in.
  driver->advance(3);
  EXPECT_EQ(driver->presentedViewController(), nullptr);
  EXPECT_EQ(topScreen(), settings);
}

TEST_F(SettingsTest, ALogoutAnsweredAfterANewerSignInLeavesThatSessionAndThisScreen) {
  openSettings();
  // The push binding's report of the first session is answered first: sent once the newer session
  // has begun at the server, its expiry would ask for a sign-in of its own.
  ASSERT_TRUE(waitUntil([&] { return !server->pushBinding(kMobile).second.isEmpty(); }));
  MyBaiduPush::sharedInstance().waitForReports();
  auto& held = holdAnswers(QStringLiteral("Logout"), 1, flowtest::answering(0, QStringLiteral("退出成功")));
  flowtest::ToastLog log;
  answerSignOut(QStringLiteral("确定"));
  ASSERT_TRUE(waitUntil([&] { return held.waiting() == 1; }));
  // Meanwhile a new session began (an expiry's sign-in screen over this one).
  storeSession(0);
  const std::optional<QString> token = UserProfile::sharedInstance().accessToken();
  ASSERT_TRUE(token.has_value());
  held.open();
  ASSERT_TRUE(waitUntil([&] { return hasBackButton(); }));
  // No sign-out is told and no sign-in is asked for, then or later.
  driver->advance(3);
  driver->settle();
  EXPECT_FALSE(log.contains(QStringLiteral("成功退出")));
  EXPECT_EQ(driver->presentedViewController(), nullptr);
  EXPECT_EQ(topScreen(), settings);
  EXPECT_EQ(UserProfile::sharedInstance().accessToken(), token);
}

TEST_F(SettingsTest, SigningOutAndInAgainReturnsToTheOneHomeScreen) {
  openSettings();
  // The push binding's report of the sign-in is answered first: sent with the old session after
  // the sign-out, its expiry would ask for a sign-in of its own.
  ASSERT_TRUE(waitUntil([&] { return !server->pushBinding(kMobile).second.isEmpty(); }));
  MyBaiduPush::sharedInstance().waitForReports();
  const auto home = homeScreen();
  const int homeRequests = home->homeRequestsFinished();
  flowtest::ToastLog log;
  answerSignOut(QStringLiteral("确定"));
  EXPECT_FALSE(hasBackButton());
  ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("tip success :成功退出")); }));
  EXPECT_FALSE(UseLoginManagerd::isLogin());
  ASSERT_EQ(requests(QStringLiteral("Logout")).size(), 1u);
  // Two seconds later the sign-in screen comes up over the settings screen.
  driver->advance(1.9);
  EXPECT_EQ(driver->presentedViewController(), nullptr);
  driver->advance(0.2);
  driver->settle();
  auto ui = std::dynamic_pointer_cast<SessionUIImpl>(SessionUI::shared());
  ASSERT_TRUE(ui);
  std::shared_ptr<LoginViewController> login = ui->presentedLoginScreen();
  ASSERT_TRUE(login);

  server->control().clearRequests();
  ASSERT_TRUE(driver->tap(*login->numFie()));
  ASSERT_TRUE(driver->type(kMobile));
  ASSERT_TRUE(driver->tap(*login->sendButton()));
  ASSERT_TRUE(waitUntil([&] { return server->lastSmsCode(kMobile).has_value() && !login->isLoadingCode(); }));
  driver->advance(3);
  ASSERT_TRUE(driver->tap(*login->secFie()));
  ASSERT_TRUE(driver->type(*server->lastSmsCode(kMobile)));
  if (!login->circleBtn()->isSelected()) ASSERT_TRUE(driver->tap(*login->circleBtn()));
  ASSERT_TRUE(driver->tap(*login->loginButton()));
  ASSERT_TRUE(waitForHome(homeRequests + 1));
  driver->settle();

  // One home screen, on top again, with the new session's data; no second home on the stack.
  EXPECT_EQ(driver->presentedViewController(), nullptr);
  ASSERT_EQ(centreNavigation()->viewControllers().size(), 1u);
  EXPECT_EQ(topScreen(), home);
  EXPECT_TRUE(UseLoginManagerd::isLogin());
  EXPECT_EQ(requests(QStringLiteral("Home")).size(), 1u);
  // The drawers are new for the new session.
  EXPECT_TRUE(drawer()->leftDrawerViewController());
}

}  // namespace
}  // namespace hometest
