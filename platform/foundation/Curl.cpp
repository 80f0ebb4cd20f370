/*
 * Loads libcurl at run time with dlopen, binds every function pointer of Curl, and runs the
 * library's global set-up once; get() returns that table, or null if any step failed. A shared
 * Hold lets the app delay loading: holdLoading records a deadline and raises a flag,
 * releaseLoading clears it and wakes waiters, and waitWhileHeld, run at the start of each get(),
 * blocks non-main threads until either happens.
 */
#include "platform/foundation/Curl.h"

#include <atomic>
#include <condition_variable>
#include <dlfcn.h>
#include <mutex>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"

namespace kit {

namespace {

// libcurl's interface has kept this name for many years.
constexpr const char* kLibrary = "libcurl.so.4";

// Looks the symbol up and casts it to the field's function-pointer type. It returns false when the
// symbol is missing, which stops the && chain at the first absent function.
template <typename Function>
bool bind(void* library, const char* name, Function*& function) {
  function = reinterpret_cast<Function*>(::dlsym(library, name));
  return function != nullptr;
}

// `held` is atomic so waitWhileHeld can test it without locking on the common path; `until` is
// written and read under `mutex`.
struct Hold {
  std::atomic<bool> held{false};
  std::mutex mutex;
  std::condition_variable released;
  std::chrono::steady_clock::time_point until;
};

Hold& hold() {
  static Hold* shared = new Hold;  // waited on by workers until the end of the process
  return *shared;
}

void waitWhileHeld() {
  Hold& h = hold();
  // The fast return: nothing is held, or this is the main thread, which must not block because the
  // release comes from it.
  if (!h.held.load(std::memory_order_acquire) || isMainThread()) return;
  std::unique_lock lock(h.mutex);
  // A false result means the deadline passed while still held. Clearing the flag lets later calls
  // take the fast return instead of locking.
  if (!h.released.wait_until(lock, h.until, [&h] { return !h.held.load(std::memory_order_relaxed); })) {
    h.held.store(false, std::memory_order_release);
  }
}

}  // namespace

// With a bound of 2000 ms, workers calling get() wait at most about two seconds from now.
void Curl::holdLoading(std::chrono::milliseconds bound) {
  Hold& h = hold();
  std::lock_guard lock(h.mutex);
  h.until = std::chrono::steady_clock::now() + bound;
  h.held.store(true, std::memory_order_release);
}

void Curl::releaseLoading() {
  Hold& h = hold();
  {
    // The flag is cleared under the mutex, so a waiter between its predicate check and going to
    // sleep cannot miss the notify.
    std::lock_guard lock(h.mutex);
    h.held.store(false, std::memory_order_release);
  }
  h.released.notify_all();
}

const Curl* Curl::get() {
  // The wait precedes the once-only set-up, so while loading is held even calls made after libcurl
  // is ready wait here.
  waitWhileHeld();
  static Curl curl;
  // `ready` is set only when loading, binding and global set-up all succeed. A failure is not
  // retried, and every later call gets null.
  static bool ready = false;
  static std::once_flag once;
  std::call_once(once, [] {
    // Kept for the process's life: handles may live as long as it does.
    void* library = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      log(QStringLiteral("libcurl cannot be loaded: %1").arg(QString::fromLocal8Bit(::dlerror())));
      return;
    }
    // Bound into a local because only this set-up uses it.
    CURLcode (*globalInit)(long flags) = nullptr;
    const bool bound =
        bind(library, "curl_global_init", globalInit) && bind(library, "curl_easy_init", curl.easy_init) &&
        bind(library, "curl_easy_cleanup", curl.easy_cleanup) && bind(library, "curl_easy_reset", curl.easy_reset) &&
        bind(library, "curl_easy_setopt", curl.easy_setopt) && bind(library, "curl_easy_perform", curl.easy_perform) &&
        bind(library, "curl_easy_getinfo", curl.easy_getinfo) &&
        bind(library, "curl_easy_strerror", curl.easy_strerror) &&
        bind(library, "curl_slist_append", curl.slist_append) &&
        bind(library, "curl_slist_free_all", curl.slist_free_all) && bind(library, "curl_mime_init", curl.mime_init) &&
        bind(library, "curl_mime_free", curl.mime_free) && bind(library, "curl_mime_addpart", curl.mime_addpart) &&
        bind(library, "curl_mime_name", curl.mime_name) && bind(library, "curl_mime_data", curl.mime_data) &&
        bind(library, "curl_multi_init", curl.multi_init) && bind(library, "curl_multi_cleanup", curl.multi_cleanup) &&
        bind(library, "curl_multi_add_handle", curl.multi_add_handle) &&
        bind(library, "curl_multi_remove_handle", curl.multi_remove_handle) &&
        bind(library, "curl_multi_perform", curl.multi_perform) && bind(library, "curl_multi_poll", curl.multi_poll) &&
        bind(library, "curl_multi_info_read", curl.multi_info_read) &&
        bind(library, "curl_multi_wakeup", curl.multi_wakeup);
    if (!bound) {
      log(QStringLiteral("libcurl (%1) lacks a function this program uses").arg(QLatin1String(kLibrary)));
      return;
    }
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      log(QStringLiteral("libcurl cannot be set up"));
      return;
    }
    ready = true;
  });
  return ready ? &curl : nullptr;
}

}  // namespace kit
