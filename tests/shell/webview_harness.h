#pragma once

// Shared pieces of the web view screen's tests, on top of the screen harness (tests/support/
// ScreenTest.h, whose stand-in server serves the activity pages the screen shows): a signed-in
// profile, the screen pushed on the harness's navigation controller, every script the screen runs
// in its page written down, and a way to run a page's bridge calls and wait until the app has
// answered them.

#include <QString>
#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <source_location>

#include "base/BaseViewController.h"
#include "base/Routing.h"
#include "core/model/UserInfo.h"
#include "core/profile/UserProfile.h"
#include "core/service/HttpTransport.h"
#include "core/service/WebService.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/host/Driver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "server/InterfaceServer.h"
#include "shell/AboutUsViewController.h"
#include "shell/WebViewBridge.h"
#include "shell/WebViewController.h"
#include "tests/support/ScreenTest.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"
#include "ui/ProgressOverlay.h"
#include "ui/Tip.h"

namespace webviewtest {

inline const QString kMobile = QStringLiteral("13800138000");
inline const QString kNickName = QStringLiteral("小明");

using flowtest::RoutedScreen;
using flowtest::ToastLog;

// The screen with every script it runs in its page written down, and the names its own hook saw.
class RecordingWebViewController : public WebViewController {
public:
  QString stringByEvaluatingJavaScript(const QString& script) override {
    scripts << script;
    *scriptLog << script;
    return WebViewController::stringByEvaluatingJavaScript(script);
  }
  bool onFunctionCalledWithName(const QString& name, const QStringList& nameArgArray) override {
    hookCalls << nameArgArray.join(QStringLiteral("|"));
    return name == QStringLiteral("subclassFunction");
  }
  // Scripts run since the mark.
  [[nodiscard]] QStringList scriptsSince(qsizetype mark) const { return scripts.mid(mark); }
  // The last call the screen's hook saw, the test's own markers left out.
  [[nodiscard]] QString lastHookCall() const {
    for (qsizetype i = hookCalls.size() - 1; i >= 0; --i) {
      if (!hookCalls[i].startsWith(QStringLiteral("__sync"))) return hookCalls[i];
    }
    return QStringLiteral("<none>");
  }

  QStringList scripts;
  QStringList hookCalls;
  // The same scripts, kept for a test that outlives the screen.
  std::shared_ptr<QStringList> scriptLog = std::make_shared<QStringList>();
};

class WebViewScreenTest : public flowtest::ScreenTest {
protected:
  void SetUp() override {
    ScreenTest::SetUp();
    WebViewBridge::setOperatorOriginsForTesting(std::nullopt);
    signIn();
    showNavigation();
    // Screens the page-id routing opens.
    registerRoutedScreens({Routing::Route::TopUpEntry, Routing::Route::PackageDetail, Routing::Route::DailySignIn});
    Routing::sharedInstance().setShareHandler([this](const std::shared_ptr<BaseViewController>&,
                                                     const Routing::ShareRequest& request,
                                                     std::function<void()>) { shares.push_back(request); });
  }

  void TearDown() override {
    if (screen) screen->setOnJSCallForTesting({});
    // A test that stood in for WeChat and stopped at a failed check before taking it back
    // would leave it installed for every test after it.
    AboutUsViewController::setWechatOpenerForTesting({});
    if (navigation) navigation->setViewControllers({root});
    // The disclaimer banner's timer holds its screen until its sixth tick; let it end there
    // rather than be dropped with the screen inside it.
    if (driver) driver->advance(7);
    kit::RunLoop::main().runUntilIdle();
    screen.reset();
    WebViewBridge::setOperatorOriginsForTesting(std::nullopt);
    ScreenTest::TearDown();
  }

  // The stored session of a signed-in subscriber.
  void signIn() {
    UserInfo info;
    info.mobile = kMobile;
    info.nickName = kNickName;
    info.secret = QStringLiteral("user-secret");
    info.score = 100;
    UserProfile& profile = UserProfile::sharedInstance();
    profile.setUserInfo(std::make_shared<const UserInfo>(info));
    profile.setAccessToken(QStringLiteral("token-0001"));
    profile.setMobile(kMobile);
  }

  [[nodiscard]] QString pageUrl(const QString& path) const {
    return server->baseUrl() + QStringLiteral("/pages/") + path;
  }

  // Pushes a new screen for the address and waits until its page has loaded and the screen took
  // the title.
  bool open(const QString& url, const QString& title, const std::function<void(WebViewController&)>& configure = {},
            std::source_location where = std::source_location::current()) {
    screen = std::make_shared<RecordingWebViewController>();
    screen->setUrlString(url);
    if (configure) configure(*screen);
    std::weak_ptr<RecordingWebViewController> weak = screen;
    screen->setOnJSCallForTesting([this](const QString& name, const QStringList& nameArgArray) {
      jsCalls << nameArgArray.join(QStringLiteral("|"));
      return name.startsWith(QStringLiteral("__sync")) || name == QStringLiteral("creatorFunction");
    });
    navigation->pushViewController(screen, true);
    driver->settle();
    return waitForPage(title, where);
  }
  // Each part of the page being there, so that a wait that never ends says which one is missing.
  bool waitForPage(const QString& title, std::source_location where = std::source_location::current()) {
    return flowtest::waitUntil(
        [&] {
          auto web = screen->webView();
          return web && !web->isLoading() && screen->title() == title;
        },
        [&] {
          auto web = screen->webView();
          return QStringLiteral("the page %1 with the title \"%2\": %3, title now \"%4\"")
              .arg(screen->urlString(), title,
                   !web               ? QStringLiteral("no web view yet")
                   : web->isLoading() ? QStringLiteral("still loading")
                                      : QStringLiteral("loaded"),
                   screen->title())
              .toStdString();
        },
        where);
  }

  // Runs script in the page, then a bridge call of its own, and waits until the app has taken
  // that one too: whatever the script called has then been answered (calls run in order).
  bool run(const QString& script, std::source_location where = std::source_location::current()) {
    screen->webView()->evaluateJavaScript(script);
    return sync(where);
  }
  bool sync(std::source_location where = std::source_location::current()) {
    const QString marker = QStringLiteral("__sync%1").arg(++syncs);
    screen->webView()->evaluateJavaScript(QStringLiteral("location.href = 'jscall://%1';").arg(marker));
    const bool done =
        flowtest::waitUntil([&] { return jsCalls.contains(marker); },
                            [&] {
                              return QStringLiteral("the page's bridge call %1 (last call seen: %2)")
                                  .arg(marker, jsCalls.isEmpty() ? QStringLiteral("none") : jsCalls.last())
                                  .toStdString();
                            },
                            where);
    kit::RunLoop::main().runUntilIdle();
    return done;
  }
  // The page's answers list ("answers" of the toolbox page), joined by "|".
  QString answers() { return screen->webView()->stringByEvaluatingJavaScript(QStringLiteral("answers.join('|')")); }
  bool waitForAnswers(const QString& expected, std::source_location where = std::source_location::current()) {
    return flowtest::waitUntil(
        [&] { return answers() == expected; },
        [&] { return QStringLiteral("the page's answers \"%1\" (now \"%2\")").arg(expected, answers()).toStdString(); },
        where);
  }

  // The overlay showing on the screen's view, if any.
  [[nodiscard]] std::shared_ptr<ProgressOverlay> overlay() const {
    auto found = ProgressOverlay::overlayForView(*screen->view());
    return found && found->isShowing() ? found : nullptr;
  }

  ToastLog log;
  std::shared_ptr<RecordingWebViewController> screen;
  std::vector<Routing::ShareRequest> shares;
  QStringList jsCalls;
  int syncs = 0;
};

}  // namespace webviewtest
