#include "core/util/KestrunKeyChainUtil.h"

#include <QVariantMap>

#include "core/util/KeyChainUtil.h"

void KestrunKeyChainUtil::saveguid(const QString& guid) {
  KeyChainUtil::save(kItemKey, QVariantMap{{kEntryKey, guid}});
}

QVariant KestrunKeyChainUtil::getGUIDFromKeyChain() {
  const QVariant stored = KeyChainUtil::load(kItemKey);
  if (stored.typeId() != QMetaType::QVariantMap) {
    return {};
  }
  return stored.toMap().value(kEntryKey);
}

void KestrunKeyChainUtil::deleteGUID() { KeyChainUtil::deleteItem(kItemKey); }
