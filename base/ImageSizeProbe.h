#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

// Finds the pixel size of a remote PNG, GIF or JPEG picture by asking only for the header bytes
// that hold it (an HTTP range request), and downloads the whole picture only when those bytes give
// no size, reading it only until its own header gives the size. Every operation is synchronous and
// blocks the calling thread (any thread) for up to two requests, each within the request time
// limit; nothing is reported but the size, which is zero when unknown. A size past what the
// picture decoder takes (kit::Image::isWithinDecodeBounds) is no size: no such picture can show.
// Requests go through the platform's HTTP client; pictures themselves are the image loader's.
class ImageSizeProbe {
public:
  // Pixels; both 0 means no size was found.
  struct Size {
    double width = 0;
    double height = 0;
    [[nodiscard]] bool isZero() const { return width == 0 && height == 0; }
    friend bool operator==(const Size& a, const Size& b) { return a.width == b.width && a.height == b.height; }
  };

  // A GET for the picture; the readers add their "Range" header to it.
  struct Request {
    static constexpr double kDefaultTimeoutInterval = 60;

    QUrl url;
    double timeoutInterval = kDefaultTimeoutInterval;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Asked now and then while the request runs (any thread); true stops it, with no bytes.
    std::function<bool()> cancelled;

    Request() = default;
    explicit Request(QUrl address) : url(std::move(address)) {}
    // A second value for a name (compared without case) replaces the first.
    void setValueForHTTPHeaderField(const QByteArray& value, const QByteArray& field);
    [[nodiscard]] QByteArray valueForHTTPHeaderField(const QByteArray& field) const;
  };

  ImageSizeProbe() = delete;

  // --- The probe ---
  // url: a QUrl, or its text; anything else (or text that is no valid http(s) address) gives the
  // zero size at once. The path's extension picks the reader ("png", "gif", else JPEG); a zero
  // answer from it leads to the whole download, decoded. `cancelled` (see Request) stops either
  // request, and the probe then sends no other.
  [[nodiscard]] static Size getImageSizeWithURL(const QVariant& url, const std::function<bool()>& cancelled = {});
  // Each sets its "Range" header on the request, sends it and reads the reply's bytes; zero for a
  // size past the picture bounds.
  [[nodiscard]] static Size getPNGImageSizeWithRequest(Request& request);
  [[nodiscard]] static Size getGIFImageSizeWithRequest(Request& request);
  [[nodiscard]] static Size getJPGImageSizeWithRequest(Request& request);

  // --- The header rules, on the bytes a reader received (offsets from the file's first byte) ---
  // Exactly 8 bytes (file offsets 16-23): big-endian width and height.
  [[nodiscard]] static Size pngSizeFromBytes(const QByteArray& bytes);
  // Exactly 4 bytes (file offsets 6-9): little-endian unsigned width and height.
  [[nodiscard]] static Size gifSizeFromBytes(const QByteArray& bytes);
  // The first bytes of a file with one or two 69-byte quantisation tables after a 20-byte start.
  [[nodiscard]] static Size jpgSizeFromBytes(const QByteArray& bytes);
  // The size of the picture the bytes hold, once they decoded (small: only that they do matters);
  // zero when they are no picture or there is no room to decode them.
  [[nodiscard]] static Size decodedImageSize(const QByteArray& data);
  // The size a whole PNG, GIF or JPEG file's own header gives, from the file's first bytes: none
  // while more bytes may still give it; the zero size once they never will (another format, a
  // header that is damaged or holds a zero field), when only decoding the whole file tells.
  [[nodiscard]] static std::optional<Size> fileHeaderSize(const QByteArray& fileStart);

  // --- Transport ---
  // Sends the request synchronously with kit::HttpClient (http and https only, redirects followed,
  // the request's time-out for a stall and the request time limit overall), reading at most a
  // picture's bound (kit::ImageLoader::kMaxDownloadBytes). The body of a successful (2xx) reply;
  // empty after a transport failure, a cancel, a larger body, a header line that holds a line
  // break (nothing is sent) or an error status, whose body is an error page and no picture.
  [[nodiscard]] static QByteArray sendSynchronousRequest(const Request& request);

  // The request's address when it is one the probe may fetch (absolute http or https), else none.
  [[nodiscard]] static QUrl fetchableUrl(const QVariant& url);

private:
  // sendSynchronousRequest, reading only until `enough` (when given) finds the bytes so far hold
  // the answer; those bytes are then the body.
  [[nodiscard]] static QByteArray fetch(const Request& request, const std::function<bool(const QByteArray&)>& enough);
  // The size, or zero when no picture of that size can be decoded.
  [[nodiscard]] static Size withinPictureBounds(const Size& size);
};
