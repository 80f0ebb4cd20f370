#pragma once

#include <functional>
#include <memory>

// Drives a progress value from 0.0 to 1.0 and back with a spring of the animation engine and
// reports each step; a toggle while the spring runs re-aims it from where it is.
class FlimberWrapper : public std::enable_shared_from_this<FlimberWrapper> {
public:
  using ProgressBlock = std::function<void(double progress)>;
  using CompletionBlock = std::function<void(bool finished)>;

  [[nodiscard]] static std::shared_ptr<FlimberWrapper> make();

  // Towards 1.0 (on) or 0.0 (off). The progress callback replaces the kept one (also with
  // none); the completion callback replaces that of the running spring.
  void togglePopAnimation(bool on, ProgressBlock progressBlock, CompletionBlock completionBlock);

  [[nodiscard]] double popAnimationProgress() const { return progress_; }
  // Stores the value, then tells the kept progress callback.
  void setPopAnimationProgress(double progress);

  static constexpr double kBounciness = 8.0;
  static constexpr double kSpeed = 20.0;
  static constexpr double kThreshold = 0.001;

private:
  double progress_ = 0.0;
  ProgressBlock progressBlock_;
};
