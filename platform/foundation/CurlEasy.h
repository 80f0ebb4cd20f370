#pragma once

#include <QString>

#include <curl/curl.h>
#include <memory>

#include "platform/foundation/Curl.h"

// libcurl as every HTTP client of the app sets it up: the library loaded on first use (Curl.h),
// owning handles, and the options they all share. Handles exist only once the library is loaded.
namespace kit::curl {

struct EasyDeleter {
  void operator()(CURL* handle) const { kit::Curl::get()->easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
  void operator()(curl_slist* list) const { kit::Curl::get()->slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// A new easy handle after libcurl's one-time global set-up; empty when libcurl cannot make one.
[[nodiscard]] EasyHandle makeEasy();

// http and https only, no signals (handles run on workers), the request time limit in force
// (transport::requestTimeLimit()) on the whole exchange however its bytes move, and the platform's
// time-out: connecting, or an exchange that stalls, for that many seconds fails. No stall time-out
// for 0 or less; the overall limit still holds.
void setTransferDefaults(CURL* handle, long timeoutSeconds);

// The schemes a redirect from `url` may lead to: "https" only from an https address (a redirect
// must not take a request, its headers or its answer, off TLS), "http,https" from any other.
[[nodiscard]] const char* redirectProtocols(const QString& url);

}  // namespace kit::curl
