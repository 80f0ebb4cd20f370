#pragma once

#include <mutex>
#include <optional>

#include "platform/services/SmsHandoff.h"

namespace kit {

// The desktop's program for "sms:" addresses, as the desktop's MIME associations name it
// ("xdg-mime query default x-scheme-handler/sms", asked once). A headless run has none.
class DesktopSmsHandoff : public SmsHandoff {
public:
  [[nodiscard]] bool canSend() const override;
  bool send(const QUrl& address) override;

private:
  mutable std::mutex mutex_;
  mutable std::optional<bool> hasHandler_;
};

}  // namespace kit
