#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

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
  enum ErrorCode : long { Cancelled = 1001, TooLarge = 1002, BadAddress = 1003, Refused = 1004 };

  // The platform's default time-out: connecting, or an exchange that stalls or crawls (below
  // kLowSpeedBytesPerSecond), that lasts this long fails. However it moves, a whole exchange has
  // the request time limit (transport::requestTimeLimit()).
  static constexpr long kDefaultTimeoutSeconds = 60;
  // Slower than this for timeoutSeconds counts as stalled: a peer that sends a byte now and then
  // cannot hold a worker for ever.
  static constexpr long kLowSpeedBytesPerSecond = 64;
  // A body larger than this fails with TooLarge instead of filling memory.
  static constexpr qsizetype kDefaultMaxBodyBytes = 32 * 1024 * 1024;

  struct Options {
    long timeoutSeconds = kDefaultTimeoutSeconds;
    // The whole exchange's limit: none given, the request time limit in force when it starts;
    // zero or less, no limit.
    std::optional<std::chrono::milliseconds> timeLimit;
    qsizetype maxBodyBytes = kDefaultMaxBodyBytes;
    // Asked now and then while the exchange runs; true stops it with Cancelled.
    std::function<bool()> cancelled;
    // Asked before the body grows, with the bytes it would then hold; false stops the exchange
    // with Refused (a reader whose memory has no room for more).
    std::function<bool(qsizetype bodyBytes)> mayHold;
    // Asked with the whole body so far each time more of it arrives (within maxBodyBytes); true
    // stops the reading there, and the exchange succeeds with the body that came: for a caller
    // that needs only a file's first bytes, however much the peer would send.
    std::function<bool(const QByteArray& body)> enough;
    // Header lines of the caller's own ("Name: value").
    std::vector<QByteArray> headers;
  };

  struct Response {
    long status = 0;
    QByteArray body;
  };

  // GETs an http or https address, following redirects (never from https to http). Any HTTP status gives a response; a
  // transport failure, another scheme, a cancel or an oversized body give none, with *error set.
  [[nodiscard]] static std::optional<Response> get(const QString& url, const Options& options, Error* error = nullptr);
  [[nodiscard]] static std::optional<Response> get(const QString& url, Error* error = nullptr) {
    return get(url, Options(), error);
  }
  // POSTs the body with its content type, on the same terms as get (redirects are not followed).
  [[nodiscard]] static std::optional<Response> post(const QString& url, const QByteArray& body,
                                                    const QByteArray& contentType, const Options& options,
                                                    Error* error = nullptr);

  // Whether a header line ("Name: value") may go out as it is: a line break would smuggle in a
  // header (or a request) of its own, and a NUL would end the line early.
  [[nodiscard]] static bool isSafeHeaderLine(const QByteArray& line);

private:
  struct Upload {
    QByteArray body;
    QByteArray contentType;
  };
  [[nodiscard]] static std::optional<Response> perform(const QString& url, const Upload* upload, const Options& options,
                                                       Error* error);
};

}  // namespace kit
