// Signing in on the sign-in screen against the stand-in server: the profile is stored, the
// notification and the callbacks come in order and the screen goes; a failure shows and stays;
// the agreement page comes up over the screen.

#include <any>

#include "core/service/UseLoginManagerd.h"
#include "platform/foundation/Dispatch.h"
#include "shell/ModalViewController.h"
#include "shell/SessionUIImpl.h"
#include "tests/shell/login_harness.h"
#include "tests/support/ServerOverrides.h"
#include "tests/support/SignInExchange.h"

namespace logintest {
namespace {

// What the screen told the world, in order. The screen's callbacks share it: a sign-in still under
// way when a test ends early answers while the fixture lets go of the screen, after the record went.
struct Record {
  struct Heard {
    QStringList events;
    std::optional<LoginResponse> response;
    std::optional<kit::Error> error;
    std::any notificationObject;
    bool notifiedOnMainThread = false;
  };
  const std::shared_ptr<Heard> heard = std::make_shared<Heard>();
  QStringList& events = heard->events;
  std::optional<LoginResponse>& response = heard->response;
  std::optional<kit::Error>& error = heard->error;
  std::any& notificationObject = heard->notificationObject;
  bool& notifiedOnMainThread = heard->notifiedOnMainThread;
  kit::ObserverHandle observer;

  void attach(LoginViewController& screen) const {
    screen.setSBlock([heard = heard](const LoginResponse& r) {
      heard->events << QStringLiteral("sBlock");
      heard->response = r;
    });
    screen.setFBlock([heard = heard](const kit::Error& e) {
      heard->events << QStringLiteral("fBlock");
      heard->error = e;
    });
    screen.setCanceldBlock([heard = heard] { heard->events << QStringLiteral("canceled"); });
  }
  void observe() {
    observer = kit::NotificationCenter::defaultCenter().observe(LoginViewController::kLoginNotification,
                                                                [heard = heard](const kit::Notification& n) {
                                                                  heard->events << QStringLiteral("notification");
                                                                  heard->notificationObject = n.object;
                                                                  heard->notifiedOnMainThread = kit::isMainThread();
                                                                  EXPECT_TRUE(n.userInfo.isEmpty());
                                                                });
  }
};

TEST_F(LoginTest, SigningInStoresTheProfilePostsAndDismisses) {
  present();
  Record record;
  record.attach(*login);
  record.observe();
  fillFormWithRevealedCode();
  const QString code = login->secFie()->text();
  ASSERT_EQ(code, server->lastSmsCode(kMobile).value_or(QString()));
  // The success note covers the form until it goes.
  driver->advance(Tip::kMessageSeconds + 0.5);
  ASSERT_TRUE(driver->tap(*login->circleBtn()));

  // The answer waits at the server until the spinner has been seen.
  flowtest::AnswerGate answer;
  server->control().setOverride(QStringLiteral("Authc"), flowtest::heldBy(answer, 1));
  ASSERT_TRUE(driver->tap(*login->loginButton()));
  // The number is in the profile before the request goes.
  EXPECT_EQ(UserProfile::sharedInstance().mobile(), kMobile);
  EXPECT_TRUE(login->isLoading());
  answer.open();
  ASSERT_TRUE(waitForSignIn());

  const auto sent = requests(QStringLiteral("Authc"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params.value(QStringLiteral("vcode")).toString(), code);
  EXPECT_EQ(sent[0].params.value(QStringLiteral("secret")).toString(), QString());
  EXPECT_TRUE(sent[0].params.contains(QStringLiteral("secret")));
  EXPECT_EQ(sent[0].params.value(QStringLiteral("mobile")).toString(), kMobile);

  EXPECT_EQ(record.events, (QStringList{QStringLiteral("notification"), QStringLiteral("sBlock")}));
  EXPECT_TRUE(record.notifiedOnMainThread);
  const auto* object = std::any_cast<std::shared_ptr<LoginViewController>>(&record.notificationObject);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(*object, login);
  ASSERT_TRUE(record.response.has_value());
  EXPECT_EQ(record.response->userInfo.mobile, kMobile);
  ASSERT_TRUE(record.response->accessToken.has_value());

  // The profile holds the session, on disk as well.
  EXPECT_EQ(UserProfile::sharedInstance().accessToken(), record.response->accessToken);
  UserProfile::resetForTesting();
  EXPECT_EQ(UserProfile::sharedInstance().accessToken(), record.response->accessToken);
  EXPECT_EQ(UserProfile::sharedInstance().mobile(), kMobile);
  ASSERT_NE(UserProfile::sharedInstance().userInfo(), nullptr);
  EXPECT_EQ(UserProfile::sharedInstance().userInfo()->mobile, kMobile);

  // The screen leaves, animated; the screen under it shows again.
  driver->settle();
  EXPECT_EQ(driver->presentedViewController(), nullptr);
  EXPECT_EQ(driver->topViewController(), root);
  EXPECT_FALSE(login->isLoading());
}

TEST_F(LoginTest, TheSessionManagersCallbacksReachThePresenter) {
  driver = std::make_unique<kit::testing::Driver>(kit::Size(375, 667), 2);
  root = std::make_shared<kit::ViewController>();
  driver->setRootViewController(root);
  auto ui = SessionUIImpl::install([window = driver->windowPointer()] { return window; });
  const Record record;
  UseLoginManagerd::presentInCtrl(
      root,
      [heard = record.heard](const LoginResponse& r) {
        heard->events << QStringLiteral("success");
        heard->response = r;
      },
      [heard = record.heard] { heard->events << QStringLiteral("canceled"); },
      [heard = record.heard](const kit::Error& e) { heard->events << QStringLiteral("failure ") + e.description; });
  driver->settle();
  login = std::dynamic_pointer_cast<LoginViewController>(driver->presentedViewController());
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(ui->presentedLoginScreen(), login);

  // A wrong code first, then the right one.
  fillFormWithRevealedCode();
  const QString code = login->secFie()->text();
  login->circleBtn()->setSelected(true);
  login->secFie()->setText(QStringLiteral("111111"));
  login->LoginBtnClick();
  ASSERT_TRUE(waitForSignIn());
  login->secFie()->setText(code);
  login->LoginBtnClick();
  ASSERT_TRUE(waitForSignIn());
  driver->settle();

  EXPECT_EQ(record.events, (QStringList{QStringLiteral("failure 验证码错误或已过期"), QStringLiteral("success")}));
  ASSERT_TRUE(record.response.has_value());
  EXPECT_EQ(record.response->userInfo.mobile, kMobile);
  EXPECT_TRUE(UseLoginManagerd::isLogin());
  EXPECT_EQ(driver->presentedViewController(), nullptr);
  EXPECT_FALSE(ui->isLoginScreenPresented());
}

TEST_F(LoginTest, ASignInWithoutCallbacksOnlyPostsAndDismisses) {
  // As presented on session expiry: nothing set.
  present();
  Record record;
  record.observe();
  fillFormWithRevealedCode();
  login->circleBtn()->setSelected(true);
  login->LoginBtnClick();
  ASSERT_TRUE(waitForSignIn());
  EXPECT_EQ(record.events, QStringList{QStringLiteral("notification")});
  driver->settle();
  EXPECT_EQ(driver->presentedViewController(), nullptr);
  EXPECT_TRUE(UserProfile::sharedInstance().accessToken().has_value());
}

TEST_F(LoginTest, AFailedSignInShowsTheErrorAndStays) {
  struct Case {
    const char* name;
    std::optional<TestControl::Override> override;  // none: the server's own refusal
    QString shown;
  };
  // The unfit payload is not a sign-in reply.
  const TestControl::Override unfit =
      flowtest::answering(0, QStringLiteral("ok"), QVariantMap{{QStringLiteral("accessToken"), QStringLiteral("t")}});
  const Case cases[] = {
      {"wrong code", std::nullopt, QStringLiteral("验证码错误或已过期")},
      {"result code", flowtest::answering(9006, QStringLiteral("系统繁忙")), QStringLiteral("系统繁忙")},
      {"http status", flowtest::httpFailure(404), QStringLiteral("无法连接到服务器,请检查网络或稍后再试")},
      {"broken reply", flowtest::brokenBody(), QStringLiteral("返回数据错误")},
      {"unfit payload", unfit, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    driver.reset();
    UserProfile::sharedInstance().setMobile(std::nullopt);
    present();
    Record record;
    record.attach(*login);
    record.observe();
    if (c.override) server->control().setOverride(QStringLiteral("Authc"), *c.override);
    login->numFie()->setText(kMobile);
    login->secFie()->setText(QStringLiteral("000000"));
    ASSERT_TRUE(driver->tap(*login->circleBtn()));
    ASSERT_TRUE(driver->tap(*login->loginButton()));
    ASSERT_TRUE(waitForSignIn());

    EXPECT_EQ(record.events, QStringList{QStringLiteral("fBlock")});
    ASSERT_TRUE(record.error.has_value());
    const Toast shown = toast();
    EXPECT_TRUE(shown.showing);
    EXPECT_EQ(shown.mode, ProgressOverlay::Mode::CustomView);
    EXPECT_EQ(shown.text(), record.error->description);
    EXPECT_FALSE(shown.text().isEmpty());
    if (!c.shown.isEmpty()) EXPECT_EQ(shown.text(), c.shown);

    // The screen stays with the form as it was; the typed number stays in the profile.
    driver->settle();
    EXPECT_EQ(driver->presentedViewController(), login);
    EXPECT_EQ(login->numFie()->text(), kMobile);
    EXPECT_EQ(login->secFie()->text(), QStringLiteral("000000"));
    EXPECT_TRUE(login->circleBtn()->isSelected());
    EXPECT_EQ(UserProfile::sharedInstance().mobile(), kMobile);
    EXPECT_FALSE(UserProfile::sharedInstance().accessToken().has_value());
    EXPECT_FALSE(login->isLoading());
    server->control().clearOverrides();
  }
}

TEST_F(LoginTest, RetryingAfterAFailureSignsIn) {
  present();
  Record record;
  record.attach(*login);
  fillFormWithRevealedCode();
  const QString code = login->secFie()->text();
  login->circleBtn()->setSelected(true);
  login->secFie()->setText(QStringLiteral("000000"));
  driver->advance(Tip::kMessageSeconds + 0.5);
  ASSERT_TRUE(driver->tap(*login->loginButton()));
  ASSERT_TRUE(waitForSignIn());
  ASSERT_EQ(record.events, QStringList{QStringLiteral("fBlock")});

  login->secFie()->setText(code);
  driver->advance(Tip::kMessageSeconds + 0.5);
  ASSERT_TRUE(driver->tap(*login->loginButton()));
  ASSERT_TRUE(waitForSignIn());
  EXPECT_EQ(record.events, (QStringList{QStringLiteral("fBlock"), QStringLiteral("sBlock")}));
  flowtest::settleReplies();
  EXPECT_EQ(requests(QStringLiteral("Authc")).size(), 2u);
}

TEST_F(LoginTest, ReturnMovesFromTheNumberToTheCodeAndThereSignsIn) {
  present();
  Record record;
  record.attach(*login);
  // Ten digits: the number field is still being edited.
  typeInto(login->numFie(), kMobile.left(10));
  ASSERT_TRUE(driver->type(QStringLiteral("\n")));
  EXPECT_TRUE(login->secFie()->isFirstResponder());
  flowtest::settleReplies();
  EXPECT_TRUE(requests(QStringLiteral("Authc")).empty());

  login->numFie()->setText(kMobile);
  ASSERT_TRUE(driver->tap(*login->sendButton()));
  ASSERT_TRUE(waitForCode());
  driver->advance(Tip::kMessageSeconds + 0.5);
  login->circleBtn()->setSelected(true);
  ASSERT_TRUE(driver->tap(*login->secFie()));
  ASSERT_TRUE(driver->type(QStringLiteral("\n")));
  EXPECT_FALSE(login->secFie()->isFirstResponder()) << "signing in ends the editing";
  ASSERT_TRUE(waitForSignIn());
  EXPECT_EQ(record.events, QStringList{QStringLiteral("sBlock")});
  flowtest::settleReplies();
  EXPECT_EQ(requests(QStringLiteral("Authc")).size(), 1u);
}

// In a window typed on with the computer's keyboard the form is typed straight through: the whole
// number, Return, the whole code, Return, although each full field closes its keyboard.
TEST_F(LoginTest, OnTheDesktopNumberReturnCodeReturnSignsIn) {
  present();
  driver->window().setShowsOnScreenKeyboard(false);
  Record record;
  record.attach(*login);
  // A code the user got by SMS.
  const QString code = flowtest::requestSmsCode(*server, kMobile).value_or(QString());
  ASSERT_EQ(code.size(), 6);
  ASSERT_TRUE(driver->tap(*login->circleBtn()));

  typeInto(login->numFie(), kMobile);
  EXPECT_FALSE(login->numFie()->isFirstResponder()) << "the full number still closes the keyboard";
  ASSERT_TRUE(driver->pressKey(QStringLiteral("Return")));
  ASSERT_TRUE(login->secFie()->isFirstResponder());
  ASSERT_TRUE(driver->type(code));
  EXPECT_EQ(login->secFie()->text(), code);
  ASSERT_TRUE(driver->pressKey(QStringLiteral("Return")));
  ASSERT_TRUE(waitForSignIn());
  EXPECT_EQ(record.events, QStringList{QStringLiteral("sBlock")});
  EXPECT_EQ(requests(QStringLiteral("Authc")).size(), 1u);
  EXPECT_EQ(login->numFie()->text(), kMobile);
}

TEST_F(LoginTest, ASecondTapWhileSigningInSendsNothing) {
  present();
  fillFormWithRevealedCode();
  login->circleBtn()->setSelected(true);
  auto& reply = holdAnswer(QStringLiteral("Authc"));
  login->LoginBtnClick();
  ASSERT_TRUE(login->isLoading());
  login->LoginBtnClick();
  login->LoginBtnClick();
  reply.open();
  ASSERT_TRUE(waitForSignIn());
  flowtest::settleReplies();
  EXPECT_EQ(requests(QStringLiteral("Authc")).size(), 1u);
}

// The code request is no request of a session: its answer, held until the sign-in has stored the
// session, still reaches the screen, which stops waiting for it.
TEST_F(LoginTest, ACodeRequestAndASignInMayOverlap) {
  present();
  fillFormWithRevealedCode();
  const QString code = login->secFie()->text();
  driver->advance(31.5);  // the countdown is over
  login->circleBtn()->setSelected(true);
  flowtest::AnswerGate& answer = holdAnswer(QStringLiteral("SmsVcode"));
  ASSERT_TRUE(driver->tap(*login->sendButton()));
  ASSERT_TRUE(login->isLoadingCode());
  ASSERT_TRUE(flowtest::answersHeld(answer));
  // The spinner covers the button; the sign-in action does not wait for the code request.
  login->secFie()->setText(code);
  login->LoginBtnClick();
  EXPECT_TRUE(login->isLoading());
  // Signed in while the code's answer is still held at the server.
  ASSERT_TRUE(waitForSignIn());
  ASSERT_TRUE(UseLoginManagerd::isLogin());
  answer.open();
  ASSERT_TRUE(waitForCode()) << "the code's answer was dropped as one of an ended session";
  flowtest::settleReplies();
  EXPECT_EQ(requests(QStringLiteral("Authc")).size(), 1u);
  EXPECT_EQ(requests(QStringLiteral("SmsVcode")).size(), 2u);
}

TEST_F(LoginTest, TheAgreementComesUpOverTheScreenAndCloses) {
  present();
  login->numFie()->setText(kMobile);
  ASSERT_TRUE(driver->tapText(QStringLiteral("《雾岚星语站软件许可及服务协议》")));
  driver->settle();
  const auto agreement = std::dynamic_pointer_cast<ModalViewController>(driver->presentedViewController());
  ASSERT_NE(agreement, nullptr);
  EXPECT_EQ(login->presentedViewController(), agreement);
  EXPECT_TRUE(driver->isShowing(QStringLiteral("软件许可及服务协议")));
  EXPECT_TRUE(driver->isShowing(QStringLiteral("关闭")));

  ASSERT_TRUE(driver->tapText(QStringLiteral("关闭")));
  driver->settle();
  EXPECT_EQ(driver->presentedViewController(), login);
  EXPECT_EQ(login->presentedViewController(), nullptr);
  // The sign-in screen is as it was.
  EXPECT_EQ(login->numFie()->text(), kMobile);
  EXPECT_TRUE(driver->isShowing(QStringLiteral("登录")));
}

// The agreement on a computer's keyboard: Return leaves it up (it has nothing to confirm, and the
// number field behind it does not take the key); Escape closes it as "关闭" does, and the sign-in
// screen is as it was.
TEST_F(LoginTest, EscapeClosesTheAgreementAndReturnLeavesItUp) {
  present();
  driver->window().setShowsOnScreenKeyboard(false);
  ASSERT_TRUE(driver->tap(*login->circleBtn()));
  typeInto(login->numFie(), kMobile);
  ASSERT_TRUE(driver->tapText(QStringLiteral("《雾岚星语站软件许可及服务协议》")));
  driver->settle();
  const auto agreement = std::dynamic_pointer_cast<ModalViewController>(driver->presentedViewController());
  ASSERT_NE(agreement, nullptr);

  EXPECT_FALSE(driver->pressKey(QStringLiteral("Return")));
  driver->settle();
  EXPECT_EQ(driver->presentedViewController(), agreement);
  EXPECT_FALSE(login->secFie()->isFirstResponder()) << "the form behind took Return";

  EXPECT_TRUE(driver->pressKey(QStringLiteral("Escape")));
  driver->settle();
  EXPECT_EQ(driver->presentedViewController(), login);
  EXPECT_EQ(login->presentedViewController(), nullptr);
  EXPECT_EQ(login->numFie()->text(), kMobile);
  flowtest::settleReplies();
  EXPECT_TRUE(requests(QStringLiteral("Authc")).empty());
}

}  // namespace
}  // namespace logintest
