#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "tests/support/Wait.h"

namespace flowtest {

// A barrier for the stand-in server's answers: hold() is what an override's hold runs on the
// server's thread, and it returns once the test opens the gate. The gate opens when it goes, too,
// so a test that fails before it opens the gate does not hang the server; the bound is only for a
// gate that outlives its test, and no shorter than the test's own time (tests/support/Wait.h), so
// an answer never slips out while its test still counts on it being held.
class AnswerGate {
public:
  AnswerGate() = default;
  ~AnswerGate() { open(); }
  AnswerGate(const AnswerGate&) = delete;
  AnswerGate& operator=(const AnswerGate&) = delete;

  void open() {
    {
      std::lock_guard lock(state_->mutex);
      state_->open = true;
    }
    state_->changed.notify_all();
  }

  // For TestControl::Override::hold; it keeps the gate's state alive on its own.
  [[nodiscard]] std::function<void()> hold(std::chrono::seconds bound = kThreadWaitLimit) const {
    return [state = state_, bound] {
      std::unique_lock lock(state->mutex);
      ++state->waiting;
      state->changed.wait_for(lock, bound, [&] { return state->open; });
      --state->waiting;
    };
  }

  // How many answers wait at the gate now: once the server holds a request here, its override
  // has been used, and the next request of the command gets the next override.
  [[nodiscard]] int waiting() const {
    std::lock_guard lock(state_->mutex);
    return state_->waiting;
  }

private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int waiting = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace flowtest
