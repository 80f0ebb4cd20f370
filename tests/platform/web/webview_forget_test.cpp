// What the pages of one account kept (cookies, local storage, the engine's cache) is forgotten when
// the app asks: a web view made afterwards starts with none, one still open keeps its own until
// it goes, and the engine lets go of what it held for them once they have gone.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/web/WebEngine.h"
#include "tests/platform/web/WebTestSupport.h"

namespace {

class WebViewForgetTest : public webtest::WebViewTest {
protected:
  void TearDown() override {
    earlier.clear();
    WebViewTest::TearDown();
  }
  // The test's view goes on showing its page while a new one, with a delegate of its own, takes its
  // place for the next loads.
  void newView() {
    earlier.push_back(webView);
    webView = std::make_shared<kit::WebView>(kit::Rect(0, 0, 320, 480));
    delegate = std::make_shared<webtest::RecordingDelegate>();
    webView->setDelegate(delegate);
  }
  // What the page of the view sees of what a page kept: its cookies and local storage.
  QString kept(kit::WebView& view) {
    return view.stringByEvaluatingJavaScript(
        QStringLiteral("document.cookie + '|' + (localStorage.getItem('who') || '')"));
  }
  QString cookieSent(const QByteArray& path) {
    const auto request = server.lastRequest(path);
    return request ? QString::fromLatin1(request->headers.value("cookie")) : QStringLiteral("<no request>");
  }
  // The engine's views of the web views, alive in the process.
  static int engineViews() {
    int n = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) n += widget->inherits("QWebEngineView") ? 1 : 0;
    return n;
  }
  // The engine's profiles alive in the process.
  static int profiles() {
    int n = 0;
    for (QObject* child : QCoreApplication::instance()->children()) {
      n += qstrcmp(child->metaObject()->className(), "QWebEngineProfile") == 0 ? 1 : 0;
    }
    return n;
  }

  std::vector<std::shared_ptr<kit::WebView>> earlier;
};

TEST_F(WebViewForgetTest, AViewMadeAfterTheForgettingSeesNothingThePagesBeforeKept) {
  ASSERT_TRUE(open(QStringLiteral("/page1.html")));
  webView->stringByEvaluatingJavaScript(
      QStringLiteral("document.cookie = 'who=first; max-age=3600'; localStorage.setItem('who', 'first'); 1"));
  ASSERT_EQ(kept(*webView), QStringLiteral("who=first|first"));
  ASSERT_TRUE(open(QStringLiteral("/cacheable")));
  ASSERT_EQ(server.count("/cacheable"), 1);

  // Until then, every web view's pages share them: the cookie goes with the requests, the storage
  // and the cached page are there.
  newView();
  ASSERT_TRUE(open(QStringLiteral("/page2.html")));
  EXPECT_EQ(cookieSent("/page2.html"), QStringLiteral("who=first"));
  EXPECT_EQ(kept(*webView), QStringLiteral("who=first|first"));
  ASSERT_TRUE(open(QStringLiteral("/cacheable")));
  EXPECT_EQ(server.count("/cacheable"), 1) << "the page did not come from the cache";

  kit::WebEngine::forgetBrowsingData();
  newView();
  ASSERT_TRUE(open(QStringLiteral("/page3.html")));
  EXPECT_EQ(cookieSent("/page3.html"), QString());
  EXPECT_EQ(kept(*webView), QStringLiteral("|"));
  ASSERT_TRUE(open(QStringLiteral("/cacheable")));
  EXPECT_EQ(server.count("/cacheable"), 2) << "the page came from the cache of before";

  // A view still open keeps its page's, and what the new view's page keeps stays its own.
  webView->stringByEvaluatingJavaScript(QStringLiteral("document.cookie = 'who=next; max-age=3600'; 1"));
  EXPECT_EQ(kept(*earlier.front()), QStringLiteral("who=first|first"));
}

TEST_F(WebViewForgetTest, WhatTheEngineHeldForThePagesBeforeGoesWithTheirLastView) {
  ASSERT_TRUE(open(QStringLiteral("/page1.html")));
  // Forgotten at every sign-out and sign-in: however often, no more than the views still open hold.
  for (int round = 0; round < 3; ++round) {
    kit::WebEngine::forgetBrowsingData();
    newView();
    ASSERT_TRUE(open(QStringLiteral("/page2.html")));
  }
  EXPECT_EQ(earlier.front()->stringByEvaluatingJavaScript(QStringLiteral("document.title")),
            QStringLiteral("第一页 One"));
  earlier.clear();
  // Their engine views go on a later turn of the event loop, as the app's own loop runs it; what
  // they held goes on the turn after.
  ASSERT_TRUE(waitFor(
      [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return engineViews() == 1;
      },
      "the engine views of the closed web views gone"));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(profiles(), 1);
  // The view still open goes on as before.
  ASSERT_TRUE(open(QStringLiteral("/page3.html")));
  EXPECT_EQ(webView->title(), QStringLiteral("第三页 Three"));
}

}  // namespace
