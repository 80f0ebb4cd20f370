// Return and Escape in the app's overlays in a real X window, typed with xdotool as a desktop user
// types them: the QR share panel (the phone-only messengers' only way from a desktop) and the
// profile's residence sheet; and what the app's log says of the desktop's program for texts.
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
    ASSERT_TRUE(pollUntil([&] { return landedOnHome(); })) << "the home screen did not come";
  }
  // Clicks until the condition holds (a click may land while a screen still slides in).
  bool clickUntil(QPoint at, const std::function<bool()>& done) {
    return pollUntil([&] {
      click(at);
      return pollUntil(done, 3);
    });
  }
  // The pure black modules of a QR code fill the panel's middle.
  bool qrPanelShowing() { return pixelsNear(screen(), QRect(90, 215, 195, 195), QColor(0, 0, 0)) > 8000; }
  // The sheet's blue "取消" along the bottom (left of its title).
  bool shareSheetShowing() { return pixelsNear(screen(), QRect(30, 625, 100, 20), kLoginBlue) > 1000; }
  // The residence sheet's blue "确定" (below its title).
  bool residenceSheetShowing() { return pixelsNear(screen(), QRect(310, 466, 44, 4), kLoginBlue) > 100; }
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
  ASSERT_TRUE(clickUntil(shareTab, [&] { return requestCount(QStringLiteral("ShareList410")) > 0; }))
      << "the share list did not open";
  for (const char* keyName : {"Escape", "Return"}) {
    SCOPED_TRACE(keyName);
    const size_t records = requestCount(QStringLiteral("ShareRecordPost"));
    ASSERT_TRUE(clickUntil(firstShare, [&] { return shareSheetShowing(); })) << "the share sheet did not come";
    ASSERT_TRUE(clickUntil(wechatFriends, [&] { return qrPanelShowing(); })) << "the QR code did not show";
    key(QString::fromLatin1(keyName));
    EXPECT_TRUE(pollUntil([&] { return !qrPanelShowing(); })) << "the panel stayed";
    if (QByteArray(keyName) == "Return") {
      EXPECT_TRUE(pollUntil([&] { return requestCount(QStringLiteral("ShareRecordPost")) == records + 1; }))
          << "Return did not say shared";
    } else {
      QThread::msleep(500);
      EXPECT_EQ(requestCount(QStringLiteral("ShareRecordPost")), records) << "Escape shared";
    }
    EXPECT_FALSE(shareSheetShowing());
  }
  EXPECT_TRUE(errorToasts().isEmpty()) << errorToasts().join(u'\n').toStdString();
}

// The residence sheet: Escape closes it as "取消" does, giving up the turned wheel; Return takes
// the place the wheel was turned to, as "确定" does, and saving sends it.
TEST_F(OverlayWindowTest, EscapeClosesTheResidenceSheetAndReturnTakesTheTurnedWheel) {
  const QPoint drawerButton(20, 42);
  const QPoint avatar(55, 105);
  const QPoint residenceRow(187, 343);
  const QPoint provinceWheel(133, 523);
  const QPoint save(349, 42);  // "完成"
  const QRect wholeSheet(0, 420, 375, 247);
  const QRect wheels(20, 480, 335, 90);
  startOnHome();
  if (HasFatalFailure()) return;
  // The drawer's menu: its last two rows show.
  const auto drawerOpen = [&] {
    const QImage shot = screen();
    return darkPixels(shot, QRect(80, 396, 65, 20)) > 20 && darkPixels(shot, QRect(80, 446, 65, 20)) > 20;
  };
  ASSERT_TRUE(clickUntil(drawerButton, drawerOpen)) << "the drawer did not open";
  // The profile: its "现居地" row over the empty page below the rows.
  const auto profileShowing = [&] {
    const QImage shot = screen();
    return darkPixels(shot, QRect(15, 335, 50, 18)) > 30 && near(QColor(shot.pixel(200, 500)), QColor(251, 251, 251));
  };
  ASSERT_TRUE(clickUntil(avatar, profileShowing)) << "the profile did not open";

  // A notch down turns the provinces a row on (from 广东省 to 广西壮族自治区); Escape gives
  // the turn up, so the sheet opens on 广东省 again.
  for (const char* keyName : {"Escape", "Return"}) {
    SCOPED_TRACE(keyName);
    ASSERT_TRUE(clickUntil(residenceRow, [&] { return residenceSheetShowing(); })) << "the sheet did not come";
    ASSERT_TRUE(settled(wholeSheet));
    const QImage before = screen().copy(wheels);
    wheel(provinceWheel, 5, 1);
    ASSERT_TRUE(settled(wheels, before)) << "the wheel did not turn";
    key(QString::fromLatin1(keyName));
    ASSERT_TRUE(pollUntil([&] { return !residenceSheetShowing(); })) << "the key left the sheet open";
    ASSERT_TRUE(settled(wholeSheet));
  }
  ASSERT_TRUE(clickUntil(save, [&] { return requestCount(QStringLiteral("CustomerInfoPost")) == 1; }))
      << "nothing was saved";
  const QVariantMap sent = server->control().requests(QStringLiteral("CustomerInfoPost"))[0].params;
  EXPECT_EQ(sent.value(QStringLiteral("provinceId")).toString(), QStringLiteral("450000"));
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
