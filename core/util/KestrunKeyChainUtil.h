#pragma once

#include <QString>
#include <QVariant>

// Keeps the device identifier in the keychain: a one-entry dictionary in the item
// "com.pirun.app.guidinfo" whose entry "com.pirun.app.guiddic" holds the identifier text.
class KestrunKeyChainUtil {
public:
  static inline const QString kItemKey = QStringLiteral("com.pirun.app.guidinfo");
  static inline const QString kEntryKey = QStringLiteral("com.pirun.app.guiddic");

  static void saveguid(const QString& guid);
  // The stored entry as it was stored (any kind), or an invalid QVariant when there is none.
  // `unreadable` (when given) says whether the keychain could not be read now.
  [[nodiscard]] static QVariant getGUIDFromKeyChain(bool* unreadable = nullptr);
  static void deleteGUID();
};
