/*
 * Runs each load on a global-queue worker. fetch does a blocking libcurl GET into a byte buffer,
 * checks the final status and decodes the body, and any failure gives a default-constructed image.
 * The callback runs on that same worker, so callers that touch views must move to the main thread
 * themselves.
 */
#include "ui/PictureFetch.h"

#include <QByteArray>

#include <curl/curl.h>
#include <memory>

#include "platform/foundation/Dispatch.h"

namespace PictureFetch {

namespace {

constexpr qsizetype kMaxBytes = 16 * 1024 * 1024;
constexpr long kTimeoutSeconds = 30;

size_t append(char* data, size_t size, size_t count, void* target) {
  auto* body = static_cast<QByteArray*>(target);
  const size_t bytes = size * count;
  // Returning fewer bytes than offered makes libcurl abort with a write error, so a body crossing
  // 16 MiB fails the whole fetch instead of being cut short.
  if (body->size() + qsizetype(bytes) > kMaxBytes) return 0;  // stops the transfer
  body->append(data, qsizetype(bytes));
  return bytes;
}

kit::Image fetch(const QString& address) {
  const QByteArray url = address.toUtf8();
  // The prefix is checked on the raw bytes, so only lowercase schemes pass.
  if (!url.startsWith("http://") && !url.startsWith("https://")) return kit::Image();
  // curl_easy_cleanup frees the handle on every return.
  const std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return kit::Image();
  QByteArray body;
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
  // Both the first request and any redirect are limited to HTTP and HTTPS, which matches the
  // prefix check.
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
  // NOSIGNAL keeps libcurl from using signals for its timeouts, as it runs on a worker thread.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  // The limit covers the whole transfer, redirects included.
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, kTimeoutSeconds);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &append);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
  if (curl_easy_perform(curl.get()) != CURLE_OK) return kit::Image();
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  // After redirects this is the final response's code; a 404 body, for example, is dropped.
  if (status < 200 || status >= 300) return kit::Image();
  return kit::Image::fromData(body, 1.0);
}

}  // namespace

void load(const QString& address, std::function<void(const kit::Image& picture)> done) {
  kit::globalQueue().async([address, done = std::move(done)] {
    const kit::Image picture = fetch(address);
    // An empty callback is skipped, but the fetch still runs.
    if (done) done(picture);
  });
}

}  // namespace PictureFetch
