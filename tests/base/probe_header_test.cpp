// The size probe's header rules on the bytes a reader received: exact lengths for PNG and GIF, the
// JPEG layouts by reply length, unsigned fields, and nothing read past the end of a short reply.
#include <QBuffer>
#include <QImage>
#include <QVariant>

#include <cctype>
#include <gtest/gtest.h>

#include "base/ImageSizeProbe.h"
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

}  // namespace
