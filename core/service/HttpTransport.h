#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "platform/foundation/Error.h"
#include "platform/foundation/TransportFailure.h"

// Synchronous HTTP POSTs over libcurl, sent from the server client's workers. Easy handles are
// pooled, so that consecutive requests to one server reuse their connection.
class HttpTransport {
public:
  // Transport failures carry this domain, libcurl's result code and what the user is told
  // (kit::transport::describe); libcurl's own message goes to the log.
  static inline const QString kErrorDomain = QStringLiteral("CurlError");
  // The platform's default request time-out: a connection attempt or a stalled exchange that lasts
  // this long fails. However its reply moves, a whole exchange that lasts the request time limit
  // (kit::transport::requestTimeLimit()) fails as timed out (libcurl's code 28).
  static constexpr long kDefaultTimeoutSeconds = 60;
  // Replies are read up to this size; a larger one fails with libcurl's code 63 ("maximum file
  // size exceeded") and kReplyTooLargeText, whether its length was announced or not.
  static constexpr qsizetype kMaxReplyBytes = 16 * 1024 * 1024;
  static inline const QString kReplyTooLargeText = kit::transport::userText(kit::transport::Failure::TooLarge);

  struct Response {
    long status = 0;
    QByteArray body;
  };

  // POSTs the bytes with "Content-Type: text/xml" and no other header of ours. Any HTTP status
  // gives a response; only a transport failure (a reply past kMaxReplyBytes included) gives none,
  // with *error set.
  [[nodiscard]] static std::optional<Response> post(const QString& url, const QByteArray& body,
                                                    kit::Error* error = nullptr);

  // POSTs a multipart form with one text part of the given name and no file name.
  [[nodiscard]] static std::optional<Response> postForm(const QString& url, const QString& partName,
                                                        const QByteArray& partBody, kit::Error* error = nullptr);

  // Closes the connections kept open for reuse (the server changed, or a test stops its server,
  // which would otherwise wait for them to idle out). Requests in flight are not touched.
  static void closeIdleConnections();
};
