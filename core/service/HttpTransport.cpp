#include "core/service/HttpTransport.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/CurlEasy.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/TransportFailure.h"

namespace {

using kit::curl::EasyHandle;
using kit::curl::HeaderList;

struct MimeDeleter {
  void operator()(curl_mime* mime) const { kit::Curl::get()->mime_free(mime); }
};
using MimeForm = std::unique_ptr<curl_mime, MimeDeleter>;

// Idle easy handles; each keeps its connection cache, so a request taken from here usually goes out
// on an open connection. Bounded, so a burst of parallel requests does not hold sockets forever.
class HandlePool {
public:
  static HandlePool& shared() {
    static kit::NoDestructor<HandlePool> pool;  // workers may hand handles back while the process exits
    return *pool;
  }

  EasyHandle take() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        EasyHandle handle = std::move(idle_.back());
        idle_.pop_back();
        return handle;
      }
    }
    return kit::curl::makeEasy();
  }

  void clear() {
    std::vector<EasyHandle> idle;
    {
      std::lock_guard lock(mutex_);
      idle.swap(idle_);
    }
  }

  void give(EasyHandle handle) {
    std::lock_guard lock(mutex_);
    if (idle_.size() < kMaxIdle) idle_.push_back(std::move(handle));
  }

private:
  static constexpr size_t kMaxIdle = 8;
  std::mutex mutex_;
  std::vector<EasyHandle> idle_;
};

// Where a reply's bytes go while it arrives.
struct ReplyBody {
  QByteArray bytes;
  // The reply went past HttpTransport::kMaxReplyBytes and was cut off.
  bool tooLarge = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* target) {
  auto* body = static_cast<ReplyBody*>(target);
  const size_t length = size * count;
  if (body->bytes.size() + qsizetype(length) > HttpTransport::kMaxReplyBytes) {
    body->tooLarge = true;
    return 0;  // ends the transfer
  }
  body->bytes.append(data, qsizetype(length));
  return length;
}

// The user reads the failure as the phone words it; libcurl's message goes to the log.
kit::Error transportError(CURLcode code, const char* buffer, long osErrno = 0) {
  QString message = QString::fromUtf8(buffer);
  if (message.isEmpty() && kit::Curl::get()) message = QString::fromUtf8(kit::Curl::get()->easy_strerror(code));
  kit::log(
      QStringLiteral("transport: POST failed: %1 (libcurl %2, errno %3)").arg(message).arg(long(code)).arg(osErrno));
  return kit::Error(HttpTransport::kErrorDomain, long(code), kit::transport::describe(code, osErrno));
}

// Settings shared by both kinds of POST; the caller adds the body.
void prepare(CURL* curl, const QByteArray& url, ReplyBody* body, char* errorBuffer) {
  kit::Curl::get()->easy_setopt(curl, CURLOPT_URL, url.constData());
  kit::curl::setTransferDefaults(curl, HttpTransport::kDefaultTimeoutSeconds);
  // A reply whose announced length is past the bound ends before its body is read.
  kit::Curl::get()->easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(HttpTransport::kMaxReplyBytes));
  kit::Curl::get()->easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendBody);
  kit::Curl::get()->easy_setopt(curl, CURLOPT_WRITEDATA, body);
  kit::Curl::get()->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  errorBuffer[0] = '\0';
}

std::optional<HttpTransport::Response> perform(CURL* curl, ReplyBody* body, const char* errorBuffer,
                                               kit::Error* error) {
  const CURLcode code = kit::Curl::get()->easy_perform(curl);
  if (body->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    kit::log(
        QStringLiteral("transport: POST failed: the reply is larger than %1 bytes").arg(HttpTransport::kMaxReplyBytes));
    if (error)
      *error =
          kit::Error(HttpTransport::kErrorDomain, long(CURLE_FILESIZE_EXCEEDED), HttpTransport::kReplyTooLargeText);
    return std::nullopt;
  }
  if (code != CURLE_OK) {
    long osErrno = 0;
    kit::Curl::get()->easy_getinfo(curl, CURLINFO_OS_ERRNO, &osErrno);
    const kit::Error failure = transportError(code, errorBuffer, osErrno);
    if (error) *error = failure;
    return std::nullopt;
  }
  HttpTransport::Response response;
  kit::Curl::get()->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  response.body = std::move(body->bytes);
  return response;
}

// Back to the pool once the caller's headers and form are gone. A handle whose exchange broke may
// hold a half-used connection, so it is dropped instead.
void release(EasyHandle handle, bool succeeded) {
  if (!succeeded) return;
  kit::Curl::get()->easy_reset(handle.get());
  HandlePool::shared().give(std::move(handle));
}

}  // namespace

std::optional<HttpTransport::Response> HttpTransport::post(const QString& url, const QByteArray& body,
                                                           kit::Error* error) {
  EasyHandle handle = HandlePool::shared().take();
  if (!handle) {
    if (error) *error = transportError(CURLE_FAILED_INIT, "");
    return std::nullopt;
  }
  const QByteArray urlBytes = url.toUtf8();
  ReplyBody received;
  char errorBuffer[CURL_ERROR_SIZE];
  prepare(handle.get(), urlBytes, &received, errorBuffer);

  // libcurl would otherwise add "Content-Type: application/x-www-form-urlencoded" and, for larger
  // bodies, "Expect: 100-continue", which costs a round trip.
  curl_slist* raw = kit::Curl::get()->slist_append(nullptr, "Content-Type: text/xml");
  raw = kit::Curl::get()->slist_append(raw, "Expect:");
  HeaderList headers(raw);
  kit::Curl::get()->easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());
  kit::Curl::get()->easy_setopt(handle.get(), CURLOPT_POST, 1L);
  kit::Curl::get()->easy_setopt(handle.get(), CURLOPT_POSTFIELDS, body.constData());
  kit::Curl::get()->easy_setopt(handle.get(), CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
  auto response = perform(handle.get(), &received, errorBuffer, error);
  headers.reset();
  release(std::move(handle), response.has_value());
  return response;
}

std::optional<HttpTransport::Response> HttpTransport::postForm(const QString& url, const QString& partName,
                                                               const QByteArray& partBody, kit::Error* error) {
  EasyHandle handle = HandlePool::shared().take();
  if (!handle) {
    if (error) *error = transportError(CURLE_FAILED_INIT, "");
    return std::nullopt;
  }
  const QByteArray urlBytes = url.toUtf8();
  ReplyBody received;
  char errorBuffer[CURL_ERROR_SIZE];
  prepare(handle.get(), urlBytes, &received, errorBuffer);

  MimeForm form(kit::Curl::get()->mime_init(handle.get()));
  curl_mimepart* part = kit::Curl::get()->mime_addpart(form.get());
  const QByteArray name = partName.toUtf8();
  kit::Curl::get()->mime_name(part, name.constData());
  kit::Curl::get()->mime_data(part, partBody.constData(), size_t(partBody.size()));
  HeaderList headers(kit::Curl::get()->slist_append(nullptr, "Expect:"));
  kit::Curl::get()->easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());
  kit::Curl::get()->easy_setopt(handle.get(), CURLOPT_MIMEPOST, form.get());
  auto response = perform(handle.get(), &received, errorBuffer, error);
  kit::Curl::get()->easy_setopt(handle.get(), CURLOPT_MIMEPOST, nullptr);
  form.reset();
  headers.reset();
  release(std::move(handle), response.has_value());
  return response;
}

void HttpTransport::closeIdleConnections() { HandlePool::shared().clear(); }
