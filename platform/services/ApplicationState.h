#pragma once

#include <atomic>

namespace kit {

// Whether the app is in front of the user: the host window is the active window (the phone's
// "active" state). Pushes that arrive while it is not also go to the desktop's notification list.
// Starts active (a headless run has nobody else in front); the host window sets it. Any thread.
class ApplicationState {
public:
  enum class State { Active, Inactive };

  static ApplicationState& shared();

  [[nodiscard]] State state() const { return active_ ? State::Active : State::Inactive; }
  [[nodiscard]] bool isActive() const { return active_; }
  void setActive(bool active) { active_ = active; }

private:
  struct Key {};

public:
  explicit ApplicationState(Key) {}

private:
  std::atomic<bool> active_{true};
};

}  // namespace kit
