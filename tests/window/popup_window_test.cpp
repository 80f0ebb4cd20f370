// The home screen's pop-up advertisement in a real window, its picture kept back at a slow image
// host: the home screen takes clicks while it loads, and a screen opened meanwhile stays uncovered
// until the user is back on the home screen.
#include "tests/support/AnswerGate.h"
#include "tests/window/window_harness.h"

namespace {

using namespace windowtest;

// The stand-in server's pop-up picture.
const QString kPicture = QStringLiteral("popup_gift.png");
// A white spot of the lower screen (a message row, the home page's blocks) and what the pop-up's
// shade (black at 50 %) makes of it.
const QPoint kShadeSpot(300, 600);
const QColor kShaded(127, 127, 127);

class RealWindowPopupTest : public RealWindowWheelTest {
protected:
  // A returning user who has not seen the home reply's pop-up yet.
  void signInBeforeThePopup() {
    signIn();
    if (HasFatalFailure()) return;
    preferences(
        [](kit::UserDefaults& defaults) { defaults.removeObjectForKey(Home_ViewController::kPopAdAddressKey); });
  }
  static bool shadedIn(const QImage& shot) { return near(QColor(shot.pixel(kShadeSpot)), kShaded); }
  bool shaded() { return shadedIn(screen()); }
};

TEST_F(RealWindowPopupTest, ThePopupLoadsWithoutBlockingHomeAndWaitsForTheUserToComeBack) {
  signInBeforeThePopup();
  if (HasFatalFailure()) return;
  flowtest::AnswerGate picture;
  server->control().setOverride(QStringLiteral("image/") + kPicture, flowtest::heldBy(picture));
  startApp();
  ASSERT_TRUE(pollUntil([&] { return landedOnHome() && picture.waiting() == 1; })) << "the pop-up never asked";

  // The home screen answers while the pop-up's size is still on its way: one tap, once it stands
  // still.
  openMessages();
  if (HasFatalFailure()) return;

  // Now the size and the picture come; the pop-up is ready while the message centre is up.
  picture.open();
  const QString path = QStringLiteral("/images/") + kPicture;
  ASSERT_TRUE(pollUntil([&] {
    return (server->control().mediaRequestCount(path) >= 2 &&
            output().contains(QStringLiteral("pop-up advertisement waits"))) ||
           shaded();
  }));
  const QImage shot = screen();
  EXPECT_TRUE(messagesIn(shot) && !shadedIn(shot)) << "the pop-up covers the message centre";

  // Back on the home screen, it shows.
  ASSERT_TRUE(tapWhenStill(QPoint(20, 42), shadedIn)) << "the pop-up did not show on the home screen";
  const QString dir = QStringLiteral(FLOW_BINARY_DIR "/gallery");
  QDir().mkpath(dir);
  screen().save(dir + QStringLiteral("/window_home_popup.png"));
}

}  // namespace
