// Pictures from outside the app are decoded no larger than the screen shows them: a hostile set
// of tiny files declaring huge pictures, pictures larger than the screen (scaled down, same
// proportions, same size in points), and ordinary pictures (unchanged).
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/Screen.h"
#include "platform/services/CodeReader.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "server/MediaFactory.h"
#include "tests/platform/images/PictureHost.h"
#include "tests/support/TestHome.h"

namespace {

using kit::Image;
using kit::ImageCache;
using kit::ImageLoader;
using kit::PictureBudget;

QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  if (quality >= 0) writer.setQuality(quality);
  EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
  return bytes;
}

// 5790 x 5790 pixels at one bit each: 4 MB as the reader decodes it, 134 MB at 32 bits, a few KB
// as a file.
QByteArray hostilePng() {
  static const QByteArray bytes = [] {
    QImage pixels(5790, 5790, QImage::Format_Mono);
    pixels.fill(0);
    return encoded(pixels, "PNG");
  }();
  return bytes;
}

const QColor kTopLeft(220, 30, 30);
const QColor kTopRight(30, 200, 40);
const QColor kBottomLeft(30, 40, 210);
const QColor kBottomRight(240, 220, 20);

// Four coloured quarters: which one lands where shows the picture is whole and the right way up.
// As a palette picture, the four colours are its palette.
QImage quarters(int width, int height, QImage::Format format) {
  if (format == QImage::Format_Indexed8) {
    QImage indexed(width, height, QImage::Format_Indexed8);
    indexed.setColorTable({kTopLeft.rgb(), kTopRight.rgb(), kBottomLeft.rgb(), kBottomRight.rgb()});
    for (int y = 0; y < height; ++y) {
      uchar* row = indexed.scanLine(y);
      for (int x = 0; x < width; ++x) row[x] = uchar((y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1));
    }
    return indexed;
  }
  QImage pixels(width, height, QImage::Format_ARGB32);
  pixels.fill(Qt::white);
  {
    QPainter painter(&pixels);
    painter.fillRect(0, 0, width / 2, height / 2, kTopLeft);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, kTopRight);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, kBottomLeft);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, kBottomRight);
  }
  return format == QImage::Format_ARGB32 ? pixels : pixels.convertToFormat(format);
}

// Colours of the quarters' middles (top left, top right, bottom left, bottom right), within the
// tolerance of a lossy format.
void expectQuarters(const Image& image, const char* name, int tolerance,
                    const std::array<QColor, 4>& colours = {kTopLeft, kTopRight, kBottomLeft, kBottomRight}) {
  const int w = image.pixelWidth();
  const int h = image.pixelHeight();
  const struct {
    int x, y;
    QColor colour;
  } probes[] = {{w / 4, h / 4, colours[0]},
                {3 * w / 4, h / 4, colours[1]},
                {w / 4, 3 * h / 4, colours[2]},
                {3 * w / 4, 3 * h / 4, colours[3]}};
  for (const auto& probe : probes) {
    const QRgb got = image.pixelAt(probe.x, probe.y);
    EXPECT_NEAR(qRed(got), probe.colour.red(), tolerance) << name << " at " << probe.x << "," << probe.y;
    EXPECT_NEAR(qGreen(got), probe.colour.green(), tolerance) << name << " at " << probe.x << "," << probe.y;
    EXPECT_NEAR(qBlue(got), probe.colour.blue(), tolerance) << name << " at " << probe.x << "," << probe.y;
    EXPECT_EQ(qAlpha(got), 255) << name;
  }
}

// A JPEG whose orientation mark says "turn a quarter clockwise to show" (a camera held upright).
QByteArray jpegTurnedAQuarter(const QImage& image) {
  QByteArray jpeg = encoded(image, "JPEG", 90);
  QByteArray entry;
  const auto u16 = [&entry](int v) {
    entry.append(char(v & 0xFF));
    entry.append(char(v >> 8));
  };
  const auto u32 = [&u16](int v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  u16(1);       // one entry
  u16(0x0112);  // orientation
  u16(3);       // a short
  u32(1);
  u16(6);  // turned a quarter clockwise
  u16(0);
  u32(0);  // no further directory
  const QByteArray payload = QByteArray("Exif\0\0II*\0\x08\0\0\0", 14) + entry;
  QByteArray segment("\xFF\xE1", 2);
  segment.append(char((payload.size() + 2) >> 8));
  segment.append(char((payload.size() + 2) & 0xFF));
  jpeg.insert(2, segment + payload);
  return jpeg;
}

QSize screenPixels() {
  const kit::Size size = kit::Screen::main().size();
  const double scale = kit::Screen::main().scale();
  return {int(size.width * scale), int(size.height * scale)};
}

// Scaled down within the screen, proportions and size in points kept.
void expectShownSize(const Image& image, QSize source, double scale, QSize expected, const char* name) {
  ASSERT_FALSE(image.isNull()) << name;
  const QSize screen = screenPixels();
  EXPECT_EQ(QSize(image.pixelWidth(), image.pixelHeight()), expected) << name;
  EXPECT_LE(image.pixelWidth(), screen.width()) << name;
  EXPECT_LE(image.pixelHeight(), screen.height()) << name;
  // The same proportions, to the rounding of one pixel.
  EXPECT_LE(std::abs(qint64(image.pixelWidth()) * source.height() - qint64(image.pixelHeight()) * source.width()),
            std::max(source.width(), source.height()))
      << name;
  // In points, the picture's own size, to the rounding of one pixel of the smaller picture.
  EXPECT_NEAR(image.size().width, source.width() / scale, 1 / image.scale()) << name;
  EXPECT_NEAR(image.size().height, source.height() / scale, 1 / image.scale()) << name;
  EXPECT_EQ(image.qimage().format(), QImage::Format_ARGB32_Premultiplied) << name;
}

class PictureBoundsTest : public ::testing::Test {
protected:
  void SetUp() override {
    kit::RunLoop::main().setVirtualClockForTesting(true);
    kit::RunLoop::main().discardPending();
    kit::Screen::main().setSize(kit::Size(375, 667));
    kit::Screen::main().setScale(2);
    cache_ = std::make_unique<ImageCache>(home_.path() + QStringLiteral("/images"), &budget_);
    loader_ = std::make_unique<ImageLoader>(*cache_);
  }
  void TearDown() override {
    loader_.reset();
    cache_.reset();
    kit::RunLoop::main().discardPending();
  }

  // Deliveries come from worker threads; decoding dozens of large pictures takes a while in a
  // debug build on a busy machine.
  static bool waitFor(const std::function<bool()>& done) { return kit::RunLoop::main().runUntil(done, 300); }
  static std::shared_ptr<kit::ImageView> view() { return std::make_shared<kit::ImageView>(kit::Rect(0, 0, 40, 40)); }

  flowtest::TestHome home_;
  imagetest::PictureHost host_;
  PictureBudget budget_;  // the default figure, this test's alone
  std::unique_ptr<ImageCache> cache_;
  std::unique_ptr<ImageLoader> loader_;
};

// Forty tiny files each declaring 5790 x 5790 pixels, shown at once by forty views that keep
// them: each decoded picture is at most the screen's pixels, the loader and cache never hold more
// than the budget (a picture in the cache and in a view counted once), and the pictures past it
// fail with NoRoom, their views keeping the placeholder.
TEST_F(PictureBoundsTest, HostilePicturesStayWithinTheBudgetAndTheRestKeepThePlaceholder) {
  const QByteArray hostile = hostilePng();
  ASSERT_LT(hostile.size(), 8 * 1024);
  constexpr int kCount = 40;
  std::vector<QString> addresses;
  std::vector<std::shared_ptr<kit::ImageView>> views;
  std::vector<std::optional<ImageLoader::Result>> results(kCount);
  int done = 0;
  for (int i = 0; i < kCount; ++i) {
    addresses.push_back(host_.serve(QStringLiteral("/hostile/%1.png").arg(i), hostile));
    views.push_back(view());
    loader_->setImage(views.back(), addresses.back(), QStringLiteral("errortips_default"),
                      [&results, &done, i](const ImageLoader::Result& r) {
                        results[size_t(i)] = r;
                        ++done;
                      });
  }
  ASSERT_TRUE(waitFor([&] { return done == kCount; }));

  const QSize screen = screenPixels();
  const qint64 pictureBytes = qint64(screen.width()) * screen.width() * 4;
  int shown = 0;
  int refused = 0;
  for (int i = 0; i < kCount; ++i) {
    const ImageLoader::Result& r = *results[size_t(i)];
    if (r.error) {
      ++refused;
      EXPECT_EQ(r.error->code, ImageLoader::NoRoom) << i << ": " << r.error->description.toStdString();
      EXPECT_EQ(views[size_t(i)]->image().name(), QStringLiteral("errortips_default")) << i;
      continue;
    }
    ++shown;
    expectShownSize(r.image, QSize(5790, 5790), 2, QSize(screen.width(), screen.width()), "hostile");
    EXPECT_TRUE(views[size_t(i)]->image().isSameAs(r.image));
  }
  EXPECT_GT(shown, 0);
  EXPECT_GT(refused, 0) << "forty whole-screen pictures do not fit in " << budget_.limitBytes() << " bytes";
  EXPECT_LE(qint64(shown) * pictureBytes, budget_.limitBytes());
  EXPECT_LE(budget_.peakBytes(), budget_.limitBytes());
  EXPECT_LE(cache_->memoryBytes(), budget_.limitBytes());
  // Each shown picture is in the cache, in its view and among the results: counted once.
  EXPECT_EQ(cache_->memoryBytes(), shown * pictureBytes);
  EXPECT_EQ(budget_.usedBytes(), shown * pictureBytes);

  // The views let go (their screen closed): the cache alone holds the pictures, and lets them go
  // for new ones. One view then shows each of the forty in turn, every one within the budget.
  views.clear();
  results.clear();
  EXPECT_TRUE(waitFor([&] { return budget_.usedBytes() == cache_->memoryBytes(); }))
      << budget_.usedBytes() << " counted, the cache holds " << cache_->memoryBytes();
  auto again = view();
  for (const QString& address : addresses) {
    std::optional<ImageLoader::Result> got;
    loader_->setImage(again, address, QStringLiteral("errortips_default"),
                      [&](const ImageLoader::Result& r) { got = r; });
    ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
    ASSERT_FALSE(got->error.has_value()) << address.toStdString() << ": " << got->error->description.toStdString();
    EXPECT_EQ(again->image().pixelWidth(), screen.width());
  }
  EXPECT_LE(budget_.peakBytes(), budget_.limitBytes());
  EXPECT_LE(cache_->memoryBytes(), budget_.limitBytes());
}

// The line between the pictures decode() reads and those it refuses from their header alone, which
// a size read elsewhere (a remote picture's header bytes) is held to as well: no side of 32768
// pixels or more, and no more pixels than the reader's allocation limit holds at four bytes each.
// One-bit pictures, a few KB as files, on either side of it.
TEST_F(PictureBoundsTest, OneLineBoundsThePixelsOfAHeaderAndOfADecodedPicture) {
  struct AllocationLimit {
    int kept = QImageReader::allocationLimit();
    ~AllocationLimit() { QImageReader::setAllocationLimit(kept); }
  } restore;
  QImageReader::setAllocationLimit(64);  // 16 Mi pixels: 4096 x 4096
  const struct {
    QSize pixels;
    bool within;
  } cases[] = {
      {{4096, 4096}, true},   // all the pixels the limit holds
      {{4096, 4097}, false},  // a row more
      {{4097, 4096}, false},  // a column more
      {{8192, 2048}, true},   // the same pixels, wider
      {{8192, 2049}, false},  // and a row more
      {{2048, 8192}, true},   // the same pixels, taller
      {{32767, 512}, true},   // the longest side, with the pixels that fit
      {{32767, 513}, false},  // and a row more
      {{32768, 1}, false},    // a side too long, however few the pixels
      {{1, 32768}, false},    // the same, upright
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pixels.width()) + " x " + std::to_string(c.pixels.height()));
    EXPECT_EQ(Image::isWithinDecodeBounds(c.pixels.width(), c.pixels.height()), c.within);
    QImage pixels(c.pixels, QImage::Format_Mono);
    pixels.fill(0);
    const kit::DecodedImage decoded = Image::decode(encoded(pixels, "PNG"), 2, {.budget = &budget_});
    EXPECT_EQ(decoded.image.isNull(), !c.within);
    EXPECT_EQ(decoded.tooLarge, !c.within);
  }

  // Without an allocation limit, only the sides bound a picture.
  QImageReader::setAllocationLimit(0);
  EXPECT_TRUE(Image::isWithinDecodeBounds(32767, 32767));
  EXPECT_FALSE(Image::isWithinDecodeBounds(32768, 1));
  EXPECT_FALSE(Image::isWithinDecodeBounds(1, 32768));
}

// A picture on disk that has no room now is no reason to fetch it again: the load fails with
// NoRoom at once, and with room the disk gives it.
TEST_F(PictureBoundsTest, APictureOnDiskWithoutRoomIsNotFetchedAgain) {
  const QByteArray bytes = encoded(quarters(300, 200, QImage::Format_RGB32), "PNG");
  const QString path = QStringLiteral("/on_disk.png");
  const QString address = host_.serve(path, bytes);
  const auto load = [&] {
    std::optional<ImageLoader::Result> got;
    loader_->loadImage(address, [&](const ImageLoader::Result& r) { got = r; });
    EXPECT_TRUE(waitFor([&] { return got.has_value(); }));
    return got.value_or(ImageLoader::Result{});
  };
  ASSERT_FALSE(load().image.isNull());
  ASSERT_EQ(host_.requests(path), 1);
  cache_->clearMemory();
  // The worker's own copy of the result goes just after the delivery.
  ASSERT_TRUE(waitFor([&] { return budget_.usedBytes() == 0; }));

  // All but about 100 KB of the budget held by a picture a view shows (the picture takes 240 KB).
  const int rows = int((budget_.limitBytes() - 100'000) / (4 * 2000));
  auto reservation = budget_.reserve(qint64(rows) * 2000 * 4);
  ASSERT_TRUE(reservation.has_value());
  QImage filling =
      PictureBudget::keep(QImage(2000, rows, QImage::Format_ARGB32_Premultiplied), std::move(*reservation));
  const ImageLoader::Result refused = load();
  ASSERT_TRUE(refused.error.has_value());
  EXPECT_EQ(refused.error->code, ImageLoader::NoRoom);
  EXPECT_EQ(host_.requests(path), 1);

  filling = QImage();
  const ImageLoader::Result later = load();
  EXPECT_FALSE(later.error.has_value());
  EXPECT_EQ(later.source, ImageCache::Source::Disk);
  EXPECT_EQ(host_.requests(path), 1);
}

// Larger than the screen: scaled down whole (the quarters in place), each reader's way.
TEST_F(PictureBoundsTest, ALargerPictureDecodesDownscaledKeepingItsAspectRatio) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QSize source;
    QSize expected;  // within 750 x 1334
    int tolerance;
  };
  const Case cases[] = {
      {"wide PNG with alpha", encoded(quarters(3000, 1000, QImage::Format_ARGB32), "PNG"), {3000, 1000}, {750, 250}, 2},
      {"tall JPEG", encoded(quarters(1000, 4100, QImage::Format_RGB32), "JPEG", 90), {1000, 4100}, {325, 1334}, 12},
      {"photo-sized JPEG",
       encoded(quarters(4000, 3000, QImage::Format_RGB32), "JPEG", 90),
       {4000, 3000},
       {750, 563},
       12},
      {"palette PNG", encoded(quarters(1600, 900, QImage::Format_Indexed8), "PNG"), {1600, 900}, {750, 422}, 8},
      {"opaque PNG", encoded(quarters(800, 2000, QImage::Format_RGB32), "PNG"), {800, 2000}, {534, 1334}, 2},
  };
  for (const Case& c : cases) {
    const Image image = Image::fromData(c.bytes, 2);
    expectShownSize(image, c.source, 2, c.expected, c.name);
    if (!image.isNull()) expectQuarters(image, c.name, c.tolerance);
  }

  // A GIF (the stand-in's own encoder): one colour with a white band across the middle fifth.
  const Image gif = Image::fromData(MediaFactory::solidGif(1500, 1500, 10, 120, 230), 2);
  expectShownSize(gif, QSize(1500, 1500), 2, QSize(750, 750), "GIF");
  if (!gif.isNull()) {
    EXPECT_EQ(gif.pixelAt(375, 100), qRgba(10, 120, 230, 255));
    EXPECT_EQ(gif.pixelAt(375, 375), qRgba(255, 255, 255, 255));
    EXPECT_EQ(gif.pixelAt(375, 650), qRgba(10, 120, 230, 255));
  }

  // Through the loader, from the network and again from disk.
  const QString address = host_.serve(QStringLiteral("/large.png"), cases[0].bytes);
  for (const auto source : {ImageCache::Source::None, ImageCache::Source::Disk}) {
    if (source == ImageCache::Source::Disk) cache_->clearMemory();
    std::optional<ImageLoader::Result> got;
    loader_->loadImage(address, [&](const ImageLoader::Result& r) { got = r; });
    ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
    ASSERT_FALSE(got->error.has_value()) << got->error->description.toStdString();
    EXPECT_EQ(got->source, source);
    expectShownSize(got->image, QSize(3000, 1000), 2, QSize(750, 250), "through the loader");
  }
}

// The user's own files (the code scanner's pictures folder, the pictures folder of the picker and
// so of the avatar) take the same bounded path; a photo comes upright.
TEST_F(PictureBoundsTest, PicturesFromTheUsersFoldersAreBoundedToo) {
  const QDir folder(home_.path());
  const auto write = [&folder](const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  const QString wide = write(QStringLiteral("wide.png"), encoded(quarters(3000, 1000, QImage::Format_RGB32), "PNG"));
  const QString photo =
      write(QStringLiteral("photo.jpg"), jpegTurnedAQuarter(quarters(1600, 800, QImage::Format_RGB32)));

  kit::Error error;
  const QImage scanned = kit::CodeReader::loadPicture(wide, &error);
  EXPECT_EQ(scanned.size(), QSize(750, 250)) << error.description.toStdString();
  const Image picked = Image::fromFile(wide);
  expectShownSize(picked, QSize(3000, 1000), 1, QSize(750, 250), "picked picture");

  // Shown 800 x 1600 once turned: within 750 x 1334 that is 667 x 1334, and each quarter moved a
  // quarter turn on (the top left one to the top right).
  const QImage upright = kit::CodeReader::loadPicture(photo, &error);
  ASSERT_EQ(upright.size(), QSize(667, 1334)) << error.description.toStdString();
  expectQuarters(Image(upright, 1), "turned photo", 12, {kBottomLeft, kTopLeft, kBottomRight, kTopRight});
}

// A picture far longer than wide (a divider from a server) keeps a pixel across once scaled into
// the screen, instead of vanishing.
TEST_F(PictureBoundsTest, AVeryLongThinPictureKeepsAPixelAcross) {
  const struct {
    const char* name;
    QSize source;
    QSize shown;
  } cases[] = {
      {"wide line", {30000, 2}, {750, 1}},
      {"tall line", {2, 30000}, {1, 1334}},
      {"a pixel high", {20000, 1}, {750, 1}},
  };
  for (const auto& c : cases) {
    QImage line(c.source, QImage::Format_Mono);
    line.fill(1);
    const Image image = Image::fromData(encoded(line, "PNG"), 2);
    ASSERT_FALSE(image.isNull()) << c.name;
    EXPECT_EQ(image.pixelWidth(), c.shown.width()) << c.name;
    EXPECT_EQ(image.pixelHeight(), c.shown.height()) << c.name;
  }
}

// Within the screen: the very pixels the reader gives, at the scale given.
TEST_F(PictureBoundsTest, OrdinaryPicturesAreUnchanged) {
  QImage translucent = quarters(300, 200, QImage::Format_ARGB32);
  translucent.setPixel(5, 5, qRgba(200, 100, 50, 90));
  const struct {
    const char* name;
    QByteArray bytes;
    double scale;
  } cases[] = {
      {"PNG with alpha", encoded(translucent, "PNG"), 2},
      {"the screen's own size, JPEG", encoded(quarters(750, 1334, QImage::Format_RGB32), "JPEG", 80), 2},
      {"one-bit PNG", encoded(quarters(100, 50, QImage::Format_Mono), "PNG"), 1},
      {"palette PNG at scale 3", encoded(quarters(120, 90, QImage::Format_Indexed8), "PNG"), 3},
      {"GIF", MediaFactory::solidGif(64, 48, 200, 10, 10), 2},
  };
  for (const auto& c : cases) {
    QImage reference = QImage::fromData(c.bytes);
    ASSERT_FALSE(reference.isNull()) << c.name;
    reference = reference.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const Image image = Image::fromData(c.bytes, c.scale);
    ASSERT_FALSE(image.isNull()) << c.name;
    EXPECT_EQ(image.scale(), c.scale) << c.name;
    EXPECT_TRUE(image.qimage() == reference) << c.name;
    EXPECT_EQ(image.size().width, reference.width() / c.scale) << c.name;
  }
}

}  // namespace
