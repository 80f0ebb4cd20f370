// An operator page may embed pages of other origins (advertisements, partners). Their bridge calls
// are refused: only the operator's own documents, the main page or a frame of an operator origin,
// may read the subscriber's details or run a callback in the operator page.
#include <gtest/gtest.h>

#include "tests/platform/web/PageServer.h"
#include "tests/shell/webview_harness.h"

using webviewtest::WebViewScreenTest;

namespace {

const QString kSignTitle = QStringLiteral("每日签到");
const QString kFrameRefused = QStringLiteral("refused: it comes from a document of another origin");

// Appends a frame with the address to the page's body.
QString addFrame(const QString& src) {
  return QStringLiteral("var f = document.createElement('iframe'); f.src = '%1'; document.body.appendChild(f);")
      .arg(src);
}

}  // namespace

TEST_F(WebViewScreenTest, FramesOfOtherOriginsCannotCallTheBridge) {
  webtest::PageServer foreignServer;
  ASSERT_TRUE(foreignServer.isListening());
  ASSERT_TRUE(open(pageUrl(QStringLiteral("activity/sign.html")), kSignTitle));
  auto web = screen->webView();
  ASSERT_TRUE(waitFor([&] {
    return web->stringByEvaluatingJavaScript(QStringLiteral("document.getElementById('nick').textContent")) ==
           webviewtest::kNickName;
  }));
  const qsizetype scriptsBefore = screen->scripts.size();

  struct Case {
    const char* what;
    QString script;  // what the operator page runs
    int calls;       // the getUserInfo calls the frame makes
  };
  QString foreign = foreignServer.url(QStringLiteral("/frame_token.html"));
  foreign.replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost"));
  const Case cases[] = {
      // Its own navigation, a frame of its own whose source is the call, and a report that claims
      // to come from the main frame.
      {"a page of another host", addFrame(foreign), 3},
      // Sandboxed: the operator's own text, but no origin of its own.
      {"a sandboxed frame",
       QStringLiteral("var s = document.createElement('iframe'); s.setAttribute('sandbox', 'allow-scripts');"
                      "s.srcdoc = \"<script>location.href = "
                      "'jscall://getUserInfo#p#accessToken#p#function(v){window.bySandbox=v}';</scr\" + \"ipt>\";"
                      "document.body.appendChild(s);"),
       1},
  };
  int refusals = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    refusals += c.calls;
    web->evaluateJavaScript(c.script);
    ASSERT_TRUE(waitFor([&] { return log.count(kFrameRefused) == refusals; }));
  }
  ASSERT_TRUE(sync());
  // Nothing was answered: no callback ran in the operator page and the token never left. A load
  // finishing meanwhile (the page's picture, a frame) makes the screen look at its bridge and title
  // again; those two reads are no answers.
  QStringList answered = screen->scriptsSince(scriptsBefore);
  answered.removeAll(QStringLiteral("typeof vqz == 'object'"));
  answered.removeAll(QStringLiteral("document.title"));
  EXPECT_EQ(answered, QStringList());
  EXPECT_EQ(web->stringByEvaluatingJavaScript(QStringLiteral(
                "[typeof byLocation, typeof byChildFrame, typeof byForgedReport, typeof bySandbox].join()")),
            QStringLiteral("undefined,undefined,undefined,undefined"));
  EXPECT_EQ(screen->title(), kSignTitle);
  EXPECT_EQ(log.allErrorToasts(), 0);

  // A frame of the operator's own origin is the operator's: its calls run.
  web->evaluateJavaScript(addFrame(pageUrl(QStringLiteral("activity/red.html"))));
  ASSERT_TRUE(waitFor([&] { return screen->title() == QStringLiteral("流量红包"); }));
  ASSERT_TRUE(waitFor([&] {
    return screen->scriptsSince(scriptsBefore).contains(QStringLiteral("(showNick)('%1')").arg(webviewtest::kNickName));
  }));
  EXPECT_EQ(log.count(kFrameRefused), refusals);
}
