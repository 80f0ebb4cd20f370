#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The stored avatars' pictures (PNG bytes) as they are served, by the token of their address, kept
// once uploaded or read from the store, so that serving one again takes neither a read nor a
// decode. At most `capacity` bytes together; the picture served least recently goes first, and one
// larger than the whole is never kept. Thread-safe.
//
// A picture not kept is read through findOrRead(): at most `readsAtOnce` reads go on at once, and
// the fetches of a picture that come while it is read wait for that read and share it, so that
// fetches of pictures too many to keep cost a bounded share of the machine.
class AvatarCache {
public:
  using Bytes = std::shared_ptr<const QByteArray>;
  using Clock = std::chrono::steady_clock;

  static constexpr qsizetype kDefaultCapacity = 64 * 1024 * 1024;
  static constexpr int kDefaultReadsAtOnce = 2;

  explicit AvatarCache(qsizetype capacity = kDefaultCapacity, int readsAtOnce = kDefaultReadsAtOnce)
      : capacity_(capacity), readsAtOnce_(readsAtOnce) {}

  // The picture kept for the token, none when it is not kept.
  Bytes find(const QString& token);
  // Keeps the picture (one just stored).
  void keep(const QString& token, Bytes bytes);
  // The pictures are no longer served: a fetch that comes now joins no read of them under way,
  // and a read of them under way, which may have found one, keeps nothing.
  void forget(const std::vector<QString>& tokens);

  // What findOrRead() found.
  struct Found {
    // None when the store has no such picture, or when `busy`.
    Bytes bytes;
    // No read could be had or finished by the deadline, or the read failed: ask again later.
    bool busy = false;
  };
  // What reads one picture from the store: its bytes, empty when there is none, or nothing when the
  // read failed.
  using Read = std::function<std::optional<QByteArray>()>;
  // The picture kept for the token, or else the one `read` gives, read once for all the fetches
  // that want it meanwhile and kept unless a forget() came while it was read. Waits for a read's
  // place or for the read it joins until the deadline at most.
  Found findOrRead(const QString& token, const Read& read, Clock::time_point deadline);

  [[nodiscard]] qsizetype bytesKept() const;
  // Fetches waiting now for a read of their picture under way or for a place among the reads.
  [[nodiscard]] int waitingFetches() const;

private:
  struct Entry {
    Bytes bytes;
    std::list<QString>::iterator use;
  };
  // A read under way, with what it gave once it has ended.
  struct Flight {
    bool ended = false;
    Found found;
  };
  void keepLocked(const QString& token, Bytes bytes);
  void eraseLocked(std::map<QString, Entry>::iterator entry);

  const qsizetype capacity_;
  const int readsAtOnce_;
  mutable std::mutex mutex_;
  std::map<QString, Entry> entries_;
  // Tokens, served most recently first.
  std::list<QString> uses_;
  qsizetype bytes_ = 0;
  // Counts the forget() calls: a read that began at another count may have found a picture gone.
  quint64 version_ = 0;
  std::map<QString, std::shared_ptr<Flight>> flights_;
  int reading_ = 0;
  int waiting_ = 0;
  // A read ended: its place is free and its fetches have their picture.
  std::condition_variable readEnded_;
};
