// The sign-in screen's form: where everything sits, the field limits, the check box and the
// order of the form's checks, headless through the test driver.

#include <QDir>

#include "core/util/CommonHelper.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "tests/shell/login_harness.h"

namespace logintest {
namespace {

// Each of the four frame values is compared within 0.01 points rather than exactly, so scaled
// design values such as 146.484375 still match after floating-point layout; the what text labels
// which view failed.
void expectFrame(const kit::View& view, kit::Rect expected, const char* what) {
  const kit::Rect f = view.frame();
  EXPECT_NEAR(f.origin.x, expected.origin.x, 0.01) << what;
  EXPECT_NEAR(f.origin.y, expected.origin.y, 0.01) << what;
  EXPECT_NEAR(f.size.width, expected.size.width, 0.01) << what;
  EXPECT_NEAR(f.size.height, expected.size.height, 0.01) << what;
}

// Design sizes follow the screen's width (k x width / 320); margins and heights are points.
struct LayoutCase {
  // Window size in points, passed to present; the driver renders it at twice that in pixels.
  kit::Size screen;
  // Expected frames; the number field, code field and send-code button are placed inside the
  // panel, so their origins are relative to it.
  kit::Rect logo, panel, loginButton, circle, numberField, codeField, sendButton;
  // Expected top of the agreement button, which equals the check box's y in both cases.
  double agreementTop;
  // Scroll content height; in both rows it is agreementTop + 25 (414.375 + 25 = 439.375, 380 + 25
  // = 405).
  double contentHeight;
};

TEST_F(LoginTest, FormSitsWhereTheLayoutTablePutsIt) {
  // At width 375 the scale is 375 / 320 = 1.171875, so the 70-point logo becomes 82.03125, centred
  // at (375 − 82.03125) / 2 = 146.484375, and the panel's y of 200 becomes 234.375. The side
  // margins stay 15 points (panel width 375 − 30 = 345), and each later row follows at +20 points
  // (234.375 + 100 + 20 = 354.375).
  const LayoutCase cases[] = {
      {kit::Size(375, 667), kit::Rect(146.484375, 93.75, 82.03125, 82.03125), kit::Rect(15, 234.375, 345, 100),
       kit::Rect(15, 354.375, 345, 40), kit::Rect(15, 414.375, 15, 15), kit::Rect(40, 10, 295, 30),
       kit::Rect(40, 60, 205, 30), kit::Rect(266, 60, 64, 30), 414.375, 439.375},
      {kit::Size(320, 568), kit::Rect(125, 80, 70, 70), kit::Rect(15, 200, 290, 100), kit::Rect(15, 320, 290, 40),
       kit::Rect(15, 380, 15, 15), kit::Rect(40, 10, 240, 30), kit::Rect(40, 60, 150, 30), kit::Rect(211, 60, 64, 30),
       380, 405},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.screen.width);
    // The previous case's window is dropped before present builds one of the new size.
    driver.reset();
    present(c.screen);
    expectFrame(*login->logo(), c.logo, "logo");
    expectFrame(*login->panel(), c.panel, "panel");
    expectFrame(*login->loginButton(), c.loginButton, "sign-in button");
    expectFrame(*login->circleBtn(), c.circle, "check box");
    expectFrame(*login->numFie(), c.numberField, "number field");
    expectFrame(*login->secFie(), c.codeField, "code field");
    expectFrame(*login->sendButton(), c.sendButton, "send-code button");
    // The countdown label has exactly the send button's frame, so it covers the button while it
    // counts.
    expectFrame(*login->timeLab(), c.sendButton, "countdown label");
    EXPECT_NEAR(login->agreementButton()->frame().minY(), c.agreementTop, 0.01);
    // The agreement button's width stays 200 points at both screen widths; it does not scale.
    EXPECT_NEAR(login->agreementButton()->frame().width(), 200, 0.01);
    // The "同意" label sits between the check box and the agreement button.
    auto agree = driver->findViewWithText(QStringLiteral("同意"));
    ASSERT_NE(agree, nullptr);
    // 40 is the check box's x plus its width plus 10 (15 + 15 + 10). The label's right edge meets
    // the agreement button's left edge.
    EXPECT_NEAR(agree->frame().minX(), 40, 0.01);
    EXPECT_NEAR(agree->frame().maxX(), login->agreementButton()->frame().minX(), 0.01);
    EXPECT_NEAR(login->scroollView()->contentSize().height, c.contentHeight, 0.01);
    // The scroll view fills the screen's view.
    EXPECT_EQ(login->scroollView()->frame(), login->view()->bounds());
  }
}

TEST_F(LoginTest, ShowsTheFormTextsAndWritesItsPicture) {
  present();
  for (const char* text : {"登录", "同意", "《雾岚星语站软件许可及服务协议》", "发送验证码"}) {
    EXPECT_TRUE(driver->isShowing(QString::fromUtf8(text))) << text;
  }
  EXPECT_EQ(login->numFie()->placeholder(), QStringLiteral("请输入手机号码"));
  EXPECT_EQ(login->secFie()->placeholder(), QStringLiteral("请输入验证码"));
  EXPECT_EQ(login->numFie()->keyboardType(), kit::KeyboardType::NumberPad);
  EXPECT_EQ(login->secFie()->returnKeyType(), kit::ReturnKeyType::Done);
  EXPECT_EQ(login->numFie()->clearButtonMode(), kit::TextField::ViewMode::WhileEditing);
  // The countdown label waits hidden, reading "30秒".
  EXPECT_TRUE(login->timeLab()->isHidden());
  EXPECT_EQ(login->timeLab()->text(), QStringLiteral("30秒"));
  EXPECT_FALSE(login->circleBtn()->isSelected());
  // The pictures the form names are drawn.
  EXPECT_FALSE(login->logo()->image().isNull());
  // "Login_circle_2" is the unselected check box; the tap test below expects "Login_circle_1" once
  // selected.
  EXPECT_EQ(login->circleBtn()->currentBackgroundImage().name(), QStringLiteral("Login_circle_2"));

  const QImage picture = driver->render();
  ASSERT_FALSE(picture.isNull());
  // 750 pixels is the 375-point window at the scale of 2 that present passes to the driver.
  EXPECT_EQ(picture.width(), 750);
  // The sign-in button is the accent colour, the page "#FBFBFB".
  const kit::Point button = login->loginButton()->convertPoint(kit::Point(20, 20), nullptr);
  EXPECT_EQ(QColor(picture.pixel(int(button.x * 2), int(button.y * 2))), QColor(0x12, 0xB7, 0xF5));
  // Pixel (4, 4) lies outside every control, so it shows the page background.
  EXPECT_EQ(QColor(picture.pixel(4, 4)), QColor(0xFB, 0xFB, 0xFB));
  ASSERT_TRUE(QDir().mkpath(QStringLiteral(FLOW_BINARY_DIR "/gallery")));
  EXPECT_TRUE(driver->writePng(QStringLiteral(FLOW_BINARY_DIR "/gallery/login_screen.png")));
}

TEST_F(LoginTest, ImageWithColorIsOnePointOfTheColour) {
  present();
  // fromRGBA takes channels from 0 to 1, so a red of 1 reads back as 255.
  const kit::Image image = LoginViewController::imageWithColor(kit::Color::fromRGBA(1, 0, 0));
  EXPECT_EQ(image.size().width, 1);
  EXPECT_EQ(image.size().height, 1);
  EXPECT_EQ(QColor(image.pixelAt(0, 0)), QColor(255, 0, 0));
}

TEST_F(LoginTest, CheckBoxTogglesWithEachTap) {
  present();
  ASSERT_TRUE(driver->tap(*login->circleBtn()));
  EXPECT_TRUE(login->circleBtn()->isSelected());
  EXPECT_EQ(login->circleBtn()->currentBackgroundImage().name(), QStringLiteral("Login_circle_1"));
  ASSERT_TRUE(driver->tap(*login->circleBtn()));
  EXPECT_FALSE(login->circleBtn()->isSelected());
}

// --- Field limits ---

TEST_F(LoginTest, EleventhDigitClosesTheNumberKeyboard) {
  present();
  // Ten digits are one short of the limit, so the field keeps focus and the keyboard stays up.
  typeInto(login->numFie(), QStringLiteral("1380013800"));
  EXPECT_TRUE(login->numFie()->isFirstResponder());
  EXPECT_TRUE(driver->window().isKeyboardVisible());
  ASSERT_TRUE(driver->type(QStringLiteral("0")));
  EXPECT_EQ(login->numFie()->text(), kMobile);
  EXPECT_FALSE(login->numFie()->isFirstResponder());
  // Nothing takes a twelfth digit now.
  EXPECT_FALSE(driver->type(QStringLiteral("9")));
  EXPECT_EQ(login->numFie()->text(), kMobile);
}

TEST_F(LoginTest, PastedTextIsCutToTheLimit) {
  struct Case {
    bool numberField;
    QString pasted;
    QString kept;
  };
  const Case cases[] = {
      {true, QStringLiteral("1380013800099"), QStringLiteral("13800138000")},
      {false, QStringLiteral("12345678"), QStringLiteral("123456")},
      // The number pad types digits only.
      {true, QStringLiteral("13a8"), QStringLiteral("138")},
  };
  present();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted.toStdString());
    const auto& field = c.numberField ? login->numFie() : login->secFie();
    // Each paste starts from an empty field, so a case's result does not depend on the one before.
    field->setText(QString());
    ASSERT_TRUE(driver->tap(*field));
    ASSERT_TRUE(driver->window().insertText(c.pasted));
    driver->idle();
    EXPECT_EQ(field->text(), c.kept);
    // Focus remains only while the kept text is under the limit: "13800138000" (11) and "123456"
    // (6) close the keyboard, while "138" (3 < 11) keeps it.
    EXPECT_EQ(field->isFirstResponder(), kit::text::length(c.kept) < (c.numberField ? 11 : 6));
  }
}

TEST_F(LoginTest, SixthCodeDigitClosesTheKeyboard) {
  present();
  typeInto(login->secFie(), QStringLiteral("12345"));
  EXPECT_TRUE(login->secFie()->isFirstResponder());
  ASSERT_TRUE(driver->type(QStringLiteral("6")));
  EXPECT_EQ(login->secFie()->text(), QStringLiteral("123456"));
  EXPECT_FALSE(login->secFie()->isFirstResponder());
}

TEST_F(LoginTest, AChangeInAnyOtherFieldHoldsTheCodeFieldToSix) {
  present();
  // Text set in code passes no limit; the next change of any other field applies it.
  login->secFie()->setText(QStringLiteral("12345678"));
  login->numFie()->setText(QStringLiteral("1380013800012"));
  // The notification is sent from a fresh, unrelated field; the code field is still cut to six,
  // while the number field keeps all 13 characters.
  kit::NotificationCenter::defaultCenter().post(kit::TextFieldTextDidChangeNotification,
                                                std::make_shared<kit::TextField>());
  EXPECT_EQ(login->secFie()->text(), QStringLiteral("123456"));
  EXPECT_EQ(login->numFie()->text(), QStringLiteral("1380013800012"));
}

// --- Checks ---

TEST(LoginChecks, MobileNumberPatternAndEmptiness) {
  struct Case {
    QString text;
    bool mobile;
    bool empty;
  };
  const Case cases[] = {
      {QStringLiteral("13800138000"), true, false},
      {QStringLiteral("19912345678"), true, false},
      // The leading "1" may repeat.
      {QStringLiteral("113800138000"), true, false},
      {QStringLiteral("23800138000"), false, false},
      {QStringLiteral("1380013800"), false, false},
      {QStringLiteral("138001380001"), false, false},
      {QStringLiteral("138 0013 8000"), false, false},
      {QStringLiteral("1380013800a"), false, false},
      {QStringLiteral(""), false, true},
      {QString(), false, true},
      {QStringLiteral(" \t\n"), false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommonUtil::strMatches(c.text, 10), c.mobile) << c.text.toStdString();
    EXPECT_EQ(CommonHelper::stringIsEmpty(c.text), c.empty) << c.text.toStdString();
  }
}

// The checks run in this order: number empty, code empty, code length, agreement, and last the
// number's pattern. So "23800138000" with no code reports the missing code, not the bad number.
TEST_F(LoginTest, SignInChecksTheFormInOrder) {
  struct Case {
    QString number;
    QString code;
    bool agreed;
    QString shown;
  };
  const Case cases[] = {
      {QString(), QString(), false, QStringLiteral("手机号不能为空")},
      {QStringLiteral("  "), QStringLiteral("123456"), true, QStringLiteral("手机号不能为空")},
      {QStringLiteral("23800138000"), QString(), false, QStringLiteral("请输入验证码")},
      {kMobile, QStringLiteral(" \n"), true, QStringLiteral("请输入验证码")},
      {kMobile, QStringLiteral("12345"), true, QStringLiteral("验证码必须为6位")},
      {QStringLiteral("23800138000"), QStringLiteral("1"), false, QStringLiteral("验证码必须为6位")},
      {kMobile, QStringLiteral("123456"), false, QStringLiteral("服务协议没有被选中")},
      // The number's pattern is reported only when everything else is right.
      {QStringLiteral("23800138000"), QStringLiteral("123456"), false, QStringLiteral("服务协议没有被选中")},
      {QStringLiteral("23800138000"), QStringLiteral("123456"), true, QStringLiteral("请输入正确的手机号")},
      {QStringLiteral("1380013800"), QStringLiteral("123456"), true, QStringLiteral("请输入正确的手机号")},
      {QStringLiteral("138 0013 8000"), QStringLiteral("123456"), true, QStringLiteral("请输入正确的手机号")},
  };
  present();
  for (const Case& c : cases) {
    SCOPED_TRACE((c.number + "/" + c.code).toStdString());
    // The fields and check box are set directly, so no typing limit or keyboard is involved; the
    // code field here can hold fewer than six characters.
    login->numFie()->setText(c.number);
    login->secFie()->setText(c.code);
    login->circleBtn()->setSelected(c.agreed);
    ASSERT_TRUE(driver->tap(*login->loginButton()));
    driver->idle();
    const Toast shown = toast();
    EXPECT_TRUE(shown.showing);
    EXPECT_EQ(shown.mode, ProgressOverlay::Mode::CustomView);
    EXPECT_EQ(shown.text(), c.shown);
    // isLoading stays false, so no failed check starts a sign-in request.
    EXPECT_FALSE(login->isLoading());
    // Let the error toast go before the next case.
    driver->advance(Tip::kMessageSeconds + 0.5);
    EXPECT_FALSE(toast().showing);
  }
  // Nothing reached the server or the profile.
  flowtest::settleReplies();
  EXPECT_TRUE(requests(QStringLiteral("Authc")).empty());
  EXPECT_FALSE(UserProfile::sharedInstance().mobile().has_value());
}

TEST_F(LoginTest, SigningInClosesTheKeyboardFirst) {
  present();
  login->numFie()->setText(kMobile);
  typeInto(login->secFie(), QStringLiteral("12345"));
  ASSERT_TRUE(driver->window().isKeyboardVisible());
  ASSERT_TRUE(driver->tap(*login->loginButton()));
  // Focus leaves the code field as soon as the tap is handled, before the check's toast.
  EXPECT_FALSE(login->secFie()->isFirstResponder());
  EXPECT_EQ(toast().text(), QStringLiteral("验证码必须为6位"));
  // The keyboard's hiding runs on until the driver settles, so only then does isKeyboardVisible
  // report false.
  driver->settle();
  EXPECT_FALSE(driver->window().isKeyboardVisible());
}

// The code request has its own wording for an empty number ("请输入手机号"), unlike the sign-in check's
// "手机号不能为空", and a whitespace-only number counts as empty here too.
TEST_F(LoginTest, AskingForACodeChecksTheNumber) {
  struct Case {
    QString number;
    QString shown;
  };
  const Case cases[] = {
      {QString(), QStringLiteral("请输入手机号")},
      {QStringLiteral(" "), QStringLiteral("请输入手机号")},
      {QStringLiteral("23800138000"), QStringLiteral("请输入正确的手机号")},
      {QStringLiteral("1380013800"), QStringLiteral("请输入正确的手机号")},
      {QStringLiteral("138001380001"), QStringLiteral("请输入正确的手机号")},
  };
  present();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number.toStdString());
    login->numFie()->setText(c.number);
    ASSERT_TRUE(driver->tap(*login->sendButton()));
    driver->idle();
    EXPECT_EQ(toast().text(), c.shown);
    // A rejected number leaves everything as before: no spinner, no timer, and the label still
    // hidden.
    EXPECT_FALSE(login->isLoadingCode());
    EXPECT_EQ(login->timer(), nullptr);
    EXPECT_TRUE(login->timeLab()->isHidden());
    driver->advance(Tip::kMessageSeconds + 0.5);
  }
  flowtest::settleReplies();
  // Only after every reply has settled does the empty request list show that no bad number reached
  // the server.
  EXPECT_TRUE(requests(QStringLiteral("SmsVcode")).empty());
}

}  // namespace
}  // namespace logintest
