#include "core/util/KeyChainUtil.h"

#include "platform/foundation/Log.h"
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

QVariant KeyChainUtil::load(const QString& key) {
  const std::optional<QByteArray> data = kit::Keychain::find(getKeychainQuery(key));
  if (!data) {
    return {};
  }
  kit::Error error;
  const std::optional<QVariant> value = kit::PropertyList::fromData(*data, &error);
  if (!value) {
    kit::log("Unarchive of %@ failed: %@", key, error.description);
    return {};
  }
  return *value;
}

void KeyChainUtil::deleteItem(const QString& key) { kit::Keychain::remove(getKeychainQuery(key)); }
