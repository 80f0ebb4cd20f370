#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

#include "platform/foundation/Error.h"

// JSON text to and from QVariant: objects are QVariantMap, arrays QVariantList, null a
// std::nullptr_t value; integers that fit 64 bits stay qlonglong, other numbers are double.
namespace kit::json {

// The domain of the errors below.
inline const QString kErrorDomain = QStringLiteral("kit.json");
enum ErrorCode : long { kReadError = 3840, kWriteError = 3841 };

struct ReadOptions {
  // Allow a top-level value that is not an object or an array.
  bool allowFragments = false;
  // Deeper nesting is an error (the reader recurses).
  int maxDepth = 512;
};

// Parses UTF-8 JSON text (a byte-order mark at the very start of the text is skipped; U+FEFF
// anywhere else, the start of a string included, is kept). On bad input returns an
// invalid QVariant and, when asked, an error whose description says what and where.
[[nodiscard]] QVariant parse(const QByteArray& utf8, Error* error = nullptr, ReadOptions options = {});
[[nodiscard]] QVariant parse(const QString& text, Error* error = nullptr, ReadOptions options = {});

enum class Style {
  Compact,
  // Two-space indentation, one member per line, "key" : value; keys sorted.
  Pretty,
};

// Writes a value as UTF-8 JSON. Maps (QVariantMap, QVariantHash), lists, texts, booleans,
// numbers and null (std::nullptr_t or an absent value) are written; anything else, and
// numbers that are not finite, give none and an error. Reals are written in the shortest form
// that reads back as the same bits, with ".0" after a whole number (1.0, -0.0), so that parse()
// gives every written value back with its kind.
[[nodiscard]] std::optional<QByteArray> write(const QVariant& value, Style style = Style::Compact,
                                              Error* error = nullptr);
// The same as text.
[[nodiscard]] std::optional<QString> writeText(const QVariant& value, Style style = Style::Compact,
                                               Error* error = nullptr);

}  // namespace kit::json
