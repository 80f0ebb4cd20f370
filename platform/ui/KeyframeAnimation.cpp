/*
 * Finds the value a keyframe animation shows at a fraction of a pass by locating the segment whose
 * key times enclose the fraction, then holding its first value or interpolating through that
 * segment's optional curve.
 */
#include "platform/ui/KeyframeAnimation.h"

namespace kit {

double KeyframeAnimation::timeOf(size_t index) const {
  if (keyTimes_.size() == values_.size()) return keyTimes_[index];
  if (values_.size() < 2) return 0;
  // Even spacing: with three values the times are 0, 0.5 and 1.
  return double(index) / double(values_.size() - 1);
}

std::optional<AnimatableValue> KeyframeAnimation::valueAtFraction(double fraction) const {
  if (values_.empty()) return std::nullopt;
  const size_t n = values_.size();
  if (n == 1 || fraction <= timeOf(0)) return values_.front();
  if (fraction >= timeOf(n - 1)) return values_.back();
  size_t i = 0;
  while (i + 1 < n && fraction >= timeOf(i + 1)) ++i;
  if (mode_ == CalculationMode::Discrete) return values_[i];
  const double t0 = timeOf(i);
  const double t1 = timeOf(i + 1);
  // A segment of zero length jumps straight to its end value.
  double local = t1 > t0 ? (fraction - t0) / (t1 - t0) : 1;
  if (segmentCurves_.size() + 1 == n) local = segmentCurves_[i].valueAt(local);
  return interpolate(values_[i], values_[i + 1], local);
}

}  // namespace kit
