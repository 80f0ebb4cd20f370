#pragma once

#include <QString>

#include <vector>

#include "platform/graphics/Geometry.h"

namespace kit {

// One thing a metadata output found in a camera frame. Geometry is in the frame's normalized
// space: (0, 0) is the frame's top left, (1, 1) its bottom right.
struct MetadataObject {
  // The kinds of machine-readable code a metadata output can look for.
  static inline const QString TypeQRCode = QStringLiteral("org.iso.QRCode");
  static inline const QString TypeAztecCode = QStringLiteral("org.iso.Aztec");
  static inline const QString TypeDataMatrixCode = QStringLiteral("org.iso.DataMatrix");
  static inline const QString TypePDF417Code = QStringLiteral("org.iso.PDF417");
  static inline const QString TypeEAN13Code = QStringLiteral("org.gs1.EAN-13");
  static inline const QString TypeEAN8Code = QStringLiteral("org.gs1.EAN-8");
  static inline const QString TypeCode128Code = QStringLiteral("org.iso.Code128");
  static inline const QString TypeCode39Code = QStringLiteral("org.iso.Code39");

  QString type;
  Rect bounds;
  // Machine-readable codes only: the decoded text and the corners, clockwise from the code's
  // own top left.
  QString stringValue;
  std::vector<Point> corners;

  [[nodiscard]] bool isMachineReadableCodeObject() const {
    for (const QString* code : {&TypeQRCode, &TypeAztecCode, &TypeDataMatrixCode, &TypePDF417Code, &TypeEAN13Code,
                                &TypeEAN8Code, &TypeCode128Code, &TypeCode39Code}) {
      if (type == *code) return true;
    }
    return false;
  }
};

}  // namespace kit
