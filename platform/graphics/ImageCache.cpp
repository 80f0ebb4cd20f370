/*
 * Keeps decoded images at two levels: a memory list ordered by use and bounded by the picture
 * budget's limit, and a disk folder of files named by a hash of each key, trimmed oldest-first to
 * a byte limit. A lookup tries memory, then disk; a disk hit is decoded within the budget, its
 * file touched, and the image kept in memory again. mutex_ guards the memory level and diskMutex_
 * the disk byte count, where -1 means the count must be taken again from the folder. The budget
 * can call reclaim() to drop entries, and queryAsync() runs lookups on a serial queue that the
 * destructor drains.
 */
#include "platform/graphics/ImageCache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <list>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Screen.h"

namespace kit {

namespace {

// A null image still costs 1 byte, so every entry adds something to the total.
qint64 costOf(const Image& image) { return std::max<qint64>(1, image.qimage().sizeInBytes()); }

}  // namespace

// A std::list keeps its iterators valid through splice and through erasing other nodes, which is
// what lets the index hold them.
struct ImageCache::Memory {
  struct Entry {
    QString key;
    Image image;
    qint64 bytes;
  };
  using Entries = std::list<Entry>;

  // The entry, now the most recently used; null when missing.
  const Image* find(const QString& key) {
    const auto it = index.constFind(key);
    if (it == index.constEnd()) return nullptr;
    // Moves the node to the front without copying it, so the iterator in the index still points at
    // it.
    entries.splice(entries.begin(), entries, *it);
    return &(*it)->image;
  }
  void insert(const QString& key, const Image& image, qint64 limit) {
    // Dropping any older entry first keeps one entry per key, so its bytes are not counted twice.
    remove(key);
    entries.push_front(Entry{key, image, costOf(image)});
    index.insert(key, entries.begin());
    bytes += entries.front().bytes;
    // The newest stays even alone past the limit: it was counted in the budget to be decoded.
    while (bytes > limit && entries.size() > 1) erase(std::prev(entries.end()));
  }
  void remove(const QString& key) {
    const auto it = index.constFind(key);
    if (it != index.constEnd()) erase(*it);
  }
  void erase(Entries::iterator it) {
    bytes -= it->bytes;
    index.remove(it->key);
    entries.erase(it);
  }
  void clear() {
    entries.clear();
    index.clear();
    bytes = 0;
  }

  // memoryLocked() replaces the whole Memory when folder() no longer matches this.
  QString folder;   // the disk folder these images belong to
  Entries entries;  // most recently used first
  QHash<QString, Entries::iterator> index;
  qint64 bytes = 0;
};

ImageCache& ImageCache::shared() {
  static NoDestructor<ImageCache> cache;  // lives for the whole process
  return *cache;
}

// A null budget means the shared one. The reclaimer lets the budget ask this cache to free bytes.
ImageCache::ImageCache(QString folder, PictureBudget* budget)
    : fixedFolder_(std::move(folder)),
      budget_(budget ? *budget : PictureBudget::shared()),
      queue_(makeSerialQueue()),
      reclaimer_(budget_.addReclaimer([this](qint64 wanted) { reclaim(wanted); })) {}

ImageCache::~ImageCache() {
  // The reclaimer goes first so the budget cannot call reclaim() during destruction, then queued
  // lambdas that capture this finish.
  reclaimer_.reset();
  waitForQueries();
}

QString ImageCache::folder() const {
  if (!fixedFolder_.isEmpty()) return fixedFolder_;
  return Paths::caches() + QStringLiteral("/ImageCache");
}

QString ImageCache::pathForKey(const QString& key) const {
  // The hex SHA-1 is always 40 characters, whatever the key holds.
  const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex();
  return folder() + QLatin1Char('/') + QString::fromLatin1(digest);
}

ImageCache::Memory& ImageCache::memoryLocked() {
  const QString current = folder();
  // If the caches path changes, the images of the old folder are forgotten.
  if (!memory_ || memory_->folder != current) {
    memory_ = std::make_unique<Memory>();
    memory_->folder = current;
  }
  return *memory_;
}

void ImageCache::keepInMemory(const QString& key, const Image& image) {
  std::lock_guard lock(mutex_);
  memoryLocked().insert(key, image, budget_.limitBytes());
}

void ImageCache::reclaim(qint64 wanted) {
  std::lock_guard lock(mutex_);
  if (!memory_) return;
  Memory::Entries& entries = memory_->entries;
  qint64 freed = 0;
  // Walks from the least recently used end until enough is freed. For example, with wanted 5 MB
  // and a tail of 3 MB (shared), 4 MB and 2 MB, the walk skips the 3, frees the 4 and the 2, and
  // stops at 6.
  for (auto it = entries.end(); it != entries.begin() && freed < wanted;) {
    --it;
    // Held elsewhere too (a view shows it): dropping it here would free nothing.
    if (!it->image.qimage().isDetached()) continue;
    freed += it->bytes;
    // Steps past the node before erasing it, so the next --it reaches the node before it.
    it = std::next(it);
    memory_->erase(std::prev(it));
  }
}

qint64 ImageCache::memoryBytes() {
  std::lock_guard lock(mutex_);
  return memoryLocked().bytes;
}

Image ImageCache::imageFromMemory(const QString& key) {
  std::lock_guard lock(mutex_);
  const Image* found = memoryLocked().find(key);
  return found ? *found : Image();
}

Image ImageCache::imageForKey(const QString& key, Source* source) {
  if (source) *source = Source::None;
  if (key.isEmpty()) return {};
  if (Image image = imageFromMemory(key); !image.isNull()) {
    if (source) *source = Source::Memory;
    return image;
  }
  const QString path = pathForKey(key);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // The file's bytes count while they are read and decoded, as a download's body does.
  const std::optional<PictureBudget::Reservation> held = budget_.hold(file.size());
  if (!held) return {};  // a good file, for a time with more room
  const QByteArray data = file.read(held->bytes());
  if (data.size() != held->bytes()) return {};  // a failed read says nothing of the file
  DecodeLimits limits;
  limits.budget = &budget_;
  const DecodedImage decoded = Image::decode(data, Screen::main().scale(), limits);
  if (decoded.noRoom) return {};  // a good file, for a time with more room
  const Image& image = decoded.image;
  if (image.isNull()) {
    // The disk count changed, so it is marked to be taken again.
    QFile::remove(path);  // a damaged file would miss forever
    std::lock_guard lock(diskMutex_);
    countedBytes_ = -1;
    return {};
  }
  // Updating the modification time keeps trimDisk()'s oldest-first order in step with use.
  touch(path);
  keepInMemory(key, image);
  if (source) *source = Source::Disk;
  return image;
}

void ImageCache::queryAsync(const QString& key, QueryDone done) {
  // done is called on the queue's thread, not the caller's.
  queue_->async([this, key, done = std::move(done)] {
    Source source = Source::None;
    const Image image = imageForKey(key, &source);
    if (done) done(*this, key, image, source);
  });
}

bool ImageCache::contains(const QString& key) {
  if (key.isEmpty()) return false;
  if (!imageFromMemory(key).isNull()) return true;
  return QFileInfo::exists(pathForKey(key));
}

bool ImageCache::store(const Image& image, const QString& key, const QByteArray& data) {
  if (image.isNull() || key.isEmpty()) return false;
  keepInMemory(key, image);
  // Given bytes (for example a download's own file) are stored as they are; otherwise the image is
  // encoded as PNG.
  const QByteArray bytes = data.isEmpty() ? image.pngData() : data;
  const QString where = folder();
  const QString path = pathForKey(key);
  // Size of the file being replaced, 0 when there is none, so the count changes by the net
  // difference.
  const qint64 replaced = QFileInfo(path).size();
  if (!Paths::ensurePrivateDirectory(where) || !Paths::writeAtomically(path, bytes)) return false;
  {
    std::lock_guard lock(diskMutex_);
    // A count for another folder, or one marked -1, is left for trimDisk() to take again.
    if (countedFolder_ == where && countedBytes_ >= 0) countedBytes_ += bytes.size() - replaced;
  }
  trimDisk(where);
  return true;
}

void ImageCache::setDiskLimitBytes(qint64 bytes) {
  // Zero or a negative value restores the default.
  diskLimitBytes_ = bytes > 0 ? bytes : kDefaultDiskLimitBytes;
  trimDisk(folder());
}

qint64 ImageCache::diskLimitBytes() const { return diskLimitBytes_; }

void ImageCache::touch(const QString& path) {
  QFile file(path);
  if (file.open(QIODevice::ReadWrite))
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
}

void ImageCache::trimDisk(const QString& where) {
  std::lock_guard lock(diskMutex_);
  const qint64 limit = diskLimitBytes_;
  // Counts the folder again when it differs or the count was marked -1.
  if (countedFolder_ != where || countedBytes_ < 0) {
    countedFolder_ = where;
    countedBytes_ = 0;
    for (const QFileInfo& file : QDir(where).entryInfoList(QDir::Files | QDir::Hidden)) countedBytes_ += file.size();
  }
  if (countedBytes_ <= limit) return;
  // Oldest use first; the files as they are now (another process may share the folder).
  QFileInfoList files = QDir(where).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
  qint64 total = 0;
  for (const QFileInfo& file : files) total += file.size();
  for (const QFileInfo& file : files) {
    if (total <= limit) break;
    // Only a file that was really removed is subtracted, so the total matches what remains.
    if (QFile::remove(file.absoluteFilePath())) total -= file.size();
  }
  countedBytes_ = total;
}

void ImageCache::remove(const QString& key) {
  {
    std::lock_guard lock(mutex_);
    memoryLocked().remove(key);
  }
  QFile::remove(pathForKey(key));
  std::lock_guard lock(diskMutex_);
  countedBytes_ = -1;
}

qint64 ImageCache::diskBytes() {
  qint64 total = 0;
  const QDir dir(folder());
  for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden)) total += file.size();
  return total;
}

void ImageCache::clearAll() {
  clearMemory();
  QDir dir(folder());
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) dir.remove(name);
  std::lock_guard lock(diskMutex_);
  countedBytes_ = -1;
}

void ImageCache::clearMemory() {
  std::lock_guard lock(mutex_);
  memoryLocked().clear();
}

void ImageCache::waitForQueries() {
  // On a serial queue, an empty sync block returns only after every earlier query has run.
  queue_->sync([] {});
}

}  // namespace kit
