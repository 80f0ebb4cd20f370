#pragma once

#include <chrono>
#include <curl/curl.h>

namespace kit {

// libcurl, loaded when a request first needs it. Programs do not link it: a start-up that has
// sent nothing yet does not wait for it and the dozen libraries it brings (TLS, Kerberos, LDAP,
// SSH, ...). The functions are libcurl's own; its global set-up is done once, at loading.
struct Curl {
  CURL* (*easy_init)() = nullptr;
  void (*easy_cleanup)(CURL* handle) = nullptr;
  void (*easy_reset)(CURL* handle) = nullptr;
  CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...) = nullptr;
  CURLcode (*easy_perform)(CURL* handle) = nullptr;
  CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...) = nullptr;
  const char* (*easy_strerror)(CURLcode code) = nullptr;
  curl_slist* (*slist_append)(curl_slist* list, const char* text) = nullptr;
  void (*slist_free_all)(curl_slist* list) = nullptr;
  curl_mime* (*mime_init)(CURL* handle) = nullptr;
  void (*mime_free)(curl_mime* mime) = nullptr;
  curl_mimepart* (*mime_addpart)(curl_mime* mime) = nullptr;
  CURLcode (*mime_name)(curl_mimepart* part, const char* name) = nullptr;
  CURLcode (*mime_data)(curl_mimepart* part, const char* data, size_t size) = nullptr;
  CURLM* (*multi_init)() = nullptr;
  CURLMcode (*multi_cleanup)(CURLM* multi) = nullptr;
  CURLMcode (*multi_add_handle)(CURLM* multi, CURL* handle) = nullptr;
  CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* handle) = nullptr;
  CURLMcode (*multi_perform)(CURLM* multi, int* running) = nullptr;
  CURLMcode (*multi_poll)(CURLM* multi, curl_waitfd* extra, unsigned int count, int timeoutMs, int* ready) = nullptr;
  CURLMsg* (*multi_info_read)(CURLM* multi, int* queued) = nullptr;
  CURLMcode (*multi_wakeup)(CURLM* multi) = nullptr;

  // The library, loaded and set up by the first call (any thread); null when it cannot be
  // loaded (logged once).
  static const Curl* get();

  // Loading it (some thirty shared objects) on a worker while the main thread draws the first
  // frame slows that frame: both then map and fault in memory of the one process. An app holds
  // the loading while it starts: get() on another thread then waits until the loading is
  // released, or until `bound` has passed; on the main thread it never waits (the release comes
  // from there).
  static void holdLoading(std::chrono::milliseconds bound);
  static void releaseLoading();
};

}  // namespace kit
