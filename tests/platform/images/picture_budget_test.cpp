// The memory budget of decoded pictures: what it counts (once per picture, however many hold
// it), when it refuses, how it gets room back from the image cache, and the decodes it waits for.
#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>

#include <future>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/Screen.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

namespace {

using kit::Image;
using kit::ImageCache;
using kit::PictureBudget;

QImage pixels(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::darkCyan);
  return image;
}

QByteArray png(int width, int height) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "PNG").write(pixels(width, height));
  return bytes;
}

TEST(PictureBudget, AKeptPictureCountsItsOwnBytesOnceUntilItsLastCopyGoes) {
  PictureBudget budget(1 << 20);
  auto reservation = budget.reserve(100'000);
  ASSERT_TRUE(reservation.has_value());
  EXPECT_EQ(budget.usedBytes(), 100'000);
  std::optional<QImage> kept = PictureBudget::keep(pixels(50, 20), std::move(*reservation));
  // The working memory goes back; the pixels' 4,000 bytes stay.
  EXPECT_EQ(budget.usedBytes(), 4'000);
  std::vector<Image> holders(5, Image(*kept, 2));
  QImage copy = *kept;
  kept.reset();
  EXPECT_EQ(budget.usedBytes(), 4'000) << "shared by six holders, counted once";
  EXPECT_EQ(holders[3].pixelAt(1, 1), QColor(Qt::darkCyan).rgba());
  holders.clear();
  EXPECT_EQ(budget.usedBytes(), 4'000);
  copy = QImage();
  EXPECT_EQ(budget.usedBytes(), 0);
  EXPECT_EQ(budget.peakBytes(), 100'000);

  // A reservation given up (a decode that failed) comes back whole.
  { auto dropped = budget.reserve(70'000); }
  EXPECT_EQ(budget.usedBytes(), 0);
}

TEST(PictureBudget, RefusesWhatDoesNotFitOnceHoldersHadTheirSay) {
  struct Case {
    const char* name;
    qint64 asked;
    bool reclaimerFrees;
    bool granted;
    qint64 wanted;  // what the holders are asked for; 0: not asked
  };
  const Case cases[] = {
      {"fits beside the kept picture", 400, false, true, 0},
      {"the holder lets its picture go", 1'000, true, true, 600},
      {"the holder keeps it", 1'000, false, false, 600},
      {"more than the whole budget", 1'001, true, false, 0},
  };
  for (const Case& c : cases) {
    PictureBudget budget(1'000);
    auto reservation = budget.reserve(600);
    ASSERT_TRUE(reservation.has_value()) << c.name;
    QImage held = PictureBudget::keep(pixels(10, 15), std::move(*reservation));  // 600 bytes
    ASSERT_EQ(budget.usedBytes(), 600) << c.name;
    qint64 wanted = 0;
    auto registration = budget.addReclaimer([&](qint64 bytes) {
      wanted = bytes;
      if (c.reclaimerFrees) held = QImage();
    });
    auto asked = budget.reserve(c.asked);
    EXPECT_EQ(asked.has_value(), c.granted) << c.name;
    EXPECT_EQ(wanted, c.wanted) << c.name;
    EXPECT_LE(budget.peakBytes(), 1'000) << c.name;
  }
}

TEST(PictureBudget, AHolderThatLeftIsNotAsked) {
  PictureBudget budget(1'000);
  QImage held = PictureBudget::keep(pixels(10, 20), *budget.reserve(800));
  int calls = 0;
  auto registration = budget.addReclaimer([&](qint64) { ++calls; });
  EXPECT_FALSE(budget.reserve(400).has_value());
  EXPECT_EQ(calls, 1);
  registration.reset();
  EXPECT_FALSE(budget.reserve(400).has_value());
  EXPECT_EQ(calls, 1);
}

// A decode under way holds working memory it gives back when it ends: one asked meanwhile waits
// for it rather than failing, and gets its bytes.
TEST(PictureBudget, AReservationWaitsForTheDecodesUnderWay) {
  PictureBudget budget(1'000);
  auto underWay = budget.reserve(900);
  ASSERT_TRUE(underWay.has_value());
  std::promise<void> asking;
  auto registration = budget.addReclaimer([&asking, once = false](qint64) mutable {
    if (!once) asking.set_value();
    once = true;
  });
  auto waiter = std::async(std::launch::async, [&] { return budget.reserve(500); });
  asking.get_future().wait();  // the other thread found no room
  std::this_thread::yield();
  QImage kept = PictureBudget::keep(pixels(10, 10), std::move(*underWay));  // keeps 400 bytes
  const std::optional<PictureBudget::Reservation> granted = waiter.get();
  ASSERT_TRUE(granted.has_value());
  EXPECT_EQ(granted->bytes(), 500);
  EXPECT_EQ(budget.usedBytes(), 900);
  EXPECT_LE(budget.peakBytes(), 1'000);
}

// A decode holds memory of its decoder's own beside what it counts (a JPEG reader's tables, a PNG
// reader's rows): a third waits for one of two under way to end, kept or given up.
TEST(PictureBudget, AtMostTwoDecodesRunAtOnce) {
  PictureBudget budget(1 << 20);
  std::optional<PictureBudget::Reservation> first = budget.reserve(100);
  std::optional<PictureBudget::Reservation> second = budget.reserve(100);
  ASSERT_TRUE(first.has_value() && second.has_value());
  // Bytes held for a picture still to come (a body arriving) are no decode.
  std::optional<PictureBudget::Reservation> body = budget.hold(100);
  ASSERT_TRUE(body.has_value());

  auto third = std::async(std::launch::async, [&budget] { return budget.reserve(100); });
  const auto started = [&third] { return third.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
  ASSERT_TRUE(flowtest::waitUntil([&] { return budget.waitingForATurnForTesting() == 1 || started(); }));
  EXPECT_FALSE(started()) << "a third decode ran beside two";
  EXPECT_EQ(budget.usedBytes(), 300);

  QImage kept = PictureBudget::keep(pixels(5, 5), std::move(*first));
  ASSERT_EQ(third.wait_for(flowtest::kThreadWaitLimit), std::future_status::ready);
  std::optional<PictureBudget::Reservation> granted = third.get();
  ASSERT_TRUE(granted.has_value());

  // One given up counts as ended too.
  auto fourth = std::async(std::launch::async, [&budget] { return budget.reserve(100); });
  ASSERT_TRUE(flowtest::waitUntil([&] {
    return budget.waitingForATurnForTesting() == 1 ||
           fourth.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }));
  second.reset();
  ASSERT_EQ(fourth.wait_for(flowtest::kThreadWaitLimit), std::future_status::ready);
  EXPECT_TRUE(fourth.get().has_value());
  EXPECT_EQ(budget.waitingForATurnForTesting(), 0);
}

// Bytes held for a picture still to come grow while there is room, on the terms of a decode (the
// holders asked, the decodes under way waited for); past it they stay as they were. A decode never
// waits for them, as they end only when their holder is done.
TEST(PictureBudget, BytesHeldForAPictureToComeGrowWhileThereIsRoom) {
  PictureBudget budget(1'000);
  std::optional<PictureBudget::Reservation> body = budget.hold(300);
  ASSERT_TRUE(body.has_value());
  EXPECT_TRUE(body->growTo(600));
  EXPECT_EQ(body->bytes(), 600);
  EXPECT_EQ(budget.usedBytes(), 600);

  QImage held = PictureBudget::keep(pixels(10, 5), *budget.reserve(200));  // 200 bytes a holder may let go
  qint64 wanted = 0;
  auto registration = budget.addReclaimer([&](qint64 bytes) {
    wanted = bytes;
    held = QImage();
  });
  EXPECT_TRUE(body->growTo(900));
  EXPECT_EQ(wanted, 100);
  EXPECT_FALSE(body->growTo(1'001));
  EXPECT_EQ(body->bytes(), 900);
  EXPECT_EQ(budget.usedBytes(), 900);

  // No room beside it, and nothing under way to wait for: refused at once.
  EXPECT_FALSE(budget.reserve(200).has_value());
  body->shrinkTo(0);
  EXPECT_TRUE(budget.reserve(200).has_value());
  EXPECT_LE(budget.peakBytes(), budget.limitBytes());
}

class ImageCacheBudgetTest : public ::testing::Test {
protected:
  void SetUp() override {
    kit::Screen::main().setSize(kit::Size(375, 667));
    kit::Screen::main().setScale(2);
  }

  // A picture of 40,000 bytes decoded within the cache's budget.
  Image decoded(ImageCache& cache) {
    kit::DecodeLimits limits;
    limits.budget = &cache.budget();
    return Image::decode(png(100, 100), 2, limits).image;
  }

  flowtest::TestHome home_;
};

// The budget holds three such pictures and the working memory of one more decode: the cache lets
// the least recently used go that no one else holds, and keeps the one a view shows.
TEST_F(ImageCacheBudgetTest, TheCacheLetsGoOfPicturesNoOneElseHolds) {
  PictureBudget budget(150'000);
  ImageCache cache(home_.path() + QStringLiteral("/pictures"), &budget);
  const QStringList keys = {QStringLiteral("http://h/a.png"), QStringLiteral("http://h/b.png"),
                            QStringLiteral("http://h/c.png")};
  Image shown;
  for (const QString& key : keys) {
    const Image image = decoded(cache);
    ASSERT_FALSE(image.isNull()) << key.toStdString();
    ASSERT_TRUE(cache.store(image, key));
    if (key == keys[0]) shown = image;  // the least recently used, but on screen
  }
  EXPECT_EQ(cache.memoryBytes(), 120'000);
  EXPECT_EQ(budget.usedBytes(), 120'000) << "the shown picture counts once";

  const Image fourth = decoded(cache);
  ASSERT_FALSE(fourth.isNull());
  EXPECT_FALSE(cache.imageFromMemory(keys[0]).isNull()) << "a view holds it: dropping it frees nothing";
  EXPECT_TRUE(cache.imageFromMemory(keys[1]).isNull()) << "the least recently used no one holds";
  EXPECT_FALSE(cache.imageFromMemory(keys[2]).isNull());
  EXPECT_EQ(cache.memoryBytes(), 80'000);
  EXPECT_EQ(budget.usedBytes(), 120'000);
  EXPECT_LE(budget.peakBytes(), budget.limitBytes());
}

// The newest picture stays in memory even when it alone is past the limit: dropping the picture
// just made would only have it made again at the next look-up. The one before it goes.
TEST_F(ImageCacheBudgetTest, TheNewestPictureStaysEvenWhenItAlonePassesTheLimit) {
  PictureBudget budget(100'000);
  ImageCache cache(home_.path() + QStringLiteral("/pictures"), &budget);
  // Drawn by the app, outside the budget: 160,000 bytes each.
  const Image first(pixels(200, 200), 1);
  const Image second(pixels(200, 200), 1);
  const QString firstKey = QStringLiteral("http://h/first.png");
  const QString secondKey = QStringLiteral("http://h/second.png");
  ASSERT_TRUE(cache.store(first, firstKey));
  EXPECT_TRUE(cache.imageFromMemory(firstKey).isSameAs(first));
  EXPECT_EQ(cache.memoryBytes(), 160'000);
  ASSERT_TRUE(cache.store(second, secondKey));
  EXPECT_TRUE(cache.imageFromMemory(secondKey).isSameAs(second));
  EXPECT_TRUE(cache.imageFromMemory(firstKey).isNull());
  EXPECT_EQ(cache.memoryBytes(), 160'000);
}

// A picture read from the disk part counts its file's bytes while they are read and decoded, as a
// download's body does.
TEST_F(ImageCacheBudgetTest, AFileReadFromDiskCountsWhileItIsDecoded) {
  PictureBudget budget;
  ImageCache cache(home_.path() + QStringLiteral("/pictures"), &budget);
  QImage noise(400, 300, QImage::Format_RGB32);
  for (int y = 0; y < noise.height(); ++y) {
    for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, QRandomGenerator::global()->generate() | 0xFF000000u);
  }
  const QByteArray file = Image(noise, 2).pngData();  // does not compress: about as large as the pixels
  const QString key = QStringLiteral("http://h/noise.png");
  ASSERT_TRUE(cache.store(Image(noise, 2), key, file));
  cache.clearMemory();
  ASSERT_EQ(budget.peakBytes(), 0);

  ImageCache::Source source = ImageCache::Source::None;
  const Image read = cache.imageForKey(key, &source);
  ASSERT_EQ(source, ImageCache::Source::Disk);
  EXPECT_GE(budget.peakBytes(), file.size() + read.qimage().sizeInBytes());
  EXPECT_EQ(budget.usedBytes(), read.qimage().sizeInBytes());
}

// No room is no fault of the file: it stays for a look-up with room.
TEST_F(ImageCacheBudgetTest, APictureOnDiskWithoutRoomStaysThere) {
  PictureBudget budget(100'000);
  ImageCache cache(home_.path() + QStringLiteral("/pictures"), &budget);
  const QString key = QStringLiteral("http://h/on_disk.png");
  ASSERT_TRUE(cache.store(Image(pixels(100, 100), 2), key, png(100, 100)));
  cache.clearMemory();
  QImage filling = PictureBudget::keep(pixels(200, 100), *budget.reserve(80'000));

  ImageCache::Source source = ImageCache::Source::Memory;
  EXPECT_TRUE(cache.imageForKey(key, &source).isNull());
  EXPECT_EQ(source, ImageCache::Source::None);
  EXPECT_TRUE(QFile::exists(cache.pathForKey(key)));

  filling = QImage();
  const Image later = cache.imageForKey(key, &source);
  EXPECT_EQ(source, ImageCache::Source::Disk);
  EXPECT_EQ(later.pixelWidth(), 100);
}

}  // namespace
