/*
 * Runs one blocking libcurl exchange for get and post. perform checks the address and an early
 * cancel, then builds the header list and sets the transfer options. It points the write and
 * progress callbacks at an Exchange on its stack and calls easy_perform. The callbacks stop a
 * transfer by returning a stop value and record why in the Exchange flags. perform then reads
 * those flags in a fixed order and turns the outcome into an Error in kErrorDomain or a Response.
 */
#include "platform/foundation/HttpClient.h"

#include <QList>
#include <QUrl>

#include <algorithm>
#include <memory>

#include "platform/foundation/CurlEasy.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TransportFailure.h"

namespace kit {

namespace {

// What the write and progress callbacks share with the request.
struct Exchange {
  // Bytes received so far; on success they are moved into the Response.
  QByteArray body;
  qsizetype maxBodyBytes = 0;
  bool tooLarge = false;
  // These point at the caller's Options functions, which outlive perform and hence the Exchange.
  // An empty std::function tests false, so an unset hook is skipped.
  const std::function<bool(qsizetype)>* mayHold = nullptr;
  bool refused = false;
  const std::function<bool()>* cancelled = nullptr;
  bool wasCancelled = false;
  const std::function<bool(const QByteArray&)>* enough = nullptr;
  // Stopped because the body so far was enough.
  bool complete = false;
};

// The libcurl write callback; each call delivers size * count bytes. The size limit is checked
// before mayHold, so mayHold only sees sizes within it. Example: maxBodyBytes 100, body 90, chunk
// 20 gives 110 > 100, so tooLarge is set and 0 is returned.
size_t appendBody(char* data, size_t size, size_t count, void* target) {
  auto* exchange = static_cast<Exchange*>(target);
  const size_t bytes = size * count;
  if (exchange->body.size() + qsizetype(bytes) > exchange->maxBodyBytes) {
    exchange->tooLarge = true;
    return 0;  // libcurl stops with a write error
  }
  if (*exchange->mayHold && !(*exchange->mayHold)(exchange->body.size() + qsizetype(bytes))) {
    exchange->refused = true;
    return 0;
  }
  exchange->body.append(data, qsizetype(bytes));
  // enough is asked after the append, so the chunk that satisfied it stays in the body.
  if (*exchange->enough && (*exchange->enough)(exchange->body)) {
    exchange->complete = true;
    return 0;  // libcurl stops with a write error, which here is the end of the reading
  }
  return bytes;
}

// The libcurl transfer-info callback; the transfer counts are ignored. A nonzero return makes
// easy_perform fail, and wasCancelled tells perform that a cancel caused it.
int progress(void* target, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* exchange = static_cast<Exchange*>(target);
  if (exchange->cancelled && *exchange->cancelled && (*exchange->cancelled)()) {
    exchange->wasCancelled = true;
    return 1;  // aborts the transfer
  }
  return 0;
}

bool isHttpAddress(const QString& url) {
  const QUrl parsed(url);
  const QString scheme = parsed.scheme().toLower();
  return parsed.isValid() && !parsed.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace

std::optional<HttpClient::Response> HttpClient::get(const QString& url, const Options& options, Error* error) {
  return perform(url, nullptr, options, error);
}

std::optional<HttpClient::Response> HttpClient::post(const QString& url, const QByteArray& body,
                                                     const QByteArray& contentType, const Options& options,
                                                     Error* error) {
  const Upload upload{body, contentType};
  return perform(url, &upload, options, error);
}

bool HttpClient::isSafeHeaderLine(const QByteArray& line) {
  return !line.contains('\r') && !line.contains('\n') && !line.contains('\0');
}

std::optional<HttpClient::Response> HttpClient::perform(const QString& url, const Upload* upload,
                                                        const Options& options, Error* error) {
  // The user is told what failed in words of the phone; the technical text goes to the log.
  auto fail = [error, &url](long code, const QString& text, const QString& technical) -> std::optional<Response> {
    if (!technical.isEmpty()) log(QStringLiteral("http: %1 failed: %2").arg(url, technical));
    if (error) *error = Error(kErrorDomain, code, text);
    return std::nullopt;
  };
  if (!isHttpAddress(url)) {
    return fail(BadAddress, transport::userText(transport::Failure::BadAddress),
                QStringLiteral("not an http or https address"));
  }
  const QString cancelled = transport::userText(transport::Failure::Cancelled);
  // Checked before a handle exists, so a request cancelled up front costs no network work.
  if (options.cancelled && options.cancelled()) return fail(Cancelled, cancelled, {});

  const curl::EasyHandle handle = curl::makeEasy();
  if (!handle) {
    return fail(CURLE_FAILED_INIT, transport::describe(CURLE_FAILED_INIT), QStringLiteral("libcurl is not available"));
  }
  CURL* curl = handle.get();

  Exchange exchange;
  exchange.maxBodyBytes = options.maxBodyBytes;
  exchange.cancelled = &options.cancelled;
  exchange.mayHold = &options.mayHold;
  exchange.enough = &options.enough;
  // Cleared so that an empty text after the transfer means libcurl wrote no message.
  char errorBuffer[CURL_ERROR_SIZE];
  errorBuffer[0] = '\0';
  const QByteArray address = url.toUtf8();

  kit::Curl::get()->easy_setopt(curl, CURLOPT_URL, address.constData());
  curl::setTransferDefaults(curl, options.timeoutSeconds);
  if (options.timeoutSeconds > 0) {
    kit::Curl::get()->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
  }
  if (options.timeLimit) {
    // A negative limit is clamped to 0, which libcurl treats as no overall time-out.
    kit::Curl::get()->easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(std::max<qint64>(0, options.timeLimit->count())));
  }
  kit::Curl::get()->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, curl::redirectProtocols(url));
  curl::HeaderList headers;
  QList<QByteArray> lines;
  // The Content-Type line goes ahead of the caller's own lines.
  if (upload) lines << "Content-Type: " + upload->contentType;
  for (const QByteArray& line : options.headers) {
    // One unsafe line rejects the whole request before anything is sent.
    if (!isSafeHeaderLine(line)) {
      return fail(BadAddress, transport::userText(transport::Failure::BadAddress),
                  QStringLiteral("a header line holds a line break"));
    }
    lines << line;
  }
  for (const QByteArray& line : lines) {
    // On failure slist_append returns null and leaves the old list as it was, still owned by
    // headers.
    curl_slist* appended = kit::Curl::get()->slist_append(headers.get(), line.constData());
    if (!appended) {
      return fail(CURLE_OUT_OF_MEMORY, transport::describe(CURLE_OUT_OF_MEMORY), QStringLiteral("out of memory"));
    }
    (void)headers.release();
    headers.reset(appended);
  }
  if (headers) kit::Curl::get()->easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  if (upload) {
    // libcurl reads the body in place, so upload must stay alive until easy_perform returns; it
    // does, because it lives in the caller's frame.
    kit::Curl::get()->easy_setopt(curl, CURLOPT_POSTFIELDS, upload->body.constData());
    kit::Curl::get()->easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(upload->body.size()));
  } else {
    // Only GETs follow redirects.
    kit::Curl::get()->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  }
  kit::Curl::get()->easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  // An empty string makes libcurl offer every encoding it supports and decode the body.
  kit::Curl::get()->easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  kit::Curl::get()->easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendBody);
  kit::Curl::get()->easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
  kit::Curl::get()->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &progress);
  kit::Curl::get()->easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
  // Without this the progress callback never runs, and cancel could not stop a running transfer.
  kit::Curl::get()->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  kit::Curl::get()->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

  const CURLcode code = kit::Curl::get()->easy_perform(curl);
  // Checked first, because an aborted transfer also returns a libcurl error code.
  if (exchange.wasCancelled) return fail(Cancelled, cancelled, {});
  if (exchange.tooLarge) {
    return fail(TooLarge, transport::userText(transport::Failure::TooLarge),
                QStringLiteral("the reply is larger than %1 bytes").arg(options.maxBodyBytes));
  }
  if (exchange.refused) {
    return fail(Refused, transport::userText(transport::Failure::TooLarge),
                QStringLiteral("the reader had no room for more than %1 bytes").arg(exchange.body.size()));
  }
  // complete means enough stopped the reading through a write error, which counts as success here.
  if (code != CURLE_OK && !exchange.complete) {
    QString message = QString::fromUtf8(errorBuffer);
    if (message.isEmpty()) message = QString::fromUtf8(kit::Curl::get()->easy_strerror(code));
    long osErrno = 0;
    kit::Curl::get()->easy_getinfo(curl, CURLINFO_OS_ERRNO, &osErrno);
    return fail(long(code), transport::describe(code, osErrno),
                QStringLiteral("%1 (libcurl %2, errno %3)")
                    .arg(message, QString::number(long(code)), QString::number(osErrno)));
  }
  Response response;
  // Any HTTP status, 404 or 500 included, yields a Response; only transport failures give none.
  kit::Curl::get()->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  response.body = std::move(exchange.body);
  return response;
}

}  // namespace kit
