/*
 * Gets the QR code's module picture for a message from the media library and wraps it as a
 * scale-1.0 image.
 */
#include "platform/services/QRCodeGenerator.h"

#include "platform/services/MediaLibrary.h"

// The drawing itself is the media library's (platform/media/QRCodeDrawing.cpp).
namespace kit {

QImage QRCodeGenerator::modules(const QByteArray& message, CorrectionLevel level) {
  const MediaEntry* media = MediaLibrary::get();
  // Without a media library the result is a null picture.
  return media ? media->qrModules(message, int(level)) : QImage();
}

Image QRCodeGenerator::image(const QByteArray& message, CorrectionLevel level) {
  const QImage pixels = modules(message, level);
  // A null picture stays a null Image rather than becoming an empty one.
  return pixels.isNull() ? Image() : Image(pixels, 1.0);
}

}  // namespace kit
