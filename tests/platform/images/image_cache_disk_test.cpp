// The picture cache's disk part keeps to its bound: past it, the files used least recently (stored
// or read) go first, and a smaller bound takes effect at once.
#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <map>

#include "platform/graphics/ImageCache.h"
#include "tests/support/TestHome.h"

namespace {

using kit::Image;
using kit::ImageCache;

// A picture whose PNG does not compress: every one a few tens of kilobytes.
QByteArray noisyPng() {
  QImage pixels(90, 90, QImage::Format_RGB32);
  for (int y = 0; y < pixels.height(); ++y) {
    for (int x = 0; x < pixels.width(); ++x)
      pixels.setPixel(x, y, QRandomGenerator::global()->generate() | 0xFF000000u);
  }
  return Image(pixels, 1).pngData();
}

void setUsed(const QString& path, qint64 secondsAgo) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(
      file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo), QFileDevice::FileModificationTime));
}

TEST(ImageCacheDisk, PastTheBoundTheLeastRecentlyUsedFilesGoFirst) {
  flowtest::TestHome home;
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ImageCache cache(folder.path() + QStringLiteral("/pictures"));
  std::map<QString, QByteArray> data;
  qint64 largest = 0;
  for (const char* key : {"a", "b", "c", "d"}) {
    data[QString::fromLatin1(key)] = noisyPng();
    largest = std::max<qint64>(largest, data[QString::fromLatin1(key)].size());
  }
  // Room for three of them, not four.
  const qint64 limit = largest * 3 + largest / 2;
  cache.setDiskLimitBytes(limit);
  EXPECT_EQ(cache.diskLimitBytes(), limit);
  auto store = [&](const QString& key) {
    return cache.store(Image::fromData(data[key]), QStringLiteral("http://pictures.example/") + key, data[key]);
  };
  auto path = [&](const QString& key) { return cache.pathForKey(QStringLiteral("http://pictures.example/") + key); };
  ASSERT_TRUE(store(QStringLiteral("a")));
  ASSERT_TRUE(store(QStringLiteral("b")));
  ASSERT_TRUE(store(QStringLiteral("c")));
  setUsed(path(QStringLiteral("a")), 30);
  setUsed(path(QStringLiteral("b")), 20);
  setUsed(path(QStringLiteral("c")), 10);

  // Read from disk, "a" is the most recently used; the fourth picture pushes out "b".
  cache.clearMemory();
  ImageCache::Source source = ImageCache::Source::None;
  EXPECT_FALSE(cache.imageForKey(QStringLiteral("http://pictures.example/a"), &source).isNull());
  EXPECT_EQ(source, ImageCache::Source::Disk);
  ASSERT_TRUE(store(QStringLiteral("d")));
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("a"))));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("b"))));
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("c"))));
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("d"))));
  EXPECT_LE(cache.diskBytes(), limit);

  // A smaller bound: only the newest is left.
  setUsed(path(QStringLiteral("a")), 5);
  cache.setDiskLimitBytes(largest + largest / 2);
  EXPECT_LE(cache.diskBytes(), largest + largest / 2);
  EXPECT_TRUE(QFile::exists(path(QStringLiteral("d"))));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("a"))));
  EXPECT_FALSE(QFile::exists(path(QStringLiteral("c"))));
  // The memory part still serves what the disk let go.
  EXPECT_FALSE(cache.imageFromMemory(QStringLiteral("http://pictures.example/a")).isNull());
}

}  // namespace
