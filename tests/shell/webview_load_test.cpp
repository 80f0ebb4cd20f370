// The web view screen's loading: what it loads first, the error page (and never a loop of it),
// a capitalised scheme that is no bridge call, navPush and reload, and the back button and the
// bridge's "back" walking the page's history.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationItem.h"
#include "tests/shell/webview_harness.h"

using webviewtest::WebViewScreenTest;

namespace {

const QString kToolbox = QStringLiteral("活动工具箱");

// An address where nothing listens.
QString deadAddress() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  const quint16 port = probe.serverPort();
  probe.close();
  return QStringLiteral("http://127.0.0.1:%1/pages/activity/sign.html").arg(port);
}

}  // namespace

namespace {

// Script round trips through the view's engine: what the engine had in hand before (loads,
// failures) has been told once they are back.
bool engineBarrier(kit::WebView& web) {
  for (int trip = 0; trip < 2; ++trip) {
    const auto back = std::make_shared<bool>(false);
    web.evaluateJavaScript(QStringLiteral("0"), [back](const QVariant&) { *back = true; });
    if (!flowtest::waitUntil([back] { return *back; }, "a script round trip through the web engine")) return false;
  }
  return true;
}

// The error page is up and done loading.
bool showsErrorPage(kit::WebView& web) {
  return !web.isLoading() && web.stringByEvaluatingJavaScript(QStringLiteral(
                                 "document.querySelector('h1') ? "
                                 "document.querySelector('h1').textContent : ''")) == QStringLiteral("页面加载失败");
}

}  // namespace

TEST_F(WebViewScreenTest, AddressesFromServerDataLoadOnlyWhenTheyAreWebAddresses) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile local(folder.filePath(QStringLiteral("local.html")));
  ASSERT_TRUE(local.open(QIODevice::WriteOnly));
  local.write("<html><head><title>local file</title></head><body><h1>local</h1></body></html>");
  local.close();
  const QString refused[] = {
      QUrl::fromLocalFile(local.fileName()).toString(),
      QStringLiteral("data:text/html,<title>phish</title><h1>请输入密码</h1>"),
      QStringLiteral("javascript:document.title='ran'"),
      QStringLiteral("ftp://127.0.0.1/a.html"),
      QStringLiteral("http:///no-host"),
  };
  for (const QString& address : refused) {
    SCOPED_TRACE(address.toStdString());
    const int before = log.count(QStringLiteral("refused an address that is not http or https"));
    screen = std::make_shared<webviewtest::RecordingWebViewController>();
    screen->setUrlString(address);
    navigation->pushViewController(screen, false);
    driver->settle();
    auto web = screen->webView();
    ASSERT_TRUE(web);
    ASSERT_TRUE(waitFor([&] { return showsErrorPage(*web); })) << web->url().toStdString();
    EXPECT_EQ(log.count(QStringLiteral("refused an address that is not http or https")), before + 1);
    EXPECT_NE(web->title(), QStringLiteral("local file"));
    EXPECT_NE(web->title(), QStringLiteral("phish"));
    EXPECT_NE(web->title(), QStringLiteral("ran"));
    navigation->popViewController(false);
    driver->settle();
  }

  // A page's navPush to a file is refused too; the page stays.
  const QString signUrl = pageUrl(QStringLiteral("activity/toolbox.html"));
  ASSERT_TRUE(open(signUrl, QStringLiteral("活动工具箱")));
  const QString shown = screen->webView()->url();
  ASSERT_TRUE(run(QStringLiteral("location.href = 'jscall://navPush#p#' + encodeURIComponent('%1') + '#p#1'")
                      .arg(QUrl::fromLocalFile(local.fileName()).toString())));
  EXPECT_EQ(log.count(QStringLiteral("navPush refused an address that is not http or https")), 1);
  ASSERT_TRUE(engineBarrier(*screen->webView()));
  EXPECT_EQ(screen->webView()->url(), shown);
}

TEST_F(WebViewScreenTest, FailuresShowTheErrorPageOnceAndACapitalisedSchemeLoadsLikeAnAddress) {
  // The operator's address is loaded rewritten; the page's own calls run.
  const QString signUrl = pageUrl(QStringLiteral("activity/sign.html?a=1&sessionid=XYZ"));
  ASSERT_TRUE(open(signUrl, QStringLiteral("每日签到")));
  auto web = screen->webView();
  EXPECT_EQ(web->url(), pageUrl(QStringLiteral("activity/sign.html?a=1&sessionid=%1&mobile=13800138000"))
                            .arg(WebViewController::md532BitUpper(QStringLiteral("13800138000XYZ"))));
  EXPECT_TRUE(waitFor([&] {
    return web->stringByEvaluatingJavaScript(QStringLiteral("document.getElementById('nick').textContent")) ==
           webviewtest::kNickName;
  }));
  // This page brings its own "vqz": the bundle script is not run again.
  EXPECT_FALSE(screen->scripts.join(QString()).contains(QStringLiteral("window.vqz = vqz")));

  // "JSCALL" is not the bridge's scheme: a link to it is let through, fails, and the error page
  // shows. (Script navigations reach the app in the engine's form, scheme in lower case.)
  ASSERT_TRUE(
      run(QStringLiteral("var a = document.createElement('a'); a.href = 'JSCALL://setTitle#p#caps';"
                         "document.body.appendChild(a); a.click();")));
  ASSERT_TRUE(waitFor([&] { return showsErrorPage(*web); })) << web->url().toStdString() << "\n"
                                                             << log.lines().join(QLatin1Char('\n')).toStdString();
  // Shown as text: the page has no file address.
  EXPECT_FALSE(web->url().startsWith(QStringLiteral("file:")));
  EXPECT_EQ(screen->title(), QStringLiteral("每日签到"));
  EXPECT_EQ(log.count(QStringLiteral("web view: load failed")), 1);
  // The error page is no operator page: its bridge calls do not run.
  web->evaluateJavaScript(QStringLiteral("location.href = 'jscall://setTitle#p#from-error-page'"));
  // (From the error page's text address the engine hands the call over in lower case.)
  ASSERT_TRUE(waitFor([&] { return log.count(QStringLiteral("refused: the page is not one of the operator's")) == 1; }))
      << log.lines().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(screen->title(), QStringLiteral("每日签到"));

  // A failed address (nothing listens) leads to the error page as well, without retry.
  screen->setUrlString(deadAddress());
  screen->reloadWeb();
  ASSERT_TRUE(waitFor([&] { return log.count(QStringLiteral("web view: load failed")) == 2; }));
  ASSERT_TRUE(waitFor([&] { return showsErrorPage(*web); }));
  ASSERT_TRUE(engineBarrier(*web));
  EXPECT_EQ(log.count(QStringLiteral("web view: load failed")), 2);

  // Without an error page in the bundle: one line, no loop.
  QDir bare(home_.path() + QStringLiteral("/bare-bundle"));
  ASSERT_TRUE(bare.mkpath(QStringLiteral(".")));
  kit::Bundle::setResourcesPathForTesting(bare.path());
  screen->reloadWeb();
  const bool logged = waitFor([&] { return log.count(QStringLiteral("the bundle has no error page")) == 1; });
  const bool barrier = engineBarrier(*web);
  kit::Bundle::setResourcesPathForTesting(QString());
  ASSERT_TRUE(logged) << log.lines().join(QLatin1Char('\n')).toStdString();
  ASSERT_TRUE(barrier);
  EXPECT_EQ(log.count(QStringLiteral("the bundle has no error page")), 1);
  EXPECT_EQ(log.count(QStringLiteral("web view: load failed")), 3);
}

TEST_F(WebViewScreenTest, BackWalksThePageHistory) {
  ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/toolbox.html")), kToolbox));
  auto web = screen->webView();
  // A bridge page asks for the nickname a moment after its load: the steps below count the
  // scripts run in the page, so that answer has to be in before them.
  auto go = [&](const QString& path, const QString& title) {
    web->evaluateJavaScript(QStringLiteral("location.href = '%1'").arg(pageUrl(path)));
    return waitForPage(title) &&
           waitFor(
               [&] {
                 return web->stringByEvaluatingJavaScript(
                            QStringLiteral("document.getElementById('nick').textContent")) == webviewtest::kNickName;
               },
               "the page's own nickname call answered");
  };
  ASSERT_TRUE(go(QStringLiteral("activity/flow.html"), QStringLiteral("流量节")));
  ASSERT_TRUE(go(QStringLiteral("activity/red.html"), QStringLiteral("流量红包")));
  ASSERT_TRUE(web->canGoBack());

  // A registered back function is what the back button calls while there is history.
  web->evaluateJavaScript(QStringLiteral("window.onBack = function(){ document.title = 'back-called'; }"));
  ASSERT_TRUE(run(QStringLiteral("location.href = 'jscall://registerBackTapedFun#p#onBack'")));
  EXPECT_EQ(screen->backTapedCallBackName(), QStringLiteral("onBack"));
  qsizetype mark = screen->scripts.size();
  screen->backTaped();
  EXPECT_EQ(screen->scriptsSince(mark), QStringList{QStringLiteral("onBack()")});
  EXPECT_EQ(web->title(), QStringLiteral("back-called"));
  EXPECT_EQ(navigation->topViewController(), screen);
  // Only a function name will do as back function.
  ASSERT_TRUE(
      run(QStringLiteral("location.href = 'jscall://registerBackTapedFun#p#' + encodeURIComponent('function(){}')")));
  EXPECT_EQ(screen->backTapedCallBackName(), QStringLiteral("onBack"));
  EXPECT_EQ(log.errorToasts(QStringLiteral("registerBackTapedFun")), 1);

  // A right bar button and the back function last until the next load starts.
  ASSERT_TRUE(run(QStringLiteral("location.href = 'jscall://navSetRightBarItem#p#nav_share#p#onBack'")));
  ASSERT_TRUE(screen->navigationItem()->rightBarButtonItem());
  EXPECT_FALSE(screen->enablePanGesture());

  // back -2: two steps back through the history, and the back button in history mode.
  ASSERT_TRUE(run(QStringLiteral("location.href = 'jscall://back#p#-2'")));
  ASSERT_TRUE(waitForPage(kToolbox));
  EXPECT_EQ(web->url(), pageUrl(QStringLiteral("activity/toolbox.html")));
  EXPECT_TRUE(screen->enablePanGesture());
  // The web view keeps the swipe it was made with.
  EXPECT_FALSE(web->enablePanGesture());
  EXPECT_TRUE(screen->backTapedCallBackName().isEmpty());
  EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem());
  EXPECT_EQ(navigation->topViewController(), screen);

  // In history mode a registered back function is passed over: the button steps back a page.
  ASSERT_TRUE(go(QStringLiteral("activity/flow.html"), QStringLiteral("流量节")));
  web->evaluateJavaScript(QStringLiteral("window.onBack = function(){ document.title = 'back-called'; }"));
  ASSERT_TRUE(run(QStringLiteral("location.href = 'jscall://registerBackTapedFun#p#onBack'")));
  mark = screen->scripts.size();
  screen->backTaped();
  ASSERT_TRUE(waitForPage(kToolbox));
  EXPECT_FALSE(screen->scriptsSince(mark).contains(QStringLiteral("onBack()")));

  // No history left: the bar's back button pops the screen.
  ASSERT_FALSE(web->canGoBack());
  auto backItem = screen->navigationItem()->leftBarButtonItem();
  ASSERT_TRUE(backItem && backItem->customView());
  ASSERT_TRUE(driver->tap(*backItem->customView()));
  driver->settle();
  EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(WebViewScreenTest, BackWithoutANegativeCountOrASwipeWithoutHistoryPopsTheScreen) {
  for (const QString& count : {QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("abc")}) {
    SCOPED_TRACE(count.toStdString());
    ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/toolbox.html")), kToolbox));
    screen->webView()->evaluateJavaScript(QStringLiteral("vqz.back('%1')").arg(count));
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() == root; }));
    driver->settle();
    EXPECT_FALSE(screen->enablePanGesture());
  }

  // A screen made with swipe-back: with no page to go back to, a swipe leaves the screen; a
  // short one does not.
  ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/toolbox.html")), kToolbox,
                   [](WebViewController& s) { s.setEnablePanGesture(true); }));
  ASSERT_TRUE(screen->webView()->enablePanGesture());
  ASSERT_FALSE(screen->webView()->canGoBack());
  // The navigation controller's own swipe stays out of it: what pops is the web view's hand-off.
  navigation->interactivePopGestureRecognizer()->setEnabled(false);
  driver->swipe(kit::Point(4, 400), kit::Point(60, 400), 0.5);
  driver->settle();
  EXPECT_EQ(navigation->topViewController(), screen);
  driver->swipe(kit::Point(4, 400), kit::Point(300, 400), 0.3);
  driver->settle();
  EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(WebViewScreenTest, APreparedRequestComesFirstWithTheAppsAgent) {
  ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/sign.html")), kToolbox, [this](WebViewController& s) {
    s.setUrlRequest(kit::URLRequest(pageUrl(QStringLiteral("activity/toolbox.html"))));
    s.setHtmlString(QStringLiteral("<title>html</title>"));
  }));
  EXPECT_EQ(screen->webView()->url(), pageUrl(QStringLiteral("activity/toolbox.html")));
  EXPECT_EQ(screen->urlRequest()->valueForHTTPHeaderField(QStringLiteral("User-Agent")),
            QStringLiteral("ZeltoSoftMessenger v1.0"));

  // HTML text when neither address is set; it has no address, so no bridge either.
  ASSERT_TRUE(open(QString(), QStringLiteral("html"), [](WebViewController& s) {
    s.setHtmlString(
        QStringLiteral("<html><head><title>html</title></head><body>"
                       "<script>location.href = 'jscall://setTitle#p#x';</script></body></html>"));
  }));
  ASSERT_TRUE(
      waitFor([&] { return log.count(QStringLiteral("refused: the page is not one of the operator's")) == 1; }));
  EXPECT_EQ(screen->title(), QStringLiteral("html"));

  // A blank page title leaves the screen's title as it was.
  ASSERT_TRUE(open(QString(), QStringLiteral("原标题"), [](WebViewController& s) {
    s.setTitle(QStringLiteral("原标题"));
    s.setHtmlString(QStringLiteral("<html><head><title> \t </title></head><body>x</body></html>"));
  }));
  ASSERT_TRUE(waitFor([&] { return screen->scripts.contains(QStringLiteral("document.title")); }));
  EXPECT_EQ(screen->title(), QStringLiteral("原标题"));
}

TEST_F(WebViewScreenTest, NavPushLoadsIntoTheSameScreenAndHandsOverItsParameter) {
  ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/toolbox.html")), kToolbox));
  auto web = screen->webView();
  // Relative to the page; no new screen; the parameter as data once the page has loaded.
  ASSERT_TRUE(run(QStringLiteral("vqz.navPush('flow.html', {title: '中文', list: [1, 2], quote: \"it's\"})")));
  ASSERT_TRUE(waitForPage(QStringLiteral("流量节")));
  auto paramScripts = [&] { return screen->scripts.filter(QRegularExpression(QStringLiteral("^var vqz_param"))); };
  ASSERT_TRUE(waitFor([&] { return paramScripts().size() == 1; }));
  EXPECT_EQ(paramScripts().first(),
            QStringLiteral("var vqz_param = {\"list\":[1,2],\"quote\":\"it's\",\"title\":\"中文\"};"));
  EXPECT_EQ(web->url(), pageUrl(QStringLiteral("activity/flow.html")));
  EXPECT_EQ(web->stringByEvaluatingJavaScript(QStringLiteral("vqz_param.title + vqz_param.list.length")),
            QStringLiteral("中文2"));
  EXPECT_EQ(navigation->viewControllers().size(), 2u);

  // A parameter that is not JSON arrives as text and runs nothing.
  web->evaluateJavaScript(QStringLiteral("window.ran = false"));
  web->evaluateJavaScript(
      QStringLiteral("location.href = 'jscall://navPush#p#red.html#p#' + encodeURIComponent(\"1; ran = true; '\")"));
  ASSERT_TRUE(waitForPage(QStringLiteral("流量红包")));
  ASSERT_TRUE(waitFor([&] { return paramScripts().size() == 2; }));
  EXPECT_EQ(web->stringByEvaluatingJavaScript(QStringLiteral("vqz_param")), QStringLiteral("1; ran = true; '"));
  EXPECT_EQ(web->stringByEvaluatingJavaScript(QStringLiteral("typeof ran")), QStringLiteral("undefined"));

  // The parameter goes to that one load only.
  const qsizetype mark = screen->scripts.size();
  screen->setUrlString(pageUrl(QStringLiteral("activity/toolbox.html")));
  ASSERT_TRUE(run(QStringLiteral("location.href = 'jscall://reload'")));
  ASSERT_TRUE(waitForPage(kToolbox));
  for (const QString& script : screen->scriptsSince(mark))
    EXPECT_FALSE(script.startsWith(QStringLiteral("var vqz_param")));
  EXPECT_EQ(web->url(), pageUrl(QStringLiteral("activity/toolbox.html")));
}
