#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "tests/support/Wait.h"

namespace flowtest {

template <typename T>
class GatedCall;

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

  void open() { openState(*state_); }

  // Runs `request` (one whose answer this gate may hold) on a thread of its own: see GatedCall.
  template <typename F>
  [[nodiscard]] GatedCall<std::invoke_result_t<F>> call(F&& request) const;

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
  static void openState(State& state) {
    {
      std::lock_guard lock(state.mutex);
      state.open = true;
    }
    state.changed.notify_all();
  }
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A call on a thread of its own whose answer a gate may hold. Should it go while the call is still
// under way (the test ended early: a failed check, a skip, an exception), it opens the gate before
// it waits for the call, so that it never waits for a gate that would open only after it, whatever
// order the two were declared in. A call that has ended leaves the gate as it is.
template <typename T>
class GatedCall {
public:
  GatedCall(std::function<void()> openGate, std::future<T> future)
      : openGate_(std::move(openGate)), future_(std::move(future)) {}
  ~GatedCall() {
    if (future_.valid() && !ready()) openGate_();
  }
  GatedCall(GatedCall&&) noexcept = default;
  GatedCall& operator=(GatedCall&&) = delete;
  GatedCall(const GatedCall&) = delete;
  GatedCall& operator=(const GatedCall&) = delete;

  [[nodiscard]] bool ready() const { return future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
  // Waits for the call's result (the gate must have opened, or the answer not been held).
  T get() { return future_.get(); }

private:
  std::function<void()> openGate_;
  std::future<T> future_;
};

template <typename F>
GatedCall<std::invoke_result_t<F>> AnswerGate::call(F&& request) const {
  return GatedCall<std::invoke_result_t<F>>([state = state_] { openState(*state); },
                                            std::async(std::launch::async, std::forward<F>(request)));
}

}  // namespace flowtest
