/*
 * Implements the settings store. The calls that read or change the persistent domain take mutex_
 * and first reload the StoredDictionary when filePath() names a different file from the one it
 * last loaded. Reads look at the persistent values and then fall back to the in-memory
 * registration map; the typed getters convert whatever they find using the number and text rules
 * below. Writes first check that the value has an XML property-list form, then set it in the store
 * and write the file at once. Removal hands the store an invalid QVariant for the key.
 */
#include "platform/foundation/UserDefaults.h"

#include <QDir>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

namespace kit {

namespace {

// Leading integer of a text, as the platform reads one: white space, a sign, digits.
qlonglong leadingInteger(const QString& text) {
  // Trimming drops leading white space. For example, "  -42abc" keeps "-42" (end = 3) and gives
  // -42, while "abc" leaves end = 0 and an empty text, which gives 0.
  const QString trimmed = text.trimmed();
  qsizetype end = 0;
  if (end < trimmed.size() && (trimmed[end] == QLatin1Char('+') || trimmed[end] == QLatin1Char('-'))) {
    ++end;
  }
  // isDigit alone would accept digits of other scripts; the code point check keeps the run to
  // ASCII 0-9.
  while (end < trimmed.size() && trimmed[end].isDigit() && trimmed[end].unicode() < 128) {
    ++end;
  }
  bool ok = false;
  // A lone sign, or a run of digits too large for qlonglong, fails the conversion and gives 0.
  const qlonglong value = trimmed.left(end).toLongLong(&ok);
  return ok ? value : 0;
}

// Only numeric QVariant types count. Bool is not among them, so callers test Bool on its own.
bool isNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
  }
}

}  // namespace

UserDefaults& UserDefaults::standard() {
  static NoDestructor<UserDefaults> instance;  // workers may use it while the process exits
  return *instance;
}

void UserDefaults::resetForTesting() {
  UserDefaults& defaults = standard();
  std::lock_guard lock(defaults.mutex_);
  defaults.store_.clear();
  defaults.registration_.clear();
}

QString UserDefaults::filePath() { return QDir(Paths::preferences()).filePath(QStringLiteral("UserDefaults.plist")); }

void UserDefaults::loadIfHomeChanged() {
  const QString path = filePath();
  // filePath() is computed on every call, so a change of home reloads the new file; an unchanged
  // home costs only this path comparison.
  if (path == store_.path()) {
    return;
  }
  store_.load(path);
}

bool UserDefaults::writeLocked() {
  using Write = StoredDictionary::Write;
  // Both of these results count as success; any other Write result makes the caller return false.
  const Write result = store_.write();
  return result == Write::Written || result == Write::ReadAgainAndWritten;
}

QVariant UserDefaults::lookupLocked(const QString& key) {
  loadIfHomeChanged();
  auto it = store_.values().constFind(key);
  if (it != store_.values().cend()) {
    return it.value();
  }
  // Persistent values shadow registered ones. A key found in neither gives an invalid QVariant
  // from QVariantMap::value.
  return registration_.value(key);
}

QVariant UserDefaults::objectForKey(const QString& key) {
  std::lock_guard lock(mutex_);
  return lookupLocked(key);
}

QString UserDefaults::stringForKey(const QString& key) {
  const QVariant value = objectForKey(key);
  if (value.typeId() == QMetaType::QString) {
    return value.toString();
  }
  // Numbers are rendered by QVariant::toString, e.g. a double 2.5 gives "2.5". A Bool is not a
  // number here, so it falls through to a null text.
  if (isNumber(value)) {
    return value.toString();
  }
  return QString();
}

bool UserDefaults::boolForKey(const QString& key) {
  const QVariant value = objectForKey(key);
  if (value.typeId() == QMetaType::Bool) {
    return value.toBool();
  }
  if (isNumber(value)) {
    // Any nonzero number is true, e.g. 0.4 gives true.
    return value.toDouble() != 0.0;
  }
  if (value.typeId() == QMetaType::QString) {
    const QString text = value.toString().trimmed();
    if (text.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
      return true;
    }
    // A text other than YES or true counts by its leading integer. "1" and " 2x" are true; "no",
    // "0" and "0.9" are false.
    return leadingInteger(text) != 0;
  }
  return false;
}

qlonglong UserDefaults::integerForKey(const QString& key) {
  const QVariant value = objectForKey(key);
  if (value.typeId() == QMetaType::Bool) {
    return value.toBool() ? 1 : 0;
  }
  if (isNumber(value)) {
    // The cast truncates floating values toward zero, e.g. -2.7 gives -2.
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float
               ? static_cast<qlonglong>(value.toDouble())
               : value.toLongLong();
  }
  if (value.typeId() == QMetaType::QString) {
    // For example, "12.9" gives 12 and "x" gives 0.
    return leadingInteger(value.toString());
  }
  return 0;
}

double UserDefaults::doubleForKey(const QString& key) {
  const QVariant value = objectForKey(key);
  if (value.typeId() == QMetaType::Bool) {
    return value.toBool() ? 1.0 : 0.0;
  }
  if (isNumber(value)) {
    return value.toDouble();
  }
  if (value.typeId() == QMetaType::QString) {
    bool ok = false;
    const double number = value.toString().trimmed().toDouble(&ok);
    // A text that does not read as a double falls back to its leading integer, e.g. "3 apples"
    // gives 3.0.
    return ok ? number : static_cast<double>(leadingInteger(value.toString()));
  }
  return 0.0;
}

QVariantList UserDefaults::arrayForKey(const QString& key) {
  const QVariant value = objectForKey(key);
  // A QStringList converts to a list of text variants. Any other type, even a single text, gives
  // an empty list.
  return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList ? value.toList()
                                                                                               : QVariantList();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) {
  const QVariant value = objectForKey(key);
  return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QVariantMap UserDefaults::dictionaryRepresentation() {
  std::lock_guard lock(mutex_);
  loadIfHomeChanged();
  // Starts from the registration map and overwrites it with persistent entries, so the persistent
  // domain wins on shared keys.
  QVariantMap merged = registration_;
  for (auto it = store_.values().cbegin(); it != store_.values().cend(); ++it) {
    merged.insert(it.key(), it.value());
  }
  return merged;
}

bool UserDefaults::setObject(const QVariant& value, const QString& key) {
  if (!value.isValid() || value.isNull()) {
    return removeObjectForKey(key);
  }
  Error error;
  // Refuse a value the file (an XML property list) could not hold before it reaches the domain.
  if (!PropertyList::toXml(QVariantMap{{key, value}}, &error)) {
    kit::log(QStringLiteral("user defaults: refused the value for %1: %2").arg(key, error.description));
    return false;
  }
  // The XML check ran before the lock, so a refused value never loads or changes the store.
  std::lock_guard lock(mutex_);
  loadIfHomeChanged();
  store_.set(key, value);
  return writeLocked();
}

bool UserDefaults::removeObjectForKey(const QString& key) {
  std::lock_guard lock(mutex_);
  loadIfHomeChanged();
  // Removing a key the persistent domain lacks succeeds without writing; a registered value for it
  // stays visible.
  if (!store_.values().contains(key)) {
    return true;
  }
  store_.set(key, QVariant());
  return writeLocked();
}

void UserDefaults::registerDefaults(const QVariantMap& defaults) {
  std::lock_guard lock(mutex_);
  for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
    // This map is not tied to the home, so registrations survive a change of file until
    // resetForTesting.
    registration_.insert(it.key(), it.value());
  }
}

bool UserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  // Loads first, so that after a change of home it writes the new home's file.
  loadIfHomeChanged();
  return writeLocked();
}

}  // namespace kit
