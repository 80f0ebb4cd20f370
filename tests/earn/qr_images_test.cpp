// QR code images: the three steps (modules, scaling without smoothing, tinting with light
// pixels made transparent), the logo in the middle, and the two builders.
#include <QPainter>

#include <gtest/gtest.h>

#include "earn/QRCodeHelper.h"
#include "platform/foundation/Bundle.h"
#include "platform/services/CodeReader.h"
#include "platform/services/MetadataObject.h"
#include "tests/earn/qr_support.h"

namespace {

const QStringList kQR = {kit::MetadataObject::TypeQRCode};
constexpr QRgb kTint = 0xFF3C4A59;  // 60/74/89, opaque

// What a code image looks like on white paper, for the reader.
QImage onPaper(const kit::Image& image, int margin = 40) {
  QImage paper(image.pixelWidth() + 2 * margin, image.pixelHeight() + 2 * margin, QImage::Format_RGB32);
  paper.fill(Qt::white);
  QPainter painter(&paper);
  painter.drawImage(QPoint(margin, margin), image.qimage());
  return paper;
}

QString decode(const kit::Image& image) {
  const auto found = kit::CodeReader::read(onPaper(image), kQR);
  return found.empty() ? QString() : found.front().stringValue;
}

class QrImages : public qrtest::ClockTest {};

TEST_F(QrImages, CodeImageIs250PointsTintedAndReadable) {
  const QString text = QStringLiteral("custom://AbC?x=1&y=智慧豆");
  const kit::Image code = QRCodeHelper::QRCodeImgWithInfo(text, std::nullopt);
  ASSERT_FALSE(code.isNull());
  EXPECT_EQ(code.scale(), 1.0);
  EXPECT_EQ(code.size(), kit::Size(250, 250));
  // Only two kinds of pixel: the tint, opaque, and fully transparent ones.
  int dark = 0;
  int clear = 0;
  for (int y = 0; y < code.pixelHeight(); ++y) {
    for (int x = 0; x < code.pixelWidth(); ++x) {
      const QRgb p = code.qimage().pixel(x, y);
      if (qAlpha(p) == 0) {
        ++clear;
      } else {
        ASSERT_EQ(p, kTint) << x << "," << y;
        ++dark;
      }
    }
  }
  EXPECT_GT(dark, 0);
  EXPECT_GT(clear, dark / 2);
  // The quiet zone is transparent, the finder pattern's corner dark.
  EXPECT_EQ(qAlpha(code.qimage().pixel(2, 2)), 0);
  EXPECT_EQ(code.qimage().pixel(15, 15), kTint);
  EXPECT_EQ(decode(code), text);
}

TEST_F(QrImages, ScalingKeepsHardEdges) {
  const kit::Image modules = QRCodeHelper::createQRForString(QStringLiteral("custom://edges"));
  ASSERT_EQ(modules.pixelWidth(), 23);
  const kit::Image scaled = QRCodeHelper::createNonInterpolatedUIImageFormCIImage(modules, 250);
  // 23 modules × (250 / 23), truncated to whole pixels.
  EXPECT_EQ(scaled.pixelWidth(), 250);
  EXPECT_EQ(scaled.pixelHeight(), 250);
  EXPECT_EQ(scaled.scale(), 1.0);
  for (int y = 0; y < 250; y += 3) {
    for (int x = 0; x < 250; ++x) {
      const int g = qGray(scaled.qimage().pixel(x, y));
      ASSERT_TRUE(g == 0 || g == 255) << "smoothed pixel " << g << " at " << x << "," << y;
    }
  }
  // A wide picture is limited by its width and keeps its proportions.
  QImage wide(40, 10, QImage::Format_Grayscale8);
  wide.fill(Qt::black);
  const kit::Image wider = QRCodeHelper::createNonInterpolatedUIImageFormCIImage(kit::Image(wide, 1.0), 250);
  EXPECT_EQ(wider.pixelWidth(), 250);
  EXPECT_EQ(wider.pixelHeight(), 62);
  EXPECT_TRUE(QRCodeHelper::createNonInterpolatedUIImageFormCIImage(kit::Image(), 250).isNull());
  EXPECT_TRUE(QRCodeHelper::createNonInterpolatedUIImageFormCIImage(modules, 0).isNull());
}

// Grey 152 is the last value that takes the colour; from 153 on pixels turn transparent. The
// test reads the pixel as one word of red, green and blue, so the red byte decides first.
TEST_F(QrImages, TintThresholdTable) {
  struct Case {
    QRgb in;
    bool tinted;
  };
  const Case cases[] = {
      {qRgb(0, 0, 0), true},        {qRgb(152, 152, 152), true}, {qRgb(153, 153, 153), false},
      {qRgb(255, 255, 255), false}, {qRgb(153, 153, 152), true}, {qRgb(152, 255, 255), true},
      {qRgb(154, 0, 0), false},     {qRgb(153, 152, 255), true}, {qRgb(153, 153, 154), false},
  };
  QImage row(int(std::size(cases)), 1, QImage::Format_RGB32);
  for (int i = 0; i < int(std::size(cases)); ++i) row.setPixel(i, 0, cases[i].in);
  const kit::Image out = QRCodeHelper::imageBlackToTransparent(kit::Image(row, 2.0), 60, 74, 89);
  EXPECT_EQ(out.scale(), 2.0);
  for (int i = 0; i < int(std::size(cases)); ++i) {
    const QRgb p = out.qimage().pixel(i, 0);
    if (cases[i].tinted) {
      EXPECT_EQ(p, kTint) << "case " << i;
    } else {
      EXPECT_EQ(qAlpha(p), 0) << "case " << i;
    }
  }
  EXPECT_TRUE(QRCodeHelper::imageBlackToTransparent(kit::Image(), 1, 2, 3).isNull());
}

TEST_F(QrImages, LogoSitsInACentredSquareAsHighAsItself) {
  // A 40 x 20 point solid red logo: squeezed into a 20 x 20 square in the middle.
  QImage red(80, 40, QImage::Format_ARGB32);
  red.fill(Qt::red);
  const kit::Image logo(red, 2.0);
  ASSERT_EQ(logo.size(), kit::Size(40, 20));
  const QString text = QStringLiteral("custom://logo");
  const kit::Image code = QRCodeHelper::QRCodeImgWithInfo(text, logo);
  ASSERT_EQ(code.size(), kit::Size(250, 250));
  const QImage& pixels = code.qimage();
  EXPECT_EQ(pixels.pixel(125, 125), qRgb(255, 0, 0));
  EXPECT_EQ(pixels.pixel(116, 116), qRgb(255, 0, 0));
  EXPECT_EQ(pixels.pixel(133, 133), qRgb(255, 0, 0));
  // Outside the 20-point square (115 ... 135) the code shows, not the logo.
  for (const QPoint p : {QPoint(105, 125), QPoint(145, 125), QPoint(125, 105), QPoint(125, 145)}) {
    EXPECT_NE(pixels.pixel(p), qRgb(255, 0, 0)) << p.x() << "," << p.y();
  }
  EXPECT_EQ(decode(code), text);
}

TEST_F(QrImages, BuildersUseTheBundleLogoAndThePageCodeText) {
  ASSERT_FALSE(kit::Bundle::pathForResource(QStringLiteral("watemask"), QStringLiteral("svg")).isEmpty());
  const kit::Image logo = kit::Image::named(QStringLiteral("watemask"));
  ASSERT_FALSE(logo.isNull());
  const kit::Image http = QRCodeHelper::QRCodeImgWithHTTPString(QStringLiteral("http://example.com/x"), std::nullopt);
  const kit::Image same = QRCodeHelper::QRCodeImgWithInfo(QStringLiteral("http://example.com/x"), logo);
  EXPECT_EQ(http.qimage(), same.qimage());
  EXPECT_EQ(decode(http), QStringLiteral("http://example.com/x"));

  struct Case {
    QVariant pageCode;
    QVariant openValue;
    QString text;
  };
  const Case cases[] = {
      {QVariant(5001), QVariant(QStringLiteral("ticket_add")),
       QStringLiteral("zelto://{\"pageCode\":5001,\"openValue\":ticket_add}")},
      {QVariant(QStringLiteral("2001")), QVariant(7), QStringLiteral("zelto://{\"pageCode\":2001,\"openValue\":7}")},
      {QVariant(), QVariant(1), QStringLiteral("zelto://{\"pageCode\":(null),\"openValue\":1}")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(QRCodeHelper::QRCodeImgWithZeltoPageCode(c.pageCode, c.openValue, std::nullopt)), c.text);
  }
}

TEST_F(QrImages, TextTooLongForACodeGivesTheNullImage) {
  EXPECT_TRUE(QRCodeHelper::QRCodeImgWithInfo(QString(9000, QLatin1Char('z')), std::nullopt).isNull());
  EXPECT_TRUE(QRCodeHelper::QRCodeImgWithHTTPString(QString(9000, QLatin1Char('z')), std::nullopt).isNull());
}

}  // namespace
