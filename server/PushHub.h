#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

// The stand-in push service's delivery side: for each channel, the payloads sent to it (the latest
// kBacklog, numbered from firstId, which a server on a kept database sets past every number it
// gave before) and the stream that waits for them. A payload sent while no stream is open waits
// for the next one; a stream that comes back with the number of the last payload it read gets
// exactly those that followed. One stream per channel: a new one replaces the one open (which
// ends). Which streams are let in is decided in one place (open(), by the rule of Limits).
// Thread-safe: the senders and the threads of the streams share it.
class PushHub {
public:
  struct Event {
    qint64 id = 0;
    QByteArray data;
    // The user it was sent for (a message of theirs); 0 for one sent to the channel itself.
    qint64 addressee = 0;
  };
  // Why waitForEvents returned without events. Evicted: another source's stream took its place.
  enum class Wait { Events, Timeout, Dropped, Replaced, Evicted, Shutdown };
  // Why open() refused a stream.
  enum class Refusal { SourceFull, AllFull };

  static constexpr size_t kBacklog = 64;

  // How many streams are let in. A stream of a channel that a session still going reported
  // ("reported") is let in before any other: while one of the others is open, it takes the place
  // of one of them (at its address's share, one of its own address's). The others (no session
  // reported the channel, or its session ended) hold at most `unreported` places together. Among
  // streams of one kind the address rule holds: an address holds at most `perSource`, and once the
  // places they may take are full, an address holding fewer than the busiest one (of that kind) by
  // two or more takes the place of that one's oldest stream, so that the two do not go on taking
  // each other's places as their clients come back.
  struct Limits {
    int streams = 0;
    int perSource = 0;
    int unreported = 0;
  };

  PushHub(Limits limits, qint64 firstId)
      : limits_{std::max(1, limits.streams), std::max(1, limits.perSource), std::max(1, limits.unreported)},
        firstId_(std::max<qint64>(1, firstId)) {}

  // Queues a payload (JSON text) for the channel and wakes its stream; the payload's number.
  qint64 publish(const QString& channelId, const QByteArray& data, qint64 addressee = 0);
  // The channel no longer serves the user (signed out, or the channel went to another): the
  // payloads sent for them that wait in its backlog go, so that no later stream of the channel,
  // whoever's app opens it, gets them. One a stream has taken already is on its way.
  void withdraw(const QString& channelId, qint64 addressee);
  // The channel is gone from the service: its payloads and numbers go too. A channel with an open
  // stream stays (false).
  bool forget(const QString& channelId);

  // A stream opens: the number after which it wants payloads (its last one, or, for a stream
  // without one, the last payload any stream of the channel took) and its place in line.
  struct Subscription {
    QString channelId;
    qint64 after = 0;
    quint64 generation = 0;
    quint64 serial = 0;
  };
  // Whether a channel is reported now; asked under the hub's lock (it must not call the hub), for
  // the new stream's channel and, when places are to be made, for those of the streams open.
  using Reported = std::function<bool(const QString& channelId)>;
  // None (and why in *refusal) when Limits leave the stream no place. A stream that replaces its
  // channel's open one adds none and is always let in.
  std::optional<Subscription> open(const QString& channelId, const QString& source, std::optional<qint64> lastEventId,
                                   const Reported& reported, Refusal* refusal = nullptr);
  // The stream no longer counts as open; later calls do nothing.
  void close(const Subscription& subscription);
  // Waits up to `seconds` for payloads after subscription.after; Events with them in *out.
  Wait waitForEvents(const Subscription& subscription, double seconds, std::vector<Event>* out);
  // The stream wrote the payload to its connection (or passed over it).
  void delivered(Subscription& subscription, qint64 id);

  // Ends the channel's open stream (its client reconnects), as a dropped network would.
  void drop(const QString& channelId);
  // Ends every stream for good; later streams end at once (the server is stopping).
  void shutdown();

  [[nodiscard]] int openStreams(const QString& channelId) const;
  [[nodiscard]] int openStreams() const;
  [[nodiscard]] int openStreamsFrom(const QString& source) const;
  [[nodiscard]] qint64 lastPublished(const QString& channelId) const;
  // Channels the service keeps payloads or numbers for (a bound on its memory).
  [[nodiscard]] size_t channels() const;

private:
  struct Channel {
    std::deque<Event> backlog;
    qint64 nextId = 0;
    qint64 delivered = 0;
    quint64 generation = 0;
    // The serial of the newest stream: any other of the channel has been replaced.
    quint64 newest = 0;
    int open = 0;
  };
  // An open stream, counted from open() until close() or its eviction.
  struct Stream {
    QString channelId;
    QString source;
  };

  // The channel, made on first use.
  Channel& channelLocked(const QString& channelId);
  // What open() does about a new stream from `source`: let it in (making room first when `evict`
  // names a stream) or refuse it.
  struct Admission {
    bool admitted = false;
    std::optional<quint64> evict;
    Refusal refusal = Refusal::AllFull;
  };
  Admission admissionLocked(const QString& source, bool reported, const Reported& isReported);
  // The stream stops counting (closed, or evicted).
  void removeLocked(quint64 serial);

  const Limits limits_;
  const qint64 firstId_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<QString, Channel> channels_;
  std::map<quint64, Stream> streams_;
  // Each source's open streams, oldest (lowest serial) first.
  std::map<QString, std::set<quint64>> bySource_;
  quint64 serials_ = 0;
  bool shutdown_ = false;
};
