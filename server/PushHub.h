#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

// The stand-in push service's delivery side: for each channel, the payloads sent to it (the latest
// kBacklog, numbered from 1) and the streams that wait for them. A payload sent while no stream is
// open waits for the next one; a stream that comes back with the number of the last payload it
// read gets exactly those that followed. Thread-safe: the senders and the HTTP workers of the
// streams share it.
class PushHub {
public:
  struct Event {
    qint64 id = 0;
    QByteArray data;
  };
  // Why waitForEvents returned without events.
  enum class Wait { Events, Timeout, Dropped, Shutdown };

  static constexpr size_t kBacklog = 64;

  // Queues a payload (JSON text) for the channel and wakes its streams; the payload's number.
  qint64 publish(const QString& channelId, const QByteArray& data);

  // A stream opens: the number after which it wants payloads (its last one, or, for a stream
  // without one, the last payload any stream of the channel took) and its place in line.
  struct Subscription {
    QString channelId;
    qint64 after = 0;
    quint64 generation = 0;
  };
  Subscription open(const QString& channelId, std::optional<qint64> lastEventId);
  void close(const Subscription& subscription);
  // Waits up to `seconds` for payloads after subscription.after; Events with them in *out.
  Wait waitForEvents(const Subscription& subscription, double seconds, std::vector<Event>* out);
  // The stream wrote the payload to its connection.
  void delivered(Subscription& subscription, qint64 id);

  // Ends the channel's open streams (their clients reconnect), as a dropped network would.
  void drop(const QString& channelId);
  // Ends every stream for good; later streams end at once (the server is stopping).
  void shutdown();

  [[nodiscard]] int openStreams(const QString& channelId) const;
  [[nodiscard]] qint64 lastPublished(const QString& channelId) const;

private:
  struct Channel {
    std::deque<Event> backlog;
    qint64 nextId = 1;
    qint64 delivered = 0;
    quint64 generation = 0;
    int open = 0;
  };

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<QString, Channel> channels_;
  bool shutdown_ = false;
};
