#pragma once

#include <functional>
#include <memory>

namespace kit {

// A motion that is not a property animation (a scroll deceleration, a picker wheel turning, rows
// moving) called on every frame of the animation engine, so that everything on screen moves on
// one clock, in step with the springs. Made by AnimationEngine::addFrameLink; the engine holds
// it weakly: releasing or invalidating it stops the calls.
class FrameLink {
public:
  // With the clock time of the frame.
  using Callback = std::function<void(double now)>;

  explicit FrameLink(Callback callback) : callback_(std::move(callback)) {}
  FrameLink(const FrameLink&) = delete;
  FrameLink& operator=(const FrameLink&) = delete;

  // No more calls, also when the engine is in the middle of a frame. Safe inside the callback.
  void invalidate() { valid_ = false; }
  [[nodiscard]] bool isValid() const { return valid_; }

private:
  friend class AnimationEngine;
  Callback callback_;
  bool valid_ = true;
};

}  // namespace kit
