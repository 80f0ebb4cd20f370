// The headless tour, run as the built app against the stand-in server in this process: it reaches
// every screen with a picture of each that shows something, and a step that cannot reach its
// screen stops the tour loudly.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <map>
#include <set>

#include "server/CommandRegistry.h"
#include "server/InterfaceServer.h"

namespace {

// The screens in the order the tour reaches them.
const char* const kScreens[] = {
    "guide-1",
    "guide-2",
    "guide-3",
    "guide-4",
    "sign-in",
    "agreement",
    "sign-in-code",
    "home-popup",
    "home",
    "about",
    "profile",
    "profile-province",
    "profile-birthday",
    "profile-saved",
    "messages",
    "message-detail",
    "message-claimed",
    "message-deleted",
    "feedback",
    "feedback-sent",
    "share-list",
    "share-sheet",
    "play-home",
    "play-list",
    "friend-binding",
    "play-records",
    "daily-sign-in",
    "daily-sign-in-signed",
    "bean-history",
    "image-viewer",
    "new-gift",
    "invite-records",
    "qr-scanner",
    "my-qr-code",
    "recommend-follow",
    "invite-friend",
    "invite-friend-sent",
    "sms-composer",
    "drawer",
    "settings",
    "home-push",
    "usage-tree",
    "top-up-entry",
    "top-up-centre",
    "top-up-offers",
    "package-detail",
    "package-orders",
    "order-confirmation",
    "order-result",
    "exchange",
    "exchange-detail",
    "exchange-records",
    "discounts",
    "coupons",
    "coupon-detail",
    "coupon-give",
    "top-up-order-beans",
    "top-up-renewal-beans",
    "exchange-result",
    "discounts-liked",
    "discount-page",
    "coupon-used",
    "activity-page",
    "right-drawer",
    "welfare",
    "common-page",
    "agreement-page",
    "debug-log",
    "first-launch-guide",
    "signed-out",
};

struct TourRun {
  int exitCode = -1;
  QString output;
  // The pictures by screen name ("home"), without their number.
  std::map<QString, QString> pictures;
  // The command words the server received from the app (with its test control on).
  std::set<QString> commands;
};

// Runs the app's tour into a fresh folder against a stand-in server started here.
TourRun runTour(const QTemporaryDir& folder, bool serverSendsPushes) {
  InterfaceServer::Options options;
  options.revealCodes = true;
  options.testControl = serverSendsPushes;
  options.userHistory = true;
  options.configPath = QStringLiteral(FLOW_SOURCE_DIR "/config/app.json");
  InterfaceServer server(options);
  QString error;
  if (!server.start(&error)) {
    ADD_FAILURE() << error.toStdString();
    return {};
  }

  QProcess app;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("FLOWAPP_CONFIG"), QStringLiteral(FLOW_SOURCE_DIR "/config/app.json"));
  environment.insert(QStringLiteral("FLOWAPP_SERVER"), server.baseUrl());
  environment.remove(QStringLiteral("FLOWAPP_TEST_CONTROL"));
  if (serverSendsPushes) environment.insert(QStringLiteral("FLOWAPP_TEST_CONTROL"), server.testControlSecretPath());
  environment.remove(QStringLiteral("FLOWAPP_HOME"));
  app.setProcessEnvironment(environment);
  app.setProcessChannelMode(QProcess::MergedChannels);
  app.start(QStringLiteral(FLOWAPP_PROGRAM), {QStringLiteral("--offscreen"), QStringLiteral("--tour"), folder.path()});
  if (!app.waitForStarted(30000)) {
    ADD_FAILURE() << "the app did not start";
    return {};
  }
  TourRun run;
  // The server keeps only its latest requests: their command words are gathered as they come.
  const auto gatherCommands = [&] {
    for (const auto& request : server.control().requests()) run.commands.insert(request.cmd);
  };
  // The server answers on its own threads; its queued work on this thread runs meanwhile.
  while (!app.waitForFinished(50)) {
    QCoreApplication::processEvents();
    gatherCommands();
    if (app.state() == QProcess::NotRunning) break;
  }
  gatherCommands();
  run.exitCode = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
  run.output = QString::fromUtf8(app.readAll());
  for (const QString& file : QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files)) {
    // "07-sign-in-code.png" is the picture of "sign-in-code".
    run.pictures[file.section(u'-', 1).chopped(4)] = QDir(folder.path()).filePath(file);
  }
  server.stop();
  return run;
}

// Share of the picture's pixels that differ clearly from its most common colour: a blank or
// one-colour picture has none.
double shareOffTheMainColour(const QImage& image) {
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) ++counts[image.pixel(x, y) & 0xF0F0F0];
  }
  int total = 0;
  int most = 0;
  for (const auto& [colour, count] : counts) {
    total += count;
    most = std::max(most, count);
  }
  return total == 0 ? 0 : double(total - most) / total;
}

// The tour takes the actions of the screens it shows: each command of the interface goes out.
void expectEveryCommandSent(const TourRun& run) {
  const QStringList commands = CommandRegistry::standard().commands();
  ASSERT_FALSE(commands.isEmpty());
  for (const QString& command : commands) {
    EXPECT_EQ(run.commands.count(command), 1u) << "the tour never sent " << command.toStdString();
  }
}

TEST(TourTest, ReachesEveryScreenWithAPictureThatShowsIt) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const TourRun run = runTour(folder, true);
  ASSERT_EQ(run.exitCode, 0) << run.output.right(3000).toStdString();
  EXPECT_EQ(run.pictures.count(QStringLiteral("stopped")), 0u);
  for (const char* name : kScreens) {
    SCOPED_TRACE(name);
    const auto found = run.pictures.find(QString::fromLatin1(name));
    ASSERT_NE(found, run.pictures.end()) << "no picture";
    const QImage picture(found->second);
    ASSERT_FALSE(picture.isNull());
    // The default device: 375 x 667 points at 2 pixels a point.
    EXPECT_EQ(picture.size(), QSize(750, 1334));
    EXPECT_GT(shareOffTheMainColour(picture), 0.02) << "the picture is (nearly) one colour";
  }
  EXPECT_EQ(run.pictures.size(), std::size(kScreens)) << "a picture of a screen this test does not know";
  expectEveryCommandSent(run);
}

TEST(TourTest, AStepThatCannotReachItsScreenStopsTheTourNamingIt) {
  // Without its test control the server sends no push: the pushed banner cannot come.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const TourRun run = runTour(folder, false);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.output.contains(QStringLiteral("tour: FAILED: pushed banner")))
      << run.output.right(2000).toStdString();
  // What came before stays, and the screen as it stood when the tour stopped.
  EXPECT_EQ(run.pictures.count(QStringLiteral("home")), 1u);
  EXPECT_EQ(run.pictures.count(QStringLiteral("stopped")), 1u);
  EXPECT_EQ(run.pictures.count(QStringLiteral("home-push")), 0u);
}

}  // namespace
