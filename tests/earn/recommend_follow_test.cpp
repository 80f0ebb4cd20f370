// The recommended follow: the task's target, award and remark, and its QR picture, which the
// server gives unless the user stored one of their own in "CacheImagePlist" (the file's exact
// format, per task, atomically written, never shrinking).
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include "earn/CacheImagePlist.h"
#include "earn/LaidOutCell.h"
#include "earn/RecommendFollowViewController.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/ImagePickerController.h"
#include "platform/services/MediaLibrary.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/earn/earn_support.h"

namespace {

kit::Image photo(const QColor& colour, int width = 200, int height = 200) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return kit::Image(image, 1);
}

FollowListModel followTask(qint64 id, const QString& qrPath) {
  FollowListModel task;
  task.id = id;
  task.targetId = 601;
  task.doType = 4;
  task.targetName = QStringLiteral("澄川通信公众号");
  task.awardTitle = QStringLiteral("好友关注奖励10智慧豆");
  task.remark = QStringLiteral("微信搜索\"澄川通信\"关注公众号");
  task.doQR = qrPath;
  return task;
}

class Follow : public earntest::EarnScreenTest {
protected:
  void SetUp() override {
    EarnScreenTest::SetUp();
    signIn();
    showNavigation();
  }
  std::shared_ptr<RecommendFollowViewController> open(qint64 id) {
    auto screen = std::make_shared<RecommendFollowViewController>();
    screen->setFollowModel(followTask(id, server->baseUrl() + QStringLiteral("/images/qr_follow.png")));
    return push(screen);
  }
  [[nodiscard]] static QByteArray fileBytes() {
    QFile file(CacheImagePlist::path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

TEST_F(Follow, ThePictureFileHasTheExactFormat) {
  ASSERT_TRUE(CacheImagePlist::store(57, CacheImagePlist::fitted(photo(Qt::red, 90, 300))));
  const QByteArray bytes = fileBytes();
  ASSERT_TRUE(bytes.startsWith("<?xml")) << "an XML property list";
  const auto root = kit::PropertyList::fromData(bytes);
  ASSERT_TRUE(root && root->typeId() == QMetaType::QVariantMap);
  const QVariantMap entries = root->toMap();
  ASSERT_EQ(entries.keys(), QStringList{QStringLiteral("57.png")});
  const QString text = entries.value(QStringLiteral("57.png")).toString();
  EXPECT_FALSE(text.endsWith(QStringLiteral("\r\n")));
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  ASSERT_GT(lines.size(), 2);
  for (qsizetype i = 0; i + 1 < lines.size(); ++i) ASSERT_EQ(lines[i].size(), 64) << i;
  EXPECT_LE(lines.back().size(), 64);
  EXPECT_EQ(text.count(QLatin1Char('\n')), text.count(QStringLiteral("\r\n")));
  // It decodes back to a 480 x 320 PNG.
  const QByteArray png = CacheImagePlist::decode(text);
  EXPECT_TRUE(png.startsWith("\x89PNG"));
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(png));
  EXPECT_EQ(decoded.size(), QSize(480, 320));
  // Written aside and moved into place: a reader that opened the file before the next picture was
  // stored still reads the old file whole, the path holds the new one, it is the owner's only, and
  // nothing else is left in the folder.
  QFile reader(CacheImagePlist::path());
  ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
  ASSERT_TRUE(CacheImagePlist::store(58, CacheImagePlist::fitted(photo(Qt::green))));
  EXPECT_EQ(reader.readAll(), bytes) << "the old file was not written over in place";
  const QByteArray after = fileBytes();
  EXPECT_NE(after, bytes);
  EXPECT_TRUE(after.contains("<key>58.png</key>"));
  EXPECT_EQ(QFile::permissions(CacheImagePlist::path()),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
  EXPECT_EQ(QDir(kit::Paths::documents()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("CacheImage")),
            QStringList{QStringLiteral("CacheImagePlist")});
}

TEST_F(Follow, EntriesAreAddedOrReplacedNeverRemoved) {
  ASSERT_TRUE(CacheImagePlist::store(57, CacheImagePlist::fitted(photo(Qt::red))));
  ASSERT_TRUE(CacheImagePlist::store(58, CacheImagePlist::fitted(photo(Qt::green))));
  const QString first57 = CacheImagePlist::read().value(QStringLiteral("57.png")).toString();
  ASSERT_TRUE(CacheImagePlist::store(57, CacheImagePlist::fitted(photo(Qt::blue))));
  const QVariantMap entries = CacheImagePlist::read();
  EXPECT_EQ(entries.keys(), (QStringList{QStringLiteral("57.png"), QStringLiteral("58.png")}));
  EXPECT_NE(entries.value(QStringLiteral("57.png")).toString(), first57);
  const auto blue = CacheImagePlist::pictureFor(entries, 57);
  ASSERT_TRUE(blue);
  EXPECT_EQ(QColor(blue->qimage().pixel(240, 160)), QColor(Qt::blue));
  EXPECT_FALSE(CacheImagePlist::pictureFor(entries, 59));
  // Line ends and other characters outside the alphabet are skipped when reading.
  EXPECT_EQ(CacheImagePlist::decode(QStringLiteral("aGVs\r\nbG8=\n")), QByteArray("hello"));
}

TEST_F(Follow, TheFirstVisitShowsTheServersPictureAndTheTask) {
  auto screen = open(57);
  EXPECT_EQ(screen->title(), QStringLiteral("推荐关注"));
  EXPECT_EQ(screen->cell1title()->text(), QStringLiteral("澄川通信公众号"));
  EXPECT_EQ(screen->cell1detail()->text(), QStringLiteral("好友关注奖励10智慧豆"));
  EXPECT_EQ(screen->cell2Remark()->text(), QStringLiteral("微信搜索\"澄川通信\"关注公众号"));
  EXPECT_FALSE(screen->isOwnQRImage());
  EXPECT_EQ(screen->cells().size(), 4u);
  EXPECT_DOUBLE_EQ(screen->rowHeight(0), 375 * 0.54);
  EXPECT_GT(screen->rowHeight(3), 200);
  const kit::Image placeholder = kit::Image::named(QStringLiteral("playEarn_qrdefault"));
  ASSERT_TRUE(waitFor([&] {
    const kit::Image& shown = screen->cell3QRImg()->image();
    return !shown.isNull() && !shown.isSameAs(placeholder);
  }));
  EXPECT_EQ(screen->cell3QRImg()->image().pixelWidth(), 324) << "the server's drawn code";
}

TEST_F(Follow, AStoredPictureIsShownInsteadAndTheServersIsNotLoaded) {
  ASSERT_TRUE(CacheImagePlist::store(57, CacheImagePlist::fitted(photo(Qt::red))));
  auto screen = open(57);
  EXPECT_TRUE(screen->isOwnQRImage());
  ASSERT_EQ(screen->cell3QRImg()->image().pixelWidth(), 480);
  settleReplies();
  EXPECT_EQ(screen->cell3QRImg()->image().pixelWidth(), 480);
  EXPECT_EQ(QColor(screen->cell3QRImg()->image().qimage().pixel(10, 10)), QColor(Qt::red));
  // Another task has its own picture: the server's.
  auto other = open(58);
  EXPECT_FALSE(other->isOwnQRImage());
}

TEST_F(Follow, AnEntryThatIsNoPictureDoesNotHideTheServersPicture) {
  QVariantMap entries{{QStringLiteral("57.png"), QStringLiteral("bm90IGEgcGljdHVyZQ==")}};
  ASSERT_TRUE(kit::PropertyList::writeFile(CacheImagePlist::path(), entries));
  auto screen = open(57);
  EXPECT_FALSE(screen->isOwnQRImage());
  ASSERT_TRUE(waitFor([&] { return screen->cell3QRImg()->image().pixelWidth() == 324; }));
}

// Replacing the code where there is no camera and the album is empty: each choice says so, and
// "取消" does nothing at all.
TEST_F(Follow, WithoutACameraOrPicturesTheChoiceSaysWhy) {
  if (kit::MediaLibrary::hasCamera()) GTEST_SKIP() << "this machine has a camera";
  qputenv("FLOWAPP_PICTURES", (home_.path() + QStringLiteral("/empty album")).toUtf8());
  const QByteArray savedHome = qgetenv("HOME");
  qputenv("HOME", home_.path().toUtf8());
  struct Unset {
    QByteArray home;
    ~Unset() {
      qunsetenv("FLOWAPP_PICTURES");
      qputenv("HOME", home);
    }
  } unset{savedHome};
  auto screen = open(57);
  for (const char* choice : {"取消", "照相", "从相册中选取"}) {
    screen->ClickQRImage();
    driver->settle();
    ASSERT_TRUE(driver->tapText(QStringLiteral("确定")));
    driver->settle();
    ASSERT_TRUE(driver->tapText(QString::fromUtf8(choice)));
    driver->settle();
    EXPECT_EQ(screen->presentedViewController(), nullptr) << choice;
    driver->advance(2.5);  // the toast goes
  }
  EXPECT_EQ(log.errorToasts(QStringLiteral("没有摄像头，请从相册选取")), 1);
  EXPECT_EQ(log.errorToasts(QStringLiteral("请把图片放入这个文件夹后再选取：\n~/empty album")), 1);
  EXPECT_EQ(log.allErrorToasts(), 2) << "nothing for 取消";
  EXPECT_FALSE(screen->isOwnQRImage());
}

TEST_F(Follow, APictureFromTheAlbumReplacesTheCodeAndIsKept) {
  const QString pictures = home_.path() + QStringLiteral("/album");
  QDir().mkpath(pictures);
  QImage album(300, 600, QImage::Format_RGB32);
  album.fill(QColor(0, 128, 255));
  ASSERT_TRUE(album.save(pictures + QStringLiteral("/a.png")));
  qputenv("FLOWAPP_PICTURES", pictures.toUtf8());
  struct Unset {
    ~Unset() { qunsetenv("FLOWAPP_PICTURES"); }
  } unset;

  auto screen = open(57);
  driver->advance(2.5);
  // Cancelling the question changes nothing.
  screen->ClickQRImage();
  driver->settle();
  auto alert = driver->findView<kit::AlertView>();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message(), QStringLiteral("是否要更换二维码图片?"));
  driver->tapText(QStringLiteral("取消"));
  driver->settle();
  EXPECT_EQ(driver->findView<kit::ActionSheet>(), nullptr);

  screen->ClickQRImage();
  driver->settle();
  driver->tapText(QStringLiteral("确定"));
  driver->settle();
  auto sheet = driver->findView<kit::ActionSheet>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->tag(), RecommendFollowViewController::kSheetTag);
  driver->tapText(QStringLiteral("从相册中选取"));
  driver->settle();
  auto picker = std::dynamic_pointer_cast<kit::ImagePickerController>(screen->presentedViewController());
  ASSERT_NE(picker, nullptr);
  // Listed, then the pick decoded, on workers.
  ASSERT_TRUE(waitFor([&] { return !picker->thumbnailButtons().empty(); }));
  ASSERT_TRUE(picker->pickPictureAtIndex(0));
  ASSERT_TRUE(waitFor([] { return kit::globalQueueIsIdleForTesting(); }));
  driver->settle();
  EXPECT_EQ(screen->presentedViewController(), nullptr);
  // Stretched to 480 x 320, shown at once and stored for the task.
  EXPECT_EQ(screen->cell3QRImg()->image().pixelWidth(), 480);
  EXPECT_EQ(screen->cell3QRImg()->image().pixelHeight(), 320);
  const auto kept = CacheImagePlist::pictureFor(CacheImagePlist::read(), 57);
  ASSERT_TRUE(kept);
  EXPECT_EQ(QColor(kept->qimage().pixel(240, 160)), QColor(0, 128, 255));
  EXPECT_EQ(screen->cacheImageDic().keys(), QStringList{QStringLiteral("57.png")});
  // The next visit shows it.
  EXPECT_TRUE(open(57)->isOwnQRImage());
}

}  // namespace
