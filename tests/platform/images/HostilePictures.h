#pragma once

// Small picture files made in code, for the tests and the benchmark of the picture budget: files
// of a few bytes whose decoders allocate far more than their headers say (a GIF's logical screen,
// an icon's embedded PNG, a progressive JPEG's coefficients, a raw PGM).

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

namespace hostile {

// The picture in the format given (Qt's writer); empty when the writer fails.
inline QByteArray encoded(const QImage& image, const char* format, bool progressive = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setProgressiveScanWrite(progressive);
  if (!writer.write(image)) return {};
  return bytes;
}

inline QImage filled(int width, int height, QImage::Format format = QImage::Format_RGB32) {
  QImage pixels(width, height, format);
  pixels.fill(Qt::darkCyan);
  return pixels;
}

inline void appendLittle16(QByteArray& bytes, int value) {
  bytes.append(char(value & 0xFF));
  bytes.append(char((value >> 8) & 0xFF));
}

// The two colours of gif(): every frame is drawn in the first.
inline constexpr QRgb kGifInk = 0xFF2060A0;

// A GIF of two colours with the logical screen given and one frame (all of the first colour) at
// each place given; more than one frame makes it an animation that loops. Each pixel is coded alone
// (a clear code before it), so no compressor is needed.
inline QByteArray gif(QSize screen, const std::vector<QRect>& frames) {
  QByteArray bytes("GIF89a");
  appendLittle16(bytes, screen.width());
  appendLittle16(bytes, screen.height());
  bytes.append(char(0x80));  // a global colour table of two colours
  bytes.append(2, '\0');
  bytes.append(char(qRed(kGifInk)));
  bytes.append(char(qGreen(kGifInk)));
  bytes.append(char(qBlue(kGifInk)));
  bytes.append(3, char(0xFF));
  const bool animated = frames.size() > 1;
  if (animated) bytes.append(QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19));
  for (const QRect& frame : frames) {
    if (animated) bytes.append(QByteArray("\x21\xF9\x04\x04\x0A\x00\x00\x00", 8));  // kept, a tenth of a second
    bytes.append(char(0x2C));
    appendLittle16(bytes, frame.x());
    appendLittle16(bytes, frame.y());
    appendLittle16(bytes, frame.width());
    appendLittle16(bytes, frame.height());
    bytes.append('\0');
    bytes.append(char(2));  // codes of three bits: 4 clears, 5 ends
    QByteArray codes;
    quint32 bits = 0;
    int held = 0;
    const auto put = [&](quint32 code) {
      bits |= code << held;
      held += 3;
      for (; held >= 8; held -= 8, bits >>= 8) codes.append(char(bits & 0xFF));
    };
    for (qint64 i = 0; i < qint64(frame.width()) * frame.height(); ++i) {
      put(4);
      put(0);
    }
    put(5);
    if (held > 0) codes.append(char(bits & 0xFF));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
      const QByteArray block = codes.mid(at, 255);
      bytes.append(char(block.size()));
      bytes.append(block);
    }
    bytes.append('\0');
  }
  bytes.append(';');
  return bytes;
}

// An icon file whose one entry says it is `side` pixels square (0: 256) and holds the PNG given.
inline QByteArray iconHolding(const QByteArray& png, int side) {
  QByteArray bytes;
  appendLittle16(bytes, 0);
  appendLittle16(bytes, 1);  // an icon
  appendLittle16(bytes, 1);  // one entry
  bytes.append(char(side & 0xFF));
  bytes.append(char(side & 0xFF));
  bytes.append(2, '\0');
  appendLittle16(bytes, 1);
  appendLittle16(bytes, 32);
  appendLittle16(bytes, int(png.size() & 0xFFFF));
  appendLittle16(bytes, int(png.size() >> 16));
  appendLittle16(bytes, 22);  // where the PNG starts
  appendLittle16(bytes, 0);
  return bytes + png;
}

// A binary PGM, every pixel of the gray given.
inline QByteArray pgm(int width, int height, char gray = '\x60') {
  return QStringLiteral("P5\n%1 %2\n255\n").arg(width).arg(height).toLatin1() +
         QByteArray(qsizetype(width) * height, gray);
}

}  // namespace hostile
