#pragma once

#include <chrono>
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
  // How long the desktop's own query may take.
  static constexpr std::chrono::milliseconds kQueryTime{3000};
  // How long after the query was asked its answer is waited for: its own time and a second for
  // the worker to start it (the pool may be busy with requests).
  static constexpr std::chrono::milliseconds kAnswerTime = kQueryTime + std::chrono::milliseconds(1000);

  // The desktop's own query unless one is given; its answer waited for up to `answerTime`.
  explicit DesktopSmsHandoff(Query query = {}, std::chrono::milliseconds answerTime = kAnswerTime);

  // The query's answer, which prepare or this first call starts on a worker; waited for until
  // the answer time has passed since the query was asked, and false (nothing can be sent for
  // now) while there is none. A later call takes the answer that came meanwhile.
  [[nodiscard]] bool canSend() const override;
  bool send(const QUrl& address) override;
  // Starts the query on a worker (once).
  void prepare() override;

private:
  // Shared with the worker, which may outlive the handoff.
  struct Answer {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<std::chrono::steady_clock::time_point> askedAt;
    std::optional<bool> hasHandler;
  };
  void start() const;

  Query query_;
  std::chrono::milliseconds answerTime_;
  std::shared_ptr<Answer> answer_ = std::make_shared<Answer>();
};

}  // namespace kit
