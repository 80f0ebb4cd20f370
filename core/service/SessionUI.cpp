#include "core/service/SessionUI.h"

#include <mutex>

namespace {

std::mutex& registryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<SessionUI>& registered() {
  static std::shared_ptr<SessionUI> ui;
  return ui;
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
