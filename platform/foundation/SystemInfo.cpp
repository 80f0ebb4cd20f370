/*
 * Answers the running system's version from Qt, unless a test has set a non-empty override text,
 * which one mutex guards.
 */
#include "platform/foundation/SystemInfo.h"

#include <QSysInfo>

#include <mutex>

#include "platform/foundation/NoDestructor.h"

namespace kit {

namespace {

std::mutex& overrideMutex() {
  static std::mutex mutex;
  return mutex;
}

QString& overrideText() {
  static NoDestructor<QString> text;  // read and written by any thread until the process ends
  return *text;
}

}  // namespace

QString SystemInfo::systemVersion() {
  {
    std::lock_guard lock(overrideMutex());
    if (!overrideText().isEmpty()) return overrideText();
  }
  // The lock is released before Qt is asked.
  return QSysInfo::productVersion();
}

void SystemInfo::setSystemVersionForTesting(const QString& version) {
  std::lock_guard lock(overrideMutex());
  overrideText() = version;
}

}  // namespace kit
