// The script bridge driven by real activity pages of the stand-in server: the page's calls reach
// the app with their text intact (Chinese, "#p#", "+"), each function does what it does and
// answers with its exact script, and calls the app does not know end in the error toast.
#include <gtest/gtest.h>

#include "platform/graphics/Color.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationItem.h"
#include "shell/AboutUsViewController.h"
#include "tests/shell/webview_harness.h"

using webviewtest::WebViewScreenTest;

namespace {

const QString kToolbox = QStringLiteral("活动工具箱");

}  // namespace

// A page without a bridge of its own gets the app's "vqz"; its calls arrive as written.
TEST_F(WebViewScreenTest, PageCallsReachTheAppWithTheirTextIntact) {
  ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/toolbox.html")), kToolbox));
  // The bundle script was run after the load: the page had no "vqz" of its own.
  ASSERT_GE(screen->scripts.size(), 3);
  EXPECT_EQ(screen->scripts[0], QStringLiteral("typeof vqz == 'object'"));
  EXPECT_TRUE(screen->scripts[1].contains(QStringLiteral("window.vqz = vqz")));
  EXPECT_EQ(screen->scripts[2], QStringLiteral("document.title"));
  // It offers every function of the bridge's table.
  const QString names = QStringLiteral("['") + WebViewController::bridgeFunctionNames().join(QStringLiteral("','")) +
                        QStringLiteral("']");
  EXPECT_EQ(screen->webView()->stringByEvaluatingJavaScript(
                QStringLiteral("'missing:' + ") + names +
                QStringLiteral(".filter(function(n){ return typeof vqz[n] != 'function'; }).join(',')")),
            QStringLiteral("missing:"));

  struct Case {
    const char* what;
    QString script;
    QString title;  // the screen's title afterwards
  };
  const Case cases[] = {
      {"Chinese through the page's bridge object", QStringLiteral("vqz.setTitle('流量节 第二季')"),
       QStringLiteral("流量节 第二季")},
      {"percent-encoded by hand", QStringLiteral("location.href = 'jscall://setTitle#p#%E4%B8%AD%E6%96%87'"),
       QStringLiteral("中文")},
      {"a plus stays a plus", QStringLiteral("vqz.setTitle('1+1=2')"), QStringLiteral("1+1=2")},
      {"\"#p#\" inside an argument splits it", QStringLiteral("vqz.setTitle('前#p#后')"), QStringLiteral("前")},
      {"an encoded separator splits too", QStringLiteral("location.href = 'jscall://setTitle%23p%23甲%23p%23乙'"),
       QStringLiteral("甲")},
      {"percent-decoding only", QStringLiteral("location.href = 'jscall://setTitle#p#a+b%20c'"),
       QStringLiteral("a+b c")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(run(c.script));
    EXPECT_EQ(screen->title(), c.title);
  }
  // Refused navigations: the page stayed where it was, and the title through the navigation bar.
  EXPECT_EQ(screen->webView()->url(), pageUrl(QStringLiteral("activity/toolbox.html")));
  EXPECT_EQ(screen->navigationItem()->title(), QStringLiteral("a+b c"));
}

TEST_F(WebViewScreenTest, UnknownAndMalformedCallsEndInTheErrorToast) {
  ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/toolbox.html")), kToolbox));
  struct Case {
    const char* what;
    QString url;
    QString hookSaw;  // what the screen's own hook and the creator's hook were given
    QString toast;    // the error toast's text; none when a hook took the call
    bool toastShown;
  };
  const Case cases[] = {
      {"a name not in the table", QStringLiteral("jscall://noSuchFunction#p#a#p#b"),
       QStringLiteral("noSuchFunction|a|b"), QStringLiteral("noSuchFunction"), true},
      {"names compare with case", QStringLiteral("jscall://settitle#p#x"), QStringLiteral("settitle|x"),
       QStringLiteral("settitle"), true},
      {"without the two slashes the name loses two characters", QStringLiteral("jscall:setTitle#p#x"),
       QStringLiteral("tTitle|x"), QStringLiteral("tTitle"), true},
      {"text that is not UTF-8 has no name and no arguments", QStringLiteral("jscall://setTitle#p#%E4%B8"), QString(),
       QString(), true},
      {"the screen's own hook may take it", QStringLiteral("jscall://subclassFunction#p#1"),
       QStringLiteral("subclassFunction|1"), QString(), false},
      {"the creator's hook may take it", QStringLiteral("jscall://creatorFunction#p#2"),
       QStringLiteral("creatorFunction|2"), QString(), false},
  };
  const QString titleBefore = screen->title();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int toastsBefore = log.count(QStringLiteral("tip error :"));
    const int matchingBefore = log.errorToasts(c.toast);
    ASSERT_TRUE(run(QStringLiteral("location.href = '%1'").arg(c.url)));
    EXPECT_EQ(screen->lastHookCall(), c.hookSaw);
    if (c.toastShown) {
      EXPECT_TRUE(waitFor([&] { return log.errorToasts(c.toast) == matchingBefore + 1; }));
      EXPECT_TRUE(jsCalls.contains(c.hookSaw));
    } else {
      EXPECT_EQ(log.allErrorToasts(), toastsBefore);
    }
  }
  // None of them did anything else.
  EXPECT_EQ(screen->title(), titleBefore);

  // Calls with fewer arguments than their function uses are refused with the name.
  ASSERT_TRUE(run(QStringLiteral("location.href = 'jscall://SocialShare#p#1#p#208'")));
  EXPECT_TRUE(waitFor([&] { return log.errorToasts(QStringLiteral("SocialShare")) == 1; }));
  EXPECT_TRUE(shares.empty());
  ASSERT_TRUE(run(QStringLiteral("location.href = 'jscall://setTitle'")));
  EXPECT_TRUE(waitFor([&] { return log.errorToasts(QStringLiteral("setTitle")) == 1; }));
  EXPECT_EQ(screen->title(), titleBefore);
}

TEST_F(WebViewScreenTest, FunctionsWithAnswersPasteTheirExactScripts) {
  ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/toolbox.html")), kToolbox));
  UserProfile::sharedInstance().editUserInfo(
      [](UserInfo& info) { info.nickName = QStringLiteral("O'Neil \"阿明\"\\"); });
  UserProfile::sharedInstance().setIsNewUser(1);

  struct Case {
    const char* what;
    QString call;
    QString script;  // what the app runs in the page
    QString answer;  // what the page's callback got
  };
  const Case cases[] = {
      {"a number as its decimal text", QStringLiteral("vqz.getUserInfo('userInfo.mobile', 'record')"),
       QStringLiteral("(record)('13800138000')"), QStringLiteral("13800138000")},
      {"a function expression as callback",
       QStringLiteral("location.href = 'jscall://getUserInfo#p#userInfo.score#p#' + "
                      "encodeURIComponent('function(v){record(\"s\" + v)}')"),
       QStringLiteral("(function(v){record(\"s\" + v)})('100')"), QStringLiteral("s100")},
      {"quotes and backslashes cannot break out of the answer",
       QStringLiteral("vqz.getUserInfo('userInfo.nickName', 'record')"),
       QStringLiteral("(record)('O\\'Neil \\\"阿明\\\"\\\\')"), QStringLiteral("O'Neil \"阿明\"\\")},
      {"a profile value", QStringLiteral("vqz.getUserInfo('isNewUser', 'record')"), QStringLiteral("(record)('1')"),
       QStringLiteral("1")},
      {"a path that names nothing", QStringLiteral("vqz.getUserInfo('userInfo.nothing', 'record')"),
       QStringLiteral("(record)('(null)')"), QStringLiteral("(null)")},
  };
  QStringList expectedAnswers;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const qsizetype mark = screen->scripts.size();
    ASSERT_TRUE(run(c.call));
    EXPECT_EQ(screen->scriptsSince(mark), QStringList{c.script});
    expectedAnswers << c.answer;
    EXPECT_TRUE(waitForAnswers(expectedAnswers.join(QLatin1Char('|'))));
  }

  // A function of the page's own: the bridge object keeps it and passes its name.
  qsizetype mark = screen->scripts.size();
  ASSERT_TRUE(run(QStringLiteral("vqz.getUserInfo('accessToken', function(v){ record('t:' + v); })")));
  ASSERT_EQ(screen->scriptsSince(mark).size(), 1);
  EXPECT_TRUE(screen->scriptsSince(mark)[0].startsWith(QStringLiteral("(vqz.callbacks.cb")));
  expectedAnswers << QStringLiteral("t:token-0001");
  EXPECT_TRUE(waitForAnswers(expectedAnswers.join(QLatin1Char('|'))));

  // No key path: its own toast, nothing answered.
  mark = screen->scripts.size();
  ASSERT_TRUE(run(QStringLiteral("location.href = 'jscall://getUserInfo'")));
  ASSERT_TRUE(run(QStringLiteral("location.href = 'jscall://getUserInfo#p##p#record'")));
  EXPECT_TRUE(waitFor([&] { return log.errorToasts(QStringLiteral("must have keypath!")) == 2; }));
  EXPECT_TRUE(screen->scriptsSince(mark).isEmpty());

  // A callback that is not a function is refused: nothing of it reaches the page.
  ASSERT_TRUE(
      run(QStringLiteral("location.href = 'jscall://getUserInfo#p#userInfo.mobile#p#' + "
                         "encodeURIComponent(\"record)('x');record(\")")));
  ASSERT_TRUE(
      run(QStringLiteral("location.href = 'jscall://getUserInfo#p#userInfo.mobile#p#' + "
                         "encodeURIComponent(\"function(){}); record('y'); (function(){}\")")));
  EXPECT_TRUE(waitFor([&] { return log.errorToasts(QStringLiteral("getUserInfo")) == 2; }));
  EXPECT_TRUE(screen->scriptsSince(mark).isEmpty());
  EXPECT_EQ(answers(), expectedAnswers.join(QLatin1Char('|')));
}

TEST_F(WebViewScreenTest, FunctionsActOnTheApp) {
  ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/toolbox.html")), kToolbox));
  auto web = screen->webView();

  // changebackcolor: each component (value modulo 255) / 255.
  struct ColorCase {
    QString args;
    double red, green, blue;
  };
  const ColorCase colors[] = {
      {QStringLiteral("255, 255, 255"), 0, 0, 0},
      {QStringLiteral("254, 254, 254"), 254 / 255.0, 254 / 255.0, 254 / 255.0},
      {QStringLiteral("256, 0, 510"), 1 / 255.0, 0, 0},
      {QStringLiteral("'18abc', ' 183', 'x'"), 18 / 255.0, 183 / 255.0, 0},
  };
  for (const ColorCase& c : colors) {
    SCOPED_TRACE(c.args.toStdString());
    ASSERT_TRUE(run(QStringLiteral("vqz.changebackcolor(%1)").arg(c.args)));
    ASSERT_TRUE(web->backgroundColor().has_value());
    EXPECT_NEAR(web->backgroundColor()->red(), c.red, 1e-9);
    EXPECT_NEAR(web->backgroundColor()->green(), c.green, 1e-9);
    EXPECT_NEAR(web->backgroundColor()->blue(), c.blue, 1e-9);
    EXPECT_DOUBLE_EQ(web->backgroundColor()->alpha(), 1.0);
  }

  // navSetRightBarItem: a button with the image; a tap answers "(callback)()".
  ASSERT_TRUE(run(QStringLiteral("vqz.navSetRightBarItem('nav_share', 'function(){ record(\"share-tapped\") }')")));
  auto item = screen->navigationItem()->rightBarButtonItem();
  ASSERT_TRUE(item);
  auto button = std::dynamic_pointer_cast<kit::Button>(item->customView());
  ASSERT_TRUE(button);
  EXPECT_FALSE(button->currentImage().isNull());
  const qsizetype mark = screen->scripts.size();
  driver->idle();
  ASSERT_TRUE(driver->tap(*button));
  EXPECT_EQ(screen->scriptsSince(mark), QStringList{QStringLiteral("(function(){ record(\"share-tapped\") })()")});
  EXPECT_TRUE(waitForAnswers(QStringLiteral("share-tapped")));

  // asyncRequest: a reader error, a value that is not a dictionary, a dictionary (nothing).
  ASSERT_TRUE(run(QStringLiteral("vqz.call('asyncRequest', '{\"a\":', '', '')")));
  ASSERT_TRUE(run(QStringLiteral("vqz.asyncRequest('[1, 2]')")));
  ASSERT_TRUE(run(QStringLiteral("vqz.asyncRequest({cmd: 'Home'})")));
  EXPECT_TRUE(waitFor([&] { return log.errorToasts(QStringLiteral("参数必须是字典！")) == 2; }));
  EXPECT_EQ(log.allErrorToasts(), 2);
  EXPECT_EQ(log.count(QStringLiteral("asyncRequest: ")), 1) << "the reader's own text is for the log";

  // SocialShare: the base screen's share entry with the page's values in their places.
  ASSERT_TRUE(run(QStringLiteral("vqz.SocialShare(12, 208, '标题', '内容 a+b', 'http://x/y?z=1', 'http://x/i.png')")));
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].sourceId, 208);
  EXPECT_EQ(shares[0].objId, 12);
  EXPECT_EQ(shares[0].objName, QString());
  // Empty, not missing: the share text's "%!obj_name!%" becomes nothing.
  EXPECT_FALSE(shares[0].objName.isNull());
  EXPECT_EQ(shares[0].title, QStringLiteral("标题"));
  EXPECT_EQ(shares[0].imageUrl, QStringLiteral("http://x/i.png"));
  EXPECT_EQ(shares[0].content, QStringLiteral("内容 a+b"));
  EXPECT_EQ(shares[0].url, QStringLiteral("http://x/y?z=1"));

  // addScore: an id equal to the last accepted one (0 at first) adds nothing.
  struct ScoreCase {
    int beans;
    qint64 id;
    qint64 scoreAfter;
  };
  const ScoreCase scores[] = {{5, 0, 100}, {5, 7, 105}, {5, 7, 105}, {3, 8, 108}, {2, 7, 110}};
  for (const ScoreCase& c : scores) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(run(QStringLiteral("vqz.addScore(%1, %2)").arg(c.beans).arg(c.id)));
    EXPECT_EQ(UserProfile::sharedInstance().userInfo()->score, c.scoreAfter);
  }
  EXPECT_EQ(screen->addScoreOperateId(), 7);
  EXPECT_TRUE(waitFor([&] { return log.countEnding(QStringLiteral("tip success :加豆成功")) == 3; }));

  // showHideNavigation toggles the bar without animation.
  ASSERT_FALSE(navigation->isNavigationBarHidden());
  ASSERT_TRUE(run(QStringLiteral("vqz.showHideNavigation()")));
  EXPECT_TRUE(navigation->isNavigationBarHidden());
  ASSERT_TRUE(run(QStringLiteral("vqz.showHideNavigation()")));
  EXPECT_FALSE(navigation->isNavigationBarHidden());

  // Progress: shown, relabelled, taken away at once; tip over the window.
  ASSERT_TRUE(run(QStringLiteral("vqz.showProgressDialog('加载中')")));
  ASSERT_TRUE(waitFor([&] { return overlay() != nullptr; }));
  EXPECT_EQ(overlay()->labelText(), QStringLiteral("加载中"));
  ASSERT_TRUE(run(QStringLiteral("vqz.updateProgressDialog('快好了')")));
  ASSERT_TRUE(waitFor([&] { return overlay() && overlay()->labelText() == QStringLiteral("快好了"); }));
  ASSERT_TRUE(run(QStringLiteral("vqz.closeProgressDialog()")));
  EXPECT_EQ(ProgressOverlay::overlayForView(*screen->view()), nullptr);
  ASSERT_TRUE(run(QStringLiteral("vqz.tip('领取成功 +5')")));
  EXPECT_TRUE(waitFor([&] { return log.countEnding(QStringLiteral("tip msg :领取成功 +5")) == 1; }));
  EXPECT_TRUE(waitFor([&] { return ProgressOverlay::overlayForView(driver->window()) != nullptr; }));

  // loginToUrl does nothing at all.
  const qsizetype before = screen->scripts.size();
  const int linesBefore = log.lines().size();
  ASSERT_TRUE(run(QStringLiteral("vqz.loginToUrl()")));
  EXPECT_EQ(screen->scripts.size(), before);
  EXPECT_EQ(log.lines().size(), linesBefore);

  // The disclaimer banner.
  ASSERT_TRUE(screen->appleStatementView());  // shown when the view loaded
  screen->removeAppleStatament();
  driver->settle();
  ASSERT_FALSE(screen->appleStatementView());
  ASSERT_TRUE(run(QStringLiteral("vqz.showAppleStatement()")));
  EXPECT_TRUE(screen->appleStatementView());
  EXPECT_TRUE(driver->isShowing(QStringLiteral("所有活动与苹果公司无关")));

  // camera, photolibrary and album show the photo source sheet.
  for (const char* name : {"camera", "photolibrary", "album"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(run(QStringLiteral("vqz.%1('x')").arg(QLatin1String(name))));
    driver->settle();
    auto sheet = screen->photoSourceSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_TRUE(driver->isShowing(QStringLiteral("拍照")));
    EXPECT_TRUE(driver->isShowing(QStringLiteral("相册")));
    ASSERT_TRUE(driver->tapText(QStringLiteral("取消")));
    driver->settle();
    EXPECT_FALSE(screen->photoSourceSheet());
  }

  // openWx: without WeChat the error toast; with it, "weixin://" is opened as well.
  ASSERT_TRUE(run(QStringLiteral("vqz.openWx()")));
  EXPECT_TRUE(waitFor([&] { return log.errorToasts(QStringLiteral("打开失败，请确定已安装微信")) == 1; }));
  QStringList opened;
  Routing::sharedInstance().setExternalOpenerForTesting([&](const QUrl& url) {
    opened << url.toString();
    return true;
  });
  AboutUsViewController::setWechatOpenerForTesting([] { return true; });
  ASSERT_TRUE(run(QStringLiteral("vqz.openWx()")));
  AboutUsViewController::setWechatOpenerForTesting({});
  EXPECT_EQ(opened, QStringList{QStringLiteral("weixin://")});
  EXPECT_EQ(log.errorToasts(QStringLiteral("打开失败，请确定已安装微信")), 1);
}

TEST_F(WebViewScreenTest, GoPageOpensScreensOrRefreshesTheCoupons) {
  ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/toolbox.html")), kToolbox));
  int refreshes = 0;
  const kit::ObserverHandle observer = kit::NotificationCenter::defaultCenter().observe(
      QStringLiteral("RefreshQuanNotification"), [&](const kit::Notification& n) {
        EXPECT_FALSE(n.object.has_value());
        EXPECT_TRUE(n.userInfo.isEmpty());
        ++refreshes;
      });
  struct Case {
    const char* what;
    QString call;
    int refreshes;   // notifications posted so far
    size_t screens;  // routed screens pushed so far
  };
  const Case cases[] = {
      {"the coupon page id", QStringLiteral("vqz.goPage('5001', 'ticket_add')"), 1, 0},
      {"the coupon activity id", QStringLiteral("vqz.goPage('activity.qxvqz.trafficticketactivity', 'ticket_add')"), 2,
       0},
      {"5001 without ticket_add goes to the routing (no screen for it)", QStringLiteral("vqz.goPage('5001', '')"), 2,
       0},
      {"ticket_add with another id goes to the routing", QStringLiteral("vqz.goPage('2001', 'ticket_add')"), 2, 1},
      {"a package by its parameters", QStringLiteral("vqz.goPage('1002', '{\"addFlowId\":\"12\",\"relationId\":3}')"),
       2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(run(c.call));
    driver->settle();
    EXPECT_EQ(refreshes, c.refreshes);
    EXPECT_EQ(routed.size(), c.screens);
    // Each routed screen goes back, so the next call comes from the web view again.
    if (navigation->topViewController() != screen) {
      navigation->popViewController(false);
      driver->settle();
    }
  }
  ASSERT_EQ(routed.size(), 2u);
  EXPECT_EQ(routed[0]->route, Routing::Route::DailySignIn);
  EXPECT_EQ(routed[1]->route, Routing::Route::PackageDetail);
  EXPECT_EQ(routed[1]->params.addFlowId, 12);
  EXPECT_EQ(routed[1]->params.relationId, 3);
}
