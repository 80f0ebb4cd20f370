#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/services/SmsHandoff.h"

namespace kit {

// The desktop's program for "sms:" addresses, as the desktop's MIME associations name it
// ("xdg-mime query default x-scheme-handler/sms", asked once, on a worker: it may take seconds).
// A headless run has none.
class DesktopSmsHandoff : public SmsHandoff {
public:
  // Whether the desktop has a program for "sms:" addresses (it may take seconds).
  using Query = std::function<bool()>;

  // The desktop's own query unless one is given.
  explicit DesktopSmsHandoff(Query query = {});

  // Waits for the query's answer, which prepare or this first call starts on a worker.
  [[nodiscard]] bool canSend() const override;
  bool send(const QUrl& address) override;
  // Starts the query on a worker (once).
  void prepare() override;

private:
  // Shared with the worker, which may outlive the handoff.
  struct Answer {
    std::mutex mutex;
    std::condition_variable answered;
    bool asked = false;
    std::optional<bool> hasHandler;
  };
  void start() const;

  Query query_;
  std::shared_ptr<Answer> answer_ = std::make_shared<Answer>();
};

}  // namespace kit
