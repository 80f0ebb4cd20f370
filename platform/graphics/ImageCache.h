#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/graphics/Image.h"
#include "platform/graphics/PictureBudget.h"

namespace kit {

class Queue;

// The shared memory-and-disk cache of pictures, keyed by URL text: decoded images in memory, their
// encoded bytes on disk in the app home's caches folder ("ImageCache", owner-only files) so they
// outlive the process. The memory part holds at most its picture budget's bytes, least recently
// used going first; when a decode finds the budget short, the least recently used pictures that
// no one else holds go (one a view shows would free nothing). Pictures read from disk (downloads:
// PNG, JPEG or GIF) are decoded within the budget, the file's bytes counted too while they are,
// and no larger than the screen. The disk part has a byte
// limit of its own: past it, the files used least recently (stored or read) go first. The disk
// part follows the current app home: when the home changes, the memory part is dropped with it.
// Any thread.
class ImageCache {
public:
  // What a lookup found.
  enum class Source { None, Memory, Disk };
  using QueryDone = std::function<void(ImageCache& cache, const QString& key, const Image& image, Source source)>;

  static ImageCache& shared();

  // A cache over its own folder; an empty folder means "ImageCache" in the current home's caches.
  // Its pictures count against `budget` (null: the shared one), which must outlive the cache.
  explicit ImageCache(QString folder = QString(), PictureBudget* budget = nullptr);
  ~ImageCache();
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;

  static constexpr qint64 kDefaultDiskLimitBytes = 100LL * 1024 * 1024;

  // The disk part's bound; a smaller one takes effect at once. 0 or less keeps the default.
  void setDiskLimitBytes(qint64 bytes);
  [[nodiscard]] qint64 diskLimitBytes() const;

  // --- Lookups ---
  // Memory only: never touches the disk (cheap enough for the main thread).
  [[nodiscard]] Image imageFromMemory(const QString& key);
  // Memory, then disk (decoded at the screen's scale within the budget and kept in memory); the
  // null image on a miss, and when the budget has no room (the file stays for a later look-up).
  [[nodiscard]] Image imageForKey(const QString& key, Source* source = nullptr);
  // The same lookup on the cache's own serial queue; done runs there with what was found.
  void queryAsync(const QString& key, QueryDone done);
  // Memory or disk holds the key.
  [[nodiscard]] bool contains(const QString& key);

  // --- Storing ---
  // Keeps the image in memory and its bytes on disk: `data` as given (the downloaded file) or else
  // the image as PNG. A null image stores nothing. False when the disk write failed (the memory
  // part still holds the image).
  bool store(const Image& image, const QString& key, const QByteArray& data = QByteArray());
  void remove(const QString& key);

  // --- The whole cache ---
  // Bytes of the files on disk (what "clear the cache" would free).
  [[nodiscard]] qint64 diskBytes();
  // Bytes of the pictures the memory part holds (a picture that views show too counts here
  // as well as there: the budget counts it once).
  [[nodiscard]] qint64 memoryBytes();
  [[nodiscard]] PictureBudget& budget() { return budget_; }
  // Empties memory and disk.
  void clearAll();
  void clearMemory();
  // Waits until every queued lookup has run (tests use it as a barrier).
  void waitForQueries();

  // The folder the disk part uses now.
  [[nodiscard]] QString folder() const;
  // The disk file of a key (whether or not it exists).
  [[nodiscard]] QString pathForKey(const QString& key) const;

private:
  struct Memory;
  Memory& memoryLocked();  // caller holds mutex_
  void keepInMemory(const QString& key, const Image& image);
  // Lets the least recently used pictures no one else holds go, until `wanted` bytes are freed.
  void reclaim(qint64 wanted);
  // Marks the key's file as just used, for the least-recently-used order.
  static void touch(const QString& path);
  // Removes the files used least recently until the folder holds at most the limit.
  void trimDisk(const QString& folder);

  QString fixedFolder_;
  PictureBudget& budget_;
  std::atomic<qint64> diskLimitBytes_{kDefaultDiskLimitBytes};
  // The folder's bytes as last counted and since kept up to date, so a store does not list it.
  std::mutex diskMutex_;
  QString countedFolder_;
  qint64 countedBytes_ = -1;
  std::mutex mutex_;
  std::unique_ptr<Memory> memory_;
  std::shared_ptr<Queue> queue_;
  std::unique_ptr<PictureBudget::Registration> reclaimer_;
};

}  // namespace kit
