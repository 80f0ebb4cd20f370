#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

#include "tests/support/Wait.h"

namespace flowtest {

// A barrier for the stand-in server's answers: hold() is what an override's hold runs on the
// server's thread, and it returns once the test opens the gate. The gate opens when it goes, too,
// and a held answer goes once the test has failed, so a test that fails before it opens the gate
// neither hangs the server nor waits out its time for what the answer brings; the bound is only
// for a gate that outlives its test, and no shorter than the test's own time (tests/support/Wait.h),
// so an answer never slips out while its passing test still counts on it being held.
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
      const auto until = std::chrono::steady_clock::now() + bound;
      std::unique_lock lock(state->mutex);
      ++state->waiting;
      // Looked at every slice as well: once the test has failed, its held answers go, so that
      // whatever it still waits for ends.
      while (!state->open && !::testing::Test::HasFailure() && std::chrono::steady_clock::now() < until) {
        state->changed.wait_for(lock, kFailureLookEvery);
      }
      --state->waiting;
    };
  }

  // How many answers wait at the gate now: once the server holds a request here, its override
  // has been used, and the next request of the command gets the next override.
  [[nodiscard]] int waiting() const {
    std::lock_guard lock(state_->mutex);
    return state_->waiting;
  }
  // How many answers the gate keeps back now: those waiting at it while it is shut, none once it
  // has opened (they are on their way then, whether or not they have left yet).
  [[nodiscard]] int held() const {
    std::lock_guard lock(state_->mutex);
    return state_->open ? 0 : state_->waiting;
  }

private:
  static constexpr std::chrono::milliseconds kFailureLookEvery{100};

  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int waiting = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace flowtest
