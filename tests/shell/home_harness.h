#pragma once

// Shared pieces of the home screen's tests, on top of the screen harness (tests/support/
// ScreenTest.h): a stored session made through the real sign-in exchange, the app launched into a
// test driver's window, and stand-in screens for the routes the home screen opens.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

#include "base/BaseViewController.h"
#include "base/Routing.h"
#include "core/profile/UserProfile.h"
#include "core/service/HttpTransport.h"
#include "core/service/SessionUI.h"
#include "core/service/WebService.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Driver.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "server/InterfaceServer.h"
#include "server/ServerStore.h"
#include "shell/AppDelegate.h"
#include "shell/Home_ViewController.h"
#include "shell/LoginViewController.h"
#include "shell/MyBaiduPush.h"
#include "shell/SessionUIImpl.h"
#include "shell/SystemSetting.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/SignInExchange.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"
#include "ui/ProgressOverlay.h"
#include "ui/Tip.h"

namespace hometest {

inline const QString kMobile = QStringLiteral("13800138000");

using flowtest::LogCapture;
using flowtest::RoutedScreen;

// A drawer screen, counted.
class DrawerProbe : public kit::ViewController {
public:
  explicit DrawerProbe(QString side) : side(std::move(side)) {}
  QString side;
};

// The payload of a "Home" reply with the given usage and advertisements, in the shape the
// home model reads.
inline QVariantMap adEntry(qint64 id, const QString& title, qint64 openType, qint64 redirect, const QString& image,
                           const QString& url = QString(), qint64 objId = 0) {
  return QVariantMap{{QStringLiteral("id"), id},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("openType"), openType},
                     {QStringLiteral("clientRedirect"), redirect},
                     {QStringLiteral("image"), image},
                     {QStringLiteral("url"), url},
                     {QStringLiteral("objId"), objId},
                     {QStringLiteral("present"), QStringLiteral("")}};
}

inline QVariantMap homePayload(const QString& used, const QString& total, const QVariantList& ticker = {},
                               const std::optional<QVariantMap>& dlgAd = std::nullopt,
                               const QString& giftUrl = QStringLiteral("http://127.0.0.1/gift.html")) {
  QVariantMap payload{
      {QStringLiteral("adInfo"), QVariantMap{{QStringLiteral("placeType"), 1},
                                             {QStringLiteral("token"), QStringLiteral("home")},
                                             {QStringLiteral("confId"), QStringLiteral("home-ticker")},
                                             {QStringLiteral("adInfoList"), ticker}}},
      {QStringLiteral("realFlowInfo"), QVariantMap{{QStringLiteral("surplusFlow"), QStringLiteral("0")},
                                                   {QStringLiteral("usedFlow"), used},
                                                   {QStringLiteral("totalFlow"), total},
                                                   {QStringLiteral("exceedFlow"), QStringLiteral("0")},
                                                   {QStringLiteral("updateCycle"), QStringLiteral("2026-12-01")},
                                                   {QStringLiteral("freeTime"), 0},
                                                   {QStringLiteral("down"), QStringLiteral("0")},
                                                   {QStringLiteral("flowRemindThreshold"), 80},
                                                   {QStringLiteral("flowRemindContent"), QStringLiteral("")}}},
      {QStringLiteral("rate"), QStringLiteral("0%")},
      {QStringLiteral("ticketCount"), 0},
      {QStringLiteral("redUrl"), QStringLiteral("http://127.0.0.1/red.html")},
      {QStringLiteral("isNew"), 0},
      {QStringLiteral("giftUrl"), giftUrl},
  };
  if (dlgAd) payload.insert(QStringLiteral("dlgAd"), *dlgAd);
  return payload;
}

// One of the settings screen's preferences set for a test, and put back as it was when the guard
// goes, however the test ended: in the user defaults and in the settings the app holds in memory.
class PreferenceGuard {
public:
  PreferenceGuard(QString key, bool on)
      : key_(std::move(key)), before_(kit::UserDefaults::standard().objectForKey(key_)) {
    kit::UserDefaults::standard().setBool(on, key_);
    SystemSetting::sharedInstance().reloadForTesting();
  }
  ~PreferenceGuard() {
    // An invalid value (none was stored) removes the key.
    kit::UserDefaults::standard().setObject(before_, key_);
    SystemSetting::sharedInstance().reloadForTesting();
  }
  PreferenceGuard(const PreferenceGuard&) = delete;
  PreferenceGuard& operator=(const PreferenceGuard&) = delete;

private:
  QString key_;
  QVariant before_;
};

// The app launched into a test driver's window on demand, against the stand-in server.
class HomeTest : public flowtest::ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // The settings held in memory follow the fresh defaults: whatever a test before changed (the
    // push switch among them) is not this one's.
    SystemSetting::sharedInstance().reloadForTesting();
    Home_ViewController::setDrawerFactoriesForTesting({}, {});
    Home_ViewController::setPushBinderForTesting({});
    // The first-run guide would cover the window; it has its own tests.
    kit::UserDefaults::standard().setObject(AppDelegate::kGuideShownValue, AppDelegate::kGuideShownKey);
  }

  void TearDown() override {
    // The push binding of the last sign-in ends before the next test's home is set.
    kit::PushService::shared().resetForTesting();
    MyBaiduPush::sharedInstance().waitForReports();
    kit::RunLoop::main().runUntilIdle();
    app.reset();
    driver.reset();
    SessionUI::registerShared(nullptr);
    Home_ViewController::setDrawerFactoriesForTesting({}, {});
    Home_ViewController::setPushBinderForTesting({});
    ScreenTest::TearDown();
  }

  // Signs in through the real "SmsVcode" and "Authc" exchange, as the sign-in screen does, and
  // stores the new-user flag; the server's record of requests starts afresh afterwards.
  void storeSession(qint64 isNewUser = 0) {
    ASSERT_TRUE(flowtest::signInThroughExchange(*server, kMobile));
    UserProfile::sharedInstance().setIsNewUser(isNewUser);
    server->control().clearRequests();
  }

  // Starts the app as the process would: the start-up sequence into the driver's window.
  void launch(kit::Size screen = kit::Size(375, 667)) {
    driver = std::make_unique<kit::testing::Driver>(screen, 2);
    app = std::make_unique<AppDelegate>(driver->windowPointer());
    ASSERT_TRUE(app->applicationdidFinishLaunchingWithOptions({}));
    driver->idle();
  }

  static bool waitUntil(const std::function<bool()>& done,
                        std::source_location where = std::source_location::current()) {
    return waitFor(done, where);
  }
  // Until the home screen has handled this many "Home" replies (successes and failures).
  bool waitForHome(int count = 1, std::source_location where = std::source_location::current()) {
    return flowtest::waitUntil([&] { return homeScreen() && homeScreen()->homeRequestsFinished() >= count; },
                               flowtest::WaitState([&] {
                                 return "the home screen's reply " + std::to_string(count) + " (handled so far: " +
                                        (homeScreen() ? std::to_string(homeScreen()->homeRequestsFinished())
                                                      : std::string("no home screen yet")) +
                                        ")";
                               }),
                               where);
  }

  [[nodiscard]] std::shared_ptr<Home_ViewController> homeScreen() const {
    return app ? app->homeViewController() : nullptr;
  }
  [[nodiscard]] std::shared_ptr<kit::NavigationController> centreNavigation() const {
    return app ? app->centerNavigationController() : nullptr;
  }
  [[nodiscard]] std::shared_ptr<kit::DrawerController> drawer() const {
    return app ? app->drawerController() : nullptr;
  }
  // The overlay on the home screen's view that shows now, if any.
  [[nodiscard]] std::shared_ptr<ProgressOverlay> homeOverlay() const {
    auto overlay = ProgressOverlay::overlayForView(*homeScreen()->view());
    return overlay && overlay->isShowing() ? overlay : nullptr;
  }

  // A stand-in screen for every route the home screen opens; `routed` lists them in order.
  void registerHomeRoutes() {
    registerRoutedScreens({Routing::Route::TopUpEntry, Routing::Route::Exchange, Routing::Route::Discounts,
                           Routing::Route::Coupons, Routing::Route::Messages, Routing::Route::ShareList,
                           Routing::Route::PlayHome, Routing::Route::DailySignIn, Routing::Route::UsageDetail,
                           Routing::Route::TopUpCentre, Routing::Route::PackageDetail, Routing::Route::ExchangeDetail,
                           Routing::Route::WebPage});
  }

  // An account for the number on the server, through the real "SmsVcode" and "Authc" exchange;
  // the profile holds its session afterwards.
  void openAccount(const QString& mobile) { ASSERT_TRUE(flowtest::signInThroughExchange(*server, mobile)); }

  // The sign-in screen that the session UI has up (or waiting to go up).
  [[nodiscard]] bool signInPresented() const {
    auto ui = std::dynamic_pointer_cast<SessionUIImpl>(SessionUI::shared());
    return ui && ui->presentedLoginScreen() != nullptr;
  }

  // Signs in on the sign-in screen that is up, as a person does.
  void signInOnScreen(const QString& mobile) {
    auto ui = std::dynamic_pointer_cast<SessionUIImpl>(SessionUI::shared());
    ASSERT_TRUE(ui);
    std::shared_ptr<LoginViewController> login = ui->presentedLoginScreen();
    ASSERT_TRUE(login);
    ASSERT_TRUE(driver->tap(*login->numFie()));
    ASSERT_TRUE(driver->type(mobile));
    ASSERT_TRUE(driver->tap(*login->sendButton()));
    ASSERT_TRUE(waitUntil([&] { return server->lastSmsCode(mobile).has_value() && !login->isLoadingCode(); }));
    driver->advance(3);
    ASSERT_TRUE(driver->tap(*login->secFie()));
    ASSERT_TRUE(driver->type(*server->lastSmsCode(mobile)));
    if (!login->circleBtn()->isSelected()) ASSERT_TRUE(driver->tap(*login->circleBtn()));
    ASSERT_TRUE(driver->tap(*login->loginButton()));
  }

  // The server's usage figures of the number: one product of `total` megabytes, `used` used.
  void setUsage(const QString& mobile, int used, int total) {
    server->withStore([&](ServerStore& store) {
      const auto user = store.userByMobile(mobile);
      ASSERT_TRUE(user);
      auto& db = store.db();
      db.run("DELETE FROM usage_products WHERE type_id IN (SELECT id FROM usage_types WHERE user_id = ?)", {user->id});
      db.run("INSERT INTO usage_types(user_id, type_name) VALUES(?, '测试')", {user->id});
      db.run("INSERT INTO usage_products(type_id, pro_name, total, used, transfer) VALUES(?, '测试', ?, ?, 0)",
             {db.lastInsertId(), total, used});
    });
  }

  // Two accounts on the server, `kMobile` with 250 of 1000 megabytes used and `other` with 20 of
  // 80; `kMobile` signed in and the app launched on its home screen, its push channel bound,
  // with no pop-up advertisement (its picture could arrive over the screens of the test).
  void launchWithTwoAccounts(const QString& other) {
    openAccount(other);
    storeSession(0);
    setUsage(kMobile, 250, 1000);
    setUsage(other, 20, 80);
    server->withStore([](ServerStore& store) { store.db().run("DELETE FROM ads WHERE place = 'popup'"); });
    SystemSetting::sharedInstance().reloadForTesting();
    launch();
    ASSERT_TRUE(waitForHome());
    ASSERT_TRUE(waitUntil([&] { return !server->pushBinding(kMobile).second.isEmpty(); }));
    MyBaiduPush::sharedInstance().waitForReports();
    driver->settle();
  }

  // The requests of the command that the number sent.
  [[nodiscard]] size_t requestsFrom(const QString& cmd, const QString& mobile) const {
    size_t n = 0;
    for (const auto& request : requests(cmd)) {
      n += request.params.value(QStringLiteral("mobile")).toString() == mobile ? 1 : 0;
    }
    return n;
  }

  // The home screen's menu button, which opens the left drawer.
  [[nodiscard]] std::shared_ptr<kit::View> menuButton() const {
    auto item = homeScreen()->navigationItem()->leftBarButtonItem();
    return item ? item->customView() : nullptr;
  }

  // The screen on top of the centre navigation controller.
  [[nodiscard]] std::shared_ptr<kit::ViewController> topScreen() const {
    auto nav = centreNavigation();
    return nav ? nav->topViewController() : nullptr;
  }

  std::unique_ptr<AppDelegate> app;
};

}  // namespace hometest
