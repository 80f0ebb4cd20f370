#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include "platform/foundation/Error.h"

namespace kit {

// Synchronous HTTP GETs and POSTs (libcurl) for the platform's URL loading: image downloads, small
// JSON look-ups and requests to platform services. Blocks the calling thread, so it belongs on a worker (globalQueue or
// a serial queue), never on the main thread. Any thread; requests run in parallel.
class HttpClient {
public:
  // Transport failures: this domain, libcurl's result code and what the user is told
  // (transport::describe); libcurl's own message goes to the log.
  static inline const QString kErrorDomain = QStringLiteral("kit.http");
  // Codes of our own in that domain (libcurl's codes stay below 1000).
  enum ErrorCode : long { Cancelled = 1001, TooLarge = 1002, BadAddress = 1003 };

  // The platform's default time-out: connecting, or a stalled exchange, that lasts this long fails.
  static constexpr long kDefaultTimeoutSeconds = 60;
  // A body larger than this fails with TooLarge instead of filling memory.
  static constexpr qsizetype kDefaultMaxBodyBytes = 32 * 1024 * 1024;

  struct Options {
    long timeoutSeconds = kDefaultTimeoutSeconds;
    qsizetype maxBodyBytes = kDefaultMaxBodyBytes;
    // Asked now and then while the exchange runs; true stops it with Cancelled.
    std::function<bool()> cancelled;
  };

  struct Response {
    long status = 0;
    QByteArray body;
  };

  // GETs an http or https address, following redirects. Any HTTP status gives a response; a
  // transport failure, another scheme, a cancel or an oversized body give none, with *error set.
  [[nodiscard]] static std::optional<Response> get(const QString& url, const Options& options, Error* error = nullptr);
  [[nodiscard]] static std::optional<Response> get(const QString& url, Error* error = nullptr) {
    return get(url, Options(), error);
  }
  // POSTs the body with its content type, on the same terms as get (redirects are not followed).
  [[nodiscard]] static std::optional<Response> post(const QString& url, const QByteArray& body,
                                                    const QByteArray& contentType, const Options& options,
                                                    Error* error = nullptr);

private:
  struct Upload {
    QByteArray body;
    QByteArray contentType;
  };
  [[nodiscard]] static std::optional<Response> perform(const QString& url, const Upload* upload, const Options& options,
                                                       Error* error);
};

}  // namespace kit
