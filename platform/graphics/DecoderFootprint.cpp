#include "platform/graphics/DecoderFootprint.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kit {

namespace {

// Reads whole numbers of the data without stepping past its end.
class Bytes {
public:
  explicit Bytes(const QByteArray& data)
      : bytes_(reinterpret_cast<const uchar*>(data.constData())), size_(data.size()) {}

  [[nodiscard]] qsizetype size() const { return size_; }
  [[nodiscard]] bool has(qsizetype at, qsizetype count) const { return at >= 0 && count >= 0 && at <= size_ - count; }
  [[nodiscard]] int byte(qsizetype at) const { return bytes_[at]; }
  [[nodiscard]] int little16(qsizetype at) const { return bytes_[at] | bytes_[at + 1] << 8; }
  [[nodiscard]] int big16(qsizetype at) const { return bytes_[at] << 8 | bytes_[at + 1]; }
  [[nodiscard]] quint32 little32(qsizetype at) const { return quint32(little16(at)) | quint32(little16(at + 2)) << 16; }
  [[nodiscard]] quint32 big32(qsizetype at) const { return quint32(big16(at)) << 16 | quint32(big16(at + 2)); }
  [[nodiscard]] bool matches(qsizetype at, const char* text, qsizetype count) const {
    return has(at, count) && std::memcmp(bytes_ + at, text, size_t(count)) == 0;
  }

private:
  const uchar* bytes_;
  qsizetype size_;
};

// The whole logical screen, at 32 bits, for the first frame; a screen of no width or height takes
// the first frame's far edge instead.
std::optional<DecoderFootprint> gifFootprint(const Bytes& gif) {
  if (!gif.has(0, 13)) return std::nullopt;
  const int screenWidth = gif.little16(6);
  const int screenHeight = gif.little16(8);
  const int flags = gif.byte(10);
  qsizetype at = 13;
  if (flags & 0x80) at += qsizetype(3) << ((flags & 0x07) + 1);  // the global colour table
  while (gif.has(at, 1)) {
    const int block = gif.byte(at++);
    if (block == 0x2C) {  // the first frame
      if (!gif.has(at, 8)) return std::nullopt;
      const QSize pixels(screenWidth > 0 ? screenWidth : gif.little16(at) + gif.little16(at + 4),
                         screenHeight > 0 ? screenHeight : gif.little16(at + 2) + gif.little16(at + 6));
      if (pixels.isEmpty()) return std::nullopt;
      return DecoderFootprint{pixels, QImage::Format_ARGB32, 0};
    }
    // Anything but an extension (the trailer among them) leaves no frame to decode.
    if (block != 0x21 || !gif.has(at, 1)) return std::nullopt;
    ++at;  // its label
    // Its sub-blocks, each led by its length, up to an empty one.
    for (;;) {
      if (!gif.has(at, 1)) return std::nullopt;
      const int length = gif.byte(at++);
      if (length == 0) break;
      at += length;
    }
  }
  return std::nullopt;
}

// libjpeg decodes a picture scan by scan unless it is progressive or its first scan lacks a
// component: then it keeps every 8 x 8 block of every component (rounded up to whole sampling
// units), 64 coefficients of two bytes each, for the whole read. Nothing when the header ends
// before the first scan.
std::optional<qint64> jpegCoefficientBytes(const Bytes& jpeg) {
  if (!jpeg.matches(0, "\xFF\xD8", 2)) return std::nullopt;
  struct Component {
    int across;
    int down;
  };
  std::optional<QSize> size;
  bool progressive = false;
  Component components[4] = {};
  int componentCount = 0;
  qsizetype at = 2;
  for (;;) {
    if (!jpeg.has(at, 1) || jpeg.byte(at) != 0xFF) return std::nullopt;
    while (jpeg.has(at, 1) && jpeg.byte(at) == 0xFF) ++at;  // fill bytes
    if (!jpeg.has(at, 1)) return std::nullopt;
    const int marker = jpeg.byte(at++);
    if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0x00 || marker == 0xD9 || !jpeg.has(at, 2)) return std::nullopt;
    const int length = jpeg.big16(at);
    if (length < 2 || !jpeg.has(at, length)) return std::nullopt;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && !size) {
      if (length < 8) return std::nullopt;
      size = QSize(jpeg.big16(at + 5), jpeg.big16(at + 3));
      progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
      componentCount = jpeg.byte(at + 7);
      if (componentCount < 1 || componentCount > 4 || length < 8 + 3 * componentCount) return std::nullopt;
      for (int i = 0; i < componentCount; ++i) {
        const int sampling = jpeg.byte(at + 8 + 3 * i + 1);
        components[i] = {std::max(1, sampling >> 4), std::max(1, sampling & 0x0F)};
      }
    } else if (marker == 0xDA) {  // the first scan
      if (!size || length < 3) return std::nullopt;
      if (!progressive && jpeg.byte(at + 2) >= componentCount) return 0;
      int mostAcross = 1;
      int mostDown = 1;
      for (int i = 0; i < componentCount; ++i) {
        mostAcross = std::max(mostAcross, components[i].across);
        mostDown = std::max(mostDown, components[i].down);
      }
      const auto blocks = [](qint64 pixels, int sampling, int most) {
        const qint64 count = (pixels * sampling + qint64(most) * 8 - 1) / (qint64(most) * 8);
        return (count + sampling - 1) / sampling * sampling;
      };
      qint64 bytes = 0;
      for (int i = 0; i < componentCount; ++i) {
        bytes += blocks(size->width(), components[i].across, mostAcross) *
                 blocks(size->height(), components[i].down, mostDown) * 64 * 2;
      }
      return bytes;
    }
    at += length;
  }
}

// The first entry's picture: an embedded PNG decodes whole, at the size its own header gives;
// another entry is a bitmap of at most 256 pixels a side, as the reader reports it.
std::optional<DecoderFootprint> iconFootprint(const Bytes& icon, QSize reported) {
  if (!icon.has(0, 22) || icon.little16(4) == 0) return std::nullopt;
  const quint32 offset = icon.little32(18);
  if (offset <= quint32(std::numeric_limits<int>::max()) && icon.matches(qsizetype(offset), "\x89PNG\r\n\x1A\n", 8)) {
    const qsizetype header = qsizetype(offset) + 8;
    if (!icon.has(header, 17) || !icon.matches(header + 4, "IHDR", 4)) return std::nullopt;
    const quint32 width = icon.big32(header + 8);
    const quint32 height = icon.big32(header + 12);
    const quint32 most = quint32(std::numeric_limits<int>::max());
    if (width == 0 || height == 0 || width > most || height > most) return std::nullopt;
    const bool wide = icon.byte(header + 16) == 16;  // 16 bits a channel
    return DecoderFootprint{QSize(int(width), int(height)), wide ? QImage::Format_RGBA64 : QImage::Format_ARGB32, 0};
  }
  if (reported.isEmpty() || reported.width() > 256 || reported.height() > 256) return std::nullopt;
  return DecoderFootprint{reported, QImage::Format_ARGB32, 0};
}

}  // namespace

std::optional<DecoderFootprint> DecoderFootprint::of(const QByteArray& format, const QByteArray& data, QSize reported,
                                                     QImage::Format reportedFormat) {
  const Bytes bytes(data);
  if (format == "gif") return gifFootprint(bytes);
  if (format == "ico" || format == "cur") return iconFootprint(bytes, reported);
  if (reported.isEmpty()) return std::nullopt;
  DecoderFootprint footprint{reported, reportedFormat, 0};
  if (format == "jpeg") {
    const std::optional<qint64> coefficients = jpegCoefficientBytes(bytes);
    if (!coefficients) return std::nullopt;
    footprint.workingBytes = *coefficients;
  }
  return footprint;
}

}  // namespace kit
