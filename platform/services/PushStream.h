#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/foundation/Error.h"
#include "platform/services/ServerSentEvents.h"

namespace kit {

// One long-lived HTTP connection that reads an event stream on a thread of its own: it connects,
// hands each event over as it arrives, and after a drop or a failed attempt connects again after a
// growing pause (back-off), sending the last event id so that nothing sent meanwhile is lost. The
// pauses start again from the shortest only after a connection that stayed open for
// resetAfterSeconds; a server that answers 200 and closes at once, with or without an event, is
// met with ever longer pauses. Each pause is the back-off's value less a random part of up to half
// (jitter), so that many clients dropped together do not come back together, and at least what the
// server asked for in a Retry-After header (seconds, at most kLongestRetryAfterSeconds). A refusal
// (401, 403, 404, 410) ends it: the address or the credential is wrong and retrying would not
// help. The callbacks run on the stream's thread. Stopping wakes it at once.
class PushStream {
public:
  struct Callbacks {
    // The server answered 200 and the stream is open.
    std::function<void()> connected;
    std::function<void(const ServerSentEvents::Event& event)> event;
    // The connection dropped or an attempt failed; fatal when the stream gives up, else the next
    // attempt comes after retryInSeconds.
    std::function<void(const Error& error, bool fatal, double retryInSeconds)> failed;
  };
  // The pause before the next attempt after `failures` failures in a row (from 1).
  using Backoff = std::function<double(int failures)>;

  static inline const QString kErrorDomain = QStringLiteral("kit.push.stream");
  // The stream fails over when no byte came for this long (the server sends a comment far more often).
  static constexpr long kSilenceSeconds = 45;
  // A connection open this long counts as a good one (the back-off starts again from the shortest).
  static constexpr double kResetAfterSeconds = 30;
  // A longer Retry-After counts as this long: a service that is busy for a while must not silence
  // the pushes for hours.
  static constexpr double kLongestRetryAfterSeconds = 300;

  PushStream(QString url, QByteArray bearerToken, Callbacks callbacks, Backoff backoff,
             double resetAfterSeconds = kResetAfterSeconds);
  ~PushStream();
  PushStream(const PushStream&) = delete;
  PushStream& operator=(const PushStream&) = delete;

  // Before start: the first connection asks for the events after this id (sent as the last event
  // id), instead of what the server keeps for a new client. Empty: none.
  void resumeAfter(const QString& eventId);
  void start();
  // Closes the connection and joins the thread; no callback runs after it returns. Not from a callback.
  void stop();

  [[nodiscard]] bool isConnected() const { return connected_; }
  // The stream gave up after a refusal (or was stopped): it will not connect again.
  [[nodiscard]] bool hasEnded() const { return ended_; }
  // Connections opened (answered 200) since start.
  [[nodiscard]] int connectionCount() const { return connections_; }
  [[nodiscard]] const QString& url() const { return url_; }
  [[nodiscard]] const QByteArray& bearerToken() const { return bearer_; }

private:
  struct Attempt;
  void run();
  // What one connection did.
  struct Outcome {
    bool opened = false;
    // What the answer's Retry-After asked for, in seconds (bounded); none when it asked nothing.
    std::optional<double> retryAfter;
  };
  // One connection from start to end.
  Outcome connectOnce(Error* error, bool* fatal);

  const QString url_;
  const QByteArray bearer_;
  const Callbacks callbacks_;
  const Backoff backoff_;
  const double resetAfterSeconds_;
  ServerSentEvents parser_;
  QString resumeAfter_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> connected_{false};
  std::atomic<bool> ended_{false};
  std::atomic<int> connections_{0};
  // The transfer running now, woken by stop().
  void* multi_ = nullptr;
};

}  // namespace kit
