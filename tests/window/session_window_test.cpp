// The home page around the strip that says why the stored session waits, in a real window: the
// server away at start, then back.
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
  bool stripShows() { return stripIn(screen()); }
  // The screen once the home page's reply has come and gone: its spinner has left and the ring
  // has swept, so that the whole screen stands still.
  QImage restingScreen() {
    QImage rest;
    pollUntil([&] {
      return standingStill([&](const QImage& shot) {
        rest = shot;
        return !stripIn(shot);
      });
    });
    return rest;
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

}  // namespace
