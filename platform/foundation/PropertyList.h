#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

#include "platform/foundation/Error.h"

namespace kit {

// Property lists (XML and binary) to and from QVariant.
//
// Kinds: dictionary <-> QVariantMap (QVariantHash and JSON objects are accepted when writing),
// array <-> QVariantList (QStringList and JSON arrays accepted), string <-> QString (an empty
// string reads back empty, never null), integer <-> qlonglong (qulonglong above its range, up to
// 2^64 - 1), real <-> double, boolean <-> bool, data <-> QByteArray, date <-> QDateTime (UTC,
// whole seconds, years 1 to 9999), and a keyed-archive uid, which reads as a map {"CF$UID": n}.
// A value without a property-list form (an empty QVariant, a null, a date outside those years,
// any other type) makes writing fail with an error naming its key path; so does, for XML only,
// text that XML cannot carry (control characters other than tab, line feed and carriage return,
// half of a surrogate pair), which the binary form carries as it is.
//
// Both forms are read and written here (the binary one by BinaryPropertyList). Binary roots must
// be a dictionary or an array. Whatever is read can be written back in its own form and reads
// back the same, kinds included.
class PropertyList {
public:
  static constexpr const char* kErrorDomain = "PropertyList";
  // The key under which a keyed-archive uid is represented in a map.
  static constexpr const char* kUidKey = "CF$UID";

  // Reads XML or binary (told apart by the "bplist" magic). None, with the reason in `error`, when
  // the bytes are not a property list.
  [[nodiscard]] static std::optional<QVariant> fromData(const QByteArray& data, Error* error = nullptr);

  [[nodiscard]] static std::optional<QByteArray> toXml(const QVariant& value, Error* error = nullptr);
  [[nodiscard]] static std::optional<QByteArray> toBinary(const QVariant& value, Error* error = nullptr);

  // Reads a property-list file. None when it is missing, unreadable or not a property list.
  [[nodiscard]] static std::optional<QVariant> readFile(const QString& path, Error* error = nullptr);

  // A store's file as read: the stores start afresh only from a Damaged one (bytes that are no
  // property list, or more than a store ever holds); a Missing one is an empty store, and an
  // Unreadable one is left alone, as it may read well the next time.
  struct StoredFile {
    enum class State { Loaded, Missing, Unreadable, Damaged };
    State state = State::Missing;
    QVariant value;  // when Loaded
    QString reason;  // otherwise
  };
  [[nodiscard]] static StoredFile readStoredFile(const QString& path);

  // Writes `value` as an XML property list through Paths::writeAtomically (owner-only, never
  // truncated). On failure the old file stays as it was.
  static bool writeFile(const QString& path, const QVariant& value, Error* error = nullptr);
};

}  // namespace kit
