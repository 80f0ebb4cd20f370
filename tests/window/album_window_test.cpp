// The photo album in a real window: opened from the profile's avatar over a folder of hundreds of
// photos, the squares in view fill with their thumbnails, and so do the rows the wheel and a drag
// bring up.
#include <random>
#include <vector>

#include "tests/window/window_harness.h"

namespace {

using namespace windowtest;

constexpr int kPhotos = 300;
constexpr int kDistinct = 10;
// The album's empty square, before its thumbnail comes.
const QColor kEmptySquare(235, 235, 235);
// The grid below the album's bar, inside the window's 375 points.
const QRect kGrid(4, 70, 366, 590);

QColor photoColour(int i) { return QColor::fromHsv(i * 360 / kDistinct, 200, 200); }

// Which of the photos on disk each of the album's names shows: in an order that never repeats, so
// that a picture of the album tells how far it has scrolled. (In turn, four to a row, the rows
// would repeat every five, and a scroll by a multiple of five rows would look like none.)
int photoOf(int name) {
  static const std::vector<int> photos = [] {
    std::minstd_rand random(2026);
    std::vector<int> all(kPhotos);
    for (int& photo : all) photo = int(random() % kDistinct);
    return all;
  }();
  return photos[size_t(name)];
}

class AlbumWindowTest : public RealWindowWheelTest {
protected:
  void SetUp() override {
    RealWindowWheelTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A few photos, each under many names (links: the folder is as large as the user's, the disk
    // holds ten photos).
    const QDir folder(pictures.path());
    for (int i = 0; i < kDistinct; ++i) {
      QImage photo(1600, 1200, QImage::Format_RGB32);
      photo.fill(photoColour(i));
      ASSERT_TRUE(photo.save(folder.filePath(QStringLiteral(".source-%1.bin").arg(i)), "JPEG", 90));
    }
    for (int i = 0; i < kPhotos; ++i) {
      const QString name = folder.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
      const QString source = folder.filePath(QStringLiteral(".source-%1.bin").arg(photoOf(i)));
      ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(name).constData()), 0);
    }
    qputenv("FLOWAPP_PICTURES", pictures.path().toUtf8());
  }
  void TearDown() override {
    qunsetenv("FLOWAPP_PICTURES");
    RealWindowWheelTest::TearDown();
  }

  // Empty squares and squares with a photo's colour in the grid.
  static std::pair<int, int> squares(const QImage& shot) {
    int empty = 0;
    int photos = 0;
    for (int y = kGrid.top(); y <= kGrid.bottom(); y += 4) {
      for (int x = kGrid.left(); x <= kGrid.right(); x += 4) {
        const QColor pixel(shot.pixel(x, y));
        if (near(pixel, kEmptySquare, 3)) ++empty;
        for (int i = 0; i < kDistinct; ++i) photos += near(pixel, photoColour(i), 12) ? 1 : 0;
      }
    }
    return {empty, photos};
  }
  // Every square in view has its thumbnail.
  static bool allThumbnailsIn(const QImage& shot) {
    const auto [empty, photos] = squares(shot);
    return !shot.isNull() && empty == 0 && photos > 10000;
  }
  bool allThumbnailsShow() { return allThumbnailsIn(screen()); }

  QTemporaryDir pictures;
};

TEST_F(AlbumWindowTest, HundredsOfPhotosShowTheirThumbnailsAsTheWheelAndADragBringThemUp) {
  signIn();
  if (HasFatalFailure()) return;
  startApp();
  // Home, its drawer, the profile, the avatar's sheet, the album.
  ASSERT_TRUE(waitForHome()) << "home did not come";
  ASSERT_TRUE(tapWhenStill(QPoint(20, 42), [](const QImage& shot) {
    return near(QColor(shot.pixel(250, 300)), Qt::white, 4);  // the drawer's list, over home's blue
  })) << "the drawer did not open";
  ASSERT_TRUE(tapWhenStill(QPoint(55, 105), [](const QImage& shot) {
    return near(QColor(shot.pixel(200, 88)), Qt::white, 4) && near(QColor(shot.pixel(200, 20)), kLoginBlue, 30);
  })) << "the profile did not open";
  ASSERT_TRUE(tapWhenStill(QPoint(100, 88), [](const QImage& shot) {
    // The sheet's light buttons over the dimmed profile.
    return qGray(shot.pixel(60, 400)) < 200 && qGray(shot.pixel(60, 565)) > 235;
  })) << "the avatar's sheet did not come";
  ASSERT_TRUE(tapWhenStill(QPoint(187, 565), allThumbnailsIn)) << "the album's first thumbnails did not show";
  const QImage first = screen();

  // Once the album has moved and stands still (the mouse's events may still be on their way when
  // the picture before them shows all its thumbnails), the rows that came show theirs.
  const auto movedFrom = [&](const QImage& before) {
    return pollUntil(
        [&] { return standingStill([&](const QImage& shot) { return mismatch(before, shot, kGrid) > 0.2; }); });
  };

  // The wheel: twenty notches down, and the rows that came show their thumbnails.
  wheel(QPoint(187, 400), 5, 20);
  ASSERT_TRUE(movedFrom(first)) << "the wheel did not move the album";
  ASSERT_TRUE(pollUntil([&] { return allThumbnailsShow(); })) << "the rows the wheel brought up stayed empty";
  const QImage wheeled = screen();

  // Quick drags far down: empty squares may show while they fly by, then their thumbnails.
  for (int i = 0; i < 4; ++i) drag(QPoint(187, 620), QPoint(187, 90), 6);
  ASSERT_TRUE(movedFrom(wheeled)) << "the drags did not move the album";
  ASSERT_TRUE(pollUntil([&] { return allThumbnailsShow(); })) << "the rows a drag brought up stayed empty";
  EXPECT_FALSE(output().contains(QStringLiteral("no room"))) << "a picture found no room";
}

}  // namespace
