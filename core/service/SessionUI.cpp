/*
 * Keeps the one registered SessionUI in a process-wide slot guarded by a mutex. shared returns a
 * copy of the pointer, so a caller keeps its object alive even when a later registration replaces
 * it.
 */
#include "core/service/SessionUI.h"

#include <mutex>

#include "platform/foundation/NoDestructor.h"

namespace {

std::mutex& registryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<SessionUI>& registered() {
  static kit::NoDestructor<std::shared_ptr<SessionUI>> ui;  // asked for by workers' replies
  return *ui;
}

}  // namespace

void SessionUI::registerShared(std::shared_ptr<SessionUI> ui) {
  std::lock_guard lock(registryMutex());
  registered() = std::move(ui);
}

std::shared_ptr<SessionUI> SessionUI::shared() {
  std::lock_guard lock(registryMutex());
  return registered();
}
