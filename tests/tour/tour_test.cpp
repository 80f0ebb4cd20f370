// The headless tour, run as the built app against the stand-in server in this process: it reaches
// every screen with a picture of each that shows that screen (its colours at known points), and a
// step that cannot reach its screen stops the tour loudly.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "server/CommandRegistry.h"
#include "server/InterfaceServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Umask.h"
#include "tests/support/Wait.h"

namespace {

// A point of a screen's picture, in points of the 375 x 667 screen, with the colour the screen
// shows there. Points lie inside areas of one colour (3 points around at least) and away from
// dates, counts and other texts that change from run to run, and a screen's points together tell
// its picture from every other picture of the tour (the test checks that too).
struct Probe {
  double x, y;
  QRgb colour;
};
struct Screen {
  const char* name;
  std::vector<Probe> probes;
};

// The screens in the order the tour reaches them. A screen the tour adds gets a row here: the
// failure for its picture suggests points.
const Screen kScreens[] = {
    {"guide-1", {{207, 222, 0x12B7F5}, {198, 228, 0x12B7F5}}},
    {"guide-2", {{234, 213, 0xFFC62E}}},
    {"guide-3", {{165, 222, 0x12B7F5}, {168, 168, 0x12B7F5}}},
    {"guide-4", {{219, 228, 0x12B7F5}, {147, 153, 0xFFFFFF}}},
    {"sign-in", {{24, 36, 0xFBFBFB}, {21, 419, 0xFFFFFF}}},
    {"agreement", {{15, 42, 0x12B7F5}, {3, 69, 0xFFFFFF}}},
    {"sign-in-code", {{24, 36, 0xFBFBFB}, {126, 303, 0xFFFFFF}, {21, 419, 0x12B7F5}}},
    {"home-popup", {{150, 117, 0x0D4261}}},
    {"home", {{129, 81, 0x0B5D98}, {3, 3, 0x13B7F6}}},
    {"about", {{207, 150, 0x3DC4F7}, {183, 126, 0xFFFFFF}}},
    {"profile", {{321, 84, 0xCFE8FB}, {159, 141, 0xFFFFFF}, {3, 639, 0xFBFBFB}, {144, 324, 0xFFFFFF}}},
    {"profile-province", {{108, 90, 0x999999}}},
    {"profile-birthday", {{354, 93, 0xA6BBCA}}},
    {"profile-saved", {{174, 375, 0x323232}, {153, 93, 0xFFFFFF}}},
    {"messages", {{33, 507, 0xFF9A3C}, {27, 369, 0xFF9A3C}}},
    {"message-detail", {{3, 621, 0x12B7F5}, {54, 99, 0xFBFBFB}, {114, 36, 0x13B7F6}}},
    {"message-claimed", {{129, 324, 0x323232}}},
    {"message-deleted", {{36, 435, 0xFF9A3C}}},
    {"feedback", {{69, 96, 0x3CC878}, {243, 93, 0xFFFFFF}}},
    {"feedback-sent", {{69, 96, 0x3CC878}, {246, 228, 0xFFFFFF}}},
    {"share-list", {{33, 108, 0xF89800}}},
    {"share-sheet", {{165, 36, 0x095B7B}}},
    {"play-home", {{309, 87, 0xF89800}}},
    {"play-list", {{36, 369, 0xAF43E7}}},
    {"friend-binding", {{150, 324, 0x323232}, {294, 84, 0x12B7F5}}},
    {"play-records", {{27, 81, 0x4AED94}}},
    {"daily-sign-in", {{156, 120, 0xFFB23F}}},
    {"daily-sign-in-signed", {{147, 255, 0x1AA6E3}, {177, 111, 0xBEBEBE}}},
    {"bean-history", {{336, 75, 0xBEBEBE}}},
    {"image-viewer", {{3, 3, 0x000000}}},
    {"new-gift", {{3, 69, 0xFFB13D}}},
    {"invite-records", {{348, 330, 0x5AC85A}}},
    {"qr-scanner", {{3, 228, 0x2C2C2C}}},
    {"my-qr-code", {{24, 108, 0xE44C4C}}},
    {"recommend-follow", {{354, 69, 0x55C7F7}}},
    {"invite-friend", {{129, 246, 0x000000}, {183, 324, 0xFBFBFB}}},
    {"invite-friend-sent", {{135, 381, 0x042531}}},
    {"sms-composer", {{3, 3, 0xF7F7F7}, {159, 96, 0xFFFFFF}}},
    {"drawer", {{42, 132, 0x5CB87A}}},
    {"settings", {{324, 84, 0x4DD963}}},
    {"home-push", {{3, 3, 0x182C34}}},
    {"usage-tree", {{294, 81, 0x0D76B1}, {3, 9, 0x13B7F6}}},
    {"top-up-entry", {{3, 69, 0xF45195}}},
    {"top-up-centre", {{300, 303, 0xF89800}, {141, 348, 0xEEEEEE}}},
    {"top-up-offers", {{24, 318, 0x4D5EEF}}},
    {"package-detail", {{42, 129, 0x44C1E8}, {24, 81, 0xFFFFFF}}},
    {"package-orders",
     {{159, 138, 0xFFFFFF}, {78, 651, 0xFBFBFB}, {357, 87, 0xFFFFFF}, {138, 36, 0x13B7F6}, {340, 102.5, 0x12B7F5}}},
    {"order-confirmation", {{183, 93, 0x464646}, {3, 69, 0xFFFFFF}, {72, 69, 0xFFFFFF}}},
    {"order-result", {{234, 345, 0x12B7F5}, {345, 36, 0x13B7F6}}},
    {"exchange", {{24, 201, 0xEEC34B}}},
    {"exchange-detail", {{27, 126, 0xEFC34B}, {351, 33, 0x13B7F6}}},
    {"exchange-records",
     {{159, 138, 0xFFFFFF}, {78, 651, 0xFBFBFB}, {357, 87, 0xFFFFFF}, {138, 36, 0x13B7F6}, {340, 102.5, 0x12B7F5}}},
    {"discounts", {{198, 75, 0xFFC5C3}, {204, 342, 0xC3FFDC}}},
    {"coupons", {{180, 351, 0x464646}}},
    {"coupon-detail", {{36, 84, 0xF89800}}},
    {"coupon-give", {{36, 84, 0x7C4C00}}},
    {"top-up-order-beans", {{174, 345, 0x303030}, {3, 108, 0xF55195}}},
    {"top-up-renewal-beans", {{3, 108, 0xB150F5}}},
    {"exchange-result", {{234, 345, 0x12B7F5}, {147, 36, 0x13B7F6}}},
    {"discounts-liked", {{198, 75, 0xFFC5C3}, {174, 324, 0x29332D}}},
    {"discount-page", {{24, 105, 0xF3574F}, {50, 186, 0xFFE06A}, {3, 69, 0xFBFBFB}}},
    {"coupon-used", {{36, 336, 0xF89800}}},
    {"activity-page", {{84, 642, 0x979797}, {306, 108, 0xF5F9FD}, {285, 132, 0xA0B0FF}}},
    {"right-drawer", {{294, 81, 0x0D76B1}, {138, 153, 0x0F7CBB}}},
    {"welfare", {{165, 36, 0x13B7F6}, {75, 90, 0xFFFFFF}, {24, 81, 0xFFFFFF}}},
    {"common-page",
     {{60, 174, 0xFBFBFB}, {78, 651, 0xFBFBFB}, {189, 102, 0xFBFBFB}, {330, 81, 0xFBFBFB}, {189, 138, 0xFBFBFB}}},
    {"agreement-page", {{30, 231, 0x000000}, {3, 69, 0xFFFFFF}}},
    {"debug-log", {{201, 36, 0x13B7F6}, {51, 105, 0xFFFFFF}, {201, 48, 0x13B7F6}, {201, 39, 0x13B7F6}}},
    {"first-launch-guide", {{159, 264, 0xBAEAFB}}},
    {"signed-out", {{24, 36, 0xFBFBFB}, {21, 419, 0xFFFFFF}}},
};

// Screens that show nothing below their bar: the app's own empty screens.
const char* const kEmptyBelowTheBar[] = {"welfare", "common-page"};

// Screens whose pictures only their texts tell apart: the same page with other data.
const std::pair<const char*, const char*> kTwins[] = {
    {"package-orders", "exchange-records"},
    {"common-page", "welfare"},
    {"sign-in", "signed-out"},  // signed out, the agreement box is clear again
    {"order-result", "exchange-result"},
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
  // The tour runs as from a shell whose files are readable by all by default.
  const flowtest::UmaskScope umask(022);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("FLOWAPP_CONFIG"), QStringLiteral(FLOW_SOURCE_DIR "/config/app.json"));
  environment.insert(QStringLiteral("FLOWAPP_SERVER"), server.baseUrl());
  environment.remove(QStringLiteral("FLOWAPP_TEST_CONTROL"));
  if (serverSendsPushes) environment.insert(QStringLiteral("FLOWAPP_TEST_CONTROL"), server.testControlSecretPath());
  environment.remove(QStringLiteral("FLOWAPP_HOME"));
  app.setProcessEnvironment(environment);
  app.setProcessChannelMode(QProcess::MergedChannels);
  flowtest::startWithoutOurFiles(app);
  app.start(QStringLiteral(FLOWAPP_PROGRAM), {QStringLiteral("--offscreen"), QStringLiteral("--tour"), folder.path()});
  if (!app.waitForStarted(flowtest::kProcessWaitMs)) {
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

// What in the app home the tour ran in (its folder "home") others could read or enter: the home
// itself, and every folder and file the app made in it, with its mode; none is expected.
QStringList openToOthers(const QTemporaryDir& folder) {
  const QString home = QDir(folder.path()).filePath(QStringLiteral("home"));
  QStringList found;
  auto check = [&](const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
      found << QStringLiteral("%1 (missing)").arg(path);
    } else if (!S_ISLNK(st.st_mode) && (st.st_mode & 077) != 0) {
      found << QStringLiteral("%1 (%2)")
                   .arg(QDir(home).relativeFilePath(path))
                   .arg(st.st_mode & 0777, 4, 8, QLatin1Char('0'));
    }
  };
  check(home);
  QDirIterator it(home, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) check(it.next());
  return found;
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

// The largest difference of one colour channel.
int difference(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The colour at a point of a picture of two pixels a point.
QRgb colourAt(const QImage& picture, double x, double y) {
  return picture.pixel(int(std::lround(2 * x)), int(std::lround(2 * y))) & 0xFFFFFF;
}

QString hex(QRgb colour) { return QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper(); }

// The screen's points whose colour the picture does not show, as "(x, y) #shown, not #expected".
QStringList misfits(const Screen& screen, const QImage& picture) {
  QStringList out;
  for (const Probe& probe : screen.probes) {
    const QRgb shown = colourAt(picture, probe.x, probe.y);
    if (difference(shown, probe.colour) > 12) {
      out << QStringLiteral("(%1, %2) %3, not %4").arg(probe.x).arg(probe.y).arg(hex(shown), hex(probe.colour));
    }
  }
  return out;
}

// Points for a screen's row: inside areas of one colour of its picture where other pictures
// differ, a few that together tell it from as many others as they can. Check that none falls on a
// date or a count before using them.
QString suggestedProbes(const QString& name, const std::map<QString, QImage>& pictures) {
  const QImage& picture = pictures.at(name);
  const auto uniform = [&](int cx, int cy) {
    const QRgb centre = picture.pixel(cx, cy);
    for (int dy = -6; dy <= 6; dy += 3) {
      for (int dx = -6; dx <= 6; dx += 3) {
        const int x = cx + dx;
        const int y = cy + dy;
        if (!picture.valid(x, y) || difference(picture.pixel(x, y), centre) > 6) return false;
      }
    }
    return true;
  };
  std::set<QString> left;
  for (const auto& [other, image] : pictures) {
    if (other != name && image.size() == picture.size()) left.insert(other);
  }
  QStringList chosen;
  while (!left.empty() && chosen.size() < 6) {
    int bestX = -1, bestY = -1;
    std::set<QString> bestTold;
    for (int y = 3; y < picture.height() / 2 - 3; y += 3) {
      for (int x = 3; x < picture.width() / 2 - 3; x += 3) {
        if (!uniform(2 * x, 2 * y)) continue;
        std::set<QString> told;
        for (const QString& other : left) {
          if (difference(pictures.at(other).pixel(2 * x, 2 * y), picture.pixel(2 * x, 2 * y)) >= 48) told.insert(other);
        }
        if (told.size() > bestTold.size()) {
          bestX = x;
          bestY = y;
          bestTold = told;
        }
      }
    }
    if (bestTold.empty()) break;
    chosen << QStringLiteral("{%1, %2, 0x%3}").arg(bestX).arg(bestY).arg(hex(colourAt(picture, bestX, bestY)).mid(1));
    for (const QString& told : bestTold) left.erase(told);
  }
  QString row = QStringLiteral("{\"%1\", {%2}},").arg(name, chosen.join(QStringLiteral(", ")));
  if (!left.empty())
    row += QStringLiteral(" (not told from: %1)").arg(QStringList(left.begin(), left.end()).join(u' '));
  return row;
}

bool twins(const QString& a, const QString& b) {
  for (const auto& [first, second] : kTwins) {
    if ((a == QLatin1String(first) && b == QLatin1String(second)) ||
        (a == QLatin1String(second) && b == QLatin1String(first))) {
      return true;
    }
  }
  return false;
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
  std::map<QString, QImage> pictures;
  for (const auto& [name, file] : run.pictures) pictures[name] = QImage(file).convertToFormat(QImage::Format_RGB32);
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.name);
    const auto found = pictures.find(QString::fromLatin1(screen.name));
    ASSERT_NE(found, pictures.end()) << "no picture";
    const QImage& picture = found->second;
    ASSERT_FALSE(picture.isNull());
    // The default device: 375 x 667 points at 2 pixels a point.
    ASSERT_EQ(picture.size(), QSize(750, 1334));
    EXPECT_GT(shareOffTheMainColour(picture), 0.02) << "the picture is (nearly) one colour";
    // Below the bar too, where a page that was not drawn leaves its background alone (the bar
    // alone is a tenth of the picture).
    const bool empty = std::any_of(std::begin(kEmptyBelowTheBar), std::end(kEmptyBelowTheBar),
                                   [&](const char* name) { return QLatin1String(name) == QLatin1String(screen.name); });
    if (!empty) {
      EXPECT_GT(shareOffTheMainColour(picture.copy(0, 128, picture.width(), picture.height() - 128)), 0.01)
          << "nothing shows below the bar";
    }
    // What this screen shows at its points.
    ASSERT_FALSE(screen.probes.empty());
    EXPECT_EQ(misfits(screen, picture), QStringList()) << "the picture is not this screen's";
    // And no other screen's picture would pass for it.
    for (const Screen& other : kScreens) {
      const auto otherPicture = pictures.find(QString::fromLatin1(other.name));
      if (&other == &screen || otherPicture == pictures.end() || twins(screen.name, other.name)) continue;
      EXPECT_FALSE(misfits(screen, otherPicture->second).isEmpty())
          << "the points also fit the picture of " << other.name << "; points that tell this screen apart: "
          << suggestedProbes(QString::fromLatin1(screen.name), pictures).toStdString();
    }
  }
  for (const auto& [name, picture] : pictures) {
    const bool known = std::any_of(std::begin(kScreens), std::end(kScreens),
                                   [&](const Screen& screen) { return name == QLatin1String(screen.name); });
    EXPECT_TRUE(known) << "a picture of a screen this test does not know; its row might be "
                       << suggestedProbes(name, pictures).toStdString();
  }
  expectEveryCommandSent(run);
  // Whatever the umask, the app keeps its home and all in it to its owner.
  const QStringList open = openToOthers(folder);
  EXPECT_TRUE(open.isEmpty()) << open.join(u'\n').toStdString();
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
  const QStringList open = openToOthers(folder);
  EXPECT_TRUE(open.isEmpty()) << open.join(u'\n').toStdString();
}

}  // namespace
