#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QRandomGenerator>

namespace flowtest {

// A square PNG of noise, which does not compress (about 3 bytes a pixel); each number gives another.
inline QByteArray noisePng(int side, quint32 number) {
  QImage image(side, side, QImage::Format_RGB32);
  QRandomGenerator random(number);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = random.generate() | 0xFF000000u;
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace flowtest
