#pragma once

#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace kit {

// A dictionary kept whole in a property-list file, as the app's stores keep theirs. A missing file
// is an empty dictionary. A damaged one (bytes that are no dictionary) is moved aside, kept, and an
// empty one begins. One that cannot be read now is no damage: it is left alone, changes stay in
// memory, nothing is written over it, and the first write after it reads again lays them over
// what it holds. Not thread-safe: its owner locks.
class StoredDictionary {
public:
  // `name` names the store in the log ("user profile").
  explicit StoredDictionary(QString name) : name_(std::move(name)) {}

  // Reads the file at `path`, where later writes go.
  void load(const QString& path);
  // Forgets the file and the values.
  void clear();

  [[nodiscard]] const QString& path() const { return path_; }
  [[nodiscard]] const QVariantMap& values() const { return values_; }
  [[nodiscard]] bool unreadable() const { return unreadable_; }

  // Changes a value in memory; an invalid QVariant removes the key. Nothing is written.
  void set(const QString& key, const QVariant& value);

  enum class Write {
    Written,
    ReadAgainAndWritten,  // the file read again first: values() now holds what it held, too
    WaitsForTheFile,      // it still cannot be read: the change stays in memory
    Failed,               // it could not be written (logged); the change stays in memory
  };
  // Writes the whole dictionary.
  Write write();

private:
  void read();

  QString name_;
  QString path_;
  QVariantMap values_;
  bool unreadable_ = false;
  QSet<QString> touched_;  // changed while the file could not be read
};

}  // namespace kit
