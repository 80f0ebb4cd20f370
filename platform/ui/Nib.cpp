/*
 * Keeps one process-wide map from file name to builder, guarded by one mutex that registration,
 * lookup and instantiation all lock.
 */
#include "platform/ui/Nib.h"

#include <map>
#include <mutex>

namespace kit {

namespace {

// Function-local statics are built on first use, so the mutex and map exist even when a
// registration runs during static initialisation.
std::mutex& nibMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<QString, Nib::Builder>& builders() {
  static std::map<QString, Nib::Builder> registered;
  return registered;
}

}  // namespace

void Nib::registerNib(const QString& name, Builder builder) {
  std::lock_guard lock(nibMutex());
  if (builder) {
    builders()[name] = std::move(builder);
  } else {
    builders().erase(name);
  }
}

bool Nib::exists(const QString& name) {
  std::lock_guard lock(nibMutex());
  return builders().count(name) != 0;
}

std::vector<std::shared_ptr<View>> Nib::instantiate(const QString& name) {
  Builder builder;
  {
    std::lock_guard lock(nibMutex());
    const auto found = builders().find(name);
    if (found == builders().end()) return {};
    // The builder is copied out so it stays valid for the call below even if its name is
    // re-registered or removed meanwhile.
    builder = found->second;
  }
  return builder();  // outside the lock: a builder may build views that load other files
}

}  // namespace kit
