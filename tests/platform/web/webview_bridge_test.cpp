// The navigation filter as the script bridge uses it: "jscall" navigations reach the delegate
// with the text the page wrote (function names keep their case), are never loaded, and other
// schemes reach the delegate too without ever leaving the engine.
#include <gtest/gtest.h>

#include "platform/foundation/Url.h"
#include "platform/web/WebError.h"
#include "tests/platform/web/WebTestSupport.h"

using webtest::WebViewTest;

namespace {

// The bridge's reading of a call: the text after "jscall://", percent-decoded, split on "#p#".
QStringList bridgeParts(const QString& url) {
  const auto decoded = kit::url::percentDecode(kit::url::resourceSpecifier(url).mid(2));
  return decoded ? decoded->split(QStringLiteral("#p#")) : QStringList{QStringLiteral("<undecodable>")};
}

QString jsString(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
  return QLatin1Char('\'') + out + QLatin1Char('\'');
}

}  // namespace

TEST_F(WebViewTest, BridgeCallsReachTheFilterAsWrittenAndAreNeverLoaded) {
  struct Case {
    const char* how;    // the page function that starts the navigation
    QString written;    // what the page wrote
    QStringList parts;  // what the bridge reads from what the filter got
    bool exact;         // whether the filter gets the written text itself
    bool mainFrame;
  };
  const Case cases[] = {
      {"viaLocation",
       QStringLiteral("jscall://getUserInfo#p#mobile#p#function(v){document.title=v}"),
       {QStringLiteral("getUserInfo"), QStringLiteral("mobile"), QStringLiteral("function(v){document.title=v}")},
       true,
       true},
      {"viaLocation",
       QStringLiteral("jscall://setTitle#p#%E4%B8%AD%E6%96%87%E6%A0%87%E9%A2%98"),
       {QStringLiteral("setTitle"), QStringLiteral("中文标题")},
       true,
       true},
      {"viaLocation",
       QStringLiteral("jscall://setTitle#p#活动"),
       {QStringLiteral("setTitle"), QStringLiteral("活动")},
       false,
       true},
      // "#p#" percent-encoded still splits once decoded; QUrl cannot even hold this one.
      {"viaLocation",
       QStringLiteral("jscall://setTitle%23p%23abc"),
       {QStringLiteral("setTitle"), QStringLiteral("abc")},
       true,
       true},
      {"viaLocation",
       QStringLiteral("jscall://tip#p#1+1=2 ok"),
       {QStringLiteral("tip"), QStringLiteral("1+1=2 ok")},
       false,
       true},
      {"viaLocation",
       QStringLiteral("jscall://confirm#p#a#p#b"),
       {QStringLiteral("confirm"), QStringLiteral("a"), QStringLiteral("b")},
       true,
       true},
      {"viaFrame",
       QStringLiteral("jscall://navPush#p#page2.html#p#{\"a\":\"中\"}"),
       {QStringLiteral("navPush"), QStringLiteral("page2.html"), QStringLiteral("{\"a\":\"中\"}")},
       true,
       false},
      {"viaAttribute",
       QStringLiteral("jscall://SocialShare#p#1#p#208"),
       {QStringLiteral("SocialShare"), QStringLiteral("1"), QStringLiteral("208")},
       true,
       false},
      {"viaLink", QStringLiteral("jscall://showHideNavigation"), {QStringLiteral("showHideNavigation")}, true, true},
      {"viaLink",
       QStringLiteral("jscall://tip#p#it's \"quoted\""),
       {QStringLiteral("tip"), QStringLiteral("it's \"quoted\"")},
       true,
       true},
  };
  ASSERT_TRUE(open(QStringLiteral("/bridge.html")));
  const QString pageUrl = webView->url();
  const QString pageOrigin = kit::url::origin(pageUrl);
  ASSERT_FALSE(pageOrigin.isEmpty());
  int calls = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1(%2)").arg(QString::fromLatin1(c.how), c.written).toStdString());
    ASSERT_TRUE(
        runAndWaitForBridge(QStringLiteral("%1(%2)").arg(QString::fromLatin1(c.how), jsString(c.written)), ++calls));
    const webtest::Navigation& seen = delegate->navigations.last();
    if (c.exact) EXPECT_EQ(seen.url, c.written);
    EXPECT_EQ(bridgeParts(seen.url), c.parts);
    EXPECT_EQ(seen.isMainFrame, c.mainFrame);
    // The page made each of them, the frame sources too.
    EXPECT_EQ(seen.sourceOrigin, pageOrigin);
  }
  ASSERT_TRUE(barrier());
  // Refused: the page stayed, and no load was started, finished or failed for any of them.
  EXPECT_EQ(webView->url(), pageUrl);
  EXPECT_EQ(webView->stringByEvaluatingJavaScript(QStringLiteral("document.getElementById('state').textContent")),
            QStringLiteral("ready"));
  EXPECT_EQ(delegate->loads, (QStringList{QStringLiteral("start"), QStringLiteral("finish")}));
  EXPECT_EQ(delegate->bridgeUrls().size(), calls);
}

TEST_F(WebViewTest, ACapitalisedSchemeIsNoBridgeCallAndLoadsLikeAnyAddress) {
  ASSERT_TRUE(open(QStringLiteral("/bridge.html")));
  ASSERT_TRUE(runAndWaitForBridge(QStringLiteral("viaLink('JSCALL://setTitle#p#Caps')"), 1));
  EXPECT_EQ(delegate->navigations.last().url, QStringLiteral("JSCALL://setTitle#p#Caps"));
  // The delegate let it through: it loads, and as nothing serves that scheme, it fails.
  ASSERT_TRUE(waitFor([&] { return !delegate->errors.isEmpty(); }));
  EXPECT_EQ(delegate->loads.mid(2),
            (QStringList{QStringLiteral("start"), QStringLiteral("fail %1").arg(delegate->errors[0].code)}));
  EXPECT_LT(delegate->errors[0].code, 0);

  // In a frame the same: the frame's load fails, the page stays.
  ASSERT_TRUE(runAndWaitForBridge(QStringLiteral("viaFrame('Jscall://setTitle#p#Frame')"), 2));
  EXPECT_EQ(delegate->navigations.last().url, QStringLiteral("Jscall://setTitle#p#Frame"));
  EXPECT_FALSE(delegate->navigations.last().isMainFrame);

  // Links of a page shown from HTML text keep their text as well.
  webView->loadHTMLString(
      QStringLiteral("<html><body><a id=a href='JSCALL://setTitle#p#Text'>x</a>"
                     "<a id=b href='jscall://navSetRightBarItem#p#share#p#onShare'>y</a></body></html>"));
  ASSERT_TRUE(waitFor([&] { return delegate->count(QStringLiteral("finish")) == 2; }));
  ASSERT_TRUE(runAndWaitForBridge(QStringLiteral("document.getElementById('a').click()"), 3));
  EXPECT_EQ(delegate->navigations.last().url, QStringLiteral("JSCALL://setTitle#p#Text"));
  ASSERT_TRUE(runAndWaitForBridge(QStringLiteral("document.getElementById('b').click()"), 4));
  EXPECT_EQ(delegate->navigations.last().url, QStringLiteral("jscall://navSetRightBarItem#p#share#p#onShare"));
}

TEST_F(WebViewTest, CallsFromAFrameAreTheFramesWhateverItClaims) {
  ASSERT_TRUE(open(QStringLiteral("/bridge.html")));
  // Another origin (same server, other host name) in a frame.
  QString frameUrl = server.url(QStringLiteral("/frame_calls.html"));
  frameUrl.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
  webView->evaluateJavaScript(
      QStringLiteral("var f = document.createElement('iframe'); f.src = '%1'; document.body.appendChild(f);")
          .arg(frameUrl));
  ASSERT_TRUE(waitFor([&] { return delegate->bridgeUrls().size() == 2; }));
  for (const auto& n : delegate->navigations) {
    if (!n.url.startsWith(QStringLiteral("jscall:"))) continue;
    SCOPED_TRACE(n.url.toStdString());
    EXPECT_FALSE(n.isMainFrame);
    EXPECT_EQ(n.sourceOrigin, kit::url::origin(frameUrl));
  }
  EXPECT_EQ(delegate->bridgeUrls(), (QStringList{QStringLiteral("jscall://setTitle#p#fromFrame"),
                                                 QStringLiteral("jscall://setTitle#p#forged")}));
  // The page itself is untouched.
  EXPECT_EQ(webView->title(), QStringLiteral("Bridge"));
  EXPECT_EQ(delegate->loads.size(), 2);
}

TEST_F(WebViewTest, UnknownSchemesReachTheFilterAndAreNeverHandedOn) {
  ASSERT_TRUE(open(QStringLiteral("/bridge.html")));
  // Refused: nothing at all happens.
  delegate->policy = [](kit::WebView&, const webtest::Navigation& n) {
    return !n.url.startsWith(QStringLiteral("weixin:"));
  };
  webView->evaluateJavaScript(QStringLiteral("viaLocation('weixin://dl/chat')"));
  ASSERT_TRUE(waitFor([&] { return delegate->navigations.size() == 2; }));
  EXPECT_EQ(delegate->navigations.last().url, QStringLiteral("weixin://dl/chat"));
  ASSERT_TRUE(barrier());
  EXPECT_EQ(delegate->loads.size(), 2);

  // Let through: the engine cannot load it, so it fails as unsupported (the desktop is not asked).
  delegate->policy = {};
  webView->evaluateJavaScript(QStringLiteral("viaLocation('tel:10086')"));
  ASSERT_TRUE(waitFor([&] { return !delegate->errors.isEmpty(); }));
  EXPECT_EQ(delegate->navigations.last().url, QStringLiteral("tel:10086"));
  EXPECT_EQ(delegate->errors[0].code, kit::web_error::UnsupportedURL);
  EXPECT_EQ(delegate->loads.mid(2), (QStringList{QStringLiteral("start"), QStringLiteral("fail -1002")}));
  EXPECT_EQ(webView->title(), QStringLiteral("Bridge"));
}

TEST_F(WebViewTest, ARefusedOrdinaryLinkLoadsNothing) {
  ASSERT_TRUE(open(QStringLiteral("/page1.html")));
  delegate->policy = [](kit::WebView&, const webtest::Navigation& n) {
    return !n.url.endsWith(QStringLiteral("page2.html"));
  };
  webView->evaluateJavaScript(QStringLiteral("document.getElementById('next').click()"));
  ASSERT_TRUE(waitFor([&] { return delegate->navigations.size() == 2; }));
  ASSERT_TRUE(barrier());
  EXPECT_EQ(webView->title(), QStringLiteral("第一页 One"));
  EXPECT_EQ(delegate->loads.size(), 2);
  EXPECT_EQ(server.count("/page2.html"), 0);
}

TEST_F(WebViewTest, ABridgeCallWhileThePageLoadsLeavesThePageToLoadWhole) {
  ASSERT_TRUE(open(QStringLiteral("/during_load.html")));
  ASSERT_TRUE(waitFor([&] { return delegate->bridgeUrls().size() == 1; }));
  EXPECT_EQ(bridgeParts(delegate->bridgeUrls()[0]),
            (QStringList{QStringLiteral("setTitle"), QStringLiteral("加载中")}));
  ASSERT_TRUE(barrier());
  EXPECT_EQ(delegate->loads, (QStringList{QStringLiteral("start"), QStringLiteral("finish")}));
  // The script after the call ran: the page was parsed to its end.
  EXPECT_EQ(webView->title(), QStringLiteral("During done"));

  // HTML text has no navigation events to take such a call over: the engine stops the page's
  // parser (and hands the address over in its own form, the name in lower case), yet the load
  // still ends with a finish.
  webView->loadHTMLString(
      QStringLiteral("<html><head><title>Text</title><script>location.href = 'jscall://setTitle#p#x';"
                     "</script></head><body><script>document.title = 'Text done';</script></body></html>"));
  ASSERT_TRUE(
      waitFor([&] { return delegate->count(QStringLiteral("finish")) == 2 && delegate->bridgeUrls().size() == 2; }));
  EXPECT_EQ(bridgeParts(delegate->bridgeUrls()[1].toLower()),
            (QStringList{QStringLiteral("settitle"), QStringLiteral("x")}));
  EXPECT_EQ(webView->title(), QStringLiteral("Text"));
  EXPECT_FALSE(webView->isLoading());
  ASSERT_TRUE(barrier());
  EXPECT_EQ(delegate->loads, (QStringList{QStringLiteral("start"), QStringLiteral("finish"), QStringLiteral("start"),
                                          QStringLiteral("finish")}));
}

TEST_F(WebViewTest, LoadingCommandsFromInsideTheFilterRunOnceItHasAnswered) {
  ASSERT_TRUE(open(QStringLiteral("/page1.html")));
  ASSERT_TRUE(open(QStringLiteral("/page2.html")));
  ASSERT_TRUE(open(QStringLiteral("/bridge.html")));
  // The bridge's "back" with -2, and a reply script, both from inside the filter.
  QString answered;
  delegate->policy = [&](kit::WebView& view, const webtest::Navigation& n) {
    if (!n.url.startsWith(QStringLiteral("jscall:"))) return true;
    answered = view.stringByEvaluatingJavaScript(QStringLiteral("document.title + ' answered'"));
    view.goBack();
    view.goBack();
    return false;
  };
  webView->evaluateJavaScript(QStringLiteral("viaLocation('jscall://back#p#-2')"));
  ASSERT_TRUE(waitForPage(QStringLiteral("第一页 One"), 4));
  EXPECT_EQ(answered, QStringLiteral("Bridge answered"));
  EXPECT_FALSE(webView->canGoBack());
  EXPECT_TRUE(delegate->errors.isEmpty());

  // navPush-like: a new request loaded from inside the filter.
  delegate->policy = [&](kit::WebView& view, const webtest::Navigation& n) {
    if (!n.url.startsWith(QStringLiteral("jscall:"))) return true;
    view.loadRequest(kit::URLRequest(server.url(QStringLiteral("/page3.html")), 30));
    return false;
  };
  ASSERT_TRUE(open(QStringLiteral("/bridge.html")));
  webView->evaluateJavaScript(QStringLiteral("viaFrame('jscall://navPush#p#page3.html#p#1')"));
  ASSERT_TRUE(waitForPage(QStringLiteral("第三页 Three"), 6));
  EXPECT_TRUE(delegate->errors.isEmpty());
}
