#pragma once

#include <QString>

namespace kit {

// What the machine says about its system: the version text of the running system ("12", "22.04").
class SystemInfo {
public:
  [[nodiscard]] static QString systemVersion();
  // Tests: answer this text instead of the machine's; an empty text restores the machine's.
  static void setSystemVersionForTesting(const QString& version);
};

}  // namespace kit
