#pragma once

#include <QByteArray>

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The stored avatars' pictures (PNG bytes) as they are served, kept once uploaded or read from the
// store, so that serving one takes neither the server's state lock nor a decode: however many
// clients fetch a large picture, commands go on. At most `capacity` bytes together; the picture
// served least recently goes first, and one larger than the whole is never kept. Thread-safe.
class AvatarCache {
public:
  using Bytes = std::shared_ptr<const QByteArray>;

  static constexpr qsizetype kDefaultCapacity = 64 * 1024 * 1024;

  explicit AvatarCache(qsizetype capacity = kDefaultCapacity) : capacity_(capacity) {}

  // The picture kept for the id, none when it is not kept.
  Bytes find(qint64 id);
  // A number that changes with every forget(): a picture read from the store before it changed
  // may be one that is gone.
  [[nodiscard]] quint64 version() const;
  // Keeps the picture; one read from the store at `readAt` is not kept when a forget() came since.
  void keep(qint64 id, Bytes bytes, std::optional<quint64> readAt = std::nullopt);
  // The pictures are no longer served.
  void forget(const std::vector<qint64>& ids);

  [[nodiscard]] qsizetype bytesKept() const;

private:
  struct Entry {
    Bytes bytes;
    std::list<qint64>::iterator use;
  };
  void eraseLocked(std::map<qint64, Entry>::iterator entry);

  const qsizetype capacity_;
  mutable std::mutex mutex_;
  std::map<qint64, Entry> entries_;
  // Ids, served most recently first.
  std::list<qint64> uses_;
  qsizetype bytes_ = 0;
  quint64 version_ = 0;
};
