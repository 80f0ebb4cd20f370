// Script in the page: synchronous answers as text, asynchronous values, and calls made from the
// delegate's own callbacks (where the in-app screen runs its after-load checks).
#include <QVariantMap>

#include <gtest/gtest.h>
#include <limits>

#include "tests/platform/web/WebTestSupport.h"

using webtest::WebViewTest;

TEST(WebViewScriptText, ValuesReadAsThePagesOwnStringWouldGiveThem) {
  struct Case {
    QVariant value;
    QString text;
  };
  const Case cases[] = {
      {QVariant(), QString()},
      {QVariant::fromValue(nullptr), QString()},
      {QVariant(true), QStringLiteral("true")},
      {QVariant(false), QStringLiteral("false")},
      {QVariant(2.0), QStringLiteral("2")},
      {QVariant(-0.0), QStringLiteral("0")},
      {QVariant(13800138000.0), QStringLiteral("13800138000")},
      {QVariant(0.1 + 0.2), QStringLiteral("0.30000000000000004")},
      {QVariant(1.5), QStringLiteral("1.5")},
      {QVariant(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NaN")},
      {QVariant(-std::numeric_limits<double>::infinity()), QStringLiteral("-Infinity")},
      {QVariant(42), QStringLiteral("42")},
      {QVariant(QStringLiteral("中文 'q'")), QStringLiteral("中文 'q'")},
      {QVariant(QVariantList{1, QStringLiteral("a")}), QStringLiteral("[1,\"a\"]")},
      {QVariant(QVariantMap{{QStringLiteral("k"), true}}), QStringLiteral("{\"k\":true}")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toString().toStdString());
    EXPECT_EQ(kit::WebView::scriptResultText(c.value), c.text);
  }
}

TEST_F(WebViewTest, SynchronousScriptAnswersAsTextAndSurvivesErrors) {
  ASSERT_TRUE(open(QStringLiteral("/page1.html")));
  struct Case {
    const char* script;
    QString text;
  };
  const Case cases[] = {
      {"1 + 1", QStringLiteral("2")},
      {"'a' + 'b'", QStringLiteral("ab")},
      {"document.title", QStringLiteral("第一页 One")},
      {"typeof vqz == 'object'", QStringLiteral("false")},
      // A global the page keeps (the bridge script and navPush's parameter rely on that).
      {"var vqz = {}; var vqz_param = {a: 1};", QString()},
      {"typeof vqz == 'object'", QStringLiteral("true")},
      {"vqz_param.a", QStringLiteral("1")},
      {"(function(v){ return 'got ' + v; })('13800138000')", QStringLiteral("got 13800138000")},
      {"null", QString()},
      {"undefined", QString()},
      {"[1, 'x']", QStringLiteral("[1,\"x\"]")},
      {"throw new Error('boom')", QString()},
      {"this is not script", QString()},
      {"nosuchfunction()", QString()},
      {"0.1 + 0.2", QStringLiteral("0.30000000000000004")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(webView->stringByEvaluatingJavaScript(QString::fromUtf8(c.script)), c.text);
  }
  // The page is still there and answering after the errors.
  EXPECT_EQ(webView->stringByEvaluatingJavaScript(QStringLiteral("document.title")), QStringLiteral("第一页 One"));
}

TEST_F(WebViewTest, ScriptFromTheDelegatesCallbacksGetsItsAnswer) {
  // What the in-app screen does after each load: test for the bridge object, read the title.
  QStringList seen;
  delegate->onFinish = [&](kit::WebView& view) {
    seen << view.stringByEvaluatingJavaScript(QStringLiteral("typeof vqz == 'object'"))
         << view.stringByEvaluatingJavaScript(QStringLiteral("document.title"));
  };
  ASSERT_TRUE(open(QStringLiteral("/page2.html")));
  EXPECT_EQ(seen, (QStringList{QStringLiteral("false"), QStringLiteral("第二页 Two")}));

  // And from inside an asynchronous answer, and from the filter of a bridge call.
  QString nested;
  bool answered = false;
  webView->evaluateJavaScript(QStringLiteral("6 * 7"), [&](const QVariant& value) {
    nested =
        value.toString() + QLatin1Char('/') + webView->stringByEvaluatingJavaScript(QStringLiteral("document.title"));
    answered = true;
  });
  ASSERT_TRUE(waitFor([&] { return answered; }));
  EXPECT_EQ(nested, QStringLiteral("42/第二页 Two"));

  QString inFilter;
  delegate->policy = [&](kit::WebView& view, const webtest::Navigation& n) {
    if (!n.url.startsWith(QStringLiteral("jscall:"))) return true;
    inFilter = view.stringByEvaluatingJavaScript(QStringLiteral("'(' + document.title + ')'"));
    return false;
  };
  webView->evaluateJavaScript(QStringLiteral("location.href = 'jscall://getUserInfo#p#mobile#p#f'"));
  ASSERT_TRUE(waitFor([&] { return !inFilter.isEmpty(); }));
  EXPECT_EQ(inFilter, QStringLiteral("(第二页 Two)"));
}

TEST_F(WebViewTest, AnAnswerThatDoesNotComeInTimeGivesAnEmptyText) {
  ASSERT_TRUE(open(QStringLiteral("/page1.html")));
  // The page is busy for a while: the wait is bounded.
  EXPECT_EQ(webView->stringByEvaluatingJavaScript(
                QStringLiteral("var t = Date.now(); while (Date.now() - t < 1500) {} 'late'"), 0.2),
            QString());
  // Later calls are not mixed up with the late answer.
  ASSERT_TRUE(waitFor(
      [&] { return webView->stringByEvaluatingJavaScript(QStringLiteral("'fresh'"), 1) == QStringLiteral("fresh"); }));
}

TEST_F(WebViewTest, CallbacksEndWithTheWebViewAndADelegateMayDropItMidway) {
  ASSERT_TRUE(open(QStringLiteral("/page1.html")));
  bool called = false;
  webView->evaluateJavaScript(QStringLiteral("1"), [&](const QVariant&) { called = true; });
  std::weak_ptr<kit::WebView> gone = webView;
  webView.reset();
  EXPECT_TRUE(gone.expired());
  // A round trip through another view's engine: the gone view's answer would have come by now.
  auto other = std::make_shared<kit::WebView>(kit::Rect(0, 0, 320, 480));
  ASSERT_TRUE(barrier(*other));
  EXPECT_FALSE(called);

  // The screen that owns a web view lets go of it while hearing of a finished load.
  webView = std::make_shared<kit::WebView>(kit::Rect(0, 0, 320, 480));
  webView->setDelegate(delegate);
  std::weak_ptr<kit::WebView> dropped = webView;
  delegate->onFinish = [&](kit::WebView&) { webView.reset(); };
  webView->loadRequest(kit::URLRequest(server.url(QStringLiteral("/page1.html")), 30));
  ASSERT_TRUE(waitFor([&] { return dropped.expired(); }));
  ASSERT_TRUE(barrier(*other));
  EXPECT_EQ(delegate->loads.count(QStringLiteral("finish")), 2);
}
