#pragma once

// What a callback of work under way reports to its test (a request's answer on a worker, a bind's
// completion, a timer), kept where the callback can always reach it. Once a check of the test has
// failed, every wait ends at once (tests/support/Wait.h) and the test goes on to its end, or returns
// from a helper, while the work is still under way; a callback that wrote into the test's own
// variables would then write into a stack frame that is gone, and take the test program down or
// garble what a later test holds. Copies share one report: callbacks capture it by value.

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace flowtest {

template <class T>
class Reported {
public:
  // One report, from any thread: the value, and one call more.
  void report(T value) const {
    std::lock_guard lock(state_->mutex);
    state_->value = std::move(value);
    ++state_->calls;
  }

  // How many reports came.
  [[nodiscard]] int calls() const {
    std::lock_guard lock(state_->mutex);
    return state_->calls;
  }
  [[nodiscard]] bool came() const { return calls() > 0; }
  // The last value reported; nothing while none came.
  [[nodiscard]] std::optional<T> value() const {
    std::lock_guard lock(state_->mutex);
    return state_->value;
  }

private:
  struct State {
    std::mutex mutex;
    std::optional<T> value;
    int calls = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace flowtest
