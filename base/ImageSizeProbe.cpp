#include "base/ImageSizeProbe.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <optional>

#include "platform/foundation/HttpClient.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageLoader.h"

namespace {

// --- Byte reading that never looks past what came back ---

// The byte at index, or none when the reply is shorter.
std::optional<unsigned> byteAt(const QByteArray& bytes, qsizetype index) {
  if (index < 0 || index >= bytes.size()) return std::nullopt;
  return static_cast<unsigned char>(bytes.at(index));
}

// Most significant byte first, count bytes from index; none when any of them is missing.
std::optional<double> bigEndian(const QByteArray& bytes, qsizetype index, int count) {
  quint64 value = 0;
  for (int i = 0; i < count; ++i) {
    const auto byte = byteAt(bytes, index + i);
    if (!byte) return std::nullopt;
    value = (value << 8) | *byte;
  }
  return static_cast<double>(value);
}

std::optional<double> littleEndian16(const QByteArray& bytes, qsizetype index) {
  const auto low = byteAt(bytes, index);
  const auto high = byteAt(bytes, index + 1);
  if (!low || !high) return std::nullopt;
  return static_cast<double>(*low + 256u * *high);
}

// JPEG height and width from a frame header whose height field sits at heightOffset.
ImageSizeProbe::Size jpgFrameSize(const QByteArray& bytes, qsizetype heightOffset) {
  const auto height = bigEndian(bytes, heightOffset, 2);
  const auto width = bigEndian(bytes, heightOffset + 2, 2);
  if (!height || !width) return {};
  return {*width, *height};
}

// Whether the file's first bytes agree with the signature as far as both go.
bool startsAs(const QByteArray& bytes, QByteArrayView signature) {
  return bytes.startsWith(signature.first(std::min(bytes.size(), signature.size())));
}

// --- Reading ---

// True once the bytes read so far hold all a reader needs.
using Enough = std::function<bool(const QByteArray& bytes)>;

// A reader whose rule gives the same answer for any reply of at least `bytes` bytes.
Enough atLeast(qsizetype bytes) {
  return [bytes](const QByteArray& body) { return body.size() >= bytes; };
}

bool isHttpScheme(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The last path component's extension, lower-cased ("" when it has none).
QString pathExtension(const QUrl& url) {
  const QString path = url.path(QUrl::FullyDecoded);
  const QString last = path.section(QLatin1Char('/'), -1);
  const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
  if (dot <= 0 || dot == last.size() - 1) return {};
  return last.mid(dot + 1).toLower();
}

}  // namespace

// --- Request ---

void ImageSizeProbe::Request::setValueForHTTPHeaderField(const QByteArray& value, const QByteArray& field) {
  for (auto& header : headers) {
    if (header.first.compare(field, Qt::CaseInsensitive) == 0) {
      header.second = value;
      return;
    }
  }
  headers.append({field, value});
}

QByteArray ImageSizeProbe::Request::valueForHTTPHeaderField(const QByteArray& field) const {
  for (const auto& header : headers) {
    if (header.first.compare(field, Qt::CaseInsensitive) == 0) return header.second;
  }
  return {};
}

// --- The probe ---

QUrl ImageSizeProbe::fetchableUrl(const QVariant& url) {
  QUrl address;
  if (url.typeId() == QMetaType::QUrl) {
    address = url.toUrl();
  } else if (url.typeId() == QMetaType::QString) {
    address = QUrl(url.toString(), QUrl::StrictMode);
  } else {
    return {};
  }
  // Addresses come from server data: only web addresses are fetched, never local files or other
  // protocols the transport happens to know.
  if (!address.isValid() || address.isRelative() || !isHttpScheme(address) || address.host().isEmpty()) return {};
  return address;
}

ImageSizeProbe::Size ImageSizeProbe::getImageSizeWithURL(const QVariant& url, const std::function<bool()>& cancelled) {
  const QUrl address = fetchableUrl(url);
  if (address.isEmpty()) return {};

  Request request(address);
  request.cancelled = cancelled;
  const QString extension = pathExtension(address);
  Size size;
  if (extension == QLatin1String("png")) {
    size = getPNGImageSizeWithRequest(request);
  } else if (extension == QLatin1String("gif")) {
    size = getGIFImageSizeWithRequest(request);
  } else {
    size = getJPGImageSizeWithRequest(request);
  }
  if (!size.isZero()) return size;
  if (cancelled && cancelled()) return {};
  // The header gave nothing: a server that ignores ranges, another layout, a failed request. The
  // whole file is read only until its own header gives the size (a server may send without end);
  // the header is looked at again each time the bytes have doubled, so that a header spread over
  // many pieces costs no more than reading them.
  std::optional<Size> fromHeader;
  qsizetype nextLook = 0;
  Request plain(address);
  plain.cancelled = cancelled;
  const QByteArray whole = fetch(plain, [&fromHeader, &nextLook](const QByteArray& bytes) {
    if (fromHeader || bytes.size() < nextLook) return false;
    nextLook = 2 * bytes.size();
    fromHeader = fileHeaderSize(bytes);
    return fromHeader && !fromHeader->isZero();
  });
  if (whole.isEmpty()) return {};
  // What the header declares is the answer; a size past the bounds the decoder would refuse from
  // that same header, so the rest of the file is not worth reading.
  if (fromHeader && !fromHeader->isZero()) return withinPictureBounds(*fromHeader);
  return decodedImageSize(whole);
}

// Each reader stops reading once the reply is longer than its rule accepts or long enough for it:
// a server that ignores the range may send a whole file, or one without end.
ImageSizeProbe::Size ImageSizeProbe::getPNGImageSizeWithRequest(Request& request) {
  request.setValueForHTTPHeaderField("bytes=16-23", "Range");
  return withinPictureBounds(pngSizeFromBytes(fetch(request, atLeast(9))));
}

ImageSizeProbe::Size ImageSizeProbe::getGIFImageSizeWithRequest(Request& request) {
  request.setValueForHTTPHeaderField("bytes=6-9", "Range");
  return withinPictureBounds(gifSizeFromBytes(fetch(request, atLeast(5))));
}

ImageSizeProbe::Size ImageSizeProbe::getJPGImageSizeWithRequest(Request& request) {
  request.setValueForHTTPHeaderField("bytes=0-209", "Range");
  return withinPictureBounds(jpgSizeFromBytes(fetch(request, atLeast(210))));
}

ImageSizeProbe::Size ImageSizeProbe::withinPictureBounds(const Size& size) {
  // Laid out at its proportions, a picture of 1 x 2^31 - 1 pixels would reach far off the screen.
  return kit::Image::isWithinDecodeBounds(size.width, size.height) ? size : Size{};
}

// --- Header rules ---

ImageSizeProbe::Size ImageSizeProbe::pngSizeFromBytes(const QByteArray& bytes) {
  if (bytes.size() != 8) return {};
  return {*bigEndian(bytes, 0, 4), *bigEndian(bytes, 4, 4)};
}

ImageSizeProbe::Size ImageSizeProbe::gifSizeFromBytes(const QByteArray& bytes) {
  if (bytes.size() != 4) return {};
  return {*littleEndian16(bytes, 0), *littleEndian16(bytes, 2)};
}

ImageSizeProbe::Size ImageSizeProbe::jpgSizeFromBytes(const QByteArray& bytes) {
  const qsizetype n = bytes.size();
  if (n <= 88) return {};
  // A short file whose range was honoured: one quantisation table, the frame header at 89. From 89
  // to 97 bytes the fields are not all there, and the answer is zero (then the whole download).
  if (n <= 209) return jpgFrameSize(bytes, 94);
  // The whole 210 bytes, or a server that ignored the range: a quantisation table must follow the
  // 20-byte start, and a second one at 89 moves the frame header to 158.
  if (byteAt(bytes, 21) != 0xDBu) return {};
  if (byteAt(bytes, 90) == 0xDBu) return jpgFrameSize(bytes, 163);
  return jpgFrameSize(bytes, 94);
}

ImageSizeProbe::Size ImageSizeProbe::decodedImageSize(const QByteArray& data) {
  if (data.isEmpty()) return {};
  // Decoded only to know that it is a picture: small, and the size is the one the picture declares.
  kit::DecodeLimits limits;
  limits.mostPixels = QSize(64, 64);
  const kit::DecodedImage decoded = kit::Image::decode(data, 1.0, limits);
  if (decoded.image.isNull()) return {};
  return {static_cast<double>(decoded.sourcePixels.width()), static_cast<double>(decoded.sourcePixels.height())};
}

std::optional<ImageSizeProbe::Size> ImageSizeProbe::fileHeaderSize(const QByteArray& bytes) {
  const qsizetype n = bytes.size();
  const auto sized = [](std::optional<double> width, std::optional<double> height) -> Size {
    return *width > 0 && *height > 0 ? Size{*width, *height} : Size{};
  };
  // PNG: the signature, then the image header chunk ("IHDR") with the big-endian width and height.
  if (startsAs(bytes, "\x89PNG\r\n\x1a\n")) {
    if (n < 24) return std::nullopt;
    if (bytes.mid(12, 4) != "IHDR") return Size{};
    const double width = *bigEndian(bytes, 16, 4), height = *bigEndian(bytes, 20, 4);
    // Past 2^31 - 1 no PNG is valid.
    if (width > 0x7FFFFFFF || height > 0x7FFFFFFF) return Size{};
    return sized(width, height);
  }
  // GIF: the logical screen's little-endian width and height.
  if (startsAs(bytes, "GIF87a") || startsAs(bytes, "GIF89a")) {
    if (n < 10) return std::nullopt;
    return sized(littleEndian16(bytes, 6), littleEndian16(bytes, 8));
  }
  if (!startsAs(bytes, "\xFF\xD8")) return Size{};
  // JPEG: segment after segment up to the first frame header, which holds the height and width.
  qsizetype at = 2;
  for (;;) {
    if (at >= n) return std::nullopt;
    if (byteAt(bytes, at) != 0xFFu) return Size{};
    while (at < n && byteAt(bytes, at) == 0xFFu) ++at;  // fill bytes before a marker
    if (at >= n) return std::nullopt;
    const unsigned marker = *byteAt(bytes, at++);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // markers without a segment
    // A stuffed byte, a second start, the end or the scan before any frame header: the header
    // gives no size.
    if (marker == 0x00 || marker == 0xD8 || marker == 0xD9 || marker == 0xDA) return Size{};
    const auto length = bigEndian(bytes, at, 2);
    if (!length) return std::nullopt;
    if (*length < 2) return Size{};
    // Frame headers: C0-CF but for C4 (Huffman tables), C8 (reserved) and CC (arithmetic coding).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (n < at + 7) return std::nullopt;
      return sized(bigEndian(bytes, at + 5, 2), bigEndian(bytes, at + 3, 2));
    }
    at += qsizetype(*length);
  }
}

// --- Transport ---

QByteArray ImageSizeProbe::sendSynchronousRequest(const Request& request) { return fetch(request, {}); }

QByteArray ImageSizeProbe::fetch(const Request& request, const std::function<bool(const QByteArray&)>& enough) {
  const QUrl address = fetchableUrl(request.url);
  if (address.isEmpty()) return {};
  kit::HttpClient::Options options;
  // The platform's time-out counts from the last data received, not from the start (none for a
  // request without one), and a crawl counts as a stall; the whole exchange has the request time
  // limit however its bytes move.
  options.timeoutSeconds = request.timeoutInterval > 0 ? std::max(1L, long(request.timeoutInterval)) : 0L;
  options.maxBodyBytes = kit::ImageLoader::kMaxDownloadBytes;
  options.cancelled = request.cancelled;
  options.enough = enough;
  for (const auto& [field, value] : request.headers) options.headers.push_back(field + ": " + value);
  const auto response = kit::HttpClient::get(QString::fromLatin1(address.toEncoded()), options);
  // An error page is no picture: its few bytes must not be read as a width and height.
  if (!response || response->status < 200 || response->status > 299) return {};
  return response->body;
}
