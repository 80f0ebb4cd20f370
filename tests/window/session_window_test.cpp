// The home page around the strip that says why the stored session waits, in a real window: the
// server away at start, then back; and a home page that comes after its session ended.
#include "server/ServerStore.h"
#include "shell/HomeSessionBar.h"
#include "tests/support/AnswerGate.h"
#include "tests/window/window_harness.h"

namespace {

using namespace windowtest;

// The strip's colour and its retry button, on the default device.
const QColor kStripColour(0xFF, 0xF4, 0xE0);
const QPoint kStripBackground(250, 70);
const QPoint kRetryButton(328, 84);
// Rows of the page to compare, left of the scroll indicator: the labels at the top of the page
// ("国内/省内/本地", "智慧豆:N"), and the lower row of blocks down to the tab bar.
const QRect kTopLabels(0, 64, 360, 40);
const QRect kLowerBlocks(0, 460, 360, 84);
// The ring's "已用", written light in its middle.
const QRect kRingLabel(165, 145, 45, 25);

class SessionWindowTest : public RealWindowWheelTest {
protected:
  // A stand-in server whose database outlives it, so that it can stop and come back on its port.
  bool startKeptServer(int port) {
    InterfaceServer::Options options;
    options.revealCodes = true;
    options.testControl = true;
    options.configPath = QStringLiteral(FLOW_SOURCE_DIR "/config/app.json");
    options.databasePath = home.filePath(QStringLiteral("server.db"));
    options.port = port;
    server = std::make_unique<InterfaceServer>(options);
    QString error;
    const bool started = server->start(&error);
    EXPECT_TRUE(started) << error.toStdString();
    return started;
  }
  static bool stripIn(const QImage& shot) {
    return !shot.isNull() && near(QColor(shot.pixel(kStripBackground)), kStripColour, 4);
  }
  // The home page at its top (its head right under the bar, where the strip would be), nothing
  // over it, and its ring drawn.
  static bool homeAtTopIn(const QImage& shot) { return homeIn(shot) && lightPixels(shot, kRingLabel) > 60; }
  bool stripShows() { return stripIn(screen()); }
  // The screen once the home page's reply has come and gone: its spinner has left and the ring
  // has swept, so that the whole screen stands still, the page at its top with no strip over it.
  QImage restingScreen() {
    QImage rest;
    const bool came = pollUntil([&] {
      return standingStill([&](const QImage& shot) {
        rest = shot;
        return homeAtTopIn(shot);
      });
    });
    return came ? rest : QImage();
  }
};

TEST_F(SessionWindowTest, AfterTheStripGoesThePageIsWhereAPageWithoutItIs) {
  server->stop();
  ASSERT_TRUE(startKeptServer(0));
  const int port = server->port();
  signIn();
  if (HasFatalFailure()) return;

  // The server is stopped when the app starts: the strip shows and the page moves down under it.
  server->stop();
  server.reset();
  startApp(QStringLiteral("http://127.0.0.1:%1").arg(port));
  // Once the page has moved down under it and stands still.
  QImage withStrip;
  ASSERT_TRUE(pollUntil([&] {
    return standingStill([&](const QImage& shot) {
      withStrip = shot;
      return stripIn(shot);
    });
  })) << "the strip did not come";
  // Five notches down the page, until it has scrolled and come to rest.
  wheel(QPoint(187, 400), 5, 5);
  ASSERT_TRUE(pollUntil([&] {
    return standingStill(
        [&](const QImage& shot) { return stripIn(shot) && mismatch(withStrip, shot, kLowerBlocks) > 0; });
  })) << "the wheel did not move the page";

  // The server is back; "重试" renews and the strip goes.
  ASSERT_TRUE(startKeptServer(port));
  click(kRetryButton);
  ASSERT_TRUE(pollUntil([&] { return !server->control().requests(QStringLiteral("Home")).empty(); }))
      << "the retry did not renew";
  ASSERT_TRUE(pollUntil([&] { return !stripShows(); })) << "the strip stayed";
  const QImage after = restingScreen();
  ASSERT_FALSE(after.isNull()) << "the page never came to rest";

  // The same page of the same session, started with the server there from the first.
  app->kill();
  app->waitForFinished();
  server->control().clearRequests();
  startApp(QStringLiteral("http://127.0.0.1:%1").arg(port));
  ASSERT_TRUE(pollUntil([&] { return !server->control().requests(QStringLiteral("Home")).empty(); }));
  const QImage clean = restingScreen();
  ASSERT_FALSE(clean.isNull()) << "the page never came to rest";

  EXPECT_LT(mismatch(after, clean, kTopLabels), 0.01) << "the top of the page slid under the navigation bar";
  EXPECT_LT(mismatch(after, clean, kLowerBlocks), 0.01) << "the blocks moved, a gap opened above the tab bar";
}

// ---- A home page that comes after its session ended ----

// The ring, the usage under it and the row of labels above it.
const QRect kRingArea(0, 64, 360, 300);
// The drawer's menu.
const QRect kDrawerMenu(0, 120, 200, 400);

// A home page of the first number's: its usage, a gift pop-up and a gift address of its own.
QVariantMap theirHomePage(const QString& server, const QString& picture = QStringLiteral("popup_gift.png")) {
  const QVariantMap gift{{QStringLiteral("id"), 77},
                         {QStringLiteral("title"), QStringLiteral("给先前号码的礼物")},
                         {QStringLiteral("openType"), 1},
                         {QStringLiteral("clientRedirect"), 0},
                         {QStringLiteral("image"), server + QStringLiteral("/images/") + picture},
                         {QStringLiteral("url"), QString()},
                         {QStringLiteral("objId"), 0},
                         {QStringLiteral("present"), QString()}};
  return {{QStringLiteral("adInfo"), QVariantMap{{QStringLiteral("placeType"), 1},
                                                 {QStringLiteral("token"), QStringLiteral("home")},
                                                 {QStringLiteral("confId"), QStringLiteral("home-ticker")},
                                                 {QStringLiteral("adInfoList"), QVariantList()}}},
          {QStringLiteral("realFlowInfo"), QVariantMap{{QStringLiteral("surplusFlow"), QStringLiteral("100")},
                                                       {QStringLiteral("usedFlow"), QStringLiteral("900")},
                                                       {QStringLiteral("totalFlow"), QStringLiteral("1000")},
                                                       {QStringLiteral("exceedFlow"), QStringLiteral("0")},
                                                       {QStringLiteral("updateCycle"), QStringLiteral("2026-12-01")},
                                                       {QStringLiteral("freeTime"), 0},
                                                       {QStringLiteral("down"), QStringLiteral("0")},
                                                       {QStringLiteral("flowRemindThreshold"), 80},
                                                       {QStringLiteral("flowRemindContent"), QString()}}},
          {QStringLiteral("rate"), QStringLiteral("90%")},
          {QStringLiteral("ticketCount"), 0},
          {QStringLiteral("redUrl"), server + QStringLiteral("/red.html")},
          {QStringLiteral("isNew"), 0},
          {QStringLiteral("giftUrl"), QStringLiteral("http://127.0.0.1/their-gift.html")},
          {QStringLiteral("dlgAd"), gift}};
}

// The first number's home page is held at the server from the start; the number signs out through
// the drawer and the settings, and another number signs in on the sign-in screen. Let go once the
// other's home shows, the first number's page changes nothing there: no figures of its own, no
// gift pop-up, no error.
TEST_F(SessionWindowTest, AHomePageThatComesAfterItsSessionEndedChangesNothingOnTheNextNumbersHome) {
  const QString other = QStringLiteral("13900139000");
  signIn();
  if (HasFatalFailure()) return;
  // No pop-up of the server's own: the held page alone carries one.
  server->withStore([](ServerStore& store) { store.db().run("DELETE FROM ads WHERE place = 'popup'"); });
  flowtest::AnswerGate late;
  TestControl::Override held = flowtest::answering(0, QStringLiteral("ok"), theirHomePage(server->baseUrl()), 1);
  held.hold = late.hold();
  server->control().setOverride(QStringLiteral("Home"), held);
  startApp();
  ASSERT_TRUE(pollUntil([&] { return late.waiting() == 1; })) << "the home page was not asked for";

  // The home page waits under its spinner: the drawer opens over it all the same. Each click once
  // what it is meant for stands still (the spinner turns on, so only that part is compared).
  const auto stillIn = [&](const QRect& area, const std::function<bool(const QImage&)>& shown) {
    const QImage a = screen();
    const QImage b = screen();
    return !a.isNull() && !b.isNull() && shown(b) && a.copy(area) == b.copy(area);
  };
  ASSERT_TRUE(pollUntil([&] { return stillIn(QRect(0, 0, 375, 64), barBlueIn); })) << "the home screen did not come";
  click(kDrawerButton);
  ASSERT_TRUE(pollUntil([&] { return stillIn(kDrawerMenu, drawerOpenIn); })) << "the drawer did not open";
  click(kSettingsRow);
  ASSERT_TRUE(pollUntil([&] {
    return standingStill([&](const QImage& shot) { return pixelsNear(shot, kSignOutText, kSignOutRed) > 30; });
  })) << "the settings screen did not open";
  click(kSignOutRow);
  ASSERT_TRUE(pollUntil([&] { return standingStill(dimmedIn); })) << "the sign-out question did not come";
  ASSERT_NO_FATAL_FAILURE(signOutWithReturn());

  // The other number signs in; its home shows, at rest.
  signInOnScreen(other);
  if (HasFatalFailure()) return;
  const auto theirsAsked = [&] {
    for (const auto& request : server->control().requests(QStringLiteral("Home"))) {
      if (request.params.value(QStringLiteral("mobile")).toString() == other) return true;
    }
    return false;
  };
  ASSERT_TRUE(pollUntil([&] { return theirsAsked() && navigationBarIn(screen()); }))
      << "the other number's home did not come";
  QImage before;
  ASSERT_TRUE(pollUntil([&] {
    return standingStill([&](const QImage& shot) {
      before = shot;
      return homeAtTopIn(shot);
    });
  })) << "the other number's home did not come to rest";
  const QStringList errorsBefore = errorToasts();

  // The first number's page comes: the app reads it, and nothing on the screen changes.
  // Until the app has dropped it, or the home screen took it.
  late.open();
  ASSERT_TRUE(pollUntil([&] {
    return output().contains(QStringLiteral("the answer to Home came after its session ended")) ||
           mismatch(before, screen(), kRingArea) > 0.001;
  })) << "the app never read the late page";
  QImage after;
  ASSERT_TRUE(pollUntil([&] {
    return standingStill([&](const QImage& shot) {
      after = shot;
      return true;
    });
  }));
  EXPECT_TRUE(barBlueIn(after)) << "a pop-up came over the home screen";
  EXPECT_LT(mismatch(before, after, kRingArea), 0.001) << "the ring or the usage changed";
  EXPECT_EQ(errorToasts(), errorsBefore);
}

// ---- One number signs out, another signs in ----

// The ring with its percentage and the usage under it, clear of the bean label above and of the
// spinner in the middle of the page.
const QRect kFigures(0, 100, 375, 190);

// The first number's home shows its figures, and its gift pop-up waits behind the settings screen
// it opened; it signs out there, and another number signs in whose first home page is held, then
// fails. Meanwhile the next number's home is the page of a fresh sign-in, and then the same page
// under the strip that says why: none of the first number's figures, and never its pop-up.
TEST_F(SessionWindowTest, TheFirstNumbersFiguresAndPopUpNeverShowOnTheNextNumbersHome) {
  const QString other = QStringLiteral("13900139000");
  const QString picture = QStringLiteral("popup_theirs.png");
  signIn();
  if (HasFatalFailure()) return;
  // Their pop-up not seen yet, and no pop-up of the server's own.
  preferences([](kit::UserDefaults& defaults) { defaults.removeObjectForKey(Home_ViewController::kPopAdAddressKey); });
  server->withStore([](ServerStore& store) { store.db().run("DELETE FROM ads WHERE place = 'popup'"); });
  // Their home page is held at first, for a picture of the page without figures; their pop-up's
  // picture until they have opened the settings.
  flowtest::AnswerGate first;
  TestControl::Override theirs =
      flowtest::answering(0, QStringLiteral("ok"), theirHomePage(server->baseUrl(), picture), 1);
  theirs.hold = first.hold();
  server->control().setOverride(QStringLiteral("Home"), theirs);
  flowtest::AnswerGate pictureGate;
  server->control().setOverride(QStringLiteral("image/") + picture, flowtest::heldBy(pictureGate));
  startApp();
  ASSERT_TRUE(pollUntil([&] { return first.waiting() == 1; })) << "their home page was not asked for";

  // The same part of two pictures in a row (the spinner turns elsewhere).
  const auto restingIn = [&](const QRect& area, QImage* shot, const std::function<bool(const QImage&)>& shown) {
    const QImage a = screen();
    const QImage b = screen();
    if (a.isNull() || b.isNull() || a.copy(area) != b.copy(area) || !shown(b)) return false;
    *shot = b;
    return true;
  };
  QImage fresh;
  ASSERT_TRUE(pollUntil([&] { return restingIn(kFigures, &fresh, homeAtTopIn); })) << "the home screen did not come";
  first.open();
  QImage figures;
  ASSERT_TRUE(pollUntil([&] {
    return restingIn(kFigures, &figures,
                     [&](const QImage& shot) { return homeAtTopIn(shot) && mismatch(fresh, shot, kFigures) > 0.01; });
  })) << "their figures did not come";

  // The settings over home; the pop-up's picture comes meanwhile and waits for home.
  ASSERT_TRUE(openDrawer()) << "the drawer did not open";
  click(kSettingsRow);
  ASSERT_TRUE(pollUntil([&] {
    return standingStill([&](const QImage& shot) { return pixelsNear(shot, kSignOutText, kSignOutRed) > 30; });
  })) << "the settings screen did not open";
  pictureGate.open();
  ASSERT_TRUE(pollUntil([&] {
    return output().contains(QStringLiteral("pop-up advertisement waits for the home screen to be on top"));
  })) << "their pop-up never became ready";
  click(kSignOutRow);
  ASSERT_TRUE(pollUntil([&] { return standingStill(dimmedIn); })) << "the sign-out question did not come";
  ASSERT_NO_FATAL_FAILURE(signOutWithReturn());

  // The next number's first home page is held, then a gateway's page comes in its place.
  flowtest::AnswerGate next;
  TestControl::Override gateway = flowtest::httpFailure(502);
  gateway.httpBody = "<html><body><h1>502 Bad Gateway</h1></body></html>";
  gateway.hold = next.hold();
  gateway.times = 1;
  server->control().setOverride(QStringLiteral("Home"), gateway);
  signInOnScreen(other);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pollUntil([&] { return next.waiting() == 1 && navigationBarIn(screen()); }))
      << "the next number's home did not come";
  QImage held;
  ASSERT_TRUE(pollUntil([&] { return restingIn(kFigures, &held, [](const QImage&) { return true; }); }));
  EXPECT_TRUE(barBlueIn(held)) << "their pop-up came over the next number's home";
  const double heldOff = mismatch(fresh, held, kFigures);
  EXPECT_LT(heldOff, 0.001) << "not the page of a fresh sign-in: " << heldOff;

  // Once the app has taken the failure: the strip came, or an error toast.
  const qsizetype toastsBefore = errorToasts().size();
  next.open();
  QImage failed;
  ASSERT_TRUE(pollUntil([&] {
    const bool taken = stripShows() || errorToasts().size() > toastsBefore;
    return taken &&
           restingIn(kFigures.translated(0, HomeSessionBar::kHeight), &failed, [](const QImage&) { return true; });
  })) << "the failure was not taken";
  EXPECT_TRUE(stripIn(failed)) << "nothing said the figures were missing";
  EXPECT_TRUE(barBlueIn(failed)) << "their pop-up came over the next number's home";
  // The page moved down under the strip, the same page of a fresh sign-in.
  const double failedOff = mismatch(fresh, failed, kFigures, int(HomeSessionBar::kHeight));
  EXPECT_LT(failedOff, 0.001) << "figures on the page: " << failedOff;
}

}  // namespace
