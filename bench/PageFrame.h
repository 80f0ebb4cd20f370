#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdlib>

namespace flowbench {

// Whether a picture shows the stand-in server's activity page drawn: its heading and buttons are
// the page's blue (#12B7F5), which nothing shows before the page paints (the engine's empty
// frame is white, the page's ground #FBFBFB). Only `area` is looked at (all of it when empty).
// bench_webpage and its floor decide "first painted frame" with this same test.
inline bool showsActivityPage(const QImage& picture, QRect area = {}) {
  if (picture.isNull()) return false;
  const QImage image = picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_RGB32 ||
                               picture.format() == QImage::Format_ARGB32_Premultiplied
                           ? picture
                           : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  area = area.isEmpty() ? image.rect() : area.intersected(image.rect());
  // The heading alone is some thousands of pixels at scale 2.
  constexpr int kEnough = 400;
  constexpr int kNear = 12;
  int found = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = area.left(); x <= area.right(); ++x) {
      const QRgb pixel = line[x];
      if (std::abs(qRed(pixel) - 0x12) <= kNear && std::abs(qGreen(pixel) - 0xB7) <= kNear &&
          std::abs(qBlue(pixel) - 0xF5) <= kNear && qAlpha(pixel) == 255) {
        if (++found >= kEnough) return true;
      }
    }
  }
  return false;
}

}  // namespace flowbench
