/*
 * Draws the server's pictures in code and encodes them. A name that passes a plain file-name
 * pattern picks either a hash-patterned QR-like square or PictureArt's drawing. That picture is
 * encoded as PNG or JPEG through Qt, or as GIF through this file's own palette reduction, LZW
 * coder and GIF writer. Encoded images sit in one process-wide cache under a mutex, and the least
 * recently used are dropped beyond kImageCacheCapacity. Drawing and encoding run outside that
 * lock, so concurrent requests for an uncached name may each draw it, and only the first insert is
 * kept. Captcha PNGs are drawn afresh on every call, with random noise and ink.
 */
#include "server/MediaFactory.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <climits>
#include <list>
#include <map>
#include <mutex>
#include <vector>

#include "server/PictureArt.h"

namespace MediaFactory {

namespace {

// A 5 x 7 bitmap of each digit, one row per byte, the high five bits of the low byte used.
constexpr quint8 kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};

// A follow task's QR picture: three finder squares and modules from the name's hash, in black on
// white, as a phone would scan it in the demo (it carries no message).
QImage drawQrLike(const QString& stem) {
  constexpr int kModules = 25;
  constexpr int kModule = 12;
  // The grid is 25 modules of 12 pixels, with one module of white margin on every side: 25 * 12 +
  // 2 * 12 = 324 pixels square. The translate below moves drawing inside that margin.
  QImage image(kModules * kModule + 2 * kModule, kModules * kModule + 2 * kModule, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.translate(kModule, kModule);
  const QByteArray digest = QCryptographicHash::hash(stem.toUtf8(), QCryptographicHash::Sha256);
  const auto finder = [](int x, int y) {
    // The 8 x 8 corner areas are left to the finder squares: 7 modules of square plus one white
    // separator. So with 25 modules the top-right area starts at x = 17, while its square is drawn
    // from x = 18.
    return (x < 8 && y < 8) || (x >= kModules - 8 && y < 8) || (x < 8 && y >= kModules - 8);
  };
  for (int y = 0; y < kModules; ++y) {
    for (int x = 0; x < kModules; ++x) {
      if (finder(x, y)) continue;
      // The 256 digest bits are reused in raster order, least significant bit first. For example
      // the module at x = 7, y = 10 takes bit (250 + 7) % 256 = 1, which is bit 1 of byte 0.
      const int bit = (y * kModules + x) % (digest.size() * 8);
      if ((static_cast<quint8>(digest[bit / 8]) >> (bit % 8)) & 1) {
        painter.fillRect(x * kModule, y * kModule, kModule, kModule, Qt::black);
      }
    }
  }
  // Nested squares of 7, 5 and 3 modules in black, white and black form the finder pattern at each
  // corner the loop above skipped.
  for (const QPoint corner : {QPoint(0, 0), QPoint(kModules - 7, 0), QPoint(0, kModules - 7)}) {
    painter.fillRect(corner.x() * kModule, corner.y() * kModule, 7 * kModule, 7 * kModule, Qt::black);
    painter.fillRect((corner.x() + 1) * kModule, (corner.y() + 1) * kModule, 5 * kModule, 5 * kModule, Qt::white);
    painter.fillRect((corner.x() + 2) * kModule, (corner.y() + 2) * kModule, 3 * kModule, 3 * kModule, Qt::black);
  }
  return image;
}

QImage drawPicture(const QString& stem) {
  // Only stems starting with "qr_" get the QR-like picture; every other stem goes to PictureArt.
  if (stem.startsWith(QLatin1String("qr_"))) return drawQrLike(stem);
  return PictureArt::draw(stem);
}

// A quality of -1 leaves Qt's default. The bytes stay empty when the save fails, which imageNamed
// treats as no image.
QByteArray encode(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return bytes;
}

// Packs variable-width LZW codes into bytes, least significant bit first.
class BitWriter {
public:
  void write(int code, int width) {
    // Codes are appended above the bits still pending. For example, 5 at width 3 then 6 at width 3
    // leaves 5 | 6 << 3 = 53 in six bits, with no byte written yet. Fewer than 8 bits remain
    // between calls and lzw's widths stay at most 12, so the 32-bit accumulator holds every code.
    accumulator_ |= static_cast<quint32>(code) << bits_;
    bits_ += width;
    while (bits_ >= 8) {
      bytes_.append(static_cast<char>(accumulator_ & 0xFF));
      accumulator_ >>= 8;
      bits_ -= 8;
    }
  }
  QByteArray finish() {
    // Pads the last partial byte with zero bits, so 53 in six bits becomes the byte 0x35.
    if (bits_ > 0) bytes_.append(static_cast<char>(accumulator_ & 0xFF));
    return bytes_;
  }

private:
  QByteArray bytes_;
  quint32 accumulator_ = 0;
  int bits_ = 0;
};

// GIF's LZW compression of 2-bit colour indexes.
QByteArray lzw(const QByteArray& indexes, int minCodeSize) {
  // With minCodeSize 8, the clear code is 256 and end of information is 257. The first new string
  // gets 258, and codes start at 9 bits.
  const int clearCode = 1 << minCodeSize;
  BitWriter out;
  // The code of each (prefix code, next index) pair, 0 where there is none: a flat table, since a
  // tree of pairs makes a large picture's encoding several times slower.
  std::vector<quint16> table(size_t(4096) << minCodeSize, 0);
  // A slot is unique only while next stays below 2^minCodeSize. Zero can mean absent because every
  // stored code is at least clearCode + 2. At 8 bits the table has 4096 << 8 entries.
  const auto slot = [minCodeSize](int prefix, int next) { return (size_t(prefix) << minCodeSize) | size_t(next); };
  int codeSize = minCodeSize + 1;
  int maxCode = clearCode + 1;
  out.write(clearCode, codeSize);
  int current = -1;
  for (const char byte : indexes) {
    const int next = static_cast<quint8>(byte);
    // The first index only starts the string. Single indexes need no table entry, because each
    // index below clearCode is its own code.
    if (current < 0) {
      current = next;
      continue;
    }
    if (const quint16 found = table[slot(current, next)]; found != 0) {
      current = found;
      continue;
    }
    // The current string plus next is new: emit the string's code, give the extended string the
    // next free code, and carry on from next alone.
    out.write(current, codeSize);
    table[slot(current, next)] = quint16(++maxCode);
    // The width grows once codes need it. With 8-bit indexes, codes go out in 10 bits after
    // maxCode reaches 512.
    if (maxCode >= (1 << codeSize)) ++codeSize;
    // At 4095 the 12-bit code space is full. A clear code tells the decoder to reset, and the
    // table, width and next code restart here to match.
    if (maxCode == 4095) {
      out.write(clearCode, codeSize);
      std::fill(table.begin(), table.end(), quint16(0));
      codeSize = minCodeSize + 1;
      maxCode = clearCode + 1;
    }
    current = next;
  }
  // Flushes the pending string, then writes a clear code and end of information. End of
  // information goes out at the starting width because a decoder resets its width after a clear.
  out.write(current, codeSize);
  out.write(clearCode, codeSize);
  out.write(clearCode + 1, minCodeSize + 1);
  return out.finish();
}

// GIF stores 16-bit fields low byte first: 300 becomes 0x2C, then 0x01.
void appendLittle16(QByteArray& out, int value) {
  out.append(static_cast<char>(value & 0xFF));
  out.append(static_cast<char>((value >> 8) & 0xFF));
}

// A GIF with a global table of 2^(bits) colours and one image of the given indexes.
QByteArray gifOf(int width, int height, const std::vector<QRgb>& palette, int bits, const QByteArray& indexes) {
  QByteArray gif("GIF89a");
  appendLittle16(gif, width);
  appendLittle16(gif, height);
  // A global table, colour resolution 8 bits, of 2^bits entries.
  gif.append(static_cast<char>(0x80 | 0x70 | (bits - 1)));
  // The background colour index 0 and a pixel aspect ratio of 0 follow the packed flags byte.
  gif.append('\0');
  gif.append('\0');
  // The table must hold exactly 2^bits entries, so missing palette entries are padded with black.
  for (int i = 0; i < (1 << bits); ++i) {
    const QRgb colour = i < static_cast<int>(palette.size()) ? palette[size_t(i)] : qRgb(0, 0, 0);
    gif.append(static_cast<char>(qRed(colour)));
    gif.append(static_cast<char>(qGreen(colour)));
    gif.append(static_cast<char>(qBlue(colour)));
  }
  // The image descriptor: ',' then left, top, width and height, then a flags byte of 0 for no
  // local table and no interlacing.
  gif.append(',');
  appendLittle16(gif, 0);
  appendLittle16(gif, 0);
  appendLittle16(gif, width);
  appendLittle16(gif, height);
  gif.append('\0');
  // GIF allows no LZW code size below 2.
  const int minCodeSize = std::max(2, bits);
  gif.append(static_cast<char>(minCodeSize));
  const QByteArray data = lzw(indexes, minCodeSize);
  // Data goes out in sub-blocks of at most 255 bytes, each after its length. For example, 600
  // bytes become blocks of 255, 255 and 90; then a zero block ends the image and ';' ends the
  // file.
  for (qsizetype offset = 0; offset < data.size(); offset += 255) {
    const qsizetype length = std::min<qsizetype>(255, data.size() - offset);
    gif.append(static_cast<char>(length));
    gif.append(data.mid(offset, length));
  }
  gif.append('\0');
  gif.append(';');
  return gif;
}

// The picture in at most 256 colours (Qt writes no GIF): the most common colours at 5 bits a
// channel make the palette and each pixel takes the nearest one, without dithering, so the
// smooth grounds of the drawings stay smooth.
QByteArray encodeGif(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_RGB32);
  // Colours are bucketed at 5 bits a channel into a 15-bit key: (200, 100, 50) becomes 25 << 10 |
  // 12 << 5 | 6 = 25990.
  const auto keyOf = [](QRgb pixel) {
    return ((qRed(pixel) >> 3) << 10) | ((qGreen(pixel) >> 3) << 5) | (qBlue(pixel) >> 3);
  };
  std::vector<int> counts(1 << 15, 0);
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) ++counts[size_t(keyOf(line[x]))];
  }
  std::vector<int> keys;
  for (int key = 0; key < (1 << 15); ++key) {
    if (counts[size_t(key)] > 0) keys.push_back(key);
  }
  // Most common first; equal counts by key, so the palette is the same on every run.
  std::sort(keys.begin(), keys.end(), [&counts](int a, int b) {
    return counts[size_t(a)] != counts[size_t(b)] ? counts[size_t(a)] > counts[size_t(b)] : a < b;
  });
  // Beyond 256 distinct keys the rarest are dropped; their pixels take the nearest kept colour
  // below.
  if (keys.size() > 256) keys.resize(256);
  const auto colourOf = [](int key) {
    // Scales 0..31 back to 0..255 by integer division, so key 25990 gives (205, 98, 49).
    return qRgb(((key >> 10) & 31) * 255 / 31, ((key >> 5) & 31) * 255 / 31, (key & 31) * 255 / 31);
  };
  std::vector<QRgb> palette;
  for (const int key : keys) palette.push_back(colourOf(key));
  // -1 marks a key not looked up yet, so each key's search over the palette runs once.
  std::vector<int> nearest(1 << 15, -1);
  const auto indexOf = [&](int key) {
    int& found = nearest[size_t(key)];
    if (found >= 0) return found;
    const QRgb colour = colourOf(key);
    int best = 0;
    int bestDistance = INT_MAX;
    // Uses squared RGB distance and keeps the first minimum. A kept key finds itself at distance
    // 0, and ties go to the earlier, more common colour.
    for (size_t i = 0; i < palette.size(); ++i) {
      const int dr = qRed(palette[i]) - qRed(colour);
      const int dg = qGreen(palette[i]) - qGreen(colour);
      const int db = qBlue(palette[i]) - qBlue(colour);
      const int distance = dr * dr + dg * dg + db * db;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = int(i);
      }
    }
    return found = best;
  };
  QByteArray indexes;
  indexes.reserve(static_cast<qsizetype>(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) indexes.append(static_cast<char>(indexOf(keyOf(line[x]))));
  }
  // The table is always 8-bit, so a picture with few colours still gets 256 entries, padded with
  // black.
  return gifOf(image.width(), image.height(), palette, 8, indexes);
}

}  // namespace

QByteArray solidGif(int width, int height, quint8 red, quint8 green, quint8 blue) {
  // A white band across the middle, so the picture is more than one colour.
  QByteArray indexes(static_cast<qsizetype>(width) * height, '\0');
  // The band covers the rows from 2/5 to 3/5 of the height, by integer division. Height 10 gives
  // rows 4 and 5; height 1 gives no band.
  for (int y = height * 2 / 5; y < height * 3 / 5; ++y) {
    std::fill_n(indexes.begin() + static_cast<qsizetype>(y) * width, width, '\x01');
  }
  // Index 0 is the given colour and index 1 is white. The other two entries fill the four-entry
  // table that 2 bits require.
  return gifOf(width, height, {qRgb(red, green, blue), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(128, 128, 128)}, 2,
               indexes);
}

// The drawn images by name, with their names from the least to the most recently used.
struct ImageCache {
  std::mutex mutex;
  // Each entry keeps its iterator into order, so a hit moves its name to the back in constant time
  // and eviction takes the front.
  std::map<QString, std::pair<Image, std::list<QString>::iterator>> images;
  std::list<QString> order;

  // Callers must hold mutex, because even a lookup reorders the list.
  std::optional<Image> find(const QString& name) {
    const auto found = images.find(name);
    if (found == images.end()) return std::nullopt;
    order.splice(order.end(), order, found->second.second);
    return found->second.first;
  }
  void insert(const QString& name, const Image& image) {
    // A name already present keeps its first image, as when two requests drew it at once.
    if (images.count(name)) return;
    order.push_back(name);
    images.emplace(name, std::make_pair(image, std::prev(order.end())));
    // Names are evicted from the least recently used end once the map passes kImageCacheCapacity.
    while (images.size() > kImageCacheCapacity) {
      images.erase(order.front());
      order.pop_front();
    }
  }
};

ImageCache& cache() {
  // A function-local static, built once on first use with thread-safe initialisation.
  static ImageCache images;
  return images;
}

size_t cachedImageCount() {
  std::lock_guard lock(cache().mutex);
  return cache().images.size();
}

std::optional<Image> imageNamed(const QString& name) {
  // A name must be 1 to 64 lowercase letters, digits or underscores plus one listed extension.
  // "Banner.png" or "../a.png" gives none.
  static const QRegularExpression pattern(QStringLiteral("^([a-z0-9_]{1,64})\\.(png|gif|jpg|jpeg)$"));
  const auto match = pattern.match(name);
  if (!match.hasMatch()) return std::nullopt;
  {
    // The lock is held only for the lookup. Drawing and encoding below run unlocked, so one slow
    // picture does not hold back other requests.
    std::lock_guard lock(cache().mutex);
    if (auto found = cache().find(name)) return found;
  }

  const QString stem = match.captured(1);
  const QString extension = match.captured(2);
  Image image;
  // "jpg" and "jpeg" both fall to the last branch, at quality 85.
  if (extension == QLatin1String("png")) {
    image = {encode(drawPicture(stem), "PNG"), "image/png"};
  } else if (extension == QLatin1String("gif")) {
    image = {encodeGif(drawPicture(stem)), "image/gif"};
  } else {
    image = {encode(drawPicture(stem), "JPEG", 85), "image/jpeg"};
  }
  // A failed encoding is neither cached nor returned.
  if (image.bytes.isEmpty()) return std::nullopt;
  std::lock_guard lock(cache().mutex);
  cache().insert(name, image);
  return image;
}

QByteArray captchaPng(const QString& code) {
  constexpr int scale = 4;
  // Each glyph is 5 pixels scaled by 4, plus 6 of spacing. For example, "1234" gives an image of 4
  // * 26 + 12 = 116 by 7 * 4 + 12 = 40 pixels.
  constexpr int glyphWidth = 5 * scale + 6;
  const int width = static_cast<int>(code.size()) * glyphWidth + 12;
  const int height = 7 * scale + 12;
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(0xF2, 0xF2, 0xF2));
  auto* random = QRandomGenerator::global();
  QPainter painter(&image);
  // Noise lines under the digits.
  for (int i = 0; i < 5; ++i) {
    painter.setPen(QColor::fromHsv(random->bounded(360), 90, 200));
    painter.drawLine(random->bounded(width), random->bounded(height), random->bounded(width), random->bounded(height));
  }
  // The painter is ended so its noise lines are on the image before the glyphs are set pixel by
  // pixel over them.
  painter.end();
  for (qsizetype i = 0; i < code.size(); ++i) {
    const int digit = code.at(i).digitValue();
    // A character without a digit value draws nothing but keeps its slot, so later digits stay in
    // place.
    if (digit < 0) continue;
    const QRgb ink = QColor::fromHsv(random->bounded(360), 200, 140).rgb();
    const int left = 6 + static_cast<int>(i) * glyphWidth;
    // A jitter of -3 to 3 puts the glyph's top between rows 3 and 9. Its 28 rows then end by row
    // 37 of 40.
    const int top = 6 + random->bounded(-3, 4);
    for (int row = 0; row < 7; ++row) {
      for (int column = 0; column < 5; ++column) {
        // Column 0 tests 0x10 and column 4 tests 0x01, so each row uses its five low bits. Every
        // set bit becomes a 4 x 4 block.
        if (!(kDigits[digit][row] & (0x10 >> column))) continue;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            const int x = left + column * scale + dx;
            const int y = top + row * scale + dy;
            // Keeps setPixel inside the image whatever the offsets.
            if (x >= 0 && x < width && y >= 0 && y < height) image.setPixel(x, y, ink);
          }
        }
      }
    }
  }
  return encode(image, "PNG");
}

}  // namespace MediaFactory
