// The platform's outside components on this desktop: the pasteboard, the SMS hand-over and the
// message composer, the social share service and its two connectors.
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QUrlQuery>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Pasteboard.h"
#include "platform/host/Application.h"
#include "platform/host/Driver.h"
#include "platform/services/CodeReader.h"
#include "platform/services/DesktopShareConnector.h"
#include "platform/services/DesktopSmsHandoff.h"
#include "platform/services/MessageComposeViewController.h"
#include "platform/services/MetadataObject.h"
#include "platform/services/RecordingShareConnector.h"
#include "platform/services/RecordingSmsHandoff.h"
#include "platform/services/ShareQrPanel.h"
#include "platform/services/SmsHandoff.h"
#include "platform/services/SocialShareService.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/AnswerGate.h"
#include "tests/support/VirtualClockTest.h"
#include "tests/support/Wait.h"

namespace {

using Service = kit::SocialShareService;

// Holds what a result callback reported: calls counts how often it fired, so 0 means "not answered
// yet" and 2 would be a second report, while state keeps the last state and starts at -1 so an
// untouched Outcome matches none of the states the tests expect.
struct Outcome {
  int calls = 0;
  int state = -1;
  kit::Error error;
};

// Returns a callback bound to outcome by reference, so the Outcome must outlive the answer; each
// test keeps it on the stack and runs idle() before it goes out of scope. Each call overwrites
// state and error, so only calls shows a repeated report.
Service::Result recordInto(Outcome& outcome) {
  return [&outcome](int state, const kit::Error& error) {
    ++outcome.calls;
    outcome.state = state;
    outcome.error = error;
  };
}

// Builds share content with a fixed defaultText, which the desktop connector's web address uses in
// place of an empty text; a nullopt url means no link at all, and title and image default to
// empty.
Service::Content content(const QString& text, const std::optional<QString>& url, const QString& title = {},
                         const QString& image = {}) {
  Service::Content c;
  c.text = text;
  c.defaultText = QStringLiteral("默认内容");
  c.url = url;
  c.title = title;
  c.imageUrl = image;
  return c;
}

// Gives each test a fresh shared service, a recording SMS hand-over as the current one, and a URL
// opener that records every address and answers with browserTakes; TearDown undoes these so
// nothing reaches the next test.
class Services : public flowtest::VirtualClockTest {
protected:
  void SetUp() override {
    VirtualClockTest::SetUp();
    // The shared service is a singleton, so connectors, registrations and sign-ins from an earlier
    // test would leak in without this reset; it is repeated in TearDown for the tests that follow.
    Service::shared().resetForTesting();
    sms = std::make_shared<kit::RecordingSmsHandoff>();
    kit::SmsHandoff::setCurrent(sms);
    // The opener captures this, so it is cleared in TearDown before the fixture goes away; setting
    // browserTakes to false makes every later open report that the browser refused.
    kit::Application::setURLOpenerForTesting([this](const QUrl& url) {
      opened << url;
      return browserTakes;
    });
  }
  void TearDown() override {
    kit::Application::setURLOpenerForTesting({});
    // With no recorded hand-over set, current() falls back to the desktop's own, which is what the
    // headless test below relies on.
    kit::SmsHandoff::setCurrent(nullptr);
    Service::shared().resetForTesting();
    VirtualClockTest::TearDown();
  }

  std::shared_ptr<kit::RecordingSmsHandoff> sms;
  QList<QUrl> opened;
  bool browserTakes = true;
};

// Checks both directions: a string set through the pasteboard is on the desktop clipboard, and
// text set on the clipboard is what the pasteboard returns.
TEST_F(Services, ThePasteboardIsTheDesktopsClipboardBothWays) {
  kit::Pasteboard::generalPasteboard().setString(QStringLiteral("邀请码 Q1234567"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("邀请码 Q1234567")) << "for other programs to paste";
  QGuiApplication::clipboard()->setText(QStringLiteral("另一个程序复制的"));
  EXPECT_EQ(kit::Pasteboard::generalPasteboard().string(), QStringLiteral("另一个程序复制的"))
      << "what another program copied is what a paste gets";
}

// Recipients are joined by commas after "sms:", and the body becomes a percent-encoded body
// parameter, left out when empty; for example "a&b=c#d e" becomes "a%26b%3Dc%23d%20e", so it
// cannot end the body or add a parameter.
TEST_F(Services, SmsAddressesCarryTheRecipientsAndTheEscapedBody) {
  const struct {
    QStringList recipients;
    QString body;
    QString expected;
  } cases[] = {
      {{QStringLiteral("13800138000")}, QStringLiteral("hi"), QStringLiteral("sms:13800138000?body=hi")},
      {{QStringLiteral("13800138000"), QStringLiteral("13900139000")},
       QString(),
       QStringLiteral("sms:13800138000,13900139000")},
      // Characters that would end the body or start another parameter stay text.
      {{}, QStringLiteral("a&b=c#d e"), QStringLiteral("sms:?body=a%26b%3Dc%23d%20e")},
      {{},
       QStringLiteral("下载:http://x/y?z=1"),
       QStringLiteral("sms:?body=%E4%B8%8B%E8%BD%BD%3Ahttp%3A%2F%2Fx%2Fy%3Fz%3D1")},
  };
  for (const auto& c : cases) {
    const QUrl url = kit::SmsHandoff::address(c.recipients, c.body);
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), c.expected) << c.body.toStdString();
    // Decoding the body parameter must give back the original text; for an empty body the missing
    // item also reads as an empty string, so the check holds there too.
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), c.body);
  }
}

// The composer's delegate, counting what it is told.
class ComposerWatcher : public kit::MessageComposeViewControllerDelegate {
public:
  // Appends every result instead of keeping the last one, so a second report shows up as a size of
  // 2.
  void messageComposeViewControllerdidFinishWithResult(kit::MessageComposeViewController&,
                                                       kit::MessageComposeResult result) override {
    results.push_back(result);
  }
  std::vector<kit::MessageComposeResult> results;
};

// Each case presents a composer, edits its body and ends it by send or cancel: a working hand-over
// gives Sent, a failing one Failed, and cancelling gives Cancelled with nothing handed over.
TEST_F(Services, TheComposerHandsTheEditedMessageOverAndReportsOnce) {
  kit::testing::Driver driver;
  auto root = std::make_shared<kit::ViewController>();
  driver.setRootViewController(root);
  const struct {
    bool handOverSucceeds;
    bool cancel;
    kit::MessageComposeResult expected;
    int handedOver;
  } cases[] = {
      {true, false, kit::MessageComposeResult::Sent, 1},
      {false, false, kit::MessageComposeResult::Failed, 1},
      {true, true, kit::MessageComposeResult::Cancelled, 0},
  };
  for (const auto& c : cases) {
    // A new recording hand-over per case makes sent() count only this case's message; the second
    // argument decides whether the hand-over succeeds.
    auto handoff = std::make_shared<kit::RecordingSmsHandoff>(true, c.handOverSucceeds);
    kit::SmsHandoff::setCurrent(handoff);
    auto watcher = std::make_shared<ComposerWatcher>();
    auto composer = std::make_shared<kit::MessageComposeViewController>();
    composer->setMessageComposeDelegate(watcher);
    composer->setBody(QStringLiteral("来玩"));
    composer->setRecipients({QStringLiteral("13900139000")});
    composer->topNavigationItem()->setTitle(QStringLiteral("邀请短信"));
    root->presentViewController(composer, false);
    driver.settle();
    EXPECT_TRUE(driver.isShowing(QStringLiteral("邀请短信")));
    EXPECT_TRUE(driver.isShowing(QStringLiteral("收件人: 13900139000")));
    // The body is edited after setBody, and the address expected below carries the edited text, so
    // the composer hands over what the view holds, not what was first set.
    composer->bodyView()->setText(QStringLiteral("来玩吧"));
    driver.tap(c.cancel ? *composer->cancelButton() : *composer->sendButton());
    // A second tap does not report again.
    composer->send();
    ASSERT_EQ(watcher->results.size(), 1u);
    EXPECT_EQ(watcher->results[0], c.expected);
    ASSERT_EQ(handoff->sent().size(), c.handedOver);
    if (c.handedOver) {
      EXPECT_EQ(handoff->sent()[0].toString(QUrl::FullyEncoded),
                QStringLiteral("sms:13900139000?body=%E6%9D%A5%E7%8E%A9%E5%90%A7"));
    }
    // Dismissing and settling before the next case leaves the root with nothing presented, so the
    // next composer's title and recipient are the only ones on screen.
    root->dismissViewController(false);
    driver.settle();
  }
}

// With the desktop's own hand-over and no program for sms: addresses, sending returns false, the
// composer reports Failed once, and the URL opener sees nothing.
TEST_F(Services, WithoutADesktopTheSmsHandOverSendsNothingAndTheComposerFails) {
  // The desktop's own hand-over: a headless run has no program for "sms:" addresses.
  kit::SmsHandoff::setCurrent(nullptr);
  EXPECT_FALSE(kit::MessageComposeViewController::canSendText());
  EXPECT_FALSE(kit::SmsHandoff::current()->send(kit::SmsHandoff::address({QStringLiteral("13800138000")}, "hi")));
  kit::testing::Driver driver;
  auto root = std::make_shared<kit::ViewController>();
  driver.setRootViewController(root);
  auto watcher = std::make_shared<ComposerWatcher>();
  auto composer = std::make_shared<kit::MessageComposeViewController>();
  composer->setMessageComposeDelegate(watcher);
  composer->setBody(QStringLiteral("来玩"));
  root->presentViewController(composer, false);
  driver.settle();
  driver.tap(*composer->sendButton());
  ASSERT_EQ(watcher->results.size(), 1u);
  EXPECT_EQ(watcher->results[0], kit::MessageComposeResult::Failed);
  EXPECT_TRUE(opened.isEmpty()) << "nothing reaches the desktop";
}

// Asking the desktop for its program takes up to seconds: it is asked once, ahead, on a worker,
// never on the main thread.
TEST_F(Services, TheDesktopIsAskedForItsSmsProgramOnceOffTheMainThread) {
  // Runs twice, with prepare() called first and without it; either way two canSend calls must ask
  // the desktop exactly once and never from the main thread.
  for (const bool ahead : {true, false}) {
    SCOPED_TRACE(ahead ? "asked ahead" : "asked when first needed");
    // Atomic because the probe runs on a worker thread while the test reads the counts on the main
    // thread.
    std::atomic<int> asked{0};
    std::atomic<int> onMain{0};
    // The probe counts its calls and the ones made on the main thread; returning true says the
    // desktop has a program.
    auto handoff = std::make_shared<kit::DesktopSmsHandoff>([&] {
      ++asked;
      onMain += kit::isMainThread() ? 1 : 0;
      return true;
    });
    if (ahead) handoff->prepare();
    EXPECT_TRUE(handoff->canSend());
    EXPECT_TRUE(handoff->canSend());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(onMain, 0);
  }
}

// The desktop's answer may wait behind a pool full of requests, or never come: the composer's
// question is answered within the bound all the same (no program, for now), and the answer that
// comes later is taken.
TEST_F(Services, TheSmsQuestionIsAnsweredWithinItsBoundWhateverThePoolIsDoing) {
  // The desktop's answer waits on the pool, which may still hold it once the test has ended.
  flowtest::AnswerGate desktop;
  // The probe blocks on the gate until open() is called, and the second argument is the bound that
  // canSend waits before answering without it.
  auto handoff = std::make_shared<kit::DesktopSmsHandoff>(
      [hold = desktop.hold()] {
        hold();
        return true;
      },
      std::chrono::milliseconds(200));
  handoff->prepare();
  // Asked from another thread so that a canSend that never returns fails the 30-second wait below
  // instead of hanging the test; 30 s is far past the 200 ms bound.
  auto asked = std::async(std::launch::async, [&] { return handoff->canSend(); });
  const bool answered = asked.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // The gate is opened before the assertion: if the assertion fails and returns, the future's
  // destructor waits for canSend, which would otherwise wait forever on the held probe.
  desktop.open();
  ASSERT_TRUE(answered) << "the question waited for the desktop's answer without end";
  EXPECT_FALSE(asked.get()) << "no answer yet: nothing can be sent for now";
  // Waits for the global queue to drain, so the released probe has finished and its answer is
  // stored before canSend is asked again.
  ASSERT_TRUE(flowtest::waitUntil([] { return kit::globalQueueIsIdleForTesting(); }, "the desktop's answer"));
  EXPECT_TRUE(handoff->canSend()) << "the answer that came later";
}

// Each placeholder is replaced by one percent-encoded query value: a text holding "&pic=evil#x"
// stays inside text, adding neither a second pic item nor a fragment.
TEST_F(Services, WebShareAddressesEscapeEveryValueAsOneComponent) {
  const QString pattern = QStringLiteral("https://share.example/p?url={url}&title={title}&text={text}&pic={image}");
  const QUrl address = kit::DesktopShareConnector::webShareAddress(
      pattern, content(QStringLiteral("a&pic=evil#x"), QStringLiteral("http://d/l?x=1&y=2"), QStringLiteral("T 1"),
                       QStringLiteral("http://d/i.png")));
  ASSERT_TRUE(address.isValid());
  const QUrlQuery query(address);
  EXPECT_EQ(query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded), QStringLiteral("http://d/l?x=1&y=2"));
  EXPECT_EQ(query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), QStringLiteral("a&pic=evil#x"));
  EXPECT_EQ(query.allQueryItemValues(QStringLiteral("pic"), QUrl::FullyDecoded),
            QStringList{QStringLiteral("http://d/i.png")});
  EXPECT_TRUE(address.fragment().isEmpty());
  // An empty text falls back to the default text; a missing link is an empty value.
  const QUrlQuery empty(kit::DesktopShareConnector::webShareAddress(pattern, content(QString(), std::nullopt)));
  EXPECT_EQ(empty.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), QStringLiteral("默认内容"));
  // With no link the url item is present but empty, not the text "null" or a missing item.
  EXPECT_EQ(empty.queryItemValue(QStringLiteral("url")), QString());
  // Templates that do not make a web address are refused.
  for (const QString& bad :
       {QString(), QStringLiteral("file:///etc/{url}"), QStringLiteral("javascript:{text}"), QStringLiteral("{url}")}) {
    EXPECT_FALSE(
        kit::DesktopShareConnector::webShareAddress(bad, content(QStringLiteral("x"), QStringLiteral("http://h/")))
            .isValid())
        << bad.toStdString();
  }
}

TEST_F(Services, TheDesktopConnectorOpensPagesShowsCodesAndHandsOverTexts) {
  kit::testing::Driver driver;
  driver.setRootViewController(std::make_shared<kit::ViewController>());
  kit::DesktopShareConnector::Options options;
  // Only Sina Weibo gets a web template here, so QZone below has no way to share and fails.
  options.webShareTemplates[Service::SinaWeibo] = QStringLiteral("https://share.example/w?u={url}&t={text}");
  options.qrPlatforms = {Service::WeChatSession, Service::WeChatTimeline};
  kit::DesktopShareConnector connector(options);

  // A platform with a web page: the browser opens it; state 1, or 2 when the browser refuses.
  Outcome web;
  connector.share(content(QStringLiteral("文"), QStringLiteral("http://l/")), Service::SinaWeibo, recordInto(web));
  // Results arrive on the main queue, so idle() runs it before the outcome is read.
  idle();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].host(), QStringLiteral("share.example"));
  EXPECT_EQ(web.state, Service::Success);
  // The refused attempt still reaches the opener, which is why opened holds two addresses after
  // the QZone share adds none.
  browserTakes = false;
  Outcome refused;
  connector.share(content(QStringLiteral("文"), QStringLiteral("http://l/")), Service::SinaWeibo, recordInto(refused));
  idle();
  EXPECT_EQ(refused.state, Service::Fail);

  // A platform without one: fails, nothing opens.
  Outcome none;
  connector.share(content(QStringLiteral("文"), QStringLiteral("http://l/")), Service::QZone, recordInto(none));
  idle();
  EXPECT_EQ(none.state, Service::Fail);
  EXPECT_EQ(opened.size(), 2);

  // The phone-only messenger: the link as a QR code that reads back, with a close button; the
  // share is not over while the code shows.
  Outcome qr;
  // While the QR panel shows the share is still open, so calls stays 0 until the panel is closed.
  connector.share(content(QStringLiteral("文"), QStringLiteral("http://l/share?id=9")), Service::WeChatTimeline,
                  recordInto(qr));
  idle();
  EXPECT_EQ(qr.calls, 0);
  auto panel = driver.findView<kit::ShareQrPanel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(driver.isShowing(QStringLiteral("用手机扫一扫,分享到朋友圈")));
  QImage paper = driver.render(1);
  // The rendered window is read back as an image: the QR code found there must carry the exact
  // link, query included.
  const auto codes = kit::CodeReader::read(paper, {kit::MetadataObject::TypeQRCode});
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front().stringValue, QStringLiteral("http://l/share?id=9"));
  driver.tap(*panel->closeButton());
  EXPECT_EQ(driver.findView<kit::ShareQrPanel>(), nullptr);
  idle();
  EXPECT_EQ(qr.state, Service::Cancel) << "closed without sharing";

  // The text-message platform: the text and the link go to the message program.
  Outcome text;
  // The body sent is the text, a space, then the link, handed to the fixture's recording
  // hand-over.
  connector.share(content(QStringLiteral("来"), QStringLiteral("http://l/")), Service::SMS, recordInto(text));
  idle();
  EXPECT_EQ(text.state, Service::Success);
  ASSERT_EQ(sms->sent().size(), 1);
  EXPECT_EQ(QUrlQuery(sms->sent()[0]).queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
            QStringLiteral("来 http://l/"));
  // When the hand-over says it cannot send, the share fails instead of handing anything over.
  sms->setCanSend(false);
  Outcome noProgram;
  connector.share(content(QStringLiteral("来"), QStringLiteral("http://l/")), Service::SMS, recordInto(noProgram));
  idle();
  EXPECT_EQ(noProgram.state, Service::Fail);
}

// The QR code's panel ends the share once: its "已分享" button says the link went out (state 1),
// its close button or a tap on the shade is a cancel (state 3), which earns nothing.
TEST_F(Services, TheQrPanelReportsSharedOnlyWhenTheUserSaysSo) {
  // Each loop ends the panel one way: the 已分享 button gives Success, while the close button or a
  // tap on the shade gives Cancel.
  kit::testing::Driver driver;
  driver.setRootViewController(std::make_shared<kit::ViewController>());
  kit::DesktopShareConnector::Options options;
  options.qrPlatforms = {Service::WeChatSession};
  kit::DesktopShareConnector connector(options);
  enum class End { Shared, Closed, Shade };
  for (End end : {End::Shared, End::Closed, End::Shade}) {
    SCOPED_TRACE(int(end));
    Outcome outcome;
    connector.share(content(QStringLiteral("文"), QStringLiteral("http://l/")), Service::WeChatSession,
                    recordInto(outcome));
    idle();
    auto panel = driver.findView<kit::ShareQrPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(outcome.calls, 0);
    switch (end) {
      case End::Shared: ASSERT_TRUE(driver.tapText(QStringLiteral("已分享"))); break;
      case End::Closed: ASSERT_TRUE(driver.tap(*panel->closeButton())); break;
      // (5, 5) lies outside the panel, so the tap lands on the shade; tapAt returns the view hit
      // there.
      case End::Shade: ASSERT_NE(driver.tapAt(kit::Point(5, 5)), nullptr); break;
    }
    idle();
    EXPECT_EQ(driver.findView<kit::ShareQrPanel>(), nullptr);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.state, end == End::Shared ? Service::Success : Service::Cancel);
    // The panel is still held here after leaving the screen; closing it again must not report a
    // second time.
    panel->close();
    idle();
    EXPECT_EQ(outcome.calls, 1) << "one report";
  }
}

// A share is refused before the connector sees it when no app is registered or the platform is not
// connected; once both hold, the connector's state is passed back unchanged.
TEST_F(Services, TheServiceRefusesSharesItCannotCarry) {
  auto recorder = std::make_shared<kit::RecordingShareConnector>(Service::Success);
  Outcome unregistered;
  // The platform is connected before registerApp, so the first share fails on registration alone.
  Service::shared().connectPlatform(Service::QQFriend, {QStringLiteral("734259016"), QString(), QString()});
  Service::shared().setConnector(recorder);
  Service::shared().share(content(QStringLiteral("x"), std::nullopt), Service::QQFriend, {}, true,
                          recordInto(unregistered));
  idle();
  EXPECT_EQ(unregistered.state, Service::Fail);

  Service::shared().registerApp(QStringLiteral("5f0b97cd46a8d"));
  Outcome unconnected;
  Service::shared().share(content(QStringLiteral("x"), std::nullopt), Service::QZone, {}, true,
                          recordInto(unconnected));
  idle();
  EXPECT_EQ(unconnected.state, Service::Fail);
  // Neither refused share reached the connector.
  EXPECT_TRUE(recorder->records().isEmpty());

  // A connected platform reaches the connector, which answers as set: 1, 2, or anything else.
  for (int state : {Service::Success, Service::Fail, Service::Cancel}) {
    recorder->setState(state);
    Outcome answered;
    Service::shared().share(content(QStringLiteral("x"), QStringLiteral("http://l/")), Service::QQFriend, {}, true,
                            recordInto(answered));
    // The answer is posted to the main queue, not given inside share, so nothing has arrived until
    // idle().
    EXPECT_EQ(answered.calls, 0) << "the answer comes later, on the main queue";
    idle();
    EXPECT_EQ(answered.calls, 1);
    EXPECT_EQ(answered.state, state);
  }
  // Only the three accepted shares were recorded, the first one for QQ friends.
  ASSERT_EQ(recorder->shares().size(), 3);
  EXPECT_EQ(recorder->shares()[0].platformType, Service::QQFriend);
}

// A successful sign-in leaves the platform authorized with an available credential until
// cancelAuth, and a failed sign-in leaves it unauthorized.
TEST_F(Services, SignInsAreKeptPerPlatformUntilCancelled) {
  auto recorder = std::make_shared<kit::RecordingShareConnector>(Service::Success);
  Service::shared().registerApp(QStringLiteral("5f0b97cd46a8d"));
  Service::shared().connectPlatform(Service::SinaWeibo, {QStringLiteral("520647390"), QString(), QString()});
  Service::shared().setConnector(recorder);
  Outcome signIn;
  Service::shared().getUserInfo(Service::SinaWeibo, {}, recordInto(signIn));
  idle();
  EXPECT_EQ(signIn.state, Service::Success);
  EXPECT_TRUE(Service::shared().hasAuthorized(Service::SinaWeibo));
  ASSERT_TRUE(Service::shared().credential(Service::SinaWeibo));
  EXPECT_TRUE(Service::shared().credential(Service::SinaWeibo)->available);
  Service::shared().cancelAuth(Service::SinaWeibo);
  EXPECT_FALSE(Service::shared().hasAuthorized(Service::SinaWeibo));

  recorder->setState(Service::Fail);
  Outcome refused;
  Service::shared().getUserInfo(Service::SinaWeibo, {}, recordInto(refused));
  idle();
  EXPECT_EQ(refused.state, Service::Fail);
  EXPECT_FALSE(Service::shared().hasAuthorized(Service::SinaWeibo));
}

// The URLs taken are those whose scheme comes from a connected platform's ID, such as "wb" plus
// the Sina Weibo ID or "tencent" plus the QQ ID; an unknown ID, an https address or an empty URL
// is left alone.
TEST_F(Services, OnlyTheConnectedPlatformsSchemesAreTakenBack) {
  Service::shared().registerApp(QStringLiteral("5f0b97cd46a8d"));
  Service::shared().connectPlatform(Service::SinaWeibo, {QStringLiteral("520647390"), QString(), QString()});
  Service::shared().connectPlatform(Service::QQFriend, {QStringLiteral("734259016"), QString(), QString()});
  Service::shared().connectPlatform(Service::WeChatSession,
                                    {QStringLiteral("wxb3e6a91c04d7f258"), QString(), QString()});
  const struct {
    const char* url;
    bool taken;
  } cases[] = {
      {"wb520647390://response?id=1", true},
      {"tencent734259016://qzapp/mqzone/0", true},
      {"wxb3e6a91c04d7f258://platformId=wechat", true},
      {"wb000000000://response", false},
      {"https://example.com/", false},
      {"", false},
  };
  for (const auto& c : cases) {
    // An empty C string gives an empty QUrl, which must be refused like any other unknown address.
    EXPECT_EQ(Service::shared().handleOpenURL(QUrl(QString::fromLatin1(c.url))), c.taken) << c.url;
  }
}

}  // namespace
