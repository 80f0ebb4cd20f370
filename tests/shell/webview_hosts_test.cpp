// Only the operator's pages may call the bridge and get the subscriber's session: a page of any
// other origin loads unchanged, and every bridge call it makes is refused without running.
#include <gtest/gtest.h>

#include "tests/shell/webview_harness.h"

using webviewtest::WebViewScreenTest;

TEST_F(WebViewScreenTest, PagesOfOtherHostsGetNoSessionAndNoBridge) {
  // The same server under another name is another host.
  QString foreign = pageUrl(QStringLiteral("activity/sign.html?a=1&sessionid=XYZ"));
  foreign.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
  ASSERT_TRUE(open(foreign, QStringLiteral("每日签到")));
  auto web = screen->webView();
  EXPECT_EQ(web->url(), foreign);

  // The page's own calls on load (setTitle, then getUserInfo) were refused.
  ASSERT_TRUE(waitFor([&] { return log.count(QStringLiteral("bridge: call \"getUserInfo\" refused")) == 1; }));
  EXPECT_EQ(log.count(QStringLiteral("bridge: call \"setTitle\" refused")), 1);
  EXPECT_EQ(web->stringByEvaluatingJavaScript(QStringLiteral("document.getElementById('nick').textContent")),
            QString());
  EXPECT_EQ(screen->scripts, (QStringList{QStringLiteral("typeof vqz == 'object'"), QStringLiteral("document.title")}));

  // Whatever the page calls, nothing runs, nothing is answered and nothing loads.
  const QStringList calls{
      QStringLiteral("jscall://addScore#p#50#p#9"),
      QStringLiteral("jscall://getUserInfo#p#accessToken#p#showNick"),
      QStringLiteral("jscall://goPage#p#5001#p#ticket_add"),
      QStringLiteral("jscall://noSuchFunction"),
      QStringLiteral("jscall://back#p#0"),
  };
  int refreshes = 0;
  const kit::ObserverHandle observer = kit::NotificationCenter::defaultCenter().observe(
      QStringLiteral("RefreshQuanNotification"), [&](const kit::Notification&) { ++refreshes; });
  for (const QString& call : calls) {
    web->evaluateJavaScript(QStringLiteral("location.href = '%1'").arg(call));
  }
  ASSERT_TRUE(
      waitFor([&] { return log.count(QStringLiteral("\" refused: the page is not one of the operator's")) == 7; }));
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(UserProfile::sharedInstance().userInfo()->score, 100);
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(log.allErrorToasts(), 0);
  EXPECT_EQ(screen->scripts.size(), 2);
  EXPECT_TRUE(screen->hookCalls.isEmpty());
  EXPECT_EQ(navigation->topViewController(), screen);
  EXPECT_EQ(web->url(), foreign);

  // With the operator's origin set to that name, the same address is the operator's.
  WebViewBridge::setOperatorOriginsForTesting(QStringList{foreign});
  screen->reloadWeb();
  ASSERT_TRUE(waitFor([&] {
    return web->stringByEvaluatingJavaScript(QStringLiteral("document.getElementById('nick').textContent")) ==
           webviewtest::kNickName;
  }));
  EXPECT_TRUE(web->url().contains(QStringLiteral("&mobile=13800138000")));
  EXPECT_FALSE(web->url().contains(QStringLiteral("sessionid=XYZ")));
  // And the server's own name is now foreign.
  EXPECT_FALSE(WebViewBridge::isOperatorAddress(pageUrl(QStringLiteral("activity/sign.html"))));
}

TEST_F(WebViewScreenTest, TheSameHostOnAnotherPortIsNotTheOperator) {
  // A second server on the operator's host: another origin.
  InterfaceServer other(InterfaceServer::Options{});
  QString error;
  ASSERT_TRUE(other.start(&error)) << error.toStdString();
  const QString address = other.baseUrl() + QStringLiteral("/pages/activity/sign.html?a=1&sessionid=XYZ");
  ASSERT_TRUE(open(address, QStringLiteral("每日签到")));
  auto web = screen->webView();
  // Loaded as it is, without the subscriber's number.
  EXPECT_EQ(web->url(), address);
  ASSERT_TRUE(waitFor([&] { return log.count(QStringLiteral("bridge: call \"getUserInfo\" refused")) == 1; }));
  EXPECT_EQ(web->stringByEvaluatingJavaScript(QStringLiteral("document.getElementById('nick').textContent")),
            QString());
  EXPECT_FALSE(WebViewBridge::isOperatorAddress(address));
  EXPECT_TRUE(WebViewBridge::isOperatorAddress(pageUrl(QStringLiteral("activity/sign.html"))));
}
