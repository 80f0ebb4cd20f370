#include "platform/foundation/Keychain.h"

#include <QFile>
#include <QVariantList>
#include <QVariantMap>

#include <mutex>
#include <optional>
#include <sys/stat.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

namespace kit {

namespace {

// The store: {"items": [ {class, service, account, accessible, data}, ... ], "version": 1}.
const QString kItems = QStringLiteral("items");
const QString kClass = QStringLiteral("class");
const QString kService = QStringLiteral("service");
const QString kAccount = QStringLiteral("account");
const QString kAccessible = QStringLiteral("accessible");
const QString kData = QStringLiteral("data");

std::mutex& storeMutex() {
  static std::mutex mutex;
  return mutex;
}

bool matches(const QVariantMap& item, const Keychain::Query& query) {
  return item.value(kClass).toString() == query.itemClass && item.value(kService).toString() == query.service &&
         item.value(kAccount).toString() == query.account;
}

// What identifies one state of the store file: a rewrite (always to a new file, renamed into
// place) or any change in place shows in these.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  static FileStamp of(const QString& path) {
    FileStamp stamp;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    stamp.changed = st.st_ctim;
    return stamp;
  }
  bool operator==(const FileStamp& other) const {
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
  }
};

// The item list last read, kept while its file stays as it was: every read of the keychain still
// looks at the file, but parses it only when it changed. Guarded by storeMutex().
struct ReadStore {
  QString path;
  FileStamp stamp;
  QVariantList items;
  bool valid = false;
};

ReadStore& lastRead() {
  static NoDestructor<ReadStore> store;  // read by workers until the process ends
  return *store;
}

std::optional<QVariantList> readItems(const QString& path);

// Reads the item list. A missing file is an empty store; a damaged one is moved aside so that
// nothing of it is lost, and the store starts empty; one that cannot be read now gives none, and
// is neither moved nor written over.
std::optional<QVariantList> loadItems(const QString& path) {
  // Taken before reading: a change made while the file is read shows at the next call.
  const FileStamp stamp = FileStamp::of(path);
  ReadStore& last = lastRead();
  if (last.valid && last.path == path && last.stamp == stamp) return last.items;
  std::optional<QVariantList> items = readItems(path);
  // Kept only when read, and when the file did not change meanwhile (or was moved aside as damaged).
  last = ReadStore{path, stamp, items.value_or(QVariantList()), items && FileStamp::of(path) == stamp};
  return items;
}

std::optional<QVariantList> readItems(const QString& path) {
  using State = PropertyList::StoredFile::State;
  const PropertyList::StoredFile file = PropertyList::readStoredFile(path);
  if (file.state == State::Missing) return QVariantList();
  if (file.state == State::Unreadable) {
    kit::log(QStringLiteral("keychain: %1 cannot be read now (%2); it stays as it is").arg(path, file.reason));
    return std::nullopt;
  }
  QString reason = file.reason;
  if (file.state == State::Loaded && file.value.typeId() == QMetaType::QVariantMap) {
    const QVariantMap map = file.value.toMap();
    const QVariant items = map.value(kItems);
    if (items.typeId() == QMetaType::QVariantList) {
      return items.toList();
    }
    // An empty dictionary holds nothing to lose; one with other keys is not a store of ours, and
    // the next write would put an end to it.
    if (map.isEmpty()) {
      return QVariantList();
    }
    reason = QStringLiteral("no item list");
  } else if (file.state == State::Loaded) {
    reason = QStringLiteral("not a dictionary");
  }
  const QString aside = Paths::moveAside(path);
  kit::log(QStringLiteral("keychain: %1 is damaged (%2); moved to %3").arg(path, reason, aside));
  return QVariantList();
}

bool storeItems(const QString& path, const QVariantList& items) {
  // Read again next time, whatever the write did.
  lastRead().valid = false;
  const QVariantMap root{{kItems, items}, {QStringLiteral("version"), 1}};
  Error error;
  if (!PropertyList::writeFile(path, root, &error)) {
    kit::log(QStringLiteral("keychain: cannot write %1: %2").arg(path, error.description));
    return false;
  }
  return true;
}

}  // namespace

namespace {

QString storeFileIn(const QString& home) {
  static const QString kFileName = QStringLiteral("keychain.plist");
  return home.endsWith(QLatin1Char('/')) ? home + kFileName : home + QLatin1Char('/') + kFileName;
}

}  // namespace

QString Keychain::filePath() { return storeFileIn(Paths::home()); }

Keychain::Status Keychain::add(const Query& query, const QByteArray& data) {
  std::lock_guard lock(storeMutex());
  const QString path = filePath();
  std::optional<QVariantList> stored = loadItems(path);
  if (!stored) return Status::IOError;
  QVariantList& items = *stored;
  for (const QVariant& item : items) {
    if (matches(item.toMap(), query)) {
      return Status::DuplicateItem;
    }
  }
  items.append(QVariantMap{{kClass, query.itemClass},
                           {kService, query.service},
                           {kAccount, query.account},
                           {kAccessible, query.accessible},
                           {kData, data}});
  return storeItems(path, items) ? Status::Success : Status::IOError;
}

std::optional<QByteArray> Keychain::find(const Query& query, Status* status) {
  std::lock_guard lock(storeMutex());
  // A read makes no folder: with no home there is no store file, and so no item. The device
  // identifier is read this way for every request.
  const std::optional<QVariantList> items = loadItems(storeFileIn(Paths::homeLocation()));
  if (!items) {
    if (status) {
      *status = Status::IOError;
    }
    return std::nullopt;
  }
  for (const QVariant& item : *items) {
    const QVariantMap fields = item.toMap();
    if (matches(fields, query)) {
      if (status) {
        *status = Status::Success;
      }
      return fields.value(kData).toByteArray();
    }
  }
  if (status) {
    *status = Status::ItemNotFound;
  }
  return std::nullopt;
}

Keychain::Status Keychain::remove(const Query& query) {
  std::lock_guard lock(storeMutex());
  const QString path = filePath();
  std::optional<QVariantList> stored = loadItems(path);
  if (!stored) return Status::IOError;
  QVariantList& items = *stored;
  const qsizetype before = items.size();
  items.removeIf([&](const QVariant& item) { return matches(item.toMap(), query); });
  if (items.size() == before) {
    return Status::ItemNotFound;
  }
  return storeItems(path, items) ? Status::Success : Status::IOError;
}

}  // namespace kit
