#include "platform/foundation/Keychain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantList>
#include <QVariantMap>

#include <mutex>

#include "platform/foundation/Log.h"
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

// Reads the item list. A missing file is an empty store; an unreadable one is moved aside so that
// nothing of it is lost, and the store starts empty.
QVariantList loadItems(const QString& path) {
  if (!QFileInfo::exists(path)) {
    return {};
  }
  Error error;
  const std::optional<QVariant> root = PropertyList::readFile(path, &error);
  if (root && root->typeId() == QMetaType::QVariantMap) {
    const QVariant items = root->toMap().value(kItems);
    if (items.typeId() == QMetaType::QVariantList) {
      return items.toList();
    }
    if (!items.isValid()) {
      return {};
    }
    error.description = QStringLiteral("no item list");
  }
  const QString aside = path + QStringLiteral(".unreadable-") + QString::number(QDateTime::currentMSecsSinceEpoch());
  QFile::rename(path, aside);
  kit::log(QStringLiteral("keychain: %1 cannot be read (%2); moved to %3").arg(path, error.description, aside));
  return {};
}

bool storeItems(const QString& path, const QVariantList& items) {
  const QVariantMap root{{kItems, items}, {QStringLiteral("version"), 1}};
  Error error;
  if (!PropertyList::writeFile(path, root, &error)) {
    kit::log(QStringLiteral("keychain: cannot write %1: %2").arg(path, error.description));
    return false;
  }
  return true;
}

}  // namespace

QString Keychain::filePath() { return QDir(Paths::home()).filePath(QStringLiteral("keychain.plist")); }

Keychain::Status Keychain::add(const Query& query, const QByteArray& data) {
  std::lock_guard lock(storeMutex());
  const QString path = filePath();
  QVariantList items = loadItems(path);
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
  const QVariantList items = loadItems(filePath());
  for (const QVariant& item : items) {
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
  QVariantList items = loadItems(path);
  const qsizetype before = items.size();
  items.removeIf([&](const QVariant& item) { return matches(item.toMap(), query); });
  if (items.size() == before) {
    return Status::ItemNotFound;
  }
  return storeItems(path, items) ? Status::Success : Status::IOError;
}

}  // namespace kit
