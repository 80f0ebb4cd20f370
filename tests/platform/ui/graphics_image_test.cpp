/*
 * Exercises Image, ImageContext and Color: picking named pictures by device scale, keeping drawn
 * SVG pixels in a folder and mapping them back on a later start, decoding data within a size
 * bound, stretchable images, and how colours reach pixels. The GraphicsBundleImages fixture builds
 * a temporary resources folder of PNG, JPEG and SVG files, points the bundle at it, clears the
 * named cache, sets the main screen to scale 2 and captures log lines; TearDown restores the sink
 * and path and clears the drawn folder and cache. Tests that change the screen scale set it back
 * to 2.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstring>
#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Screen.h"
#include "tests/support/Umask.h"

using kit::Color;
using kit::Image;

namespace {

// A resources folder of our own with a few pictures, put in place for one test.
class GraphicsBundleImages : public ::testing::Test {
protected:
  void SetUp() override {
    // Saved first so TearDown can put the earlier resources path back.
    previous_ = kit::Bundle::resourcesPath();
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("images")));
    images_ = QDir(dir_.path() + QStringLiteral("/images"));
    writePng(QStringLiteral("dot.png"), 4, Qt::red);
    // dot has a 1x and a 2x file of different colours and pixel sizes, so the chosen one can be
    // told apart.
    writePng(QStringLiteral("dot@2x.png"), 8, Qt::blue);
    writePng(QStringLiteral("icon.png"), 3, Qt::green);
    writePng(QStringLiteral("del1.png"), 5, Qt::yellow);
    writePng(QStringLiteral("Home_ Folies_1@2x.png"), 6, Qt::magenta);
    QImage jpg(6, 6, QImage::Format_RGB32);
    jpg.fill(Qt::white);
    ASSERT_TRUE(jpg.save(images_.filePath(QStringLiteral("photo.jpg")), "JPEG"));
    QFile svg(images_.filePath(QStringLiteral("logo.svg")));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write(
        "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='20'>"
        "<rect x='0' y='0' width='10' height='20' fill='#00ff00'/></svg>");
    svg.close();
    kit::Bundle::setResourcesPathForTesting(dir_.path());
    // Cleared after the path changes so no picture found under another folder is returned.
    Image::clearNamedCache();
    kit::Screen::main().setScale(2);
    // Each log line goes into logged_ for tests to count or search; the earlier sink is kept for
    // TearDown.
    previousSink_ = kit::setLogSinkForTesting([this](const QString& line) { logged_ << line; });
  }
  void TearDown() override {
    kit::setLogSinkForTesting(previousSink_);
    kit::Bundle::setResourcesPathForTesting(previous_);
    // An empty folder turns off keeping drawn pictures, so one test's folder does not carry into
    // the next.
    Image::setDrawnPicturesFolder(QString());
    Image::clearNamedCache();
  }
  void writePng(const QString& name, int side, Qt::GlobalColor color) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(images_.filePath(name), "PNG"));
  }

  // Truncates so logo.svg holds only the new document with the given fill.
  void writeSvg(const char* fill) {
    QFile svg(images_.filePath(QStringLiteral("logo.svg")));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly | QIODevice::Truncate));
    svg.write(QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='20'>"
                         "<rect x='0' y='0' width='10' height='20' fill='") +
              fill + "'/></svg>");
  }
  // The kept files of the SVG picture "logo" in the drawn pictures folder.
  QStringList keptLogos() const {
    return QDir(drawn_.path()).entryList({QStringLiteral("logo@*.pixels")}, QDir::Files, QDir::Name);
  }

  QTemporaryDir dir_;
  QTemporaryDir drawn_;
  QDir images_;
  QString previous_;
  kit::LogSink previousSink_;
  QStringList logged_;
};

}  // namespace

TEST_F(GraphicsBundleImages, NamedPicksTheDeviceScaleFirst) {
  struct Case {
    QString name;
    int pixels;
    double scale;
    QRgb color;
  };
  const Case cases[] = {
      {QStringLiteral("dot"), 8, 2, qRgb(0, 0, 255)},               // dot@2x.png on a scale-2 screen
      {QStringLiteral("icon"), 3, 1, qRgb(0, 255, 0)},              // only icon.png exists
      {QStringLiteral("del1.png"), 5, 1, qRgb(255, 255, 0)},        // the name carries its type
      {QStringLiteral("Home_ Folies_1"), 6, 2, qRgb(255, 0, 255)},  // spaces are part of the name
      {QStringLiteral("logo"), 20, 2, qRgb(0, 255, 0)},             // SVG drawn at the device scale
  };
  // Each case checks pixel width, scale, the centre colour with alpha masked off by & 0xFFFFFF,
  // and that name() returns the name as asked, suffix included.
  for (const Case& c : cases) {
    const Image image = Image::named(c.name);
    ASSERT_FALSE(image.isNull()) << c.name.toStdString();
    EXPECT_EQ(image.pixelWidth(), c.pixels) << c.name.toStdString();
    EXPECT_EQ(image.scale(), c.scale) << c.name.toStdString();
    EXPECT_EQ(image.pixelAt(image.pixelWidth() / 2, image.pixelHeight() / 2) & 0xFFFFFF, c.color & 0xFFFFFF)
        << c.name.toStdString();
    EXPECT_EQ(image.name(), c.name);
  }
  // Sizes are in points.
  EXPECT_EQ(Image::named(QStringLiteral("dot")).size(), kit::Size(4, 4));
  EXPECT_EQ(Image::named(QStringLiteral("logo")).size(), kit::Size(10, 20));
  // photo is found as photo.jpg without its suffix.
  EXPECT_FALSE(Image::named(QStringLiteral("photo")).isNull());
}

TEST_F(GraphicsBundleImages, OnAScaleOneScreenTheOneTimesPictureWins) {
  // The choice is made when named is called: at scale 1 the red 4-pixel dot.png wins, and
  // restoring scale 2 afterwards leaves that image unchanged.
  kit::Screen::main().setScale(1);
  const Image dot = Image::named(QStringLiteral("dot"));
  kit::Screen::main().setScale(2);
  EXPECT_EQ(dot.pixelWidth(), 4);
  EXPECT_EQ(dot.scale(), 1);
  EXPECT_EQ(dot.pixelAt(1, 1) & 0xFFFFFF, qRgb(255, 0, 0) & 0xFFFFFF);
}

TEST_F(GraphicsBundleImages, MissingImageIsLoggedOnceAndDrawsNothing) {
  for (int i = 0; i < 3; ++i) {
    const Image missing = Image::named(QStringLiteral("no_such_picture"));
    EXPECT_TRUE(missing.isNull());
    EXPECT_EQ(missing.size(), kit::Size());
  }
  // Three lookups of the same missing name log one line.
  EXPECT_EQ(logged_.filter(QStringLiteral("no_such_picture")).size(), 1);

  kit::ImageContext context(kit::Size(4, 4), false, 1);
  context.context().drawImage(Image::named(QStringLiteral("no_such_picture")), kit::Rect(0, 0, 4, 4));
  const Image drawn = context.image();
  // Drawing the null image leaves the clear context untouched, so alpha stays 0.
  EXPECT_EQ(qAlpha(drawn.pixelAt(2, 2)), 0);
}

TEST_F(GraphicsBundleImages, NamesThatLeaveTheFolderFindNothing) {
  QFile outside(dir_.path() + QStringLiteral("/secret.png"));
  QImage image(2, 2, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(outside.fileName(), "PNG"));
  // Parent-relative, absolute, dot-leading and empty names all give null, though secret.png really
  // exists one folder up.
  for (const QString& name : {QStringLiteral("../secret"), QStringLiteral("../secret.png"),
                              QStringLiteral("/etc/passwd"), QStringLiteral(".hidden"), QString()}) {
    EXPECT_TRUE(Image::named(name).isNull()) << name.toStdString();
  }
}

TEST_F(GraphicsBundleImages, NamedPictureIsKeptPerNameAndScale) {
  const Image first = Image::named(QStringLiteral("logo"));
  // The same name at the same scale returns the identical picture, not merely an equal one.
  EXPECT_TRUE(Image::named(QStringLiteral("logo")).isSameAs(first));
  kit::Screen::main().setScale(3);
  const Image larger = Image::named(QStringLiteral("logo"));
  kit::Screen::main().setScale(2);
  EXPECT_FALSE(larger.isSameAs(first));
  // At scale 3 the 10-point-wide SVG is drawn 30 pixels wide; its point size stays 10 x 20.
  EXPECT_EQ(larger.pixelWidth(), 30);
  EXPECT_EQ(larger.size(), kit::Size(10, 20));
  // The scale-2 entry survives the scale-3 lookup, so the cache keys on name and scale together.
  EXPECT_TRUE(Image::named(QStringLiteral("logo")).isSameAs(first));
}

// A later start (the remembered names forgotten) maps the pixels kept by an earlier one: a pixel
// changed in the kept file shows, which drawing the picture again would not.
TEST_F(GraphicsBundleImages, DrawnSvgIsKeptInTheFolderAndMappedOnTheNextStart) {
  Image::setDrawnPicturesFolder(drawn_.path());
  const Image drawn = Image::named(QStringLiteral("logo"));
  ASSERT_EQ(drawn.pixelWidth(), 20);
  const QStringList kept = keptLogos();
  ASSERT_EQ(kept.size(), 1) << kept.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(kept.first().startsWith(QStringLiteral("logo@2x-")));
  QFile file(QDir(drawn_.path()).filePath(kept.first()));
  // A 16-byte header then 20 x 40 pixels of 4 bytes each: 16 + 3200 = 3216 bytes.
  ASSERT_EQ(file.size(), 16 + 20 * 40 * 4);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  const quint32 red = 0xFFFF0000;  // premultiplied ARGB, opaque
  // Row-major, pixel (x 7, y 5) starts at 16 + (5 × 20 + 7) × 4 = 444 bytes.
  ASSERT_TRUE(file.seek(16 + (5 * 20 + 7) * 4));
  ASSERT_EQ(file.write(reinterpret_cast<const char*>(&red), 4), 4);
  file.close();

  // Clearing the cache acts as a fresh start: the next lookup must use the kept file, not the
  // remembered image.
  Image::clearNamedCache();
  const Image mapped = Image::named(QStringLiteral("logo"));
  ASSERT_FALSE(mapped.isNull());
  EXPECT_FALSE(mapped.isSameAs(drawn));
  EXPECT_EQ(mapped.pixelWidth(), 20);
  EXPECT_EQ(mapped.pixelHeight(), 40);
  EXPECT_EQ(mapped.scale(), 2);
  // The red pixel shows only if the file was mapped; redrawing would give green, while (8, 5) and
  // rows 6 onward match the drawing.
  EXPECT_EQ(mapped.pixelAt(7, 5), qRgba(255, 0, 0, 255));
  EXPECT_EQ(mapped.pixelAt(8, 5), drawn.pixelAt(8, 5));
  EXPECT_EQ(mapped.qimage().copy(0, 6, 20, 34), drawn.qimage().copy(0, 6, 20, 34));
  // A variant of the mapped picture is a picture of its own.
  EXPECT_EQ(mapped.tintedBelow(0xFFFFFF, Color::blackColor()).pixelWidth(), 20);
}

// The kept pixels lie in the app's home: owner-only whatever the umask, and so is a folder made
// for them.
TEST_F(GraphicsBundleImages, KeptPicturesAreOwnerOnlyWhateverTheUmask) {
  // Umask 022 would otherwise let new files be group- and world-readable.
  const flowtest::UmaskScope umask(022);
  const QString folder = drawn_.path() + QStringLiteral("/Caches/DrawnPictures");
  Image::setDrawnPicturesFolder(folder);
  ASSERT_EQ(Image::named(QStringLiteral("logo")).pixelWidth(), 20);
  // Hidden files are listed too, so any leftover file beside the kept one would make the count
  // exceed 1.
  const QStringList kept = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  ASSERT_EQ(kept.size(), 1) << kept.join(QLatin1Char(' ')).toStdString();
  // Qt reports owner and user bits separately; for files of the current user both pairs are set,
  // and nothing for group or others.
  const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
  EXPECT_EQ(QFileInfo(QDir(folder).filePath(kept.first())).permissions(), ownerOnly);
  // Both folder levels, made because neither existed, must carry owner read, write and search
  // only.
  for (const QString& made : {drawn_.path() + QStringLiteral("/Caches"), folder}) {
    EXPECT_EQ(QFileInfo(made).permissions(), ownerOnly | QFile::ExeOwner | QFile::ExeUser) << made.toStdString();
  }
}

TEST_F(GraphicsBundleImages, AnotherScaleOrAChangedPictureIsDrawnAnew) {
  Image::setDrawnPicturesFolder(drawn_.path());
  EXPECT_EQ(Image::named(QStringLiteral("logo")).pixelWidth(), 20);
  kit::Screen::main().setScale(3);
  const Image larger = Image::named(QStringLiteral("logo"));
  kit::Screen::main().setScale(2);
  EXPECT_EQ(larger.pixelWidth(), 30);
  // Scales are kept side by side, as a logo@2x- and a logo@3x- file.
  EXPECT_EQ(keptLogos().size(), 2);
  EXPECT_EQ(keptLogos().filter(QStringLiteral("logo@3x-")).size(), 1);

  // A picture of a whole screen is drawn each time, not kept.
  QFile screen(images_.filePath(QStringLiteral("screen.svg")));
  ASSERT_TRUE(screen.open(QIODevice::WriteOnly));
  screen.write(
      "<svg xmlns='http://www.w3.org/2000/svg' width='375' height='667'><rect width='375' height='667'/></svg>");
  screen.close();
  // 375 points at scale 2 give 750 pixels, yet no screen file appears among the kept ones.
  EXPECT_EQ(Image::named(QStringLiteral("screen")).pixelWidth(), 750);
  EXPECT_TRUE(QDir(drawn_.path()).entryList({QStringLiteral("screen*")}, QDir::Files).isEmpty());

  // A new version of the app's picture: drawn again, its older kept pixels at that scale go.
  writeSvg("#0000ff");
  Image::clearNamedCache();
  const Image changed = Image::named(QStringLiteral("logo"));
  // (10, 20) is the middle of the 20 x 40 drawing, so it shows the new blue fill.
  EXPECT_EQ(changed.pixelAt(10, 20), qRgba(0, 0, 255, 255));
  // Still two files: the new 2x file replaced the older 2x one and the 3x file stays.
  EXPECT_EQ(keptLogos().size(), 2);
  Image::clearNamedCache();
  // Read back after another clear, the kept file is the blue one.
  EXPECT_EQ(Image::named(QStringLiteral("logo")).pixelAt(10, 20), qRgba(0, 0, 255, 255));
}

TEST_F(GraphicsBundleImages, AKeptFileThatIsNotAWholePictureIsDrawnAgain) {
  Image::setDrawnPicturesFolder(drawn_.path());
  ASSERT_FALSE(Image::named(QStringLiteral("logo")).isNull());
  ASSERT_EQ(keptLogos().size(), 1);
  const QString path = QDir(drawn_.path()).filePath(keptLogos().first());
  QFile original(path);
  ASSERT_TRUE(original.open(QIODevice::ReadOnly));
  const QByteArray whole = original.readAll();
  original.close();
  // Two copies spoil the header: one its first byte, one the two 32-bit values from byte 4.
  QByteArray badMagic = whole;
  badMagic[0] = 'X';
  QByteArray hugeSize = whole;
  const quint32 huge[2] = {100000, 100000};
  std::memcpy(hugeSize.data() + 4, huge, sizeof huge);
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"empty", QByteArray()},
      {"header only", whole.left(16)},
      {"cut short", whole.left(whole.size() - 4)},
      {"longer", whole + QByteArray(4, '\0')},
      {"another magic", badMagic},
      {"a size beyond the bound", hugeSize},
  };
  // Each damaged file is rejected: the picture is drawn again, green in the middle at 20 pixels,
  // and the file is rewritten to its whole length.
  for (const auto& c : cases) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.bytes);
    file.close();
    Image::clearNamedCache();
    const Image image = Image::named(QStringLiteral("logo"));
    ASSERT_FALSE(image.isNull()) << c.what;
    EXPECT_EQ(image.pixelWidth(), 20) << c.what;
    EXPECT_EQ(image.pixelAt(10, 20), qRgba(0, 255, 0, 255)) << c.what;
    EXPECT_EQ(QFileInfo(path).size(), whole.size()) << c.what << ": kept again";
  }

  // A folder that cannot be made: the picture is drawn all the same.
  Image::setDrawnPicturesFolder(path + QStringLiteral("/inside-a-file"));
  Image::clearNamedCache();
  EXPECT_EQ(Image::named(QStringLiteral("logo")).pixelAt(10, 20), qRgba(0, 255, 0, 255));
}

TEST(GraphicsImage, DataRoundTripsThroughPngAndRejectsGarbage) {
  QImage source(3, 2, QImage::Format_ARGB32);
  source.fill(QColor(10, 20, 30, 255));
  source.setPixel(0, 0, qRgba(255, 0, 0, 128));
  // 3 x 2 pixels at scale 2 give 1.5 x 1 points, and fromData with scale 2 restores that.
  const Image image(source, 2);
  const QByteArray png = image.pngData();
  ASSERT_TRUE(png.startsWith("\x89PNG"));
  const Image back = Image::fromData(png, 2);
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.size(), kit::Size(1.5, 1));
  EXPECT_EQ(back.pixelAt(1, 1), qRgba(10, 20, 30, 255));
  // The half-transparent red may shift a step or two through PNG encoding and decoding, hence the
  // tolerances.
  EXPECT_NEAR(qAlpha(back.pixelAt(0, 0)), 128, 1);
  EXPECT_NEAR(qRed(back.pixelAt(0, 0)), 255, 2);

  EXPECT_TRUE(Image::fromData(QByteArray("not a picture at all")).isNull());
  EXPECT_TRUE(Image::fromData(QByteArray()).isNull());
  // 20 bytes hold only the signature and part of the header, so decoding gives null.
  EXPECT_TRUE(Image::fromData(png.left(20)).isNull());
  EXPECT_TRUE(Image().pngData().isEmpty());
  EXPECT_FALSE(image.jpegData(0.8).isEmpty());
}

namespace {

// The PNG with its header's width and height replaced (and the header's checksum made right).
QByteArray withPngSize(QByteArray png, quint32 width, quint32 height) {
  // Writes a 32-bit value most significant byte first, as PNG stores numbers.
  auto put = [&png](qsizetype at, quint32 value) {
    for (int i = 0; i < 4; ++i) png[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
  };
  // After the 8-byte signature come the IHDR chunk's length (bytes 8–11) and type (12–15); width
  // starts at 16, height at 20.
  put(16, width);
  put(20, height);
  // CRC-32 of the chunk's type and data ("IHDR" and 13 bytes, from offset 12).
  quint32 crc = 0xFFFFFFFFu;
  // Bitwise CRC-32: each byte is shifted out bit by bit, xoring in the reflected polynomial when
  // the low bit is 1; 0 - (crc & 1) makes an all-ones mask then.
  for (qsizetype i = 12; i < 12 + 17; ++i) {
    crc ^= quint8(png[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  // The chunk's CRC follows its 13 data bytes at 12 + 4 + 13 = 29, stored after the final
  // inversion.
  put(29, crc ^ 0xFFFFFFFFu);
  return png;
}

}  // namespace

TEST(GraphicsImage, DataIsDecodedAsRasterOnlyAndWithinQtsBound) {
  QImage small(4, 4, QImage::Format_ARGB32);
  small.fill(Qt::red);
  const QByteArray png = Image(small, 1).pngData();
  struct Case {
    const char* name;
    QByteArray data;
  };
  const Case refused[] = {
      {"a 70-byte SVG asking for 12000 x 12000", R"(<svg width="12000" height="12000"/>)"},
      {"the same at 40000", R"(<svg xmlns="http://www.w3.org/2000/svg" width="40000" height="40000"/>)"},
      {"a small SVG",
       "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='20'><rect width='10' height='20'/></svg>"},
      {"an SVG after an XML declaration and a comment",
       "<?xml version='1.0'?>\n<!-- " + QByteArray(600, '-') + " -->\n<svg width='10' height='10'/>"},
      {"a PNG whose header asks for 40000 x 40000", withPngSize(png, 40000, 40000)},
  };
  // fromData refuses every SVG whatever its size, and the PNG from its header's dimensions alone.
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Image::fromData(c.data).isNull());
  }
  // The same PNG with its own size still decodes (the checksum helper is right).
  const Image same = Image::fromData(withPngSize(png, 4, 4));
  ASSERT_FALSE(same.isNull());
  EXPECT_EQ(same.pixelWidth(), 4);
}

TEST_F(GraphicsBundleImages, SvgFromTheAppsResourcesAndTheDevicesFilesIsDrawnWithinTheBound) {
  auto write = [this](const QString& name, const QByteArray& text) {
    QFile file(images_.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  };
  // 12000 x 12000 points, 24000 pixels a side at scale 2.
  write(QStringLiteral("huge.svg"), R"(<svg xmlns="http://www.w3.org/2000/svg" width="12000" height="12000"/>)");
  EXPECT_FALSE(Image::named(QStringLiteral("logo")).isNull());
  EXPECT_TRUE(Image::named(QStringLiteral("huge")).isNull());
  EXPECT_FALSE(Image::fromFile(images_.filePath(QStringLiteral("logo.svg"))).isNull());
  EXPECT_TRUE(Image::fromFile(images_.filePath(QStringLiteral("huge.svg"))).isNull());
  // Refusing the huge SVG logs a line containing this phrase.
  EXPECT_TRUE(logged_.join(u'\n').contains(QStringLiteral("too large to draw")));
}

TEST(GraphicsImage, ResizableImageKeepsItsCaps) {
  // 10 x 10 points at scale 1: a red frame 2 wide around a white middle.
  QImage source(10, 10, QImage::Format_ARGB32);
  source.fill(Qt::red);
  QPainter(&source).fillRect(2, 2, 6, 6, Qt::white);
  // Caps of 2 points on each side stay fixed while the middle stretches to fill the target.
  const Image framed = Image(source, 1).resizable(kit::EdgeInsets(2, 2, 2, 2));
  kit::ImageContext context(kit::Size(40, 20), false, 1);
  context.context().drawImage(framed, kit::Rect(0, 0, 40, 20));
  const Image drawn = context.image();
  // The frame stays 2 points wide however far the image stretches.
  EXPECT_EQ(drawn.pixelAt(1, 10) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(drawn.pixelAt(38, 10) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(drawn.pixelAt(20, 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(drawn.pixelAt(3, 10) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(drawn.pixelAt(36, 17) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(GraphicsImage, ImageContextSizesAndStartColours) {
  kit::ImageContext clear(kit::Size(3, 2), false, 2);
  const Image a = clear.image();
  // 3 x 2 points at scale 2 give 6 x 4 pixels; a non-opaque context starts fully transparent.
  EXPECT_EQ(a.pixelWidth(), 6);
  EXPECT_EQ(a.pixelHeight(), 4);
  EXPECT_EQ(a.scale(), 2);
  EXPECT_EQ(qAlpha(a.pixelAt(0, 0)), 0);

  kit::ImageContext opaque(kit::Size(3, 2), true, 1);
  EXPECT_EQ(opaque.image().pixelAt(1, 1), qRgba(0, 0, 0, 255));

  // Scale 0 is the device scale.
  kit::Screen::main().setScale(3);
  // The context takes the screen scale at construction (3), so restoring 2 afterwards leaves it 3
  // pixels wide.
  kit::ImageContext device(kit::Size(1, 1));
  kit::Screen::main().setScale(2);
  EXPECT_EQ(device.image().pixelWidth(), 3);

  // Zero, negative, huge and NaN sizes give an invalid context that accepts drawing and yields a
  // null image.
  for (const kit::Size bad :
       {kit::Size(0, 5), kit::Size(-1, 5), kit::Size(1e9, 1), kit::Size(std::numeric_limits<double>::quiet_NaN(), 1)}) {
    kit::ImageContext context(bad, false, 1);
    EXPECT_FALSE(context.isValid());
    context.context().fillRect(kit::Rect(0, 0, 10, 10), Color::redColor());  // goes nowhere, no crash
    EXPECT_TRUE(context.image().isNull());
  }
}

TEST(GraphicsColor, ChannelsAreExtendedRangeAlphaClampsAndNamedColours) {
  // Red, green and blue keep what they are given; alpha stays between 0 and 1.
  const Color c = Color::fromRGBA(1.5, -0.5, 0.25, 2);
  EXPECT_EQ(c.red(), 1.5);
  EXPECT_EQ(c.green(), -0.5);
  EXPECT_EQ(c.blue(), 0.25);
  EXPECT_EQ(c.alpha(), 1);
  EXPECT_EQ(Color::fromRGBA(0, 0, 0, -3).alpha(), 0);
  EXPECT_EQ(Color::fromRGBA(std::numeric_limits<double>::quiet_NaN(), 0, 0).red(), 0);
  // Drawn, they are clamped to what the screen can show.
  kit::ImageContext one(kit::Size(1, 1), false, 1);
  one.context().fillRect(kit::Rect(0, 0, 1, 1), c);
  // Clamped to 0–1 and scaled by 255: red 1.5 → 255, green -0.5 → 0, blue 0.25 × 255 = 63.75 → 64.
  EXPECT_EQ(one.image().pixelAt(0, 0), qRgb(255, 0, 64));
  EXPECT_TRUE(Color::clearColor().isClear());
  EXPECT_EQ(Color::fromWhite(0.5, 0.3).withAlpha(1), Color::grayColor());
  EXPECT_EQ(Color::fromQColor(Color::orangeColor().toQColor()).green(), Color::orangeColor().toQColor().greenF());
  // Hue runs red, green, blue around the circle.
  const Color green = Color::fromHSB(1.0 / 3.0, 1, 1);
  EXPECT_NEAR(green.red(), 0, 1e-9);
  EXPECT_NEAR(green.green(), 1, 1e-9);
  // Zero saturation gives grey with each channel equal to the brightness.
  const Color grey = Color::fromHSB(0, 0, 0.17);
  EXPECT_NEAR(grey.red(), 0.17, 1e-9);
  EXPECT_NEAR(grey.blue(), 0.17, 1e-9);
}

TEST(GraphicsColor, ByteColoursSurviveAFillExactly) {
  // Colours given as hex bytes must come back as the same bytes from a one-point image.
  for (const QRgb hex : {qRgb(0x12, 0xB7, 0xF5), qRgb(0xFB, 0xFB, 0xFB), qRgb(0x25, 0x25, 0x25), qRgb(0xE4, 0x4C, 0x4C),
                         qRgb(0x6D, 0xCA, 0xF7), qRgb(0, 0, 0), qRgb(255, 255, 255)}) {
    kit::ImageContext context(kit::Size(1, 1), false, 1);
    // Each byte is divided by 255 and must round back to itself, e.g. 0xB7 = 183 → 0.7176… → 183.
    context.context().fillRect(kit::Rect(0, 0, 1, 1),
                               Color::fromRGBA(qRed(hex) / 255.0, qGreen(hex) / 255.0, qBlue(hex) / 255.0));
    const Image one = context.image();
    EXPECT_EQ(one.size(), kit::Size(1, 1));
    EXPECT_EQ(one.pixelAt(0, 0), hex) << std::hex << hex;
  }
}

TEST(GraphicsColor, PatternColourTilesItsImage) {
  kit::ImageContext tile(kit::Size(2, 1), false, 1);
  tile.context().fillRect(kit::Rect(0, 0, 1, 1), Color::redColor());
  tile.context().fillRect(kit::Rect(1, 0, 1, 1), Color::blueColor());
  const Color pattern = Color::fromPatternImage(tile.image());
  EXPECT_TRUE(pattern.isPattern());
  kit::ImageContext target(kit::Size(6, 2), false, 1);
  target.context().fillRect(kit::Rect(0, 0, 6, 2), pattern);
  const Image drawn = target.image();
  // The 2-pixel tile repeats from x 0: even columns red, odd blue, so x 4 is red and x 5 blue.
  EXPECT_EQ(drawn.pixelAt(4, 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(drawn.pixelAt(5, 0) & 0xFFFFFF, 0x0000FFu);
}
