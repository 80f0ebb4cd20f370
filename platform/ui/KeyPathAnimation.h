#pragma once

#include <QString>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "platform/ui/AnimationCurve.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/LayerProperties.h"

namespace kit {

// A layer animation of one key path ("opacity", "position.x", "transform.rotation" ...) with
// the platform's timing: a delay, a duration, a curve, repeats, reversing, and what shows
// before it starts and after it ends (fill mode). Its end is reported on the run loop's clock
// even when nothing draws, so completions run in headless tests too. An animation object runs
// on one layer at a time.
class KeyPathAnimation : public LayerAnimation {
public:
  enum class FillMode { Removed, Forwards, Backwards, Both };
  using Completion = std::function<void(bool finished)>;
  // A repeat count that never ends (any count past 1e30 counts as forever, as the largest
  // single-precision number does on the platform).
  static constexpr double RepeatForever = std::numeric_limits<double>::infinity();

  explicit KeyPathAnimation(QString keyPath);
  ~KeyPathAnimation() override;

  // --- What it animates ---
  [[nodiscard]] const QString& keyPath() const { return keyPath_; }

  // --- Timing ---
  // Seconds of one pass; 0 means the platform's 0.25.
  [[nodiscard]] double duration() const { return duration_; }
  void setDuration(double seconds);
  // Seconds between being added and starting.
  [[nodiscard]] double delay() const { return delay_; }
  void setDelay(double seconds);
  // The pace of each pass (linear unless set).
  [[nodiscard]] const AnimationCurve& curve() const { return curve_; }
  void setCurve(const AnimationCurve& curve) { curve_ = curve; }
  // Passes to run; 0 runs once; fractions run part of the last pass.
  [[nodiscard]] double repeatCount() const { return repeatCount_; }
  void setRepeatCount(double count);
  // Each pass runs forward and then back.
  [[nodiscard]] bool autoreverses() const { return autoreverses_; }
  void setAutoreverses(bool on) { autoreverses_ = on; }
  [[nodiscard]] FillMode fillMode() const { return fillMode_; }
  void setFillMode(FillMode mode) { fillMode_ = mode; }
  // Whether the layer drops it once it ends (default true). One that stays keeps showing its
  // end value when the fill mode holds it forwards.
  void setRemovedOnCompletion(bool on) { removedOnCompletion_ = on; }

  // --- Callbacks ---
  void setDidStart(std::function<void()> block) { didStartBlock_ = std::move(block); }
  // Once: finished = true when it ran its course, false when it was removed or replaced first,
  // or when its layer went away before its end (told at the time it would have ended). Untold
  // and let go when the run loop drops the wake-up at its end (a test clears what is pending).
  void setCompletion(Completion completion);

  // --- Running ---
  // The clock time it was added (0 before).
  [[nodiscard]] double startTime() const { return start_; }
  // Delay excluded: every pass, reversing included; infinite when it repeats forever.
  [[nodiscard]] double activeDuration() const;
  [[nodiscard]] bool repeatsForever() const;

  // --- LayerAnimation ---
  void didStart(Layer& layer, double now) override;
  void apply(LayerProperties& presentation, double now) const override;
  [[nodiscard]] bool isFinished(double now) const override;
  [[nodiscard]] bool isRemovedOnCompletion() const override { return removedOnCompletion_; }
  void didStop(bool finished) override;

protected:
  // The value at a fraction of one pass, the curve already applied (fractions past 0 ... 1 are
  // possible for springy curves). None leaves the presentation alone.
  [[nodiscard]] virtual std::optional<AnimatableValue> valueAt(double fraction) const = 0;
  // Called once when added, with the layer's model and what shows now without this animation,
  // to settle missing start or end values.
  virtual void resolve(const LayerProperties& model, const LayerProperties& current) {}
  // The fraction of a pass (curve applied) for a moment, or none when nothing applies then.
  [[nodiscard]] std::optional<double> fractionAt(double now) const;

private:
  struct Runtime;
  struct EndWakeUp;
  void scheduleEnd(const std::shared_ptr<Layer>& layer);

  QString keyPath_;
  double duration_ = 0;
  double delay_ = 0;
  AnimationCurve curve_;
  double repeatCount_ = 0;
  bool autoreverses_ = false;
  FillMode fillMode_ = FillMode::Removed;
  bool removedOnCompletion_ = true;
  std::function<void()> didStartBlock_;
  double start_ = 0;
  bool started_ = false;
  // Set while the animation asks its own layer what shows without it.
  mutable bool resolving_ = false;
  std::shared_ptr<Runtime> runtime_;
};

}  // namespace kit
