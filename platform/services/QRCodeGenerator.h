#pragma once

#include <QByteArray>
#include <QImage>

#include "platform/graphics/Image.h"

namespace kit {

// Draws the modules of a QR code for a message (zxing-cpp underneath): one pixel per module,
// black on white, with a quiet zone of one module, as a platform's QR code filter gives them.
// Any thread.
class QRCodeGenerator {
public:
  // Error correction: about 7, 15, 25 and 30 % of the code may be lost.
  enum class CorrectionLevel { L, M, Q, H };

  QRCodeGenerator() = delete;

  // An 8-bit grey picture of the code for the message's bytes (read as UTF-8 text); a null image
  // when the message does not fit in a QR code.
  [[nodiscard]] static QImage modules(const QByteArray& message, CorrectionLevel level = CorrectionLevel::M);
  // The same modules as an image at scale 1.0 (one pixel per point).
  [[nodiscard]] static Image image(const QByteArray& message, CorrectionLevel level = CorrectionLevel::M);
};

}  // namespace kit
