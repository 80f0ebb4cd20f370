/*
 * Keeps a dictionary in memory that mirrors one property-list file: load() resets and reads it,
 * set() changes only memory, and write() saves the whole map. read() handles three cases: a
 * missing file gives an empty map, a damaged file is logged and moved aside, and an unreadable one
 * is left alone. While the file is unreadable, set() records each changed key in touched_. A later
 * read() lays those keys over what the file holds, which is why write() reads the file again first
 * whenever it was unreadable.
 */
#include "platform/foundation/StoredDictionary.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

namespace kit {

void StoredDictionary::load(const QString& path) {
  // Clearing first means that a failed read leaves no values or touched keys from an earlier file.
  clear();
  path_ = path;
  read();
}

void StoredDictionary::clear() {
  path_.clear();
  values_.clear();
  touched_.clear();
  unreadable_ = false;
}

void StoredDictionary::set(const QString& key, const QVariant& value) {
  // Removals are recorded too; read() tells them apart from changes because a removed key is
  // absent from values_.
  if (unreadable_) touched_.insert(key);
  if (value.isValid()) {
    values_.insert(key, value);
  } else {
    values_.remove(key);
  }
}

void StoredDictionary::read() {
  using State = PropertyList::StoredFile::State;
  const PropertyList::StoredFile file = PropertyList::readStoredFile(path_);
  if (file.state == State::Unreadable) {
    // Logs only the first failure in a row, so repeated writes against a file that stays
    // unreadable do not flood the log.
    if (!unreadable_) {
      log(QStringLiteral("%1: %2 cannot be read now (%3); it stays as it is, and changes stay in memory until it "
                         "reads")
              .arg(name_, path_, file.reason));
    }
    unreadable_ = true;
    // values_ is kept as it is, so the changes made in memory survive.
    return;
  }
  unreadable_ = false;
  QVariantMap stored;
  if (file.state == State::Loaded && file.value.typeId() == QMetaType::QVariantMap) {
    stored = file.value.toMap();
  } else if (file.state != State::Missing) {
    const QString reason = file.state == State::Loaded ? QStringLiteral("not a dictionary") : file.reason;
    log(QStringLiteral("%1: %2 is damaged (%3); moved to %4").arg(name_, path_, reason, Paths::moveAside(path_)));
  }
  // What changed while the file could not be read goes over what it holds.
  for (const QString& key : std::as_const(touched_)) {
    // Say "a" was set to 2 and "b" removed while the file was unreadable, and the file holds a=1,
    // b=5, c=3: the result is a=2, c=3.
    const auto changed = values_.constFind(key);
    if (changed != values_.cend()) {
      stored.insert(key, changed.value());
    } else {
      stored.remove(key);
    }
  }
  touched_.clear();
  values_ = std::move(stored);
}

StoredDictionary::Write StoredDictionary::write() {
  bool readAgain = false;
  if (unreadable_) {
    // Writing now would put these few changes in place of everything the file holds.
    read();
    // Still unreadable, so nothing is written; writing would replace the file with only what
    // memory holds.
    if (unreadable_) return Write::WaitsForTheFile;
    readAgain = true;
  }
  Error error;
  if (!PropertyList::writeFile(path_, values_, &error)) {
    log(QStringLiteral("%1: cannot write %2: %3").arg(name_, path_, error.description));
    return Write::Failed;
  }
  return readAgain ? Write::ReadAgainAndWritten : Write::Written;
}

}  // namespace kit
