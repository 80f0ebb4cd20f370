#pragma once

#include <QByteArray>
#include <QVariant>

#include <optional>

#include "platform/foundation/Error.h"

namespace kit {

// The binary property-list form ("bplist00"), read and written here without any other library.
//
// Layout: the 8-byte magic, the objects, a table of object offsets and a 32-byte trailer naming
// the sizes of offsets and object references, the object count, the root and the table's place.
// Every offset, length and reference is checked against the data before it is followed. A
// container may be shared by several references (the value is then shared too), but one that
// holds itself is refused, and so is a file that would expand to more values than eight per byte
// of it, so that a few hundred bytes cannot unfold into millions of values.
class BinaryPropertyList {
public:
  // Whether the data starts with the binary form's magic.
  [[nodiscard]] static bool hasMagic(const QByteArray& data);

  // The root value (a dictionary or an array); none, with the reason in `error`, when the data is
  // not a binary property list of one.
  [[nodiscard]] static std::optional<QVariant> read(const QByteArray& data, Error* error);

  // The binary form of a dictionary or an array; none, with the reason and the key path in
  // `error`, when a value in it has no property-list form.
  [[nodiscard]] static std::optional<QByteArray> write(const QVariant& value, Error* error);
};

}  // namespace kit
