// Reading codes from pictures and making them: what the scanner's metadata output does with
// every frame, and what the QR images are built from.
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "platform/graphics/PictureBudget.h"
#include "platform/services/CodeReader.h"
#include "platform/services/MetadataObject.h"
#include "platform/services/QRCodeGenerator.h"
#include "tests/earn/qr_support.h"

namespace {

using kit::CodeReader;
using kit::MetadataObject;
using kit::QRCodeGenerator;

const QStringList kQR = {MetadataObject::TypeQRCode};

class QrReader : public qrtest::ClockTest {};

// Texts that must come back exactly as they went in: the payload prefixes the result handling
// tells apart, case kept, Chinese, "#p#", "+", quotes and a long rest.
TEST_F(QrReader, RoundTripsPayloadTexts) {
  const QStringList texts = {
      QStringLiteral("custom://AbC"),
      QStringLiteral("CUSTOM://MiXeD-case_Rest"),
      QStringLiteral("flowcard://"),
      QStringLiteral("page://5001;{\"doType\":3}"),
      QStringLiteral("encrypt://Zm9vYmFy"),
      QStringLiteral("custom://智慧豆+1#p#第二段"),
      QStringLiteral("custom://it's \"quoted\""),
      QStringLiteral("http://example.com/a?b=c&d=%20e"),
      QStringLiteral("custom://") + QString(600, QLatin1Char('x')),
  };
  for (const QString& text : texts) {
    const auto found = CodeReader::read(qrtest::codePicture(text, 600), kQR);
    ASSERT_EQ(found.size(), 1u) << text.toStdString();
    EXPECT_EQ(found[0].stringValue, text);
    EXPECT_EQ(found[0].type, MetadataObject::TypeQRCode);
    EXPECT_TRUE(found[0].isMachineReadableCodeObject());
  }
}

TEST_F(QrReader, GeometryIsNormalizedInTheWholePicture) {
  // A code in the right half of a wide picture.
  QImage wide(800, 400, QImage::Format_RGB32);
  wide.fill(Qt::white);
  QPainter painter(&wide);
  painter.drawImage(QPoint(450, 50), qrtest::codePicture(QStringLiteral("custom://geo"), 300));
  painter.end();
  const auto found = CodeReader::read(wide, kQR);
  ASSERT_EQ(found.size(), 1u);
  const kit::Rect b = found[0].bounds;
  EXPECT_GT(b.minX(), 450.0 / 800);
  EXPECT_LT(b.maxX(), 750.0 / 800);
  EXPECT_GT(b.minY(), 50.0 / 400);
  EXPECT_LT(b.maxY(), 350.0 / 400);
  ASSERT_EQ(found[0].corners.size(), 4u);
  for (const kit::Point& p : found[0].corners) EXPECT_TRUE(kit::Rect(0, 0, 1, 1).contains(p));
}

// The rectangle of interest decides what is read; its geometry is still of the whole picture.
TEST_F(QrReader, RectOfInterestLimitsTheSearch) {
  QImage wide(800, 400, QImage::Format_RGB32);
  wide.fill(Qt::white);
  QPainter painter(&wide);
  painter.drawImage(QPoint(20, 50), qrtest::codePicture(QStringLiteral("custom://left"), 300));
  painter.drawImage(QPoint(480, 50), qrtest::codePicture(QStringLiteral("custom://right"), 300));
  painter.end();

  EXPECT_EQ(CodeReader::read(wide, kQR).size(), 2u);
  const auto right = CodeReader::read(wide, kQR, kit::Rect(0.55, 0, 0.45, 1));
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(right[0].stringValue, QStringLiteral("custom://right"));
  EXPECT_GT(right[0].bounds.minX(), 0.55);
  // Half of a code is no code.
  EXPECT_TRUE(CodeReader::read(wide, kQR, kit::Rect(0, 0, 0.25, 1)).empty());
  // Outside the picture, or empty: nothing, and no crash.
  EXPECT_TRUE(CodeReader::read(wide, kQR, kit::Rect(2, 2, 1, 1)).empty());
  EXPECT_TRUE(CodeReader::read(wide, kQR, kit::Rect(0.5, 0.5, 0, 0)).empty());
  EXPECT_TRUE(CodeReader::read(wide, kQR, kit::Rect::null()).empty());
}

TEST_F(QrReader, OnlyTheTypesAskedFor) {
  const QImage picture = qrtest::codePicture(QStringLiteral("custom://typed"));
  EXPECT_TRUE(CodeReader::read(picture, {}).empty());
  EXPECT_TRUE(CodeReader::read(picture, {MetadataObject::TypeEAN13Code}).empty());
  EXPECT_TRUE(CodeReader::read(picture, {QStringLiteral("no.such.type")}).empty());
  EXPECT_EQ(CodeReader::read(picture, CodeReader::availableTypes()).size(), 1u);
}

TEST_F(QrReader, PicturesWithoutACodeAndBrokenInput) {
  EXPECT_TRUE(CodeReader::read(qrtest::landscapePicture(), kQR).empty());
  EXPECT_TRUE(CodeReader::read(QImage(), kQR).empty());
  QImage black(300, 300, QImage::Format_RGB32);
  black.fill(Qt::black);
  EXPECT_TRUE(CodeReader::read(black, kQR).empty());
  EXPECT_TRUE(CodeReader::read(QImage(1, 1, QImage::Format_Mono), kQR).empty());
}

// Files: each way of failing has its own code and a description that names the file.
TEST_F(QrReader, FilesGiveClearErrors) {
  const QString folder = home_.path() + QStringLiteral("/pictures");
  const QString good =
      qrtest::writePicture(folder, QStringLiteral("good.png"), qrtest::codePicture(QStringLiteral("custom://file")));
  const QString plain = qrtest::writePicture(folder, QStringLiteral("plain.png"), qrtest::landscapePicture());
  const QString junk = folder + QStringLiteral("/junk.png");
  {
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is no picture at all");
  }
  const QString truncated = folder + QStringLiteral("/truncated.png");
  {
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    QFile out(truncated);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(60));
  }

  struct Case {
    QString path;
    long code;
    QString named;
  };
  const Case cases[] = {
      {folder + QStringLiteral("/missing.png"), CodeReader::UnreadableFile, QStringLiteral("missing.png")},
      {folder, CodeReader::UnreadableFile, QStringLiteral("pictures")},
      {junk, CodeReader::NotAPicture, QStringLiteral("junk.png")},
      {truncated, CodeReader::NotAPicture, QStringLiteral("truncated.png")},
      {plain, CodeReader::NoCodeFound, QStringLiteral("plain.png")},
  };
  for (const Case& c : cases) {
    kit::Error error;
    EXPECT_TRUE(CodeReader::readFile(c.path, kQR, &error).empty()) << c.path.toStdString();
    EXPECT_EQ(error.domainText(), CodeReader::ErrorDomain);
    EXPECT_EQ(error.code, c.code) << c.path.toStdString();
    EXPECT_TRUE(error.description.contains(c.named)) << error.description.toStdString();
  }
  kit::Error none;
  const auto found = CodeReader::readFile(good, kQR, &none);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].stringValue, QStringLiteral("custom://file"));
  EXPECT_EQ(none.code, 0);
}

// A picture that no later try can read is called too large, not "for now": one needing more than
// the whole picture budget, and a file beyond the bound of what is read at all. One that only finds
// the budget full now says it may be read later.
TEST_F(QrReader, PicturesThatNoTryCanReadAreCalledTooLarge) {
  const QString folder = home_.path() + QStringLiteral("/pictures");
  // A PNG with alpha is decoded whole before it is scaled: 3700 x 3700 at 4 bytes is beyond 48 MB.
  QImage wide(3700, 3700, QImage::Format_ARGB32);
  wide.fill(QColor(20, 120, 220, 200));
  const QString beyondTheBudget = qrtest::writePicture(folder, QStringLiteral("beyond-budget.png"), wide);
  // A good code with a tail past the bound of a picture file (sparse: no disk taken).
  const QString padded =
      qrtest::writePicture(folder, QStringLiteral("padded.png"), qrtest::codePicture(QStringLiteral("custom://pad")));
  {
    QFile file(padded);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(kit::Image::kMostFileBytes + 1));
  }
  const QString fits =
      qrtest::writePicture(folder, QStringLiteral("fits.png"), QImage(1500, 1500, QImage::Format_ARGB32));

  struct Case {
    QString path;
    long code;
    QString says;
  };
  const Case cases[] = {
      {beyondTheBudget, CodeReader::TooLarge, QStringLiteral("图片太大，无法读取: beyond-budget.png")},
      {padded, CodeReader::TooLarge, QStringLiteral("图片太大，无法读取: padded.png")},
  };
  for (const Case& c : cases) {
    kit::Error error;
    EXPECT_TRUE(CodeReader::readFile(c.path, kQR, &error).empty()) << c.path.toStdString();
    EXPECT_EQ(error.code, c.code) << c.path.toStdString();
    EXPECT_EQ(error.description, c.says);
  }

  // The budget nearly full for now (a picture kept elsewhere): the one that fits a free budget may
  // be read later.
  QImage large(3300, 3300, QImage::Format_ARGB32_Premultiplied);
  auto held = kit::PictureBudget::shared().reserve(large.sizeInBytes());
  ASSERT_TRUE(held);
  const QImage kept = kit::PictureBudget::keep(std::move(large), std::move(*held));
  kit::Error error;
  EXPECT_TRUE(CodeReader::readFile(fits, kQR, &error).empty());
  EXPECT_EQ(error.code, CodeReader::NoRoom);
  EXPECT_EQ(error.description, QStringLiteral("图片太大，暂时无法读取: fits.png"));
}

TEST_F(QrReader, GeneratorMakesModulesWithAOneModuleQuietZone) {
  const QImage modules = QRCodeGenerator::modules("custom://AbC");
  ASSERT_FALSE(modules.isNull());
  // Version 1 (21 modules) and one module of quiet zone on each side.
  EXPECT_EQ(modules.size(), QSize(23, 23));
  EXPECT_EQ(modules.format(), QImage::Format_Grayscale8);
  for (int i = 0; i < 23; ++i) {
    EXPECT_EQ(qGray(modules.pixel(i, 0)), 255);
    EXPECT_EQ(qGray(modules.pixel(0, i)), 255);
    EXPECT_EQ(qGray(modules.pixel(i, 22)), 255);
  }
  // The finder pattern's dark corner sits right inside the quiet zone.
  EXPECT_EQ(qGray(modules.pixel(1, 1)), 0);
  for (int y = 0; y < 23; ++y) {
    for (int x = 0; x < 23; ++x) {
      const int g = qGray(modules.pixel(x, y));
      ASSERT_TRUE(g == 0 || g == 255);
    }
  }
}

TEST_F(QrReader, CorrectionLevelsGrowTheCode) {
  const QByteArray text = "custom://levels-of-correction";
  const int l = QRCodeGenerator::modules(text, QRCodeGenerator::CorrectionLevel::L).width();
  const int m = QRCodeGenerator::modules(text, QRCodeGenerator::CorrectionLevel::M).width();
  const int h = QRCodeGenerator::modules(text, QRCodeGenerator::CorrectionLevel::H).width();
  EXPECT_LE(l, m);
  EXPECT_LT(m, h);
}

TEST_F(QrReader, TooLongForAnyCodeGivesNoImage) {
  flowtest::LogCapture log;
  EXPECT_TRUE(QRCodeGenerator::modules(QByteArray(8000, 'a')).isNull());
  EXPECT_TRUE(log.contains(QStringLiteral("QR code not made")));
}

}  // namespace
