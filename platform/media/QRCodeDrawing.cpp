// QR codes drawn with zxing-cpp (part of the media library).
#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>
#include <algorithm>
#include <exception>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/media/MediaEngine.h"

namespace kit {
namespace {

// zxing's writer takes its QR levels on a 0-8 scale; ours are L, M, Q, H (0 to 3).
int writerLevel(int level) {
  switch (level) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 5;
    case 3: return 8;
  }
  return 3;
}

}  // namespace

QImage media::qrModules(const QByteArray& message, int level) {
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

}  // namespace kit
