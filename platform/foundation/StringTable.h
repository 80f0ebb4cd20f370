#pragma once

#include <QString>

namespace kit {

// The bundle's string tables: "<table>.strings" files of lines `"key" = "value";` (with `//` and
// `/* */` comments, `\"`, `\\` and `\n` escapes), read once per table.
class StringTable {
public:
  // The text of the key in the table ("Localizable" when none is named); when the key is missing,
  // `value` unless it is empty, else the key itself.
  [[nodiscard]] static QString localizedString(const QString& key, const QString& value = QString(),
                                               const QString& table = QString());
  // Forgets the tables read so far (tests that change the bundle).
  static void clearCache();
};

}  // namespace kit
