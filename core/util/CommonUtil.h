#pragma once

#include <QString>

// Class-level utilities every part of the app calls.
class CommonUtil {
public:
  // ---- Device identifier ----

  // A new identifier: a random UUID as 32 uppercase hexadecimal digits, without hyphens.
  [[nodiscard]] static QString gen_uuid();

  // The device identifier kept in the keychain. When the stored value is missing, not a text,
  // empty or only white space, a new one is made, saved and returned. Concurrent first readers
  // get the same identifier.
  [[nodiscard]] static QString getGUIDFromKeychain();
};
