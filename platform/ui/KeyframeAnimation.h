#pragma once

#include <vector>

#include "platform/ui/KeyPathAnimation.h"

namespace kit {

// A layer animation through a list of values (the platform's keyframe animation). Key times
// (fractions of a pass, rising) place the values; without them the values are spread evenly.
// Before the first key time the first value shows, after the last one the last value. Each
// segment may have its own curve; the animation's own curve paces the whole pass first.
class KeyframeAnimation : public KeyPathAnimation {
public:
  enum class CalculationMode { Linear, Discrete };

  explicit KeyframeAnimation(QString keyPath) : KeyPathAnimation(std::move(keyPath)) {}
  static std::shared_ptr<KeyframeAnimation> make(const QString& keyPath) {
    return std::make_shared<KeyframeAnimation>(keyPath);
  }

  [[nodiscard]] const std::vector<AnimatableValue>& values() const { return values_; }
  void setValues(std::vector<AnimatableValue> values) { values_ = std::move(values); }
  // Ignored unless there is one per value.
  [[nodiscard]] const std::vector<double>& keyTimes() const { return keyTimes_; }
  void setKeyTimes(std::vector<double> times) { keyTimes_ = std::move(times); }
  // One per segment (values less one); ignored otherwise.
  void setSegmentCurves(std::vector<AnimationCurve> curves) { segmentCurves_ = std::move(curves); }
  [[nodiscard]] CalculationMode calculationMode() const { return mode_; }
  void setCalculationMode(CalculationMode mode) { mode_ = mode; }

  // The value at a fraction of a pass (after the animation's own curve).
  [[nodiscard]] std::optional<AnimatableValue> valueAtFraction(double fraction) const;

protected:
  [[nodiscard]] std::optional<AnimatableValue> valueAt(double fraction) const override {
    return valueAtFraction(fraction);
  }

private:
  [[nodiscard]] double timeOf(size_t index) const;

  std::vector<AnimatableValue> values_;
  std::vector<double> keyTimes_;
  std::vector<AnimationCurve> segmentCurves_;
  CalculationMode mode_ = CalculationMode::Linear;
};

}  // namespace kit
