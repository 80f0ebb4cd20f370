// The image picker's photo library: thumbnails decoded off the main thread for the rows in view and
// near them only, photos upright, and a pick that decodes the one picture it needs.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/host/Driver.h"
#include "platform/services/ImagePickerController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/OrientationMark.h"
#include "tests/support/TestHome.h"
#include "tests/support/VirtualClockTest.h"
#include "tests/support/Wait.h"

namespace {

using kit::ImagePickerController;

// What the opener hears.
class Opener : public kit::ViewController, public kit::ImagePickerControllerDelegate {
public:
  void imagePickerControllerdidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                          const MediaInfo& info) override {
    picks.push_back(info);
    picker.dismissViewController(false);
  }
  void imagePickerControllerDidCancel(ImagePickerController& picker) override {
    ++cancels;
    picker.dismissViewController(false);
  }
  std::vector<MediaInfo> picks;
  int cancels = 0;
};

// Four colours, one a quarter: where they end up shows how a picture was turned.
QImage quarters(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(0, 0, width / 2, height / 2, QColor(230, 30, 30));
  painter.fillRect(width / 2, 0, width - width / 2, height / 2, QColor(30, 200, 30));
  painter.fillRect(0, height / 2, width / 2, height - height / 2, QColor(30, 30, 230));
  painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, QColor(240, 240, 40));
  return image;
}

QByteArray jpeg(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 95);
  return bytes;
}

bool near(QRgb pixel, QColor expected) {
  const QColor c = QColor::fromRgba(pixel);
  return std::abs(c.red() - expected.red()) < 40 && std::abs(c.green() - expected.green()) < 40 &&
         std::abs(c.blue() - expected.blue()) < 40;
}

class AlbumTest : public flowtest::VirtualClockTest {
protected:
  void SetUp() override {
    VirtualClockTest::SetUp();
    folder_ = home_.path() + QStringLiteral("/Pictures");
    ASSERT_TRUE(QDir().mkpath(folder_));
    qputenv("FLOWAPP_PICTURES", folder_.toUtf8());
    driver_ = std::make_unique<kit::testing::Driver>();
    opener_ = std::make_shared<Opener>();
    driver_->setRootViewController(opener_);
  }
  void TearDown() override {
    picker_.reset();
    opener_.reset();
    driver_.reset();
    // Decodes still under way end before the next test counts the budget, whether this test
    // failed or not.
    const flowtest::CleanupWaits cleanup;
    flowtest::waitUntil([] { return kit::globalQueueIsIdleForTesting(); }, "the album's workers");
    kit::RunLoop::main().runUntilIdle();
    qunsetenv("FLOWAPP_PICTURES");
    VirtualClockTest::TearDown();
  }

  void write(const QString& name, const QByteArray& bytes) const {
    QFile file(QDir(folder_).filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  // `count` small photos, "p0000.jpg" on, each of its own colour.
  void writePhotos(int count) const {
    for (int i = 0; i < count; ++i) {
      QImage image(64, 48, QImage::Format_RGB32);
      image.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
      write(QStringLiteral("p%1.jpg").arg(i, 4, 10, QLatin1Char('0')), jpeg(image));
    }
  }

  // Presented as the app presents it: the view is made and laid out, nothing else runs yet.
  void open() {
    picker_ = std::make_shared<ImagePickerController>();
    picker_->setSourceType(ImagePickerController::SourceType::PhotoLibrary);
    picker_->setDelegate(opener_);
    opener_->presentViewController(picker_, false);
    driver_->window().layoutIfNeeded();
  }
  // The folder is listed on a worker.
  void waitForTheList() const {
    ASSERT_TRUE(flowtest::waitUntil([this] { return !picker_->thumbnailButtons().empty(); }, "the album's list"));
  }
  [[nodiscard]] std::shared_ptr<kit::ScrollView> grid() const { return driver_->findView<kit::ScrollView>(); }
  // The thumbnails whose squares show in the grid.
  [[nodiscard]] std::vector<std::shared_ptr<kit::Button>> inView() const {
    std::vector<std::shared_ptr<kit::Button>> shown;
    const auto scroll = grid();
    if (!scroll) return shown;
    for (const auto& button : picker_->thumbnailButtons()) {
      if (button->frame().intersects(scroll->bounds())) shown.push_back(button);
    }
    return shown;
  }
  [[nodiscard]] bool allInViewShown() const {
    const auto shown = inView();
    return !shown.empty() && std::all_of(shown.begin(), shown.end(),
                                         [](const auto& button) { return !button->currentBackgroundImage().isNull(); });
  }
  // Until the album's workers have nothing left to do for what shows.
  void settleThumbnails() {
    ASSERT_TRUE(flowtest::waitUntil([this] { return allInViewShown() && kit::globalQueueIsIdleForTesting(); },
                                    "the thumbnails in view"));
    kit::RunLoop::main().runUntilIdle();
  }

  flowtest::TestHome home_;
  QString folder_;
  std::unique_ptr<kit::testing::Driver> driver_;
  std::shared_ptr<Opener> opener_;
  std::shared_ptr<ImagePickerController> picker_;
};

// A folder of many photos: the album comes up at once with no thumbnail decoded on the main
// thread; the rows in view fill in from the workers, and only they and the rows near them are
// held, however many photos the folder has.
TEST_F(AlbumTest, OpensAtOnceAndHoldsOnlyTheThumbnailsInViewAndNear) {
  constexpr int kPhotos = 240;
  writePhotos(kPhotos);
  const qint64 before = kit::PictureBudget::shared().usedBytes();
  open();
  for (const auto& button : picker_->thumbnailButtons()) {
    ASSERT_TRUE(button->currentBackgroundImage().isNull()) << "a thumbnail was decoded while the album opened";
  }
  settleThumbnails();
  const auto shown = inView();
  // 4 a row, about 91 points each, under the 64-point bar of a 667-point screen: 7 rows.
  EXPECT_EQ(shown.size(), 28u);
  EXPECT_LT(picker_->thumbnailButtons().size(), size_t(kPhotos) / 4) << "views only for the rows in view";
  const qint64 perThumbnail = 64 * 48 * 4;
  const qint64 held = kit::PictureBudget::shared().usedBytes() - before;
  EXPECT_GE(held, qint64(shown.size()) * perThumbnail);
  EXPECT_LE(held, qint64(kPhotos / 4) * perThumbnail) << "thumbnails held: " << held / perThumbnail;
}

// Scrolled to the end, the end's thumbnails show and those of the rows far above are let go; back
// at the top they come again. What the album holds stays bounded all the way.
TEST_F(AlbumTest, ThumbnailsScrolledFarAwayAreLetGoAndComeBack) {
  constexpr int kPhotos = 240;
  writePhotos(kPhotos);
  const qint64 before = kit::PictureBudget::shared().usedBytes();
  open();
  settleThumbnails();
  const qint64 perThumbnail = 64 * 48 * 4;
  const auto scroll = grid();
  ASSERT_TRUE(scroll);
  const double end = scroll->maximumContentOffset().y;
  ASSERT_GT(end, 2000);
  qint64 most = 0;
  for (double y = 0; y < end; y = std::min(end, y + 300)) {
    scroll->setContentOffset(kit::Point(0, std::min(end, y + 300)));
    settleThumbnails();
    most = std::max(most, kit::PictureBudget::shared().usedBytes() - before);
  }
  EXPECT_LE(most, qint64(kPhotos / 4) * perThumbnail) << "thumbnails held at most: " << most / perThumbnail;
  const auto buttons = picker_->thumbnailButtons();
  EXPECT_EQ(std::count_if(buttons.begin(), buttons.end(),
                          [end](const auto& button) { return button->frame().maxY() < end - 800; }),
            0)
      << "views kept for rows far above";
  const auto last = inView();
  ASSERT_FALSE(last.empty());
  EXPECT_TRUE(near(last.back()->currentBackgroundImage().pixelAt(10, 10),
                   QColor::fromHsv(((kPhotos - 1) * 37) % 360, 200, 220)))
      << "the last photo's own thumbnail";

  scroll->setContentOffset(kit::Point(0, 0));
  settleThumbnails();
  const auto first = inView();
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(near(first.front()->currentBackgroundImage().pixelAt(10, 10), QColor::fromHsv(0, 200, 220)));
}

// A photo taken with the camera turned stands upright in its thumbnail and when picked, as the
// scanner shows it.
TEST_F(AlbumTest, PhotosStandUprightInThumbnailsAndWhenPicked) {
  write(QStringLiteral("turned.jpg"), flowtest::withQuarterTurnMark(jpeg(quarters(160, 80))));
  open();
  settleThumbnails();
  const auto shown = inView();
  ASSERT_EQ(shown.size(), 1u);
  const kit::Image thumbnail = shown[0]->currentBackgroundImage();
  EXPECT_LT(thumbnail.pixelWidth(), thumbnail.pixelHeight()) << "upright: taller than wide";
  // A quarter turn clockwise: the top left (red) goes to the top right.
  EXPECT_TRUE(near(thumbnail.pixelAt(thumbnail.pixelWidth() - 5, 5), QColor(230, 30, 30)));

  ASSERT_TRUE(picker_->pickPictureAtIndex(0));
  ASSERT_TRUE(flowtest::waitUntil([this] { return !opener_->picks.empty(); }, "the pick"));
  const kit::Image picked = opener_->picks[0].originalImage;
  EXPECT_EQ(picked.pixelWidth(), 80);
  EXPECT_EQ(picked.pixelHeight(), 160);
  EXPECT_TRUE(near(picked.pixelAt(75, 5), QColor(230, 30, 30)));
  EXPECT_EQ(opener_->picks[0].path, QDir(folder_).filePath(QStringLiteral("turned.jpg")));
}

// A pick far below the rows in view decodes that photo alone, at the size a screen shows; the
// opener hears of it once, however often it is tapped meanwhile.
TEST_F(AlbumTest, APickDecodesThePictureItNeedsOnce) {
  writePhotos(100);
  write(QStringLiteral("z-large.jpg"), jpeg(quarters(3000, 1500)));
  open();
  settleThumbnails();
  ASSERT_TRUE(picker_->pickPictureAtIndex(100));
  picker_->pickPictureAtIndex(99);
  ASSERT_TRUE(flowtest::waitUntil([this] { return !opener_->picks.empty(); }, "the pick"));
  kit::RunLoop::main().runUntilIdle();
  ASSERT_EQ(opener_->picks.size(), 1u);
  const auto& info = opener_->picks[0];
  EXPECT_EQ(info.mediaType, ImagePickerController::kMediaTypeImage);
  EXPECT_EQ(info.path, QDir(folder_).filePath(QStringLiteral("z-large.jpg")));
  // Within the screen's 750 x 1334 pixels, the size in points its own.
  EXPECT_EQ(info.originalImage.pixelWidth(), 750);
  EXPECT_DOUBLE_EQ(info.originalImage.size().width, 3000);
  EXPECT_FALSE(picker_->pickPictureAtIndex(101));
  EXPECT_FALSE(picker_->pickPictureAtIndex(-1));
}

// A file that is no picture: its square stays empty, and picking it says so in an alert while the
// album stays up for another choice.
TEST_F(AlbumTest, PickingAFileThatIsNoPictureSaysSoAndKeepsTheAlbum) {
  write(QStringLiteral("broken.jpg"), QByteArray("this is not a picture at all"));
  writePhotos(1);
  open();
  ASSERT_TRUE(flowtest::waitUntil([this] { return inView().size() == 2 && kit::globalQueueIsIdleForTesting(); },
                                  "the two squares"));
  kit::RunLoop::main().runUntilIdle();
  picker_->pickPictureAtIndex(0);
  ASSERT_TRUE(flowtest::waitUntil([this] { return driver_->findView<kit::AlertView>() != nullptr; }, "the alert"));
  const auto alert = driver_->findView<kit::AlertView>();
  EXPECT_EQ(alert->message(), QStringLiteral("不是可读的图片: broken.jpg"));
  EXPECT_TRUE(opener_->picks.empty());
  EXPECT_EQ(driver_->presentedViewController(), picker_);
  driver_->settle();
  ASSERT_TRUE(driver_->tapText(QStringLiteral("确定")));
  driver_->settle();

  ASSERT_TRUE(picker_->pickPictureAtIndex(1));
  ASSERT_TRUE(flowtest::waitUntil([this] { return !opener_->picks.empty(); }, "the second pick"));
}

// Cancelled while the picked photo decodes: the opener hears of the cancel only.
TEST_F(AlbumTest, ACancelWhileThePickDecodesWins) {
  writePhotos(1);
  open();
  waitForTheList();
  ASSERT_TRUE(picker_->pickPictureAtIndex(0));
  picker_->cancel();
  flowtest::waitUntil([] { return kit::globalQueueIsIdleForTesting(); }, "the pick's decode");
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(opener_->cancels, 1);
  EXPECT_TRUE(opener_->picks.empty());
}

// Taken off the screen by its opener while the picked photo decodes: nothing more happens, not
// even the alert of a file that is no picture, over whatever shows now.
TEST_F(AlbumTest, APickThatEndsAfterThePickerWentDoesNothing) {
  write(QStringLiteral("broken.jpg"), QByteArray("no picture"));
  writePhotos(1);
  open();
  waitForTheList();
  for (const qsizetype index : {0, 1}) {
    SCOPED_TRACE(index);
    if (index == 1) {
      open();
      waitForTheList();
    }
    ASSERT_TRUE(picker_->pickPictureAtIndex(index));
    opener_->dismissViewController(false);
    ASSERT_TRUE(flowtest::waitUntil([] { return kit::globalQueueIsIdleForTesting(); }, "the pick's decode"));
    kit::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(opener_->picks.empty());
    EXPECT_EQ(driver_->findView<kit::AlertView>(), nullptr);
  }
}

// Gone before its thumbnails came: nothing of it stays in memory.
TEST_F(AlbumTest, AnAlbumClosedWhileDecodingLeavesNothingHeld) {
  writePhotos(60);
  const qint64 before = kit::PictureBudget::shared().usedBytes();
  open();
  picker_->cancel();
  picker_.reset();
  ASSERT_TRUE(flowtest::waitUntil([] { return kit::globalQueueIsIdleForTesting(); }, "the album's workers"));
  kit::RunLoop::main().runUntilIdle();
  EXPECT_EQ(kit::PictureBudget::shared().usedBytes(), before);
}

}  // namespace
