#pragma once

#include <QString>
#include <QVariant>

#include "platform/foundation/Keychain.h"

// Keeps one archived value per key in the keychain; the key names both the item's service and
// its account. The archive is a binary property list of the value (a dictionary or an array).
class KeyChainUtil {
public:
  // The attributes that name the item of `key`: generic password, service and account `key`,
  // readable after the first unlock.
  [[nodiscard]] static kit::Keychain::Query getKeychainQuery(const QString& key);

  // Replaces the item of `key` with the archive of `data` (delete, then add). Keychain failures
  // are not reported; a value that cannot be archived is logged and leaves the old item alone.
  static void save(const QString& key, const QVariant& data);

  // The unarchived value of `key`'s item, or an invalid QVariant when there is none. Data that
  // cannot be unarchived is logged as "Unarchive of <key> failed: <reason>" and gives none.
  // `status` (when given) tells a missing item from a keychain that cannot be read now (IOError).
  [[nodiscard]] static QVariant load(const QString& key, kit::Keychain::Status* status = nullptr);

  // Deletes `key`'s item ("delete" itself is a reserved word).
  static void deleteItem(const QString& key);
};
