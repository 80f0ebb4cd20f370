// The session-expiry interface the shell registers at start-up, end to end against the stand-in
// server: each 1006 reply clears the session, shows the expiry text over the window and asks for a
// sign-in screen from the window's root; the user sees one, however many replies expire together.
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>

#include "base/Routing.h"
#include "core/profile/UserProfile.h"
#include "core/service/HttpTransport.h"
#include "core/service/SessionRenewal.h"
#include "core/service/SessionUI.h"
#include "core/service/UseLoginManagerd.h"
#include "core/service/WebService.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Driver.h"
#include "platform/services/PushService.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/Window.h"
#include "server/InterfaceServer.h"
#include "shell/AppDelegate.h"
#include "shell/Home_ViewController.h"
#include "shell/LoginViewController.h"
#include "shell/SessionUIImpl.h"
#include "shell/SystemSetting.h"
#include "tests/support/SignInExchange.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"
#include "ui/ProgressOverlay.h"
#include "ui/Tip.h"

namespace {

const QString kMobile = QStringLiteral("13800138001");
const QString kExpiredText = QStringLiteral("您的账号可能在其它设备上登录或超时");

class StartupSession : public ::testing::Test {
protected:
  void SetUp() override {
    kit::UserDefaults::resetForTesting();
    UserProfile::resetForTesting();
    SessionRenewal::sharedInstance().resetForTesting();
    Routing::sharedInstance().resetForTesting();
    AppDelegate::connectors() = {};
    Home_ViewController::setDrawerFactoriesForTesting({}, {});
    // No push binding: its report, answered after an expiry, would be one more expired reply.
    Home_ViewController::setPushBinderForTesting([] {});
    server = std::make_unique<InterfaceServer>(InterfaceServer::Options{});
    QString error;
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    WebService::sharedInstance().setServerAddress(server->baseUrl());
    kit::UserDefaults::standard().setObject(AppDelegate::kGuideShownValue, AppDelegate::kGuideShownKey);
    // The settings held in memory follow the fresh defaults, whatever a test before changed.
    SystemSetting::sharedInstance().reloadForTesting();
    previousSink_ = kit::setLogSinkForTesting([this](const QString& line) {
      {
        std::lock_guard lock(linesMutex_);
        lines << line;
      }
      linesChanged_.notify_all();
    });
  }
  void TearDown() override {
    kit::RunLoop::main().runUntilIdle();
    app.reset();
    driver.reset();
    kit::setLogSinkForTesting(previousSink_);
    SessionUI::registerShared(nullptr);
    Tip::setApplicationWindowProvider({});
    Routing::sharedInstance().resetForTesting();
    Home_ViewController::setPushBinderForTesting({});
    kit::PushService::shared().resetForTesting();
    kit::RunLoop::main().discardPending();
    HttpTransport::closeIdleConnections();
    server->stop();
    UserProfile::resetForTesting();
  }

  static bool waitUntil(const std::function<bool()>& done,
                        std::source_location where = std::source_location::current()) {
    return flowtest::waitUntil(done, where);
  }

  // A session from the real exchange, as the sign-in screen makes it.
  void storeSession() {
    ASSERT_TRUE(flowtest::signInThroughExchange(*server, kMobile));
    UserProfile::sharedInstance().setIsNewUser(0);
  }

  void launch() {
    driver = std::make_unique<kit::testing::Driver>(kit::Size(375, 667), 2);
    app = std::make_unique<AppDelegate>(driver->windowPointer());
    ASSERT_TRUE(app->applicationdidFinishLaunchingWithOptions({}));
    driver->settle();
  }

  std::shared_ptr<ProgressOverlay> windowOverlay() const {
    auto overlay = ProgressOverlay::overlayForView(driver->window());
    return overlay && overlay->isShowing() ? overlay : nullptr;
  }
  int count(const QString& text) const {
    std::lock_guard lock(linesMutex_);
    return countLocked(text);
  }
  // Waits, without running the main loop, until `n` lines hold the text (lines come from the
  // client's workers and its console queue).
  bool waitForLines(const QString& text, int n) {
    std::unique_lock lock(linesMutex_);
    return linesChanged_.wait_for(lock, flowtest::kThreadWaitLimit, [&] { return countLocked(text) >= n; });
  }

  flowtest::TestHome home_;
  std::unique_ptr<InterfaceServer> server;
  std::unique_ptr<kit::testing::Driver> driver;
  std::unique_ptr<AppDelegate> app;
  int countLocked(const QString& text) const {
    int n = 0;
    for (const QString& line : lines) n += line.contains(text) ? 1 : 0;
    return n;
  }

  mutable std::mutex linesMutex_;
  std::condition_variable linesChanged_;
  QStringList lines;
  kit::LogSink previousSink_;
};

TEST_F(StartupSession, StartUpRegistersTheShellsSessionInterface) {
  EXPECT_EQ(SessionUI::shared(), nullptr);
  launch();
  auto ui = std::dynamic_pointer_cast<SessionUIImpl>(SessionUI::shared());
  ASSERT_TRUE(ui);
  // The signed-out gate's sign-in screen counts as presented.
  ASSERT_TRUE(driver->presentedViewController());
  EXPECT_TRUE(ui->isLoginScreenPresented());
  EXPECT_EQ(ui->presentedLoginScreen(), driver->presentedViewController());

  ui->showErrorOverWindow(kExpiredText);
  driver->advance(0.5);
  auto overlay = windowOverlay();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->labelText() + overlay->detailsText(), kExpiredText);
  driver->advance(2.5);
  EXPECT_FALSE(windowOverlay());
}

TEST_F(StartupSession, AnExpiredSessionShowsTheTextAndOneSignInScreen) {
  storeSession();
  launch();
  auto home = app->homeViewController();
  ASSERT_TRUE(home);
  ASSERT_TRUE(waitUntil([&] { return home->homeRequestsFinished() >= 1; }));
  driver->settle();
  EXPECT_EQ(driver->presentedViewController(), nullptr);
  ASSERT_TRUE(UseLoginManagerd::isLogin());

  TestControl::Override expired;
  expired.respCode = 1006;
  expired.respDesc = QStringLiteral("token expired");
  server->control().setOverride(QStringLiteral("Home"), expired);
  // Two requests whose replies expire together: both are read before the main loop runs either
  // reply's handler (the first one clears the token that a later reply would be read with).
  home->request();
  home->request();
  ASSERT_TRUE(waitForLines(QStringLiteral("respCode = 1006"), 2));
  // The first reply's failure reaches the home screen; the second's comes after the first's handler
  // may have cleared the session both went out in, and then it is dropped like any answer of an
  // ended session.
  ASSERT_TRUE(waitUntil([&] { return home->homeRequestsFinished() >= 2; }));
  // Each reply's handler follows its failure on the main queue. The second one, read while the
  // session was still held, asks for a sign-in screen while the first one's is up, and the platform
  // refuses it; read after the first handler ended the session, it acts no more.
  ASSERT_TRUE(waitUntil([&] {
    return count(QStringLiteral("Attempt to present")) == 1 ||
           count(QStringLiteral("came after its session ended")) == 1;
  }));
  const int refused = count(QStringLiteral("Attempt to present"));
  driver->idle();
  driver->advance(0.5);

  EXPECT_FALSE(UseLoginManagerd::isLogin());
  auto overlay = windowOverlay();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->labelText() + overlay->detailsText(), kExpiredText);
  driver->settle();
  auto login = std::dynamic_pointer_cast<LoginViewController>(driver->presentedViewController());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->presentingViewController(), app->drawerController());
  // Presented without callbacks, once.
  EXPECT_FALSE(login->sBlock());
  EXPECT_FALSE(login->fBlock());
  EXPECT_FALSE(login->canceldBlock());
  EXPECT_EQ(count(QStringLiteral("Attempt to present")), refused);
  EXPECT_FALSE(login->presentedViewController());
  driver->advance(3);
  ASSERT_FALSE(windowOverlay());

  // A later expiry while it is up stacks nothing, and still tells the user why. (The second reply
  // above reached the home screen or not, as it came before or after the session ended.)
  const int finishedBefore = home->homeRequestsFinished();
  home->request();
  ASSERT_TRUE(waitUntil([&] { return home->homeRequestsFinished() > finishedBefore; }));
  ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("Attempt to present")) == refused + 1; }));
  driver->idle();
  driver->advance(0.5);
  overlay = windowOverlay();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->labelText() + overlay->detailsText(), kExpiredText);
  // Over the sign-in screen, where the user can read it.
  const auto& onWindow = driver->window().subviews();
  const auto overlayAt = std::find(onWindow.begin(), onWindow.end(), overlay);
  const auto loginAt = std::find(onWindow.begin(), onWindow.end(), login->view());
  ASSERT_NE(loginAt, onWindow.end());
  EXPECT_GT(overlayAt, loginAt);
  driver->settle();
  EXPECT_EQ(driver->presentedViewController(), login);
  EXPECT_FALSE(login->presentedViewController());
  EXPECT_EQ(count(QStringLiteral("Attempt to present")), refused + 1);
}

TEST_F(StartupSession, NothingIsPresentedWithoutAWindowOrOnceTheScreenIsDismissed) {
  auto lonely = SessionUIImpl::install([] { return std::shared_ptr<kit::Window>(); });
  EXPECT_FALSE(lonely->presentLoginScreen(nullptr, {}));
  EXPECT_FALSE(lonely->isLoginScreenPresented());
  lonely->showErrorOverWindow(kExpiredText);
  EXPECT_EQ(count(QStringLiteral("no window for the error overlay")), 1);

  launch();
  auto ui = std::dynamic_pointer_cast<SessionUIImpl>(SessionUI::shared());
  ASSERT_TRUE(ui);
  auto login = ui->presentedLoginScreen();
  ASSERT_TRUE(login);
  // The root already presents one: a second is refused.
  EXPECT_FALSE(ui->presentLoginScreen(nullptr, {}));
  EXPECT_EQ(ui->presentedLoginScreen(), login);
  login->dismissViewController(false);
  driver->settle();
  EXPECT_FALSE(ui->isLoginScreenPresented());
  // From a given screen, with callbacks.
  bool succeeded = false;
  SessionUI::LoginCallbacks callbacks;
  callbacks.success = [&](const LoginResponse&) { succeeded = true; };
  ASSERT_TRUE(ui->presentLoginScreen(app->homeViewController(), std::move(callbacks)));
  driver->settle();
  auto second = ui->presentedLoginScreen();
  ASSERT_TRUE(second);
  EXPECT_NE(second, login);
  ASSERT_TRUE(second->sBlock());
  second->sBlock()(LoginResponse{});
  EXPECT_TRUE(succeeded);
}

}  // namespace
