// The size probe's header rules on the bytes a reader received: exact lengths for PNG and GIF, the
// JPEG layouts by reply length, unsigned fields, and nothing read past the end of a short reply;
// and the size a whole file's own header gives, from as few of its first bytes as hold it.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QVariant>

#include <cctype>
#include <gtest/gtest.h>
#include <optional>

#include "base/ImageSizeProbe.h"
#include "server/MediaFactory.h"
#include "tests/base/probe_support.h"

namespace {

using Size = ImageSizeProbe::Size;

QByteArray bytesOf(std::initializer_list<int> values) {
  QByteArray bytes;
  for (int v : values) bytes.append(static_cast<char>(v));
  return bytes;
}

// n bytes of filler (never 0xDB) with the given bytes placed at their offsets. The reply is its own
// QByteArray of exactly n bytes, so a read past n is a read past the reply.
QByteArray reply(qsizetype n, std::initializer_list<std::pair<qsizetype, int>> placed) {
  QByteArray bytes(n, '\x11');
  for (const auto& [offset, value] : placed) bytes[offset] = static_cast<char>(value);
  return bytes;
}

TEST(ProbeHeader, PngNeedsExactlyEightBigEndianBytes) {
  EXPECT_EQ(ImageSizeProbe::pngSizeFromBytes(bytesOf({0, 0, 2, 88, 0, 0, 3, 32})), (Size{600, 800}));
  // A width above 2^31 stays positive.
  EXPECT_EQ(ImageSizeProbe::pngSizeFromBytes(bytesOf({0x80, 0, 0, 1, 0, 0, 0, 2})), (Size{2147483649.0, 2}));
  EXPECT_TRUE(ImageSizeProbe::pngSizeFromBytes(bytesOf({0, 0, 2, 88, 0, 0, 3})).isZero());
  EXPECT_TRUE(ImageSizeProbe::pngSizeFromBytes(bytesOf({0, 0, 2, 88, 0, 0, 3, 32, 0})).isZero());
  EXPECT_TRUE(ImageSizeProbe::pngSizeFromBytes(QByteArray()).isZero());
}

TEST(ProbeHeader, GifNeedsExactlyFourLittleEndianUnsignedBytes) {
  // 40000 = 0x9C40: must not come out negative.
  EXPECT_EQ(ImageSizeProbe::gifSizeFromBytes(bytesOf({0x40, 0x9C, 0x2C, 0x01})), (Size{40000, 300}));
  EXPECT_EQ(ImageSizeProbe::gifSizeFromBytes(bytesOf({0xFF, 0xFF, 1, 0})), (Size{65535, 1}));
  EXPECT_TRUE(ImageSizeProbe::gifSizeFromBytes(bytesOf({0x40, 0x9C, 0x2C})).isZero());
  EXPECT_TRUE(ImageSizeProbe::gifSizeFromBytes(bytesOf({0x40, 0x9C, 0x2C, 1, 0})).isZero());
}

struct JpegCase {
  const char* name;
  QByteArray bytes;
  Size expected;
};

void PrintTo(const JpegCase& c, std::ostream* out) { *out << c.name << " (" << c.bytes.size() << " bytes)"; }

class ProbeJpeg : public ::testing::TestWithParam<JpegCase> {};

TEST_P(ProbeJpeg, ReadsTheFrameHeaderWhereTheLayoutPutsIt) {
  const JpegCase& c = GetParam();
  EXPECT_EQ(ImageSizeProbe::jpgSizeFromBytes(c.bytes), c.expected) << c.name;
}

// Height at 94-95 / 163-164, width at 96-97 / 165-166, big-endian.
const std::initializer_list<std::pair<qsizetype, int>> kFrameAt89 = {{94, 0x01}, {95, 0x2C}, {96, 0x02}, {97, 0x58}};

INSTANTIATE_TEST_SUITE_P(
    Layouts, ProbeJpeg,
    ::testing::Values(
        JpegCase{"empty", QByteArray(), Size{}}, JpegCase{"88 bytes", reply(88, {{21, 0xDB}, {87, 0x01}}), Size{}},
        // 89 to 97 bytes: the fields are not all there; nothing past the reply is read.
        JpegCase{"95 bytes", reply(95, {{94, 0x01}}), Size{}},
        JpegCase{"97 bytes", reply(97, {{94, 0x01}, {95, 0x2C}, {96, 0x02}}), Size{}},
        JpegCase{"98 bytes", reply(98, kFrameAt89), Size{600, 300}},
        // A short file whose range was honoured: no test of bytes 21 or 90.
        JpegCase{"120 bytes, no table markers", reply(120, kFrameAt89), Size{600, 300}},
        JpegCase{"209 bytes, second table marker ignored",
                 reply(209, {{21, 0xDB}, {90, 0xDB}, {94, 0x01}, {95, 0x2C}, {96, 0x02}, {97, 0x58}}), Size{600, 300}},
        JpegCase{"210 bytes without the first table", reply(210, kFrameAt89), Size{}},
        JpegCase{"210 bytes, one table", reply(210, {{21, 0xDB}, {94, 0x01}, {95, 0x2C}, {96, 0x02}, {97, 0x58}}),
                 Size{600, 300}},
        JpegCase{"210 bytes, two tables",
                 reply(210, {{21, 0xDB}, {90, 0xDB}, {163, 0xC3}, {164, 0x50}, {165, 0x00}, {166, 0x40}}),
                 Size{64, 50000}},
        JpegCase{"whole file, two tables",
                 reply(4096, {{21, 0xDB}, {90, 0xDB}, {163, 0x00}, {164, 0x10}, {165, 0x00}, {166, 0x20}}),
                 Size{32, 16}}),
    [](const ::testing::TestParamInfo<JpegCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(ProbeHeader, DecodedSizeIsZeroForBytesThatAreNoPicture) {
  EXPECT_TRUE(ImageSizeProbe::decodedImageSize(QByteArray()).isZero());
  EXPECT_TRUE(ImageSizeProbe::decodedImageSize("not a picture at all").isZero());
}

// Pictures are decoded no larger than the screen; the size told is still the picture's own.
TEST(ProbeHeader, DecodedSizeIsThePicturesOwnEvenPastTheScreen) {
  for (const QSize size : {QSize(120, 80), QSize(3000, 1000), QSize(900, 4000)}) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    EXPECT_EQ(ImageSizeProbe::decodedImageSize(png), (Size{double(size.width()), double(size.height())}));
  }
}

TEST(ProbeHeader, OnlyAbsoluteWebAddressesAreFetched) {
  struct Case {
    QVariant input;
    bool fetched;
  };
  const Case cases[] = {
      {QVariant(QStringLiteral("http://127.0.0.1:9/a.png")), true},
      {QVariant(QUrl(QStringLiteral("https://example.org/a.gif"))), true},
      {QVariant(42), false},
      {QVariant(), false},
      {QVariant(QStringLiteral("")), false},
      {QVariant(QStringLiteral("a.png")), false},
      {QVariant(QStringLiteral("http://")), false},
      {QVariant(QStringLiteral("http://exa mple.org/a.png")), false},
      {QVariant(QStringLiteral("file:///etc/passwd")), false},
      {QVariant(QStringLiteral("ftp://example.org/a.png")), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!ImageSizeProbe::fetchableUrl(c.input).isEmpty(), c.fetched) << c.input.toString().toStdString();
    if (!c.fetched) EXPECT_TRUE(ImageSizeProbe::getImageSizeWithURL(c.input).isZero());
  }
}

// --- A whole file's own header ---

QByteArray encodedPicture(int width, int height, const char* format, bool progressive = false) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(0x40, 0x80, 0xC0));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setProgressiveScanWrite(progressive);
  EXPECT_TRUE(writer.write(image));
  return bytes;
}

// Where a JPEG's frame header ends: its marker, length, precision, height and width.
qsizetype jpegFrameEnd(const QByteArray& file, char frameMarker) {
  const qsizetype at = file.indexOf(QByteArray("\xFF") + frameMarker);
  EXPECT_GT(at, 0);
  return at + 9;
}

TEST(ProbeFileHeader, TheSizeComesOnceTheHeaderIsThereAndMatchesTheDecodedPicture) {
  const QByteArray png = encodedPicture(300, 120, "PNG");
  const QByteArray gif = MediaFactory::solidGif(640, 480, 0x12, 0xB7, 0xF5);
  const QByteArray jpg = encodedPicture(200, 150, "JPEG");
  const QByteArray progressive = encodedPicture(90, 70, "JPEG", true);
  QByteArray commented = jpg;
  commented.insert(20, QByteArray("\xFF\xFE\x00\x06note", 8));
  struct Case {
    const char* name;
    QByteArray file;
    qsizetype headerEnd;  // the first length at which the size is known
    Size expected;
  };
  const Case cases[] = {
      {"png", png, 24, {300, 120}},
      {"gif", gif, 10, {640, 480}},
      {"jpeg", jpg, jpegFrameEnd(jpg, '\xC0'), {200, 150}},
      {"jpeg with a comment first", commented, jpegFrameEnd(commented, '\xC0'), {200, 150}},
      {"progressive jpeg", progressive, jpegFrameEnd(progressive, '\xC2'), {90, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ImageSizeProbe::decodedImageSize(c.file), c.expected);
    for (qsizetype n = 0; n < c.headerEnd; ++n) {
      ASSERT_EQ(ImageSizeProbe::fileHeaderSize(c.file.left(n)), std::nullopt) << n << " bytes";
    }
    EXPECT_EQ(ImageSizeProbe::fileHeaderSize(c.file.left(c.headerEnd)), c.expected);
    EXPECT_EQ(ImageSizeProbe::fileHeaderSize(c.file), c.expected);
  }
}

TEST(ProbeFileHeader, JpegSegmentsAreWalkedToTheFirstFrameHeader) {
  // Fill bytes before a marker, a marker without a segment, and the C4, C8 and CC segments, none
  // of which is a frame header, come before the progressive frame header (height 50, width 64).
  const QByteArray file =
      bytesOf({0xFF, 0xD8, 0xFF, 0xFF, 0xE0, 0x00, 0x04, 0x01, 0x02, 0xFF, 0xD3, 0xFF, 0xC4, 0x00, 0x03, 0x07, 0xFF,
               0xC8, 0x00, 0x02, 0xFF, 0xCC, 0x00, 0x02, 0xFF, 0xC2, 0x00, 0x11, 0x08, 0x00, 0x32, 0x00, 0x40, 0x03});
  for (qsizetype n = 0; n < 33; ++n) {
    ASSERT_EQ(ImageSizeProbe::fileHeaderSize(file.left(n)), std::nullopt) << n << " bytes";
  }
  EXPECT_EQ(ImageSizeProbe::fileHeaderSize(file.left(33)), (Size{64, 50}));
}

TEST(ProbeFileHeader, AHeaderThatWillNeverGiveASizeSaysSoAtOnce) {
  const QByteArray pngStart("\x89PNG\r\n\x1a\n\x00\x00\x00\x0D", 12);
  const std::pair<const char*, QByteArray> cases[] = {
      {"another format", QByteArray("RIFF\x10\x00\x00\x00WEBPVP8 ", 16)},
      {"a page", "<html><body>no</body></html>"},
      {"png without its image header first", pngStart + "IEND" + bytesOf({0, 0, 0, 1, 0, 0, 0, 1})},
      {"png zero wide", pngStart + "IHDR" + bytesOf({0, 0, 0, 0, 0, 0, 0, 9})},
      {"png past the largest width", pngStart + "IHDR" + bytesOf({0x80, 0, 0, 0, 0, 0, 0, 9})},
      {"gif zero high", QByteArray("GIF89a") + bytesOf({0x10, 0, 0, 0})},
      {"jpeg scan before any frame header", bytesOf({0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x08, 1, 2, 3, 4, 5, 6})},
      {"jpeg end before any frame header", bytesOf({0xFF, 0xD8, 0xFF, 0xD9})},
      {"jpeg with no marker where one must be", bytesOf({0xFF, 0xD8, 0x12, 0x34})},
      {"jpeg segment length below two", bytesOf({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01})},
      {"jpeg frame header of zero height", bytesOf({0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0, 0, 0, 0x40})},
  };
  for (const auto& [name, bytes] : cases) {
    EXPECT_EQ(ImageSizeProbe::fileHeaderSize(bytes), Size{}) << name;
  }
}

}  // namespace
