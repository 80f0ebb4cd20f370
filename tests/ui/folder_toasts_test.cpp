// The two toasts that tell a desktop user where to put pictures, the scanner's without a camera
// and the empty album's: the folder's path has a line of its own and breaks, if it must, only
// after a separator; no character is left alone on a line; the folder is there to be found.
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/util/CommonHelper.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/Driver.h"
#include "platform/services/ImageFileFrameSource.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/Wait.h"
#include "ui/ProgressOverlay.h"
#include "ui/Tip.h"

namespace {

// The toast's lines as drawn.
QStringList shownLines(const kit::View& host) {
  const auto overlay = ProgressOverlay::overlayForView(host);
  if (!overlay) return {};
  QStringList lines;
  for (const QString& line : overlay->detailsLabel()->displayedLines()) lines << line.trimmed();
  return lines;
}

class FolderToasts : public ::testing::Test {
protected:
  void SetUp() override {
    kit::RunLoop::main().discardPending();
    ASSERT_TRUE(home.isValid());
    savedHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
  }
  void TearDown() override {
    qputenv("HOME", savedHome);
    qunsetenv("FLOWAPP_PICTURES");
    kit::RunLoop::main().discardPending();
  }

  QTemporaryDir home;
  QByteArray savedHome;
};

}  // namespace

TEST_F(FolderToasts, ThePathHasALineOfItsOwnAndTheFolderIsMade) {
  // Folders from a short name to deep and long ones, on the phone sizes the app is run at.
  QStringList folders = {
      QStringLiteral("p"),
      QStringLiteral("pictures"),
      QStringLiteral(".local/share/flowapp/scanner"),
      QStringLiteral("Pictures/codes to scan"),
      QStringLiteral("work/projects/mobile/flowapp-desktop/test-home/pictures/qr"),
      QStringLiteral("a/bb/ccc/dddd/eeeee/ffffff/ggggggg/hhhhhhhh/iiiiiiiii/jjjjjjjjjj"),
  };
  // And every length of one folder's name up to a line's width.
  for (int length = 1; length <= 30; ++length) folders << QString(length, u'x');
  for (const kit::Size screen : {kit::Size(375, 667), kit::Size(320, 568)}) {
    kit::testing::Driver driver(screen, 2);
    driver.setRootViewController(std::make_shared<kit::ViewController>());
    for (const QString& folder : folders) {
      for (const char* toast : {"scanner", "album"}) {
        const QString path =
            home.filePath(QStringLiteral("%1/%2/%3").arg(folder).arg(screen.width).arg(QString::fromLatin1(toast)));
        SCOPED_TRACE(
            QStringLiteral("%1 on %2: %3").arg(QString::fromLatin1(toast)).arg(screen.width).arg(path).toStdString());
        ASSERT_FALSE(QDir(path).exists());
        if (QByteArray(toast) == "scanner") {
          // As the scanner shows what its picture source reports.
          auto source = kit::ImageFileFrameSource::make(path);
          QString reported;
          source->startDelivering([](const kit::VideoFrame&) {},
                                  [&](const kit::Error& e) { reported = e.description; });
          flowtest::waitUntil([&] { return !reported.isEmpty(); });
          source->stopDelivering();
          ASSERT_FALSE(reported.isEmpty());
          Tip::tipError(reported, nullptr);
        } else {
          qputenv("FLOWAPP_PICTURES", path.toUtf8());
          Tip::tipErrorTitle(CommonHelper::kNoPicturesTitle, CommonHelper::noPicturesDetail(), nullptr);
        }
        driver.idle();
        const QStringList lines = shownLines(driver.window());
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(QDir(path).exists()) << "the folder the toast names";

        // Whole lines hold the path, each but the last ending where a path may break.
        const QString shown = kit::Paths::forDisplay(path);
        bool found = false;
        for (qsizetype first = 0; first < lines.size() && !found; ++first) {
          QString joined;
          for (qsizetype last = first; last < lines.size() && joined.size() < shown.size(); ++last) {
            if (!joined.isEmpty() && !joined.endsWith(u'/') && !joined.endsWith(u'-')) break;
            joined += lines[last];
            found = joined == shown;
          }
        }
        EXPECT_TRUE(found) << lines.join(u'|').toStdString();
        for (const QString& line : lines) EXPECT_GT(line.size(), 1) << "alone on its line: " << line.toStdString();

        driver.advance(3);
      }
    }
  }
}
