/*
 * Creates easy handles and applies the options every request shares. makeEasy gives an empty
 * handle when libcurl cannot load or make one. setTransferDefaults always sets protocols, no
 * signals and the overall limit, and adds the connect and stall limits only for a positive
 * `timeoutSeconds`.
 */
#include "platform/foundation/CurlEasy.h"

#include "platform/foundation/RequestTimeLimit.h"

namespace kit::curl {

EasyHandle makeEasy() {
  // Loads libcurl and sets it up the first time.
  const Curl* library = Curl::get();
  return EasyHandle(library ? library->easy_init() : nullptr);
}

void setTransferDefaults(CURL* handle, long timeoutSeconds) {
  kit::Curl::get()->easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  kit::Curl::get()->easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  kit::Curl::get()->easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(transport::requestTimeLimit().count()));
  if (timeoutSeconds <= 0) return;
  kit::Curl::get()->easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, timeoutSeconds);
  // A transfer running below 1 byte per second for `timeoutSeconds` fails as stalled.
  kit::Curl::get()->easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  kit::Curl::get()->easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, timeoutSeconds);
}

const char* redirectProtocols(const QString& url) {
  return url.trimmed().startsWith(QLatin1String("https:"), Qt::CaseInsensitive) ? "https" : "http,https";
}

}  // namespace kit::curl
