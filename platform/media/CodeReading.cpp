// Machine-readable codes in pictures, with zxing-cpp (part of the media library).
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <algorithm>
#include <cmath>
#include <span>

#include "platform/media/MediaEngine.h"

namespace kit {
namespace {

// It keeps a pointer to the shared type constant rather than a QString copy, so the table has no
// members that need destroying.
struct TypeFormat {
  const QString* type;
  ZXing::BarcodeFormat format;
};

// A plain array, never torn down: pictures are read on workers, which may still read while the
// process exits.
std::span<const TypeFormat> typeFormats() {
  static const TypeFormat table[] = {
      {&MetadataObject::TypeQRCode, ZXing::BarcodeFormat::QRCode},
      {&MetadataObject::TypeAztecCode, ZXing::BarcodeFormat::Aztec},
      {&MetadataObject::TypeDataMatrixCode, ZXing::BarcodeFormat::DataMatrix},
      {&MetadataObject::TypePDF417Code, ZXing::BarcodeFormat::PDF417},
      {&MetadataObject::TypeEAN13Code, ZXing::BarcodeFormat::EAN13},
      {&MetadataObject::TypeEAN8Code, ZXing::BarcodeFormat::EAN8},
      {&MetadataObject::TypeCode128Code, ZXing::BarcodeFormat::Code128},
      {&MetadataObject::TypeCode39Code, ZXing::BarcodeFormat::Code39},
  };
  return table;
}

// A format that is not in the table gives an empty type.
QString typeOf(ZXing::BarcodeFormat format) {
  for (const auto& entry : typeFormats()) {
    if (entry.format == format) return *entry.type;
  }
  return {};
}

// The picture's pixels that the region covers; empty when it covers none.
QRect pixelRegion(const QImage& picture, const Rect& roi) {
  const double x0 = std::clamp(roi.minX(), 0.0, 1.0);
  const double y0 = std::clamp(roi.minY(), 0.0, 1.0);
  const double x1 = std::clamp(roi.maxX(), 0.0, 1.0);
  const double y1 = std::clamp(roi.maxY(), 0.0, 1.0);
  const int left = int(std::floor(x0 * picture.width()));
  const int top = int(std::floor(y0 * picture.height()));
  const int right = int(std::ceil(x1 * picture.width()));
  const int bottom = int(std::ceil(y1 * picture.height()));
  // A region wholly outside the picture clamps both edges to the same value; for example, minX 1.2
  // and maxX 1.5 both become 1, so right equals left.
  if (right <= left || bottom <= top) return {};
  return QRect(left, top, right - left, bottom - top);
}

}  // namespace

QStringList media::codeTypes() {
  QStringList types;
  for (const auto& entry : typeFormats()) types << *entry.type;
  return types;
}

std::vector<MetadataObject> media::readCodes(const QImage& picture, const QStringList& types,
                                             const Rect& rectOfInterest) {
  std::vector<MetadataObject> found;
  if (picture.isNull() || rectOfInterest.isNull()) return found;
  ZXing::BarcodeFormats formats;
  for (const auto& entry : typeFormats()) {
    // Requested types that are not in the table are ignored; when none match, nothing is read.
    if (types.contains(*entry.type)) formats |= entry.format;
  }
  if (formats.empty()) return found;
  const QRect region = pixelRegion(picture, rectOfInterest);
  if (region.isEmpty()) return found;

  // The picture is cropped first so that the decoder only sees the region. The 8-bit grey format
  // matches Lum, and bytesPerLine passes Qt's padded row stride.
  const QImage grey = picture.copy(region).convertToFormat(QImage::Format_Grayscale8);
  const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                              int(grey.bytesPerLine()));
  ZXing::DecodeHints hints;
  hints.setFormats(formats);
  hints.setTryHarder(true);
  hints.setTryRotate(true);
  const double w = picture.width();
  const double h = picture.height();
  // Results that zxing marks as invalid are dropped rather than reported with an empty type or
  // text.
  for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
    if (!result.isValid()) continue;
    MetadataObject object;
    object.type = typeOf(result.format());
    object.stringValue = QString::fromStdString(result.text());
    // The minimums start at 1 and the maximums at 0, so the first corner sets them all; a result
    // with no corners ends as Rect(1, 1, 0, 0).
    double minX = 1, minY = 1, maxX = 0, maxY = 0;
    for (const auto& corner : result.position()) {
      // Corners arrive in cropped pixels. Adding the region's offset and dividing by the full
      // picture's size gives fractions of the whole picture: x 10 in a region starting at 12 of a
      // picture 100 wide gives 0.22.
      const Point p((corner.x + region.x()) / w, (corner.y + region.y()) / h);
      object.corners.push_back(p);
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
    object.bounds = Rect(minX, minY, std::max(0.0, maxX - minX), std::max(0.0, maxY - minY));
    found.push_back(std::move(object));
  }
  return found;
}

}  // namespace kit
