#include "base/ImageSizeProbe.h"

#include <QString>

#include <algorithm>
#include <curl/curl.h>
#include <memory>
#include <optional>

#include "platform/foundation/CurlEasy.h"
#include "platform/foundation/HttpClient.h"
#include "platform/graphics/Image.h"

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

// --- libcurl ---

size_t appendBody(char* data, size_t size, size_t count, void* target) {
  static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
  return size * count;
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

ImageSizeProbe::Size ImageSizeProbe::getImageSizeWithURL(const QVariant& url) {
  const QUrl address = fetchableUrl(url);
  if (address.isEmpty()) return {};

  Request request(address);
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
  // The header gave nothing: a server that ignores ranges, another layout, a failed request.
  return decodedImageSize(sendSynchronousRequest(Request(address)));
}

ImageSizeProbe::Size ImageSizeProbe::getPNGImageSizeWithRequest(Request& request) {
  request.setValueForHTTPHeaderField("bytes=16-23", "Range");
  return pngSizeFromBytes(sendSynchronousRequest(request));
}

ImageSizeProbe::Size ImageSizeProbe::getGIFImageSizeWithRequest(Request& request) {
  request.setValueForHTTPHeaderField("bytes=6-9", "Range");
  return gifSizeFromBytes(sendSynchronousRequest(request));
}

ImageSizeProbe::Size ImageSizeProbe::getJPGImageSizeWithRequest(Request& request) {
  request.setValueForHTTPHeaderField("bytes=0-209", "Range");
  return jpgSizeFromBytes(sendSynchronousRequest(request));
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

// --- Transport ---

QByteArray ImageSizeProbe::sendSynchronousRequest(const Request& request) {
  const QUrl address = fetchableUrl(request.url);
  if (address.isEmpty()) return {};
  const kit::curl::EasyHandle curl = kit::curl::makeEasy();
  if (!curl) return {};

  kit::curl::HeaderList headers;
  for (const auto& [field, value] : request.headers) {
    const QByteArray line = field + ": " + value;
    curl_slist* appended = kit::Curl::get()->slist_append(headers.get(), line.constData());
    if (!appended) return {};
    (void)headers.release();
    headers.reset(appended);
  }

  const QByteArray urlText = address.toEncoded();
  QByteArray body;
  CURL* handle = curl.get();
  kit::Curl::get()->easy_setopt(handle, CURLOPT_URL, urlText.constData());
  // The platform's time-out counts from the last data received, not from the start; none at all
  // for a request without one.
  kit::curl::setTransferDefaults(handle,
                                 request.timeoutInterval > 0 ? std::max(1L, long(request.timeoutInterval)) : 0L);
  // However the data moves, the whole exchange has the platform's overall bound, and a crawl
  // counts as a stall.
  kit::Curl::get()->easy_setopt(handle, CURLOPT_TIMEOUT, kit::HttpClient::kDefaultTotalSeconds);
  if (request.timeoutInterval > 0) {
    kit::Curl::get()->easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, kit::HttpClient::kLowSpeedBytesPerSecond);
  }
  kit::Curl::get()->easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR,
                                kit::curl::redirectProtocols(QString::fromLatin1(urlText)));
  kit::Curl::get()->easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  kit::Curl::get()->easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
  kit::Curl::get()->easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  kit::Curl::get()->easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  kit::Curl::get()->easy_setopt(handle, CURLOPT_WRITEFUNCTION, &appendBody);
  kit::Curl::get()->easy_setopt(handle, CURLOPT_WRITEDATA, &body);

  if (kit::Curl::get()->easy_perform(handle) != CURLE_OK) return {};
  long status = 0;
  kit::Curl::get()->easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  // An error page is no picture: its few bytes must not be read as a width and height.
  if (status < 200 || status > 299) return {};
  return body;
}
