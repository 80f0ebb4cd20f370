#pragma once

// Shared pieces of the web view tests: a delegate that writes down what it is told, and a
// fixture with a private app home, the run loop on its virtual clock (time-outs fire only when a
// test moves time) and a page server.

#include <QStringList>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <source_location>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "tests/platform/web/PageServer.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

namespace webtest {

struct Navigation {
  QString url;
  kit::WebNavigationType type;
  bool isMainFrame;
  QString sourceOrigin;
};

class RecordingDelegate : public kit::WebViewDelegate {
public:
  // Decides navigations; by default everything but "jscall" (exactly so) loads.
  std::function<bool(kit::WebView&, const Navigation&)> policy;
  std::function<void(kit::WebView&)> onFinish;

  QList<Navigation> navigations;
  // "start", "finish", "fail <code>" in order.
  QStringList loads;
  QList<kit::Error> errors;

  bool shouldStartLoad(kit::WebView& webView, const kit::WebNavigationAction& action) override {
    Navigation n{action.url, action.type, action.isMainFrame, action.sourceOrigin};
    navigations.append(n);
    if (policy) return policy(webView, n);
    return !action.url.startsWith(QStringLiteral("jscall:"));
  }
  void didStartLoad(kit::WebView&) override { loads.append(QStringLiteral("start")); }
  void didFinishLoad(kit::WebView& webView) override {
    loads.append(QStringLiteral("finish"));
    if (onFinish) onFinish(webView);
  }
  void didFailLoad(kit::WebView&, const kit::Error& error) override {
    loads.append(QStringLiteral("fail %1").arg(error.code));
    errors.append(error);
  }

  [[nodiscard]] int count(const QString& what) const { return int(loads.count(what)); }
  [[nodiscard]] QStringList bridgeUrls() const {
    QStringList out;
    for (const auto& n : navigations) {
      if (n.url.startsWith(QStringLiteral("jscall:"), Qt::CaseInsensitive)) out.append(n.url);
    }
    return out;
  }
};

class WebViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    kit::UserDefaults::resetForTesting();
    kit::RunLoop::main().setVirtualClockForTesting(true);
    kit::RunLoop::main().discardPending();
    ASSERT_TRUE(server.isListening());
    webView = std::make_shared<kit::WebView>(kit::Rect(0, 0, 320, 480));
    delegate = std::make_shared<RecordingDelegate>();
    webView->setDelegate(delegate);
  }
  void TearDown() override {
    webView.reset();
    kit::RunLoop::main().discardPending();
    kit::UserDefaults::resetForTesting();
  }

  // Runs the event loop until the condition holds, however long the engine takes
  // (tests/support/Wait.h).
  static bool waitFor(const std::function<bool()>& done, std::source_location where = std::source_location::current()) {
    return flowtest::waitUntil(done, where);
  }
  static bool waitFor(const std::function<bool()>& done, const std::string& what,
                      std::source_location where = std::source_location::current()) {
    return flowtest::waitUntil(done, what, where);
  }
  // A barrier: script round trips through the view's engine. What the engine had in hand for
  // the view before it (loads, navigations, answers) has been told once they are back, so a
  // check that nothing else happened can follow.
  static bool barrier(kit::WebView& view, std::source_location where = std::source_location::current()) {
    for (int trip = 0; trip < 2; ++trip) {
      const auto back = std::make_shared<bool>(false);
      view.evaluateJavaScript(QStringLiteral("0"), [back](const QVariant&) { *back = true; });
      if (!waitFor([back] { return *back; }, "a script round trip through the engine", where)) return false;
    }
    return true;
  }
  bool barrier(std::source_location where = std::source_location::current()) { return barrier(*webView, where); }
  bool waitForLoads(int finished, std::source_location where = std::source_location::current()) {
    return flowtest::waitUntil([&] { return delegate->count(QStringLiteral("finish")) >= finished; },
                               flowtest::WaitState([&] { return loadState(finished); }), where);
  }
  // Loads a fixture page and waits until it finished and the delegate heard of it.
  bool open(const QString& path, std::source_location where = std::source_location::current()) {
    if (!barrier(where)) return false;
    const int before = delegate->count(QStringLiteral("finish"));
    webView->loadRequest(kit::URLRequest(server.url(path), 30));
    return flowtest::waitUntil(
        [&] {
          return delegate->count(QStringLiteral("finish")) > before && !webView->isLoading() &&
                 webView->url() == server.url(path);
        },
        flowtest::WaitState([&] {
          return loadState(before + 1) + ", at " + webView->url().toStdString() + " (want " +
                 server.url(path).toStdString() + ")";
        }),
        where);
  }
  // Waits until the page with that title is up and the delegate heard its load end.
  bool waitForPage(const QString& title, int finished, std::source_location where = std::source_location::current()) {
    return flowtest::waitUntil(
        [&] {
          return webView->title() == title && !webView->isLoading() &&
                 delegate->count(QStringLiteral("finish")) >= finished;
        },
        flowtest::WaitState([&] {
          return loadState(finished) + ", title \"" + webView->title().toStdString() + "\" (want \"" +
                 title.toStdString() + "\")";
        }),
        where);
  }
  // Runs script in the page and waits until the delegate saw `bridgeCalls` bridge navigations.
  bool runAndWaitForBridge(const QString& script, int bridgeCalls,
                           std::source_location where = std::source_location::current()) {
    webView->evaluateJavaScript(script);
    return flowtest::waitUntil([&] { return delegate->bridgeUrls().size() >= bridgeCalls; }, flowtest::WaitState([&] {
                                 return std::to_string(bridgeCalls) + " bridge calls (so far " +
                                        std::to_string(delegate->bridgeUrls().size()) + ")";
                               }),
                               where);
  }
  // The loads the delegate heard of against those awaited, and whether the view still loads.
  [[nodiscard]] std::string loadState(int finished) const {
    return std::to_string(finished) + " finished loads (so far " +
           std::to_string(delegate->count(QStringLiteral("finish"))) + ", " +
           (webView->isLoading() ? "still loading" : "not loading") + ")";
  }

  flowtest::TestHome home;
  PageServer server;
  std::shared_ptr<kit::WebView> webView;
  std::shared_ptr<RecordingDelegate> delegate;
};

// The view in a phone-sized window below its 64-point bar, the window taking the keys and showing no
// drawn keyboard: for what needs the window (keys, focus, pop-ups drawn over the page).
class WindowedWebViewTest : public WebViewTest {
protected:
  static constexpr double kTop = 64;
  void SetUp() override {
    WebViewTest::SetUp();
    window = kit::Window::make(kit::Rect(0, 0, 375, 667));
    webView->setFrame(kit::Rect(0, kTop, 375, 603));
    window->addSubview(webView);
    window->makeKeyAndVisible();
    window->setShowsOnScreenKeyboard(false);
    window->layoutIfNeeded();
  }
  void TearDown() override {
    window.reset();
    WebViewTest::TearDown();
  }
  std::shared_ptr<kit::Window> window;
};

}  // namespace webtest
