// The web view screen opened while the browser engine has not started yet (a process's first
// page): the screen shows at once and its first frame is drawn before the engine starts; the page
// then loads with its bridge, what was asked to load meanwhile included; and a screen closed
// before that frame starts nothing and is freed.
//
// Each case runs in a process of its own (a death test's child), where the engine is not loaded:
// the library stays loaded for the life of the process once a web view was made.
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/web/WebEngine.h"
#include "tests/shell/webview_harness.h"

using webviewtest::WebViewScreenTest;

namespace {

const QString kSignTitle = QStringLiteral("每日签到");
const QString kToolboxTitle = QStringLiteral("活动工具箱");

// Ends the child: 0 when every step held, else the number of the first that did not (named on
// standard error, which the parent shows).
[[noreturn]] void finish(int failedStep, const char* what) {
  if (failedStep != 0) std::fprintf(stderr, "step %d failed: %s\n", failedStep, what);
  std::fprintf(stderr, "first start done\n");
  std::fflush(stderr);
  std::_Exit(failedStep);
}

bool near(QRgb pixel, int red, int green, int blue) {
  return std::abs(qRed(pixel) - red) <= 8 && std::abs(qGreen(pixel) - green) <= 8 && std::abs(qBlue(pixel) - blue) <= 8;
}

}  // namespace

class WebViewFirstStartDeathTest : public WebViewScreenTest {};

TEST_F(WebViewFirstStartDeathTest, TheScreenIsDrawnBeforeTheEngineStartsAndThenLoadsWithItsBridge) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto child = [this] {
    if (kit::WebEngine::isLoaded()) finish(1, "the engine was loaded before any web view");

    // Pushed (with its slide) and shown: no web view yet, so the engine has not started.
    screen = std::make_shared<webviewtest::RecordingWebViewController>();
    screen->setUrlString(pageUrl(QStringLiteral("activity/sign.html")));
    screen->setOnJSCall([this](const QString& name, const QStringList& nameArgArray) {
      jsCalls << nameArgArray.join(QStringLiteral("|"));
      return name.startsWith(QStringLiteral("__sync"));
    });
    navigation->pushViewController(screen, true);
    driver->advance(0.6);
    if (navigation->topViewController() != screen) finish(2, "the screen is not on top after its slide");
    if (screen->webView() || kit::WebEngine::isLoaded()) finish(3, "the engine started before a frame was drawn");

    // A request asked for before the web view exists is what loads once it does.
    int finished = 0;
    screen->loadUrlRequest(kit::URLRequest(pageUrl(QStringLiteral("activity/toolbox.html"))),
                           [&finished](WebViewController&) { ++finished; });

    // The first frame: the navigation bar and the blank page, drawn with the engine still out.
    const QImage frame = driver->render();
    if (kit::WebEngine::isLoaded() || screen->webView()) finish(4, "the engine started inside the frame");
    if (!near(frame.pixel(300 * 2, 40 * 2), 19, 183, 246)) finish(5, "the frame does not show the navigation bar");
    if (!near(frame.pixel(187 * 2, 300 * 2), 255, 255, 255)) finish(6, "the frame does not show the blank page");

    // Right after that frame the engine starts with the web view, and the page comes.
    driver->idle();
    if (!screen->webView() || !kit::WebEngine::isLoaded()) finish(7, "no web view after the frame");
    if (screen->webView()->superview() != screen->view()) finish(8, "the web view is not in the screen");
    if (!waitForPage(kToolboxTitle)) finish(9, "the requested page did not load");
    if (finished != 1) finish(10, "the load-finished callback did not run once");
    // The bridge answers the page.
    if (!sync()) finish(11, "a bridge call of the page did not reach the app");
    if (screen->webView()->stringByEvaluatingJavaScript(QStringLiteral("typeof vqz")) != QStringLiteral("object")) {
      finish(12, "the page has no bridge object");
    }
    finish(0, "");
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "first start done");
}

TEST_F(WebViewFirstStartDeathTest, AScreenClosedBeforeItsFirstFrameStartsNothingAndIsFreed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto child = [this] {
    std::weak_ptr<WebViewController> weak;
    {
      auto closing = std::make_shared<WebViewController>();
      closing->setUrlString(pageUrl(QStringLiteral("activity/sign.html")));
      weak = closing;
      navigation->pushViewController(closing, true);
    }
    driver->advance(0.6);
    if (weak.expired() || navigation->topViewController() != weak.lock()) finish(1, "the screen was not pushed");
    navigation->popViewController(false);
    // Frames after the close (the start asked for at its appearance finds the screen gone).
    driver->render();
    driver->settle();
    driver->advance(7);
    driver->settle();
    if (kit::WebEngine::isLoaded()) finish(2, "the engine started for a screen already closed");
    if (!weak.expired()) finish(3, "the closed screen was not freed");

    // The next page still opens and loads.
    if (!open(pageUrl(QStringLiteral("activity/sign.html")), kSignTitle)) finish(4, "the next page did not load");
    finish(0, "");
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "first start done");
}
