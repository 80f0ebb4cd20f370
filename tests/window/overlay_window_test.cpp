// Return and Escape in the app's overlays in a real X window, typed with xdotool as a desktop user
// types them: the QR share panel (the phone-only messengers' only way from a desktop), the
// profile's residence sheet and the drawers; and what the app's log says of the desktop's program
// for texts.
#include "tests/window/window_harness.h"

namespace {

using namespace windowtest;

class OverlayWindowTest : public RealWindowWheelTest {
protected:
  // Signed in, on the home screen with nothing over it.
  void startOnHome() {
    signIn();
    if (HasFatalFailure()) return;
    startApp();
    ASSERT_TRUE(waitForHome()) << "the home screen did not come";
  }
  // The pure black modules of a QR code fill the panel's middle.
  static bool qrPanelIn(const QImage& shot) {
    return pixelsNear(shot, QRect(90, 215, 195, 195), QColor(0, 0, 0)) > 8000;
  }
  // The sheet's blue "取消" along the bottom (left of its title).
  static bool shareSheetIn(const QImage& shot) { return pixelsNear(shot, QRect(30, 625, 100, 20), kLoginBlue) > 1000; }
  // The residence sheet's blue "确定" (below its title).
  static bool residenceSheetIn(const QImage& shot) {
    return pixelsNear(shot, QRect(310, 466, 44, 4), kLoginBlue) > 100;
  }
  // The share list under its bar: the orange of its first entry's picture.
  static bool shareListIn(const QImage& shot) { return near(QColor(shot.pixel(33, 108)), QColor(0xF8, 0x98, 0x00), 4); }
  // The usage drawer, dragged in from the right: its dark blue head, and the name of its first row
  // ("国内流量") written under it.
  static bool usageDrawerIn(const QImage& shot) {
    return near(QColor(shot.pixel(294, 81)), QColor(0x0D, 0x76, 0xB1), 4) &&
           textPixels(shot, QRect(15, 326, 65, 18)) > 30;
  }
  // Until what the check looks for has gone, the screen under it shows (`under`) and stands still.
  bool goneAndStill(bool (*shows)(const QImage&), const std::function<bool(const QImage&)>& under) {
    return pollUntil([&] { return standingStill([&](const QImage& shot) { return !shows(shot) && under(shot); }); });
  }
  size_t requestCount(const QString& cmd) { return server->control().requests(cmd).size(); }
  // Until the area looks the same in two screenshots in a row (what slides or turns there came
  // to rest); with `from`, also different from it.
  bool settled(const QRect& area, const QImage& from = QImage()) {
    QImage last;
    return pollUntil([&] {
      const QImage now = screen().copy(area);
      const bool still = now == last && (from.isNull() || now != from);
      last = now;
      return still;
    });
  }
};

// From the share list, the first entry's "分享", then "微信好友": its link shows as a QR code.
// Escape is the panel's "关闭" (nothing is shared); Return its "已分享" (the share is recorded).
TEST_F(OverlayWindowTest, EscapeClosesTheQrSharePanelAndReturnSaysShared) {
  const QPoint shareTab(234, 640);
  const QPoint firstShare(330, 171);
  const QPoint wechatFriends(47, 416);
  startOnHome();
  if (HasFatalFailure()) return;
  click(shareTab);
  ASSERT_TRUE(pollUntil([&] { return requestCount(QStringLiteral("ShareList410")) > 0; }))
      << "the share list did not open";
  for (const char* keyName : {"Escape", "Return"}) {
    SCOPED_TRACE(keyName);
    const size_t records = requestCount(QStringLiteral("ShareRecordPost"));
    ASSERT_TRUE(tapWhenStill(firstShare, shareSheetIn)) << "the share sheet did not come";
    ASSERT_TRUE(tapWhenStill(wechatFriends, qrPanelIn)) << "the QR code did not show";
    key(QString::fromLatin1(keyName));
    // The panel and the sheet under it both go.
    EXPECT_TRUE(goneAndStill(qrPanelIn, shareListIn)) << "the panel stayed";
    EXPECT_TRUE(goneAndStill(shareSheetIn, shareListIn)) << "the sheet stayed";
    if (QByteArray(keyName) == "Return") {
      EXPECT_TRUE(pollUntil([&] { return requestCount(QStringLiteral("ShareRecordPost")) == records + 1; }))
          << "Return did not say shared";
    } else {
      EXPECT_EQ(requestCount(QStringLiteral("ShareRecordPost")), records) << "Escape shared";
    }
  }
  // Once Return's record has come, a late one of Escape's would have come too.
  EXPECT_EQ(requestCount(QStringLiteral("ShareRecordPost")), 1u) << "Escape shared";
  EXPECT_TRUE(errorToasts().isEmpty()) << errorToasts().join(u'\n').toStdString();
}

// The residence sheet: Escape closes it as "取消" does, giving up the turned wheel; Return takes
// the place the wheel was turned to, as "确定" does, and saving sends it.
TEST_F(OverlayWindowTest, EscapeClosesTheResidenceSheetAndReturnTakesTheTurnedWheel) {
  const QPoint avatar(55, 105);
  const QPoint residenceRow(187, 343);
  const QPoint provinceWheel(133, 523);
  const QPoint save(349, 42);  // "完成"
  const QRect wholeSheet(0, 420, 375, 247);
  const QRect wheels(20, 480, 335, 90);
  startOnHome();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openDrawer()) << "the drawer did not open";
  // The profile: its "现居地" row over the empty page below the rows.
  const auto profileIn = [](const QImage& shot) {
    return textPixels(shot, QRect(15, 335, 50, 18)) > 30 && near(QColor(shot.pixel(200, 500)), QColor(251, 251, 251));
  };
  ASSERT_TRUE(tapWhenStill(avatar, profileIn)) << "the profile did not open";

  // A notch down turns the provinces a row on (from 广东省 to 广西壮族自治区); Escape gives
  // the turn up, so the sheet opens on 广东省 again.
  for (const char* keyName : {"Escape", "Return"}) {
    SCOPED_TRACE(keyName);
    ASSERT_TRUE(tapWhenStill(residenceRow, residenceSheetIn)) << "the sheet did not come";
    ASSERT_TRUE(settled(wholeSheet));
    const QImage before = screen().copy(wheels);
    wheel(provinceWheel, 5, 1);
    ASSERT_TRUE(settled(wheels, before)) << "the wheel did not turn";
    key(QString::fromLatin1(keyName));
    ASSERT_TRUE(goneAndStill(residenceSheetIn, profileIn)) << "the key left the sheet open";
  }
  click(save);
  ASSERT_TRUE(pollUntil([&] { return requestCount(QStringLiteral("CustomerInfoPost")) >= 1; })) << "nothing was saved";
  ASSERT_EQ(requestCount(QStringLiteral("CustomerInfoPost")), 1u);
  const QVariantMap sent = server->control().requests(QStringLiteral("CustomerInfoPost"))[0].params;
  EXPECT_EQ(sent.value(QStringLiteral("provinceId")).toString(), QStringLiteral("450000"));
}

// Escape closes either drawer, the menu opened by its button and the usage drawer dragged in from
// the right, as it closes every overlay: home's bar comes back as it was.
TEST_F(OverlayWindowTest, EscapeClosesEitherDrawer) {
  const QRect bar(0, 0, 375, 64);
  startOnHome();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitUntilStill());
  const QImage home = screen().copy(bar);
  const auto barIsHome = [&](const QImage& shot) { return shot.copy(bar) == home; };
  struct Side {
    const char* name;
    std::function<void()> open;
    bool (*shown)(const QImage&);
  };
  const Side sides[] = {
      {"the menu", [&] { click(kDrawerButton); }, drawerOpenIn},
      {"the usage drawer", [&] { drag(QPoint(330, 30), QPoint(30, 30)); }, usageDrawerIn},
  };
  for (const Side& side : sides) {
    SCOPED_TRACE(side.name);
    side.open();
    ASSERT_TRUE(pollUntil([&] { return standingStill(side.shown); })) << "the drawer did not open";
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(pollUntil([&] { return standingStill(barIsHome); })) << "Escape left the drawer open";
  }
}

// At start the app asks whether texts can leave this desktop (a program for "sms:" addresses) and
// says so plainly in the log.
TEST_F(RealWindowTest, TheLogSaysWhetherTheDesktopHasAProgramForTexts) {
  preferences();
  startApp();
  const auto said = [&] {
    return output().contains(QStringLiteral("sms: the desktop has no program for sms: addresses")) ||
           output().contains(QStringLiteral("sms: the desktop has a program for sms: addresses"));
  };
  EXPECT_TRUE(pollUntil(said)) << output().right(3000).toStdString();
}

}  // namespace
