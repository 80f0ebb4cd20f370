/*
 * Runs one long-lived libcurl transfer at a time on the stream's own thread: run() loops over
 * connectOnce(), which builds the request, drives a multi handle and reports through two libcurl
 * callbacks that write into a per-attempt Attempt. The header callback notes each answer's status
 * and Retry-After and raises the connected callback on a 200. The write callback feeds the body to
 * the parser, passing its events on, or records a non-200 answer as a failure. stop() and
 * connectOnce() share mutex_ and multi_ so that stop can interrupt a poll or a pause.
 */
#include "platform/services/PushStream.h"

#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

#include "platform/foundation/Curl.h"

namespace kit {

namespace {

// These statuses make the attempt fatal; every other status, and every transport error, is retried
// after a pause.
bool isRefusal(long status) { return status == 401 || status == 403 || status == 404 || status == 410; }

// The seconds of a "Retry-After: N" header line, bounded; none for another header or a value that
// is not a whole number of seconds (a date among them).
std::optional<double> retryAfterSeconds(const char* data, size_t length) {
  static constexpr char kName[] = "retry-after:";
  constexpr size_t kNameLength = sizeof kName - 1;
  // The header name is matched without regard to case, so "Retry-After:" and "retry-after:" both
  // count.
  if (length < kNameLength || qstrnicmp(data, kName, kNameLength) != 0) return std::nullopt;
  // trimmed() drops the spaces and the trailing CRLF: "Retry-After: 120\r\n" gives "120", hence
  // 120 s, while "Retry-After: 900" gives 300 s.
  const QByteArray value = QByteArray(data + kNameLength, qsizetype(length - kNameLength)).trimmed();
  if (value.isEmpty() || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  // Ten digits or more are past the bound, however many there are.
  const double longest = PushStream::kLongestRetryAfterSeconds;
  // The size test also keeps toLongLong from ever seeing more digits than it can hold.
  return value.size() >= 10 ? longest : std::min(longest, double(value.toLongLong()));
}

}  // namespace

// What one connection has seen so far; the libcurl callbacks write here.
struct PushStream::Attempt {
  PushStream* stream = nullptr;
  CURL* easy = nullptr;
  // Zero until the headers end; it stays zero when no answer came at all.
  long status = 0;
  bool opened = false;
  std::optional<double> retryAfter;
  bool failed = false;
  // Only a refusal status sets this; the thread then ends after the failed callback.
  bool fatal = false;
  Error error;
};

PushStream::PushStream(QString url, QByteArray bearerToken, Callbacks callbacks, Backoff backoff,
                       double resetAfterSeconds)
    : url_(std::move(url)),
      bearer_(std::move(bearerToken)),
      callbacks_(std::move(callbacks)),
      backoff_(std::move(backoff)),
      resetAfterSeconds_(resetAfterSeconds) {}

PushStream::~PushStream() { stop(); }

void PushStream::resumeAfter(const QString& eventId) {
  // Once the thread runs, the call is ignored, because the thread reads resumeAfter_ at each
  // attempt.
  if (!thread_.joinable()) resumeAfter_ = eventId;
}

void PushStream::start() {
  // A second start, or a start after stop, does nothing: a stopped stream is not restarted.
  if (thread_.joinable() || stopping_) return;
  thread_ = std::thread([this] { run(); });
}

void PushStream::stop() {
  // Set before anything else, so hasEnded() is true even while the join is still waiting.
  ended_ = true;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // This runs under mutex_, which connectOnce also holds while it publishes or clears multi_, so
    // the handle woken here is never one already freed.
    if (multi_) Curl::get()->multi_wakeup(static_cast<CURLM*>(multi_));
  }
  wake_.notify_all();
  // From the stream's own thread the join is skipped, since a thread cannot join itself.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void PushStream::run() {
  int failures = 0;
  while (!stopping_) {
    parser_.reset();
    Error error;
    bool fatal = false;
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = connectOnce(&error, &fatal);
    const double openFor = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    connected_ = false;
    // When stop() ended the attempt, no failed callback runs.
    if (stopping_) break;
    if (fatal) {
      // A fatal failure is reported once, with no retry time, and then the loop ends.
      if (callbacks_.failed) callbacks_.failed(error, true, 0);
      break;
    }
    // Only a connection that stayed up starts the pauses again from the shortest: one that brought
    // an event and closed at once would otherwise come back four times a second for ever.
    const bool good = outcome.opened && openFor >= resetAfterSeconds_;
    // After three quick failures in a row, failures is 1, 2 and then 3. A connection that stayed
    // up puts it back to 1.
    failures = good ? 1 : failures + 1;
    const double pause = backoff_ ? backoff_(failures) : 1.0;
    const double seconds =
        std::max(pause * (0.5 + 0.5 * QRandomGenerator::global()->generateDouble()), outcome.retryAfter.value_or(0));
    if (callbacks_.failed) callbacks_.failed(error, false, seconds);
    std::unique_lock lock(mutex_);
    // stop() sets stopping_ under this same mutex before it notifies, so no wake-up is lost
    // between the predicate check and the wait.
    wake_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping_.load(); });
  }
  ended_ = true;
}

PushStream::Outcome PushStream::connectOnce(Error* error, bool* fatal) {
  const Curl* lib = Curl::get();
  if (!lib) {
    *error = Error(kErrorDomain, CURLE_FAILED_INIT, QStringLiteral("libcurl cannot be loaded"));
    // An empty Outcome means "not opened", so it counts as a failure and is retried after a pause.
    return {};
  }
  std::unique_ptr<CURL, void (*)(CURL*)> easy(lib->easy_init(), lib->easy_cleanup);
  std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)> multi(lib->multi_init(), lib->multi_cleanup);
  if (!easy || !multi) {
    *error = Error(kErrorDomain, CURLE_FAILED_INIT, QStringLiteral("cannot start a transfer"));
    return {};
  }

  Attempt attempt;
  attempt.stream = this;
  attempt.easy = easy.get();

  curl_slist* headers = nullptr;
  headers = lib->slist_append(headers, "Accept: text/event-stream");
  headers = lib->slist_append(headers, "Cache-Control: no-cache");
  if (!bearer_.isEmpty()) headers = lib->slist_append(headers, ("Authorization: Bearer " + bearer_).constData());
  // The last event read wins over the point the stream was started at.
  const QString resume = parser_.lastEventId().isEmpty() ? resumeAfter_ : parser_.lastEventId();
  if (!resume.isEmpty()) headers = lib->slist_append(headers, ("Last-Event-ID: " + resume.toUtf8()).constData());
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> headerList(headers, lib->slist_free_all);

  const QByteArray url = url_.toUtf8();
  CURL* e = easy.get();
  lib->easy_setopt(e, CURLOPT_URL, url.constData());
  lib->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  lib->easy_setopt(e, CURLOPT_HTTPHEADER, headerList.get());
  // libcurl must not use signals when it runs on threads other than the main one.
  lib->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  lib->easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 10L);
  // A half-open connection shows as silence: the server's comments stop coming.
  lib->easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // With a limit of 1 byte per second over 45 s, a connection that is silent that long is aborted
  // with a transfer error.
  lib->easy_setopt(e, CURLOPT_LOW_SPEED_TIME, kSilenceSeconds);
  lib->easy_setopt(e, CURLOPT_HEADERDATA, &attempt);
  lib->easy_setopt(
      e, CURLOPT_HEADERFUNCTION, +[](char* data, size_t size, size_t count, void* context) -> size_t {
        auto* a = static_cast<Attempt*>(context);
        const size_t length = size * count;
        // A status line begins the headers of an answer (an interim one may come first).
        if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0) a->retryAfter.reset();
        if (auto seconds = retryAfterSeconds(data, length)) a->retryAfter = seconds;
        // The empty line ends the headers: the status is known.
        if (length == 2 && data[0] == '\r' && data[1] == '\n') {
          Curl::get()->easy_getinfo(a->easy, CURLINFO_RESPONSE_CODE, &a->status);
          if (a->status == 200 && !a->opened) {
            a->opened = true;
            // Told first: whoever sees the stream connected finds what the callback did done.
            if (a->stream->callbacks_.connected) a->stream->callbacks_.connected();
            ++a->stream->connections_;
            a->stream->connected_ = true;
          }
        }
        return length;
      });
  lib->easy_setopt(e, CURLOPT_WRITEDATA, &attempt);
  lib->easy_setopt(
      e, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* context) -> size_t {
        auto* a = static_cast<Attempt*>(context);
        const size_t length = size * count;
        // Returning fewer bytes than were given aborts the transfer; this is how stop() ends a
        // transfer that keeps receiving data.
        if (a->stream->stopping_) return 0;
        if (!a->opened) {
          a->failed = true;
          // The body of a non-200 answer becomes the error text, cut to 200 bytes; a refusal
          // status makes the attempt fatal.
          a->fatal = isRefusal(a->status);
          a->error = Error(kErrorDomain, a->status,
                           QStringLiteral("the push service answered HTTP %1: %2")
                               .arg(a->status)
                               .arg(QString::fromUtf8(data, qsizetype(std::min<size_t>(length, 200))).trimmed()));
          return 0;
        }
        bool ok = true;
        const auto events = a->stream->parser_.feed(QByteArray(data, qsizetype(length)), &ok);
        for (const auto& event : events) {
          // Events parsed from this chunk are handed over before the error check, so a later bad
          // line does not lose them.
          if (a->stream->callbacks_.event) a->stream->callbacks_.event(event);
        }
        if (!ok) {
          a->failed = true;
          a->error = Error(kErrorDomain, CURLE_WRITE_ERROR,
                           QStringLiteral("the event stream has an event or a line that is too large"));
          return 0;
        }
        return length;
      });

  lib->multi_add_handle(multi.get(), e);
  {
    std::lock_guard lock(mutex_);
    // A stop() that came before multi_ was published would have found nothing to wake, so the stop
    // is checked here.
    if (stopping_) {
      lib->multi_remove_handle(multi.get(), e);
      return {};
    }
    multi_ = multi.get();
  }
  int running = 1;
  while (running && !stopping_) {
    if (lib->multi_perform(multi.get(), &running) != CURLM_OK) break;
    if (!running) break;
    // Waits up to one second for activity; multi_wakeup from stop() cuts the wait short.
    lib->multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
  }
  CURLcode result = CURLE_OK;
  int queued = 0;
  while (CURLMsg* message = lib->multi_info_read(multi.get(), &queued)) {
    if (message->msg == CURLMSG_DONE) result = message->data.result;
  }
  {
    std::lock_guard lock(mutex_);
    // Cleared before the unique_ptr frees the multi handle, so stop() never wakes a freed handle.
    multi_ = nullptr;
  }
  lib->multi_remove_handle(multi.get(), e);

  // Causes are checked in this order: a failure a callback noted, then an answer without a body,
  // then a libcurl error, and last a plain close from the server, which has code 0.
  if (attempt.failed) {
    *error = attempt.error;
    *fatal = attempt.fatal;
  } else if (!attempt.opened && attempt.status != 0) {
    // An answer without a body.
    *fatal = isRefusal(attempt.status);
    *error =
        Error(kErrorDomain, attempt.status, QStringLiteral("the push service answered HTTP %1").arg(attempt.status));
  } else if (result != CURLE_OK) {
    *error = Error(kErrorDomain, long(result), QString::fromUtf8(lib->easy_strerror(result)));
  } else {
    *error = Error(kErrorDomain, 0, QStringLiteral("the push service closed the connection"));
  }
  // A Retry-After is returned even from a connection that opened, and it sets the least pause
  // before reconnecting.
  return Outcome{attempt.opened, attempt.retryAfter};
}

}  // namespace kit
