/*
 * Keeps the device identifier through KeyChainUtil, wrapped in a one-entry dictionary under a
 * fixed item key; reading reports an unreadable keychain and yields nothing unless a dictionary
 * was stored.
 */
#include "core/util/KestrunKeyChainUtil.h"

#include <QVariantMap>

#include "core/util/KeyChainUtil.h"

void KestrunKeyChainUtil::saveguid(const QString& guid) {
  KeyChainUtil::save(kItemKey, QVariantMap{{kEntryKey, guid}});
}

QVariant KestrunKeyChainUtil::getGUIDFromKeyChain(bool* unreadable) {
  kit::Keychain::Status status = kit::Keychain::Status::Success;
  const QVariant stored = KeyChainUtil::load(kItemKey, &status);
  if (unreadable) *unreadable = status == kit::Keychain::Status::IOError;
  if (stored.typeId() != QMetaType::QVariantMap) {
    return {};
  }
  return stored.toMap().value(kEntryKey);
}

void KestrunKeyChainUtil::deleteGUID() { KeyChainUtil::deleteItem(kItemKey); }
