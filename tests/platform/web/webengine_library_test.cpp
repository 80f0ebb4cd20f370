// The browser engine as a library of its own: loaded by the first web view, its user agent known
// before it is loaded, and a web view that cannot load it failing its loads plainly.
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <memory>

#include "platform/foundation/RunLoop.h"
#include "platform/web/WebEngine.h"
#include "platform/web/WebError.h"
#include "platform/web/WebView.h"
#include "tests/platform/web/WebTestSupport.h"

namespace {

TEST(WebEngineLibrary, TheAgentMadeFromVersionsIsTheEnginesOwn) {
  const QString fromVersions = kit::WebEngine::userAgentFromVersions();
  EXPECT_TRUE(QRegularExpression(QStringLiteral(" QtWebEngine/\\d+\\.\\d+\\.\\d+ Chrome/\\d+(\\.\\d+)+ "))
                  .match(fromVersions)
                  .hasMatch())
      << fromVersions.toStdString();
  EXPECT_EQ(fromVersions, kit::WebView::systemUserAgent());
  EXPECT_TRUE(kit::WebEngine::isLoaded());
}

// Run in a process of its own (the library is loaded once per process): with the library
// missing, a load starts and fails with a clear error instead of showing nothing for ever.
TEST(WebEngineLibraryDeathTest, WithoutTheLibraryLoadsFailPlainly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto loadWithoutLibrary = [] {
    qputenv("FLOW_WEB_ENGINE_MODULE", "/nonexistent/libflow_webengine.so");
    kit::RunLoop::main().setVirtualClockForTesting(true);
    auto webView = std::make_shared<kit::WebView>(kit::Rect(0, 0, 320, 480));
    auto delegate = std::make_shared<webtest::RecordingDelegate>();
    webView->setDelegate(delegate);
    webView->loadRequest(kit::URLRequest(QStringLiteral("http://127.0.0.1:1/"), 0));
    kit::RunLoop::main().runUntilIdle();
    const QStringList expected{QStringLiteral("start"), QStringLiteral("fail %1").arg(kit::web_error::UnsupportedURL)};
    const bool plain = !kit::WebEngine::isLoaded() && delegate->loads == expected &&
                       delegate->errors.value(0).description == QStringLiteral("The web engine is not available.");
    std::exit(plain ? 0 : 1);
  };
  EXPECT_EXIT(loadWithoutLibrary(), ::testing::ExitedWithCode(0),
              "web engine: cannot load /nonexistent/libflow_webengine.so");
}

}  // namespace
