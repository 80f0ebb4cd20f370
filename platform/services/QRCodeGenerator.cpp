#define ZX_USE_UTF8 1
#include "platform/services/QRCodeGenerator.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <algorithm>
#include <exception>
#include <string>

#include "platform/foundation/Log.h"

namespace kit {
namespace {

// zxing's writer takes its QR levels on a 0-8 scale.
int writerLevel(QRCodeGenerator::CorrectionLevel level) {
  switch (level) {
    case QRCodeGenerator::CorrectionLevel::L: return 1;
    case QRCodeGenerator::CorrectionLevel::M: return 3;
    case QRCodeGenerator::CorrectionLevel::Q: return 5;
    case QRCodeGenerator::CorrectionLevel::H: return 8;
  }
  return 3;
}

}  // namespace

QImage QRCodeGenerator::modules(const QByteArray& message, CorrectionLevel level) {
  ZXing::BitMatrix matrix;
  try {
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setEccLevel(writerLevel(level)).setMargin(1);
    // Plain ASCII stays in the default byte encoding; anything else is marked as UTF-8 so that
    // readers do not guess another character set.
    const bool ascii = std::all_of(message.begin(), message.end(), [](char c) { return (unsigned char)c < 0x80; });
    if (!ascii) writer.setEncoding(ZXing::CharacterSet::UTF8);
    matrix = writer.encode(message.toStdString(), 0, 0);
  } catch (const std::exception& e) {
    // zxing throws when the message is too long for the largest code.
    log(QStringLiteral("QR code not made: %1").arg(QString::fromUtf8(e.what())));
    return {};
  }
  if (matrix.width() <= 0 || matrix.height() <= 0) return {};
  QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
  for (int y = 0; y < matrix.height(); ++y) {
    uchar* row = image.scanLine(y);
    for (int x = 0; x < matrix.width(); ++x) row[x] = matrix.get(x, y) ? 0 : 255;
  }
  return image;
}

Image QRCodeGenerator::image(const QByteArray& message, CorrectionLevel level) {
  const QImage pixels = modules(message, level);
  return pixels.isNull() ? Image() : Image(pixels, 1.0);
}

}  // namespace kit
