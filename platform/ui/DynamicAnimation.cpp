#include "platform/ui/DynamicAnimation.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"

namespace kit {

DynamicAnimation::DynamicAnimation(AnimatableProperty property) : property_(std::move(property)) {}

void DynamicAnimation::setToValue(Values values) {
  to_ = std::move(values);
  if (running_) {
    const double now = RunLoop::main().now();
    // Catch up to now before turning, so the new aim starts from what shows.
    if (now > lastTime_) step(now);
    didRetarget(now);
  }
}

DynamicAnimation::Values DynamicAnimation::target() const {
  Values t = current_;
  if (to_) {
    for (size_t i = 0; i < t.size() && i < to_->size(); ++i) t[i] = (*to_)[i];
  }
  return t;
}

bool DynamicAnimation::atRest(const Values& aim) const {
  const double threshold = property_.threshold();
  for (size_t i = 0; i < current_.size(); ++i) {
    if (std::abs(current_[i] - aim[i]) >= threshold) return false;
    // Moves less than the threshold in a frame.
    if (i < velocity_.size() && std::abs(velocity_[i]) / 60.0 >= threshold) return false;
  }
  return true;
}

void DynamicAnimation::begin(const Values& start, double now) {
  current_ = from_ ? *from_ : start;
  // A start value of another size than the property's is filled out from what it reads.
  if (from_ && from_->size() < start.size()) {
    for (size_t i = from_->size(); i < start.size(); ++i) current_.push_back(start[i]);
  }
  if (velocity_.size() != current_.size()) velocity_.resize(current_.size(), 0.0);
  lastTime_ = now;
  running_ = true;
  stopped_ = false;
  didBegin(now);
}

bool DynamicAnimation::advance(double now) {
  if (!running_) return true;
  if (now < lastTime_) now = lastTime_;
  return step(now);
}

void DynamicAnimation::finish(bool finished) {
  if (stopped_) return;
  stopped_ = true;
  running_ = false;
  if (completion_) {
    // The callback may drop the last reference to this animation or add a new one.
    auto self = weak_from_this().lock();
    const auto completion = completion_;
    completion(*this, finished);
  }
}

}  // namespace kit
