// The recommended follow: the task's target, award and remark, and its QR picture, which the
// server gives unless the user stored one of their own in "CacheImagePlist" (the file's exact
// format, per signed-in number and task, atomically written, never shrinking).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include "core/profile/UserProfile.h"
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
#include "tests/support/UnreadableFile.h"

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
  // The file's root as it is on disk.
  [[nodiscard]] static QVariantMap fileRoot() {
    return kit::PropertyList::readFile(CacheImagePlist::path()).value_or(QVariant()).toMap();
  }
  // The colour in the middle of the picture the screen shows.
  [[nodiscard]] static QColor shownColour(const RecommendFollowViewController& screen) {
    return QColor(screen.cell3QRImg()->image().qimage().pixel(240, 160));
  }
  const QString me = earntest::kMobile;
};

TEST_F(Follow, ThePictureFileHasTheExactFormat) {
  ASSERT_TRUE(CacheImagePlist::store(me, 57, CacheImagePlist::fitted(photo(Qt::red, 90, 300))));
  const QByteArray bytes = fileBytes();
  ASSERT_TRUE(bytes.startsWith("<?xml")) << "an XML property list";
  const auto root = kit::PropertyList::fromData(bytes);
  ASSERT_TRUE(root && root->typeId() == QMetaType::QVariantMap);
  // The number's pictures, under the number.
  ASSERT_EQ(root->toMap().keys(), QStringList{me});
  ASSERT_EQ(root->toMap().value(me).typeId(), QMetaType::QVariantMap);
  const QVariantMap entries = root->toMap().value(me).toMap();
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
  ASSERT_TRUE(CacheImagePlist::store(me, 58, CacheImagePlist::fitted(photo(Qt::green))));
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
  ASSERT_TRUE(CacheImagePlist::store(me, 57, CacheImagePlist::fitted(photo(Qt::red))));
  ASSERT_TRUE(CacheImagePlist::store(me, 58, CacheImagePlist::fitted(photo(Qt::green))));
  const QString first57 = CacheImagePlist::read(me).value(QStringLiteral("57.png")).toString();
  ASSERT_TRUE(CacheImagePlist::store(me, 57, CacheImagePlist::fitted(photo(Qt::blue))));
  const QVariantMap entries = CacheImagePlist::read(me);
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
  ASSERT_TRUE(CacheImagePlist::store(me, 57, CacheImagePlist::fitted(photo(Qt::red))));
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

// A computer may be shared: the picture one account put in place of a task's code never shows to
// another (who would hand it on to their friends to scan), and each finds its own again when it
// signs in.
TEST_F(Follow, EachSignedInNumberFindsOnlyItsOwnPictures) {
  const QString other = QStringLiteral("13800136666");
  open(57)->summitHeaderImg(CacheImagePlist::fitted(photo(Qt::red)));

  signIn(other);
  auto theirs = open(57);
  EXPECT_FALSE(theirs->isOwnQRImage());
  EXPECT_TRUE(theirs->cacheImageDic().isEmpty());
  ASSERT_TRUE(waitFor([&] { return theirs->cell3QRImg()->image().pixelWidth() == 324; })) << "the server's code";
  theirs->summitHeaderImg(CacheImagePlist::fitted(photo(Qt::blue)));
  auto theirsAgain = open(57);
  ASSERT_TRUE(theirsAgain->isOwnQRImage());
  EXPECT_EQ(shownColour(*theirsAgain), QColor(Qt::blue));

  signIn();
  auto mine = open(57);
  ASSERT_TRUE(mine->isOwnQRImage());
  EXPECT_EQ(shownColour(*mine), QColor(Qt::red));
  EXPECT_EQ(fileRoot().keys(), (QStringList{me, other}));
}

// A picture chosen on an open screen is the number's the screen was opened for, whoever signed in
// meanwhile; with no number signed in it shows there and is kept for no one.
TEST_F(Follow, APictureIsKeptForTheNumberTheScreenWasOpenedFor) {
  const QString other = QStringLiteral("13800136666");
  struct Case {
    const char* name;
    std::optional<QString> openedBy;
    std::optional<QString> chosenBy;
  };
  const Case cases[] = {
      {"the same number", me, me},
      {"another number signed in meanwhile", me, other},
      {"signed out meanwhile", me, std::nullopt},
      {"opened signed out, then a number signed in", std::nullopt, other},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(CacheImagePlist::path());
    auto signInAs = [this](const std::optional<QString>& number) {
      if (number) {
        signIn(*number);
      } else {
        UserProfile::sharedInstance().setAccessToken(std::nullopt);
        UserProfile::sharedInstance().setMobile(std::nullopt);
      }
    };
    signInAs(c.openedBy);
    auto screen = open(57);
    signInAs(c.chosenBy);
    screen->summitHeaderImg(CacheImagePlist::fitted(photo(Qt::red)));
    EXPECT_EQ(shownColour(*screen), QColor(Qt::red)) << "shown at once";
    EXPECT_EQ(fileRoot().keys(), c.openedBy ? QStringList{*c.openedBy} : QStringList());
    for (const QString& number : {me, other}) {
      EXPECT_EQ(bool(CacheImagePlist::pictureFor(CacheImagePlist::read(number), 57)), number == c.openedBy)
          << number.toStdString();
    }
  }
}

// The pictures the whole device kept before (right under "<task id>.png") cannot be told to be
// anyone's: they show to no one and go, and the numbers' own pictures stay.
TEST_F(Follow, ThePicturesTheWholeDeviceKeptBeforeShowToNoOneAndGo) {
  const QString other = QStringLiteral("13800136666");
  const QString red = CacheImagePlist::encode(CacheImagePlist::fitted(photo(Qt::red)).pngData());
  const QVariantMap theirs{{QStringLiteral("57.png"), CacheImagePlist::encode(photo(Qt::green).pngData())}};
  struct Case {
    const char* name;
    QVariantMap file;
    QVariantMap after;  // empty: no file is left
  };
  const Case cases[] = {
      {"the whole file", {{QStringLiteral("57.png"), red}, {QStringLiteral("58.png"), red}}, {}},
      {"beside a number's pictures", {{QStringLiteral("57.png"), red}, {other, theirs}}, {{other, theirs}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(kit::PropertyList::writeFile(CacheImagePlist::path(), c.file));
    auto screen = open(57);
    EXPECT_FALSE(screen->isOwnQRImage());
    EXPECT_TRUE(screen->cacheImageDic().isEmpty());
    ASSERT_TRUE(waitFor([&] { return screen->cell3QRImg()->image().pixelWidth() == 324; })) << "the server's code";
    EXPECT_EQ(QFileInfo::exists(CacheImagePlist::path()), !c.after.isEmpty());
    EXPECT_EQ(fileRoot(), c.after);
    // The user's own choice is kept beside what stayed.
    screen->summitHeaderImg(CacheImagePlist::fitted(photo(Qt::blue)));
    EXPECT_TRUE(open(57)->isOwnQRImage());
    EXPECT_EQ(fileRoot().value(other), c.after.value(other));
    QFile::remove(CacheImagePlist::path());
  }
}

// One file holds every number's pictures: a file that cannot be read now is not written over (the
// new picture shows but is not kept, and the others' stay), and a damaged one is set aside before
// a new one begins.
TEST_F(Follow, AFileThatCannotBeReadNowIsLeftAloneAndADamagedOneIsSetAside) {
  const QString other = QStringLiteral("13800136666");
  ASSERT_TRUE(CacheImagePlist::store(other, 57, CacheImagePlist::fitted(photo(Qt::green))));
  const QByteArray before = fileBytes();
  {
    flowtest::UnreadableFile unreadable(CacheImagePlist::path());
    auto screen = open(57);
    EXPECT_FALSE(screen->isOwnQRImage());
    screen->summitHeaderImg(CacheImagePlist::fitted(photo(Qt::red)));
    EXPECT_EQ(shownColour(*screen), QColor(Qt::red));
    EXPECT_TRUE(unreadable.leftAlone());
    EXPECT_TRUE(unreadable.setAside().isEmpty());
  }
  EXPECT_EQ(fileBytes(), before);

  const QByteArray damaged("<?xml version=\"1.0\"?><plist><dict><key>1");
  QFile file(CacheImagePlist::path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(damaged), damaged.size());
  file.close();
  auto screen = open(57);
  EXPECT_FALSE(screen->isOwnQRImage());
  screen->summitHeaderImg(CacheImagePlist::fitted(photo(Qt::red)));
  EXPECT_EQ(fileRoot().keys(), QStringList{me});
  const QStringList aside = QDir(kit::Paths::documents()).entryList({QStringLiteral("CacheImagePlist.unreadable-*")});
  ASSERT_EQ(aside.size(), 1);
  QFile kept(QDir(kit::Paths::documents()).filePath(aside.front()));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), damaged);
}

TEST_F(Follow, AnEntryThatIsNoPictureDoesNotHideTheServersPicture) {
  const QVariantMap entries{{QStringLiteral("57.png"), QStringLiteral("bm90IGEgcGljdHVyZQ==")}};
  ASSERT_TRUE(kit::PropertyList::writeFile(CacheImagePlist::path(), QVariantMap{{me, entries}}));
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
  const auto kept = CacheImagePlist::pictureFor(CacheImagePlist::read(me), 57);
  ASSERT_TRUE(kept);
  EXPECT_EQ(QColor(kept->qimage().pixel(240, 160)), QColor(0, 128, 255));
  EXPECT_EQ(screen->cacheImageDic().keys(), QStringList{QStringLiteral("57.png")});
  // The next visit shows it.
  EXPECT_TRUE(open(57)->isOwnQRImage());
}

}  // namespace
