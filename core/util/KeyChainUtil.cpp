#include "core/util/KeyChainUtil.h"

#include <mutex>

#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/PropertyList.h"

kit::Keychain::Query KeyChainUtil::getKeychainQuery(const QString& key) {
  kit::Keychain::Query query;
  query.itemClass = QStringLiteral("genp");
  query.service = key;
  query.account = key;
  query.accessible = QStringLiteral("afterFirstUnlock");
  return query;
}

void KeyChainUtil::save(const QString& key, const QVariant& data) {
  kit::Error error;
  const std::optional<QByteArray> archive = kit::PropertyList::toBinary(data, &error);
  if (!archive) {
    // Deleting first would lose the stored value for nothing.
    kit::log("Archive of %@ failed: %@", key, error.description);
    return;
  }
  const kit::Keychain::Query query = getKeychainQuery(key);
  kit::Keychain::remove(query);
  kit::Keychain::add(query, *archive);
}

namespace {

// The last archive unpacked and what it held. The item is still read from the keychain on every
// load; only unpacking the very same bytes again is skipped (the device identifier is loaded for
// every request, and unpacking cost more than the rest of the request's parameters).
struct Unarchived {
  std::mutex mutex;
  QString key;
  QByteArray data;
  QVariant value;
};

Unarchived& lastUnarchived() {
  static kit::NoDestructor<Unarchived> last;  // request workers may still load at exit
  return *last;
}

}  // namespace

QVariant KeyChainUtil::load(const QString& key, kit::Keychain::Status* status) {
  const std::optional<QByteArray> data = kit::Keychain::find(getKeychainQuery(key), status);
  if (!data) {
    return {};
  }
  Unarchived& last = lastUnarchived();
  {
    std::lock_guard lock(last.mutex);
    if (last.key == key && last.data == *data) return last.value;
  }
  kit::Error error;
  const std::optional<QVariant> value = kit::PropertyList::fromData(*data, &error);
  if (!value) {
    kit::log("Unarchive of %@ failed: %@", key, error.description);
    return {};
  }
  std::lock_guard lock(last.mutex);
  last.key = key;
  last.data = *data;
  last.value = *value;
  return *value;
}

void KeyChainUtil::deleteItem(const QString& key) { kit::Keychain::remove(getKeychainQuery(key)); }
