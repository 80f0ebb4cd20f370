#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <mutex>

#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/StoredDictionary.h"

namespace kit {

// Small persistent settings by key: a persistent domain kept in a property-list file in the
// preferences folder, over a registration domain of fallback values that lives in memory only.
//
// Reads look in the persistent domain first, then in the registration domain. Every change is
// written through at once (atomically, owner-only). A damaged file is moved aside and a fresh one
// begins; a file that cannot be read now is left alone, and changes wait in memory until it reads. The file is that of
// the current app home: when FLOWAPP_HOME changes (each test has its own), the next call loads the new home's file.
// Values must have a property-list form (see PropertyList); others are refused.
class UserDefaults {
public:
  // The one instance the app uses.
  static UserDefaults& standard();

  // Tests: forgets the registration domain and whatever was loaded, so the next call starts from
  // the current home's file. Does not touch any file.
  static void resetForTesting();

  // Reading. Absent keys give an invalid QVariant, a null text, false, 0, an empty list or map.
  [[nodiscard]] QVariant objectForKey(const QString& key);
  [[nodiscard]] QString stringForKey(const QString& key);     // texts, and numbers as text
  [[nodiscard]] bool boolForKey(const QString& key);          // flags, numbers != 0, "YES"/"true"/"1"...
  [[nodiscard]] qlonglong integerForKey(const QString& key);  // numbers, flags, leading digits of a text
  [[nodiscard]] double doubleForKey(const QString& key);
  [[nodiscard]] QVariantList arrayForKey(const QString& key);
  [[nodiscard]] QVariantMap dictionaryForKey(const QString& key);
  // Both domains merged, the persistent one winning.
  [[nodiscard]] QVariantMap dictionaryRepresentation();

  // Writing. An invalid or null value removes the key. False when the value has no property-list
  // form (nothing changes) or the file could not be written (the value stays set in memory).
  bool setObject(const QVariant& value, const QString& key);
  bool setBool(bool value, const QString& key) { return setObject(value, key); }
  bool setInteger(qlonglong value, const QString& key) { return setObject(value, key); }
  bool setDouble(double value, const QString& key) { return setObject(value, key); }
  bool removeObjectForKey(const QString& key);

  // Fallback values for keys the persistent domain lacks; merged over earlier registrations.
  void registerDefaults(const QVariantMap& defaults);

  // Writes the persistent domain now. Changes are written through anyway; this is for callers
  // that want to know whether the file is good.
  bool synchronize();

  // The file of the persistent domain for the current home.
  [[nodiscard]] static QString filePath();

private:
  friend class NoDestructor<UserDefaults>;
  UserDefaults() = default;
  void loadIfHomeChanged();  // caller holds mutex_
  bool writeLocked();        // caller holds mutex_
  QVariant lookupLocked(const QString& key);

  std::mutex mutex_;
  StoredDictionary store_{QStringLiteral("user defaults")};  // the persistent domain
  QVariantMap registration_;
};

}  // namespace kit
