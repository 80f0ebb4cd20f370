// Loading pages, HTML text, history, time-outs, stops and the user agent, and what a page from a
// file may read.
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/web/WebError.h"
#include "tests/platform/web/WebTestSupport.h"

using webtest::WebViewTest;

TEST_F(WebViewTest, LoadsAPageAndReportsItsStartFinishAndTitle) {
  // A fresh view has no address and no history before anything is opened; after a single page its
  // request's address matches the view's, and there is still nothing to go back to.
  EXPECT_TRUE(webView->url().isEmpty());
  EXPECT_FALSE(webView->canGoBack());
  ASSERT_TRUE(open(QStringLiteral("/page1.html")));
  // Exactly one start and one finish for one page: a second of either would show up here as an
  // extra entry.
  EXPECT_EQ(delegate->loads, (QStringList{QStringLiteral("start"), QStringLiteral("finish")}));
  EXPECT_EQ(webView->title(), QStringLiteral("第一页 One"));
  EXPECT_EQ(webView->url(), server.url(QStringLiteral("/page1.html")));
  EXPECT_EQ(webView->request().url(), webView->url());
  EXPECT_FALSE(webView->isLoading());
  EXPECT_FALSE(webView->canGoBack());
  // The delegate was asked first, about the main frame.
  ASSERT_EQ(delegate->navigations.size(), 1);
  EXPECT_EQ(delegate->navigations[0].url, server.url(QStringLiteral("/page1.html")));
  EXPECT_TRUE(delegate->navigations[0].isMainFrame);

  // A page without a title has none (the engine's stand-in address is not passed on).
  ASSERT_TRUE(open(QStringLiteral("/untitled.html")));
  // An empty title, not the address, is what a page without a title element gives.
  EXPECT_EQ(webView->title(), QString());
  // A missing page still loads (the server's error page) as it would in a browser.
  ASSERT_TRUE(open(QStringLiteral("/nothing-here.html")));
  EXPECT_EQ(webView->title(), QStringLiteral("missing"));
  // A 404 response is still a finished load: no delegate error is recorded for it.
  EXPECT_TRUE(delegate->errors.isEmpty());
}

TEST_F(WebViewTest, HistoryWalksBackAndForwardAndTwoBacksInARowGoBackTwoPages) {
  ASSERT_TRUE(open(QStringLiteral("/page1.html")));
  ASSERT_TRUE(open(QStringLiteral("/page2.html")));
  // A link the user follows is history too.
  webView->evaluateJavaScript(QStringLiteral("document.getElementById('next').click()"));
  // The counts passed to waitForLoads run over the whole test: two opens plus the clicked link
  // make three.
  ASSERT_TRUE(waitForLoads(3));
  EXPECT_EQ(webView->title(), QStringLiteral("第三页 Three"));
  EXPECT_EQ(delegate->navigations.last().type, kit::WebNavigationType::LinkClicked);
  EXPECT_TRUE(webView->canGoBack());
  EXPECT_FALSE(webView->canGoForward());

  // Both backs are issued before any load finishes; the expected count of 4 means they ended in
  // one load on page1, not two loads through page2.
  webView->goBack();
  webView->goBack();
  ASSERT_TRUE(waitForPage(QStringLiteral("第一页 One"), 4));
  EXPECT_FALSE(webView->canGoBack());
  EXPECT_TRUE(webView->canGoForward());
  EXPECT_EQ(delegate->navigations.last().type, kit::WebNavigationType::BackForward);

  webView->goForward();
  ASSERT_TRUE(waitForPage(QStringLiteral("第二页 Two"), 5));
  EXPECT_TRUE(webView->canGoBack());
  webView->goBack();
  ASSERT_TRUE(waitForPage(QStringLiteral("第一页 One"), 6));
  // Going back with no history does nothing.
  webView->goBack();
  // barrier lets the engine act on the spare goBack before counting: six starts and six finishes
  // are loads 1 to 6 above, none for it.
  ASSERT_TRUE(barrier());
  EXPECT_EQ(delegate->count(QStringLiteral("finish")), 6);
  EXPECT_EQ(delegate->count(QStringLiteral("start")), 6);
  EXPECT_TRUE(delegate->errors.isEmpty());
}

TEST_F(WebViewTest, ShowsHtmlTextWithoutABaseAddress) {
  webView->loadHTMLString(
      QStringLiteral("<html><head><title>日志 Log</title></head><body><p id=p>文本</p></body></html>"));
  // The first load of this test; there was no open before it.
  ASSERT_TRUE(waitForLoads(1));
  EXPECT_EQ(webView->title(), QStringLiteral("日志 Log"));
  EXPECT_EQ(webView->stringByEvaluatingJavaScript(QStringLiteral("document.getElementById('p').textContent")),
            QStringLiteral("文本"));
  // Nothing from the page server: the text is the whole page.
  EXPECT_TRUE(server.requests().isEmpty());

  // With a base address, relative links resolve against it.
  webView->loadHTMLString(QStringLiteral("<html><body><a id=next href='page2.html'>x</a></body></html>"),
                          server.url(QStringLiteral("/")));
  // Counts go on from the first text load, so this text page is load 2.
  ASSERT_TRUE(waitForLoads(2));
  webView->evaluateJavaScript(QStringLiteral("document.getElementById('next').click()"));
  // The relative link resolved against the base address, so the click reached the server's page2.
  ASSERT_TRUE(waitForLoads(3));
  EXPECT_EQ(webView->title(), QStringLiteral("第二页 Two"));
}

TEST_F(WebViewTest, ALoadThatOutlastsItsTimeOutFailsOnce) {
  // The second argument is the time-out in seconds; the server's /hang never answers, so only the
  // time-out can end this load.
  webView->loadRequest(kit::URLRequest(server.url(QStringLiteral("/hang")), 30));
  ASSERT_TRUE(waitFor([&] { return server.count("/hang") == 1 && delegate->count(QStringLiteral("start")) == 1; }));
  EXPECT_TRUE(webView->isLoading());
  // The run loop's clock is advanced by hand: 29.5 seconds is still under the 30-second time-out,
  // so only the start is recorded.
  kit::RunLoop::main().advance(29.5);
  ASSERT_TRUE(barrier());
  EXPECT_EQ(delegate->loads, QStringList{QStringLiteral("start")});
  // One more second makes 30.5, past the time-out; the view stops loading at once, before the
  // error reaches the delegate.
  kit::RunLoop::main().advance(1);
  EXPECT_FALSE(webView->isLoading());
  ASSERT_TRUE(waitFor([&] { return delegate->errors.size() == 1; }));
  EXPECT_EQ(delegate->errors[0].domainText(), kit::web_error::domain);
  EXPECT_EQ(delegate->errors[0].code, kit::web_error::TimedOut);
  EXPECT_FALSE(webView->isLoading());
  // The engine's own end of that load is not a second failure.
  ASSERT_TRUE(barrier());
  // The delegate records a failure as "fail" and its code: TimedOut shows as -1001, and exactly
  // one such entry is allowed.
  EXPECT_EQ(delegate->loads, (QStringList{QStringLiteral("start"), QStringLiteral("fail -1001")}));

  // A load that finishes in time is not failed later, nor by an older request's time-out.
  ASSERT_TRUE(open(QStringLiteral("/page1.html")));
  // 120 seconds is well past any 30-second time-out, the hung request's included, yet the error
  // count stays at the single earlier one.
  kit::RunLoop::main().advance(120);
  ASSERT_TRUE(barrier());
  EXPECT_EQ(delegate->errors.size(), 1);
}

TEST_F(WebViewTest, StoppingFailsWithCancelledButAReplacedLoadIsNoFailure) {
  webView->loadRequest(kit::URLRequest(server.url(QStringLiteral("/hang")), 30));
  ASSERT_TRUE(waitFor([&] { return server.count("/hang") == 1; }));
  // Another load takes over: the first is dropped without a failure.
  ASSERT_TRUE(open(QStringLiteral("/page1.html")));
  EXPECT_TRUE(delegate->errors.isEmpty()) << delegate->loads.join(QLatin1Char(',')).toStdString();
  // And its time-out is gone with it.
  kit::RunLoop::main().advance(60);
  ASSERT_TRUE(barrier());
  EXPECT_TRUE(delegate->errors.isEmpty());

  // A time-out of 0 does not fail the load at once: the wait requires the view to be loading
  // still.
  webView->loadRequest(kit::URLRequest(server.url(QStringLiteral("/hang")), 0));
  ASSERT_TRUE(waitFor([&] { return server.count("/hang") == 2 && webView->isLoading(); }));
  webView->stopLoading();
  ASSERT_TRUE(waitFor([&] { return !delegate->errors.isEmpty(); }));
  // The first error of this test, since the replaced load earlier reported none.
  EXPECT_EQ(delegate->errors[0].code, kit::web_error::Cancelled);
  EXPECT_FALSE(webView->isLoading());
  // Stopping when nothing loads reports nothing.
  webView->stopLoading();
  ASSERT_TRUE(barrier());
  // Still one error: the second stop added nothing.
  EXPECT_EQ(delegate->errors.size(), 1);
}

TEST_F(WebViewTest, SendsTheRegisteredUserAgentAndARequestsOwnHeader) {
  const QString agent = kit::WebView::systemUserAgent() + QStringLiteral(" ZeltoSoftMessenger-iOS/1.0");
  EXPECT_FALSE(kit::WebView::systemUserAgent().isEmpty());
  // The registered UserAgent default is the system agent with a suffix; the test expects the view
  // to send and expose exactly that string.
  kit::UserDefaults::standard().registerDefaults({{QStringLiteral("UserAgent"), agent}});

  ASSERT_TRUE(open(QStringLiteral("/agent")));
  // The /agent page evidently shows in its title the agent it received, so this checks what was
  // sent; navigator.userAgent checks what the page itself sees.
  EXPECT_EQ(webView->title(), agent);
  EXPECT_EQ(webView->stringByEvaluatingJavaScript(QStringLiteral("navigator.userAgent")), agent);

  kit::URLRequest request(server.url(QStringLiteral("/agent?own")), 30);
  // The value comes first and the field name second; a request's own User-Agent field replaces the
  // registered one.
  request.setValueForHTTPHeaderField(QStringLiteral("ZeltoSoftMessenger v1.0"), QStringLiteral("User-Agent"));
  webView->loadRequest(request);
  ASSERT_TRUE(waitForLoads(2));
  EXPECT_EQ(webView->title(), QStringLiteral("ZeltoSoftMessenger v1.0"));
  // Requests are looked up by path with their query, so the two /agent loads are told apart.
  const auto own = server.lastRequest("/agent?own");
  ASSERT_TRUE(own.has_value());
  EXPECT_EQ(own->headers.value("user-agent"), QByteArray("ZeltoSoftMessenger v1.0"));

  // A field that would smuggle in another line is left out; the load goes on without it.
  kit::URLRequest tricky(server.url(QStringLiteral("/agent?tricky")), 30);
  // A value holding CR LF could start a new header line; a name with a space is not a valid field
  // name; X-Good is the control that must still arrive.
  tricky.setValueForHTTPHeaderField(QStringLiteral("1\r\nX-Injected: yes"), QStringLiteral("X-Count"));
  tricky.setValueForHTTPHeaderField(QStringLiteral("fine"), QStringLiteral("X-Bad Name"));
  tricky.setValueForHTTPHeaderField(QStringLiteral("kept"), QStringLiteral("X-Good"));
  webView->loadRequest(tricky);
  ASSERT_TRUE(waitForLoads(3));
  const auto trickyRequest = server.lastRequest("/agent?tricky");
  ASSERT_TRUE(trickyRequest.has_value());
  const auto& seen = trickyRequest->headers;
  EXPECT_EQ(seen.value("x-good"), QByteArray("kept"));
  // Neither the smuggled line nor the field that carried it reaches the server.
  EXPECT_FALSE(seen.contains("x-injected"));
  EXPECT_FALSE(seen.contains("x-count"));
  EXPECT_FALSE(seen.contains("x-bad name"));
}

TEST_F(WebViewTest, UnusableAddressesFailWithoutReachingAnything) {
  // Text that is no address still gets a start, then fails with UnsupportedURL, recorded as -1002.
  webView->loadRequest(kit::URLRequest(QStringLiteral("not an address"), 30));
  ASSERT_TRUE(waitFor([&] { return delegate->errors.size() == 1; }));
  EXPECT_EQ(delegate->errors[0].code, kit::web_error::UnsupportedURL);
  EXPECT_EQ(delegate->loads, (QStringList{QStringLiteral("start"), QStringLiteral("fail -1002")}));

  // Nothing listens there: a connection failure from the engine.
  webView->loadRequest(kit::URLRequest(QStringLiteral("http://127.0.0.1:1/"), 30));
  ASSERT_TRUE(waitFor([&] { return delegate->errors.size() == 2; }));
  // Only a negative code is required here; which connection error the engine reports is not pinned
  // down.
  EXPECT_LT(delegate->errors[1].code, 0);
  EXPECT_EQ(delegate->errors[1].domainText(), kit::web_error::domain);
  EXPECT_FALSE(delegate->errors[1].description.isEmpty());
}

TEST_F(WebViewTest, PageDialogsAnswerAtOnceInsteadOfBlocking) {
  ASSERT_TRUE(open(QStringLiteral("/dialogs.html")));
  // The load finishing at all shows that no dialog waited for an answer; the title is what the
  // page set after its dialogs.
  EXPECT_EQ(webView->title(), QStringLiteral("dialogs false null"));
}

TEST_F(WebViewTest, APageFromAFileOrWithAFileBaseReadsNoOtherFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QFile secret(folder.filePath(QStringLiteral("secret.txt")));
  ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
  secret.write("top secret 4711");
  secret.close();
  // The script tries a synchronous read of secret.txt beside the page; the title stays "refused"
  // if the request throws or returns nothing.
  const QByteArray page =
      "<html><head><title>pending</title></head><body><script>"
      "var out = 'refused';"
      "try { var x = new XMLHttpRequest(); x.open('GET', 'secret.txt', false); x.send();"
      "  if (x.responseText) out = 'read:' + x.responseText; } catch (e) {}"
      "document.title = out;"
      "</script></body></html>";
  QFile file(folder.filePath(QStringLiteral("page.html")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(page);
  file.close();
  // The trailing slash makes the folder itself the base; without it, secret.txt would resolve
  // against the folder's parent.
  const QString base = QUrl::fromLocalFile(folder.path() + QStringLiteral("/")).toString();

  struct Case {
    const char* name;
    std::function<void()> load;
  };
  const Case cases[] = {
      {"a file page",
       [&] { webView->loadRequest(kit::URLRequest(QUrl::fromLocalFile(file.fileName()).toString(), 30)); }},
      {"text with a file base address", [&] { webView->loadHTMLString(QString::fromUtf8(page), base); }},
  };
  // finished holds the finish count of the previous case, so the second case waits for a finish of
  // its own.
  int finished = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.load();
    // "pending" means the script has not yet run, and an empty title means no page title yet, so
    // both are waited past.
    ASSERT_TRUE(waitFor([&] {
      return delegate->count(QStringLiteral("finish")) > finished && !webView->isLoading() &&
             webView->title() != QStringLiteral("pending") && !webView->title().isEmpty();
    }));
    finished = delegate->count(QStringLiteral("finish"));
    EXPECT_EQ(webView->title(), QStringLiteral("refused"));
  }
}
