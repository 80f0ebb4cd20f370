// Asking for an SMS code on the sign-in screen against the stand-in server: the revealed code
// fills the code field, the 30-second countdown, the reply's description, and failures.

#include <QDir>

#include <chrono>
#include <functional>
#include <source_location>
#include <string>
#include <thread>

#include "core/model/ResultCode.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "tests/shell/login_harness.h"
#include "tests/support/ServerOverrides.h"

namespace logintest {
namespace {

// Until the workers have nothing left to do, with the main queue left as it is: what they handed
// the screen waits there, unheard. The pool says nothing when it goes idle, so it is looked at
// every millisecond.
bool workersIdleWithTheScreenUnserved(std::source_location where = std::source_location::current()) {
  return flowtest::waitWhile(
      [] { return kit::globalQueueIsIdleForTesting(); },
      [](double seconds, const std::function<bool()>& stop) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!stop() && std::chrono::steady_clock::now() < until) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      },
      flowtest::WaitState([] { return std::string("the workers to end, the main queue unserved"); }), where);
}

TEST_F(LoginTest, RevealedCodeFillsTheFieldAndStartsTheCountdown) {
  present();
  typeInto(login->numFie(), kMobile);
  // The answer waits at the server until the spinner has been seen.
  flowtest::AnswerGate answer;
  server->control().setOverride(QStringLiteral("SmsVcode"), flowtest::heldBy(answer, 1));
  ASSERT_TRUE(driver->tap(*login->sendButton()));
  driver->idle();
  // The spinner shows while "SmsVcode" is out.
  EXPECT_TRUE(login->isLoadingCode());
  EXPECT_EQ(toast().mode, ProgressOverlay::Mode::Indeterminate);
  answer.open();
  ASSERT_TRUE(waitForCode());

  const std::optional<QString> sent = server->lastSmsCode(kMobile);
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(login->secFie()->text(), *sent);
  EXPECT_EQ(kit::text::length(*sent), 6);
  EXPECT_TRUE(driver->isVisible(*login->timeLab()));
  EXPECT_EQ(login->timeLab()->text(), QStringLiteral("30秒"));
  EXPECT_NE(login->timer(), nullptr);
  const Toast shown = toast();
  EXPECT_EQ(shown.mode, ProgressOverlay::Mode::CustomView);
  EXPECT_EQ(shown.text(), QStringLiteral("获取验证码成功!"));

  const auto sentRequests = requests(QStringLiteral("SmsVcode"));
  ASSERT_EQ(sentRequests.size(), 1u);
  EXPECT_EQ(sentRequests[0].params.value(QStringLiteral("mobile")).toString(), kMobile);
  const QVariant sendNum = sentRequests[0].params.value(QStringLiteral("sendNum"));
  EXPECT_NE(sendNum.typeId(), QMetaType::QString);
  EXPECT_EQ(sendNum.toLongLong(), 1);

  // The success note goes after 2.0 s.
  driver->advance(Tip::kMessageSeconds + 0.5);
  EXPECT_FALSE(toast().showing);
  EXPECT_EQ(login->timeLab()->text(), QStringLiteral("28秒"));
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(FLOW_BINARY_DIR "/gallery")));
  EXPECT_TRUE(driver->writePng(QStringLiteral(FLOW_BINARY_DIR "/gallery/login_code_sent.png")));
}

TEST_F(LoginTest, CountdownRunsThirtySecondsThenAllowsANewCode) {
  present();
  typeInto(login->numFie(), kMobile);
  ASSERT_TRUE(driver->tap(*login->sendButton()));
  ASSERT_TRUE(waitForCode());

  // A scroll view being dragged does not hold the countdown up.
  kit::RunLoop::main().setTracking(true);
  driver->advance(1.0);
  kit::RunLoop::main().setTracking(false);
  EXPECT_EQ(login->timeLab()->text(), QStringLiteral("29秒"));
  // The success note covers the form for its 2.0 s.
  driver->advance(2.0);
  EXPECT_FALSE(toast().showing);
  EXPECT_EQ(login->timeLab()->text(), QStringLiteral("27秒"));

  // The label covers the button; taps reach the button, which does nothing while it counts.
  // The tap itself takes 0.05 s of the clock; the ticks stay on whole seconds from the start.
  ASSERT_TRUE(driver->tap(*login->sendButton()));
  for (int left = 26; left >= 0; --left) {
    driver->advance(left == 26 ? 0.96 : 1.0);
    SCOPED_TRACE(left);
    EXPECT_EQ(login->timeLab()->text(), QStringLiteral("%1秒").arg(left));
    EXPECT_TRUE(driver->isVisible(*login->timeLab()));
  }
  EXPECT_NE(login->timer(), nullptr);
  // The 31st tick hides the label and puts its text back.
  driver->advance(1.0);
  EXPECT_FALSE(driver->isVisible(*login->timeLab()));
  EXPECT_EQ(login->timeLab()->text(), QStringLiteral("30秒"));
  EXPECT_EQ(login->timer(), nullptr);
  EXPECT_EQ(requests(QStringLiteral("SmsVcode")).size(), 1u);

  // A new code may be asked for now.
  ASSERT_TRUE(driver->tap(*login->sendButton()));
  ASSERT_TRUE(waitForCode());
  EXPECT_EQ(requests(QStringLiteral("SmsVcode")).size(), 2u);
  EXPECT_TRUE(driver->isVisible(*login->timeLab()));
  EXPECT_EQ(login->timeLab()->text(), QStringLiteral("30秒"));
}

TEST_F(LoginTest, TheReplysDescriptionDecidesWhatShows) {
  struct Case {
    QString description;
    QString codeField;
    ProgressOverlay::Mode mode;
    QString shown;
  };
  const QString success = QStringLiteral("获取验证码成功!");
  const Case cases[] = {
      {QStringLiteral("验证码:654321"), QStringLiteral("654321"), ProgressOverlay::Mode::CustomView, success},
      // Two colons: the piece between them.
      {QStringLiteral("code:12:34"), QStringLiteral("12"), ProgressOverlay::Mode::CustomView, success},
      {QStringLiteral("code:"), QString(), ProgressOverlay::Mode::CustomView, success},
      // No colon: the server's words replace the success note.
      {QStringLiteral("验证码已发送"), QString(), ProgressOverlay::Mode::Text, QStringLiteral("验证码已发送")},
      // No description at all: an empty message.
      {QString(), QString(), ProgressOverlay::Mode::Text, QString()},
      {QStringLiteral("  "), QString(), ProgressOverlay::Mode::Text, QString()},
  };
  // Another request's reply, read after the code request's and before the screen hears of that
  // one: its words are none of the code request's.
  const QString otherWords = QStringLiteral("服务器繁忙,请稍后再试");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.description.toStdString());
    driver.reset();
    present();
    // The code's answer waits at the server until the tap is over, so that the screen hears of it
    // only when the test serves the main queue again.
    flowtest::AnswerGate code;
    TestControl::Override reply = flowtest::answering(0, c.description, QVariant(), 1);
    reply.hold = code.hold();
    server->control().setOverride(QStringLiteral("SmsVcode"), reply);
    answer(QStringLiteral("Home"), ResultCode::ServerFault, QVariant(), otherWords, 1);
    login->numFie()->setText(kMobile);
    ASSERT_TRUE(driver->tap(*login->sendButton()));
    ASSERT_TRUE(flowtest::answersHeld(code));
    code.open();
    ASSERT_TRUE(workersIdleWithTheScreenUnserved());
    WebService::sharedInstance().asyncHomePageWithisNew(
        0, [](const homeModel&) {}, [](const kit::Error&) {});
    ASSERT_TRUE(workersIdleWithTheScreenUnserved());
    ASSERT_EQ(WebService::sharedInstance().respDesc(), otherWords);
    ASSERT_TRUE(waitForCode());
    EXPECT_EQ(login->secFie()->text(), c.codeField);
    const Toast shown = toast();
    EXPECT_TRUE(shown.showing);
    EXPECT_EQ(shown.mode, c.mode);
    EXPECT_EQ(shown.text(), c.shown);
    // The countdown starts whatever the description says.
    EXPECT_TRUE(driver->isVisible(*login->timeLab()));
  }
}

TEST_F(LoginTest, AFailedCodeRequestLeavesTheButtonUsable) {
  struct Case {
    TestControl::Override override;
    QString shown;
  };
  const Case cases[] = {
      {flowtest::answering(9003, QStringLiteral("发送过于频繁")), QStringLiteral("发送过于频繁")},
      {flowtest::httpFailure(500), QStringLiteral("无法连接到服务器,请检查网络或稍后再试")},
      {flowtest::brokenBody(), QStringLiteral("返回数据错误")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown.toStdString());
    driver.reset();
    present();
    server->control().clearRequests();
    server->control().setOverride(QStringLiteral("SmsVcode"), c.override);
    login->numFie()->setText(kMobile);
    ASSERT_TRUE(driver->tap(*login->sendButton()));
    ASSERT_TRUE(waitForCode());
    const Toast shown = toast();
    EXPECT_EQ(shown.mode, ProgressOverlay::Mode::CustomView);
    EXPECT_EQ(shown.text(), c.shown);
    EXPECT_EQ(login->timer(), nullptr);
    EXPECT_FALSE(driver->isVisible(*login->timeLab()));
    EXPECT_TRUE(login->secFie()->text().isEmpty());
    // At once usable again: a second tap sends a second request.
    server->control().clearOverrides();
    driver->advance(Tip::kMessageSeconds + 0.5);
    ASSERT_TRUE(driver->tap(*login->sendButton()));
    ASSERT_TRUE(waitForCode());
    EXPECT_EQ(requests(QStringLiteral("SmsVcode")).size(), 2u);
    EXPECT_FALSE(login->secFie()->text().isEmpty());
  }
}

TEST_F(LoginTest, ASecondAskWhileTheFirstIsOutSendsNothing) {
  present();
  auto& code = holdAnswer(QStringLiteral("SmsVcode"));
  login->numFie()->setText(kMobile);
  ASSERT_TRUE(driver->tap(*login->sendButton()));
  ASSERT_TRUE(login->isLoadingCode());
  // The spinner covers the form; the button's action itself is guarded as well.
  driver->idle();
  EXPECT_FALSE(driver->tap(*login->sendButton()));
  login->sendSMSClick();
  login->toGetVcodeWithTelNum(kMobile, 1);
  code.open();
  ASSERT_TRUE(waitForCode());
  flowtest::settleReplies();
  EXPECT_EQ(requests(QStringLiteral("SmsVcode")).size(), 1u);
}

// The screen's replies are bound to it weakly: closing it while its requests are out lets it go at
// once instead of keeping it (and its countdown) alive until the server answers.
TEST_F(LoginTest, AScreenClosedWhileItsRequestsAreOutIsReleased) {
  present();
  auto& code = holdAnswer(QStringLiteral("SmsVcode"));
  auto& signIn = holdAnswer(QStringLiteral("Authc"));
  login->numFie()->setText(kMobile);
  ASSERT_TRUE(driver->tap(*login->sendButton()));
  ASSERT_TRUE(login->isLoadingCode());
  login->secFie()->setText(QStringLiteral("123456"));
  login->circleBtn()->setSelected(true);
  login->LoginBtnClick();
  ASSERT_TRUE(login->isLoading());
  std::weak_ptr<LoginViewController> weak = login;
  root->dismissViewController(false);
  login.reset();
  driver->idle();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(driver->presentedViewController(), nullptr);
  // The late answers find no screen and change nothing.
  code.open();
  signIn.open();
  flowtest::settleReplies();
  EXPECT_EQ(requests(QStringLiteral("Authc")).size(), 1u);
  EXPECT_EQ(driver->presentedViewController(), nullptr);
}

// Without revealed codes the server says the code went out by SMS; the user types it.
class LoginSilentServerTest : public LoginTest {
protected:
  bool revealCodes() const override { return false; }
};

TEST_F(LoginSilentServerTest, TheServersWordsShowAndTheFieldStaysEmpty) {
  present();
  typeInto(login->numFie(), kMobile);
  ASSERT_TRUE(driver->tap(*login->sendButton()));
  ASSERT_TRUE(waitForCode());
  EXPECT_TRUE(login->secFie()->text().isEmpty());
  const Toast shown = toast();
  EXPECT_EQ(shown.mode, ProgressOverlay::Mode::Text);
  EXPECT_EQ(shown.text(), QStringLiteral("验证码已发送,请注意查收"));
  EXPECT_TRUE(server->lastSmsCode(kMobile).has_value());
}

}  // namespace
}  // namespace logintest
