// The app in a real X window, as a desktop user meets it: the built app on a virtual display of its
// own (Xvfb), against a stand-in server in this process, driven with the mouse and the keyboard
// (xdotool) and looked at in screenshots (ImageMagick's import). Where any of these programs is
// missing the tests are skipped. Every wait polls for what the user would see, with wide bounds,
// so that a loaded machine only makes them slower.
#include "tests/window/window_harness.h"

namespace {

using namespace windowtest;

// A message of the list as the server gives it, titled "消息" and its number.
QVariantMap message(qint64 id, int number, qint64 status) {
  return QVariantMap{{QStringLiteral("id"), id},
                     {QStringLiteral("msgType"), 1},
                     {QStringLiteral("redirectType"), 4},
                     {QStringLiteral("title"), QStringLiteral("消息%1").arg(number)},
                     {QStringLiteral("content"), QStringLiteral("内容")},
                     {QStringLiteral("msg"), QString()},
                     {QStringLiteral("sendMobile"), QStringLiteral("10086")},
                     {QStringLiteral("objId"), 0},
                     {QStringLiteral("url"), QString()},
                     {QStringLiteral("sendType"), 1},
                     {QStringLiteral("createTime"), QStringLiteral("2026-03-05 10:20:30")},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("score"), 0}};
}

TEST_F(RealWindowTest, AWebPageIsDrawnInsideTheAppsWindowWithNoWindowOfItsOwn) {
  preferences();
  startApp();
  ASSERT_TRUE(waitForSignIn()) << "the sign-in screen did not come";
  EXPECT_EQ(appWindows().size(), 1);
  click(kAgreementLink);
  // The agreement page: its text shows in the app's window.
  const QRect page(20, 120, 335, 380);
  ASSERT_TRUE(pollUntil([&] {
    const QImage shot = screen();
    return !near(QColor(shot.pixel(kLoginButton)), kLoginBlue) && textPixels(shot, page) > 200;
  })) << "the page's text never showed in the window";
  EXPECT_EQ(appWindows().size(), 1) << "a window of the page's own";
}

// The sign-in form typed straight through as the README says: number, Return, code, Return, with
// no click back into a field although each full field closes its keyboard.
TEST_F(RealWindowTest, NoKeyboardIsDrawnAndReturnSignsIn) {
  preferences();
  const QString code = smsCode();
  ASSERT_EQ(code.size(), 6);
  startApp();
  ASSERT_TRUE(waitForSignIn()) << "the sign-in screen did not come";
  click(kAgreementBox);
  ASSERT_TRUE(pollUntil([&] { return agreementTicked(screen()); })) << "the agreement was not ticked";
  ASSERT_TRUE(focusField(kNumberField)) << "the number field never showed its caret";
  type(QStringLiteral("138"));
  const QRect numberText(56, 246, 200, 26);
  ASSERT_TRUE(pollUntil([&] { return textPixels(screen(), numberText) > 20; })) << "the digits never showed";
  // The field is being edited: once the screen stands still (an on-screen keyboard slides up within
  // a quarter second of the field taking the keys, and would be up by then), the bottom of the
  // window still shows the screen.
  const QRect bottom(0, 460, 375, 200);
  QImage still;
  ASSERT_TRUE(pollUntil([&] {
    return standingStill([&](const QImage& shot) {
      still = shot;
      return true;
    });
  })) << "the screen never stood still";
  EXPECT_LT(pixelsNear(still, bottom, kKeyboardGrey), 200) << "a keyboard is drawn";
  type(kMobile.mid(3));
  key(QStringLiteral("Return"));
  type(code);
  key(QStringLiteral("Return"));
  ASSERT_TRUE(pollUntil([&] { return !server->control().requests(QStringLiteral("Authc")).empty(); }))
      << "Return did not sign in";
  EXPECT_TRUE(pollUntil([&] { return landedOnHome(); })) << "the home screen did not come";
  EXPECT_TRUE(errorToasts().isEmpty()) << errorToasts().join(u'\n').toStdString();
}

// The code copied from the SMS (its words and all) is pasted with Ctrl+V: the code field keeps
// its digits, and Return signs in.
TEST_F(RealWindowTest, ACodePastedWithCtrlVSignsIn) {
  if (!haveProgram(QStringLiteral("xclip"))) GTEST_SKIP() << "xclip is not installed";
  preferences();
  const QString code = smsCode();
  ASSERT_EQ(code.size(), 6);
  startApp();
  ASSERT_TRUE(waitForSignIn()) << "the sign-in screen did not come";
  ASSERT_TRUE(setClipboard(QStringLiteral("验证码：%1").arg(code)));
  click(kAgreementBox);
  ASSERT_TRUE(pollUntil([&] { return agreementTicked(screen()); })) << "the agreement was not ticked";
  ASSERT_TRUE(focusField(kNumberField)) << "the number field never showed its caret";
  type(kMobile);
  key(QStringLiteral("Return"));
  key(QStringLiteral("ctrl+v"));
  key(QStringLiteral("Return"));
  ASSERT_TRUE(pollUntil([&] { return !server->control().requests(QStringLiteral("Authc")).empty(); }))
      << "the pasted code did not sign in";
  EXPECT_TRUE(pollUntil([&] { return landedOnHome(); })) << "the home screen did not come";
  EXPECT_TRUE(errorToasts().isEmpty()) << errorToasts().join(u'\n').toStdString();
}

// Escape is the alert's "取消": the sign-out question closes and the user stays signed in.
TEST_F(RealWindowTest, EscapeClosesTheSignOutQuestion) {
  signIn();
  if (HasFatalFailure()) return;
  startApp();
  ASSERT_TRUE(waitForHome()) << "the home screen did not come";
  ASSERT_NO_FATAL_FAILURE(openSignOutQuestion());
  key(QStringLiteral("Escape"));
  // Once the question has gone and the screen stands still: a sign-out would have put up its
  // spinner by then, which turns until the server has answered the request.
  EXPECT_TRUE(pollUntil([&] {
    return standingStill(
        [&](const QImage& shot) { return !dimmedIn(shot) && pixelsNear(shot, kSignOutText, kSignOutRed) > 30; });
  })) << "Escape left the question open, or the settings screen went";
  EXPECT_TRUE(server->control().requests(QStringLiteral("Logout")).empty()) << "Escape signed out";
}

TEST_F(RealWindowTest, AMouseDragDeletesAMessage) {
  // A signed-in user whose first message is read, with nothing over the home screen.
  signIn();
  if (HasFatalFailure()) return;
  server->control().setOverride(
      QStringLiteral("MessageList"),
      flowtest::answering(
          0, QStringLiteral("ok"),
          QVariantMap{{QStringLiteral("elements"), QVariantList{message(901, 901, 1), message(902, 902, 0)}},
                      {QStringLiteral("pageNo"), 1},
                      {QStringLiteral("pageSize"), 10},
                      {QStringLiteral("totalCount"), 2},
                      {QStringLiteral("totalPages"), 1}}));
  server->control().setOverride(QStringLiteral("MessageDelete"), flowtest::answering(0, QStringLiteral("ok")));
  startApp();
  openMessages();
  if (HasFatalFailure()) return;
  // The first row, dragged left at a mouse's pace, shows its red delete button at the right
  // (beside its white title, near the button's top right corner) once it has slid open.
  const int row = 64 + 35;
  drag(QPoint(300, row), QPoint(120, row));
  ASSERT_TRUE(pollUntil([&] {
    return standingStill([&](const QImage& shot) { return near(QColor(shot.pixel(368, row - 28)), kDeleteRed); });
  })) << "the delete button never showed";
  click(QPoint(338, row));
  ASSERT_TRUE(pollUntil([&] { return !server->control().requests(QStringLiteral("MessageDelete")).empty(); }));
  EXPECT_EQ(
      server->control().requests(QStringLiteral("MessageDelete"))[0].params.value(QStringLiteral("msgId")).toString(),
      QStringLiteral("901"));
}

TEST_F(RealWindowTest, ARefusedConnectionIsToldInChinese) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QString address = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
  closed.close();
  preferences();
  startApp(address);
  ASSERT_TRUE(waitForSignIn()) << "the sign-in screen did not come";
  ASSERT_TRUE(focusField(kNumberField)) << "the number field never showed its caret";
  type(kMobile);
  click(kSendCode);
  ASSERT_TRUE(pollUntil([&] { return !errorToasts().isEmpty(); })) << "no error was shown";
  for (const QString& text : errorToasts()) {
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << text.toStdString();
  }
  EXPECT_TRUE(errorToasts().contains(QStringLiteral("未能连接到服务器。"))) << errorToasts().join(u'\n').toStdString();
}

TEST_F(RealWindowWheelTest, TheWheelScrollsTheMessageListUnderThePointerAndStopsAtItsTop) {
  signIn();
  if (HasFatalFailure()) return;
  // One page of twenty messages: much taller than the window.
  QVariantList messages;
  for (int i = 0; i < 20; ++i) {
    messages << message(700 + i, i, 1);
  }
  server->control().setOverride(QStringLiteral("MessageList"),
                                flowtest::answering(0, QStringLiteral("ok"),
                                                    QVariantMap{{QStringLiteral("elements"), messages},
                                                                {QStringLiteral("pageNo"), 1},
                                                                {QStringLiteral("pageSize"), 20},
                                                                {QStringLiteral("totalCount"), 20},
                                                                {QStringLiteral("totalPages"), 1}}));
  startApp();
  openMessages();
  if (HasFatalFailure()) return;
  // The list below the bar, without the scroll indicator's edge; the rows the wheel brings up must
  // come from further down the first picture.
  const QRect list(0, 70, 360, 300);
  QImage top;
  ASSERT_TRUE(pollUntil([&] {
    return standingStill([&](const QImage& shot) {
      top = shot;
      return textPixels(shot, list) >= 100;
    });
  })) << "the list never came to rest";
  // Two notches over the bar, then three over the list: the rows move up by the list's three
  // notches of three lines of twenty points, and no more (the bar's, which come first, move
  // nothing).
  wheel(QPoint(187, 40), 5, 2);
  wheel(QPoint(187, 400), 5, 3);
  const int moved = 3 * 3 * 20;
  EXPECT_TRUE(pollUntil([&] { return mismatch(screen(), top, list, moved) < 0.01; }))
      << "the list did not scroll by the list's notches alone: " << mismatch(screen(), top, list, moved);
  // Far more notches up than it went down: the list is back at its top, with no bounce past it.
  wheel(QPoint(187, 400), 4, 8);
  EXPECT_TRUE(pollUntil([&] { return mismatch(screen(), top, list) < 0.001; }))
      << "the list did not come back to its top: " << mismatch(screen(), top, list);
  // Beside the scroll indicator, which shows at the right edge for a while after a scroll.
  const QRect aboveRows(0, 64, 360, 6);
  EXPECT_LT(mismatch(screen(), top, aboveRows), 0.001) << "something shows above the first row";
}

}  // namespace
