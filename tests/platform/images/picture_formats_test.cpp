// Every reader's picture is counted as its decoder really allocates it, or refused: a GIF's logical
// screen however small its first frame, a progressive JPEG's coefficients, an icon's embedded
// picture, a body still arriving. From the network only PNG, JPEG and GIF are read.
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/HttpClient.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCache.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageLoader.h"
#include "tests/platform/images/HostilePictures.h"
#include "tests/platform/images/PictureHost.h"
#include "tests/support/TestHome.h"
#include "tests/support/Wait.h"

namespace {

using kit::DecodeLimits;
using kit::Image;
using kit::ImageCache;
using kit::ImageLoader;
using kit::PictureBudget;

constexpr qint64 kMiB = 1024 * 1024;

using hostile::encoded;
using hostile::filled;
using hostile::gif;
using hostile::iconHolding;
using hostile::pgm;

// A picture whose PNG does not compress: the body is about as large as the pixels.
QImage noise(int width, int height) {
  QImage pixels(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<quint32*>(pixels.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = QRandomGenerator::global()->generate() | 0xFF000000u;
  }
  return pixels;
}

class PictureFormatsTest : public ::testing::Test {
protected:
  void SetUp() override {
    kit::RunLoop::main().setVirtualClockForTesting(true);
    kit::RunLoop::main().discardPending();
    kit::Screen::main().setSize(kit::Size(375, 667));
    kit::Screen::main().setScale(2);
  }
  void TearDown() override { kit::RunLoop::main().discardPending(); }

  // Loads the address through a loader and cache of the budget's own, as a view would.
  ImageLoader::Result load(PictureBudget& budget, const QString& address) {
    ImageCache cache(home_.path() + QStringLiteral("/pictures"), &budget);
    ImageLoader loader(cache);
    std::optional<ImageLoader::Result> got;
    loader.loadImage(address, [&](const ImageLoader::Result& r) { got = r; });
    EXPECT_TRUE(flowtest::waitUntil([&] { return got.has_value(); }));
    return got.value_or(ImageLoader::Result{});
  }

  QString writeFile(const QString& name, const QByteArray& bytes) {
    QFile file(QDir(home_.path()).filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }

  flowtest::TestHome home_;
  imagetest::PictureHost host_;
};

// What each decoder really allocates (measured: a GIF is decoded into its whole logical screen at
// 32 bits, whatever size the reader reports, which for a screen ten times its first frame is the
// frame's; an icon decodes its embedded PNG whole; a progressive JPEG holds every coefficient of
// the picture, two bytes each, while it reads, even when asked for an eighth of its size) is what
// the budget must hold: a budget a byte smaller refuses the picture, one large enough shows it
// within the screen, at the size the decoder gives.
TEST_F(PictureFormatsTest, EachPictureIsCountedAsItsDecoderAllocatesIt) {
  struct Case {
    const char* name;
    QByteArray bytes;
    bool fromNetwork;  // else a file of the device's own
    qint64 allocated;  // by the decoder, at least
    QSize shown;       // within 750 x 1334
  };
  const Case cases[] = {
      {"GIF whose first frame is 1 x 1 on a 2400 x 2400 screen", gif({2400, 2400}, {QRect(0, 0, 1, 1)}), true,
       2400LL * 2400 * 4, QSize(750, 750)},
      {"GIF of no screen size, its frame far off the corner", gif({0, 0}, {QRect(1200, 900, 2, 2)}), true,
       1202LL * 902 * 4, QSize(750, 563)},
      {"animated GIF whose first frame is small",
       gif({2400, 1800}, {QRect(0, 0, 4, 4), QRect(0, 0, 2400, 1), QRect(8, 8, 30, 30)}), true, 2400LL * 1800 * 4,
       QSize(750, 563)},
      // 4:2:0: a block of 64 coefficients per 8 x 8 pixels of brightness and per 16 x 16 of each
      // colour.
      {"progressive JPEG of 4000 x 3000", encoded(filled(4000, 3000), "JPEG", true), true,
       (500LL * 375 + 2 * 250 * 188) * 64 * 2, QSize(750, 563)},
      {"icon whose 16-pixel entry holds a PNG of 2000 x 1600",
       iconHolding(encoded(filled(2000, 1600, QImage::Format_ARGB32), "PNG"), 16), false, 2000LL * 1600 * 4,
       QSize(750, 600)},
      {"PGM of 3000 x 3000, a byte a pixel", pgm(3000, 3000), false, 3000LL * 3000, QSize(750, 750)},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
    const QString file = writeFile(QStringLiteral("picture"), c.bytes);
    const auto decode = [&](PictureBudget& budget) {
      DecodeLimits limits;
      limits.budget = &budget;
      return c.fromNetwork ? Image::decode(c.bytes, 2, limits) : Image::decodeFile(file, limits);
    };
    {
      PictureBudget small(c.allocated - 1);
      const kit::DecodedImage refused = decode(small);
      EXPECT_TRUE(refused.image.isNull()) << c.name;
      EXPECT_TRUE(refused.noRoom) << c.name;
      EXPECT_LE(small.peakBytes(), small.limitBytes()) << c.name;
    }
    PictureBudget budget;
    const kit::DecodedImage decoded = decode(budget);
    ASSERT_FALSE(decoded.image.isNull()) << c.name;
    EXPECT_EQ(decoded.image.pixelWidth(), c.shown.width()) << c.name;
    EXPECT_EQ(decoded.image.pixelHeight(), c.shown.height()) << c.name;
    EXPECT_GE(budget.peakBytes(), c.allocated) << c.name;
    EXPECT_EQ(budget.usedBytes(), decoded.image.qimage().sizeInBytes()) << c.name;
  }

  // The same picture as a baseline JPEG keeps no coefficients: the budget that refused the
  // progressive one takes it.
  PictureBudget budget(cases[3].allocated - 1);
  DecodeLimits limits;
  limits.budget = &budget;
  EXPECT_FALSE(Image::decode(encoded(filled(4000, 3000), "JPEG"), 2, limits).image.isNull());
}

// An animated GIF shows its first frame on its logical screen; the frames after it change nothing.
TEST_F(PictureFormatsTest, AnAnimatedGifShowsItsFirstFrame) {
  const QByteArray bytes = gif({64, 48}, {QRect(0, 0, 64, 48), QRect(10, 10, 5, 5), QRect(0, 0, 1, 1)});
  const Image image = Image::fromData(bytes, 2);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.pixelWidth(), 64);
  EXPECT_EQ(image.pixelHeight(), 48);
  EXPECT_EQ(image.size().width, 32);
  EXPECT_EQ(image.pixelAt(12, 12), hostile::kGifInk);
}

// From the network only what a server sends for pictures is read: other readers' headers may
// declare less than their decoder allocates (an icon's entry says 16 pixels for a picture of
// thousands), and a server sends none of them. The device's own files may be of any raster format.
TEST_F(PictureFormatsTest, PicturesFromTheNetworkArePngJpegOrGifOnly) {
  struct Case {
    const char* name;
    QByteArray bytes;
    bool fromNetwork;  // read when it comes from the network (else only as a file of the device's own)
  };
  const Case cases[] = {
      {"PNG", encoded(filled(40, 30), "PNG"), true},
      {"JPEG", encoded(filled(40, 30), "JPEG"), true},
      {"GIF", gif({40, 30}, {QRect(0, 0, 40, 30)}), true},
      {"icon holding a PNG", iconHolding(encoded(filled(40, 30), "PNG"), 16), false},
      {"icon of a bitmap", encoded(filled(40, 30, QImage::Format_ARGB32), "ICO"), false},
      {"PGM", pgm(40, 30), false},
      {"BMP", encoded(filled(40, 30), "BMP"), false},
      {"XPM", encoded(filled(40, 30, QImage::Format_Mono), "XPM"), false},
  };
  int index = 0;
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
    const QString path = QStringLiteral("/formats/%1").arg(index++);
    PictureBudget budget;
    const ImageLoader::Result loaded = load(budget, host_.serve(path, c.bytes));
    EXPECT_EQ(loaded.image.isNull(), !c.fromNetwork) << c.name;
    if (!c.fromNetwork) {
      ASSERT_TRUE(loaded.error.has_value()) << c.name;
      EXPECT_EQ(loaded.error->code, ImageLoader::NotAnImage) << c.name;
    }
    EXPECT_EQ(Image::fromData(c.bytes, 1).isNull(), !c.fromNetwork) << c.name;

    // A file the disk part of the cache holds is a download: the same formats only.
    ImageCache cache(home_.path() + QStringLiteral("/cached"), &budget);
    const QString key = QStringLiteral("http://h") + path;
    ASSERT_TRUE(QDir().mkpath(cache.folder()));
    QFile stored(cache.pathForKey(key));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.write(c.bytes);
    stored.close();
    EXPECT_EQ(cache.imageForKey(key).isNull(), !c.fromNetwork) << c.name;

    const Image own = Image::fromFile(writeFile(QStringLiteral("own-%1").arg(index), c.bytes));
    ASSERT_FALSE(own.isNull()) << c.name;
    EXPECT_EQ(own.pixelWidth(), 40) << c.name;
  }
}

// Cut anywhere (a download broken off, a file half written), a picture is refused or read within
// what its header declares, and gives back all it took.
TEST_F(PictureFormatsTest, ACutFileIsRefusedOrReadWithinItsHeader) {
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"animated GIF", gif({40, 30}, {QRect(0, 0, 4, 4), QRect(2, 2, 8, 8)})},
      {"progressive JPEG", encoded(filled(40, 30), "JPEG", true)},
      {"icon holding a PNG", iconHolding(encoded(filled(40, 30), "PNG"), 16)},
      {"PNG", encoded(filled(40, 30), "PNG")},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
    PictureBudget budget;
    DecodeLimits limits;
    limits.budget = &budget;
    limits.origin = kit::PictureOrigin::Device;
    for (qsizetype length = 0; length < c.bytes.size(); ++length) {
      const kit::DecodedImage decoded = Image::decode(c.bytes.left(length), 1, limits);
      if (!decoded.image.isNull()) {
        EXPECT_EQ(decoded.image.pixelWidth(), 40) << c.name << " cut at " << length;
        EXPECT_EQ(decoded.image.pixelHeight(), 30) << c.name << " cut at " << length;
      }
      EXPECT_EQ(budget.usedBytes(), decoded.image.isNull() ? 0 : decoded.image.qimage().sizeInBytes())
          << c.name << " cut at " << length;
    }
  }
}

// A body is counted while it arrives and while it decodes, whether or not the server said its
// length: past the budget the download stops with NoRoom, and what it held goes back.
TEST_F(PictureFormatsTest, ABodyIsCountedWhileItArrives) {
  // Endless: more than any reader takes.
  {
    PictureBudget budget(8 * kMiB);
    const QString address =
        host_.serveWithoutLength(QStringLiteral("/endless.png"), encoded(filled(10, 10), "PNG"), 256 * kMiB);
    const ImageLoader::Result endless = load(budget, address);
    ASSERT_TRUE(endless.error.has_value());
    EXPECT_EQ(endless.error->domain, QVariant(ImageLoader::kErrorDomain)) << endless.error->description.toStdString();
    EXPECT_EQ(endless.error->code, ImageLoader::NoRoom) << endless.error->description.toStdString();
    EXPECT_LE(budget.peakBytes(), budget.limitBytes());
    EXPECT_GT(budget.peakBytes(), 4 * kMiB) << "the body was counted as it came";
    EXPECT_TRUE(flowtest::waitUntil([&] { return budget.usedBytes() == 0; })) << budget.usedBytes();
  }
  // A picture that arrives whole without a length: its body and its pixels were counted together.
  {
    PictureBudget budget;
    const QByteArray body = encoded(noise(700, 600), "PNG");
    ASSERT_GT(body.size(), 1 * kMiB);
    const QString address = host_.serveWithoutLength(QStringLiteral("/unsized.png"), body, 0);
    const ImageLoader::Result loaded = load(budget, address);
    ASSERT_FALSE(loaded.error.has_value()) << loaded.error->description.toStdString();
    EXPECT_EQ(loaded.image.pixelWidth(), 700);
    EXPECT_GE(budget.peakBytes(), body.size() + loaded.image.qimage().sizeInBytes());
  }
}

}  // namespace
