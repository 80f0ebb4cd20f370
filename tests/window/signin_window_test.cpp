// Signing out and in again in a real window: afterwards the drawer still closes when the user taps
// or drags the home screen beside it (the home screen switches the drawer's gestures off while the
// sign-in screen covers it, and on again when it is back on top).
#include "tests/window/window_harness.h"

namespace {

using namespace windowtest;

TEST_F(RealWindowTest, AfterSigningOutAndInAgainATapOrADragOnHomeClosesTheDrawer) {
  const QPoint homeAtTheRight(340, 400);
  // A corner of the gift pop-up's shade, which covers the home screen.
  const QPoint shadeCorner(8, 655);

  signIn();
  if (HasFatalFailure()) return;
  startApp();
  ASSERT_TRUE(pollUntil([&] { return landedOnHome(); })) << "the home screen did not come";
  // Settings, 退出登录, and the question answered with Return (its confirming button).
  ASSERT_NO_FATAL_FAILURE(openSignOutQuestion());
  ASSERT_NO_FATAL_FAILURE(signOutWithReturn());

  // Signed in again: the code the server sends fills its field by itself.
  const size_t homesBefore = server->control().requests(QStringLiteral("Home")).size();
  signInOnScreen(kMobile);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pollUntil([&] {
    return server->control().requests(QStringLiteral("Home")).size() > homesBefore && navigationBarIn(screen());
  })) << "the home screen did not come back";

  // The gift pop-up of the new session (its address was forgotten with the old one): closed by a
  // tap on its shade once it has faded in.
  ASSERT_TRUE(pollUntil([&] { return standingStill(barShadedIn); })) << "the pop-up did not come";
  click(shadeCorner);
  QImage home;
  ASSERT_TRUE(pollUntil([&] {
    return standingStill([&](const QImage& shot) {
      home = shot;
      return barBlueIn(shot);
    });
  })) << "the pop-up did not close";

  // The drawer from its button, then a tap on the home screen beside it; then a drag there. Each
  // time the home screen's title comes back in its bar, as it was.
  const QRect bar(80, 0, 215, 64);
  const auto homeBack = [&] {
    return pollUntil([&] {
      return standingStill([&](const QImage& shot) { return !drawerOpenIn(shot) && shot.copy(bar) == home.copy(bar); });
    });
  };
  ASSERT_TRUE(openDrawer()) << "the drawer did not open after signing in again";
  click(homeAtTheRight);
  EXPECT_TRUE(homeBack()) << "a tap on the home screen left the drawer open";
  ASSERT_TRUE(openDrawer()) << "the drawer did not open a second time";
  drag(homeAtTheRight, QPoint(60, 400));
  EXPECT_TRUE(homeBack()) << "a drag on the home screen left the drawer open";
}

}  // namespace
