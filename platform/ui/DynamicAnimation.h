#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/AnimatableProperty.h"

namespace kit {

// An animation of the animation engine: it writes its property's value frame by frame on the
// run loop's clock (unlike layer animations, the model itself changes). Springs, timed
// animations and decays build on it. A start value left unset is the property's value when the
// animation is added; setting the target of a running animation re-aims it from where it is.
// The engine drops an animation once it is at rest.
class DynamicAnimation : public std::enable_shared_from_this<DynamicAnimation> {
public:
  using Values = AnimatableProperty::Values;
  using Completion = std::function<void(DynamicAnimation& animation, bool finished)>;
  using Applied = std::function<void(DynamicAnimation& animation)>;

  explicit DynamicAnimation(AnimatableProperty property);
  virtual ~DynamicAnimation() = default;
  DynamicAnimation(const DynamicAnimation&) = delete;
  DynamicAnimation& operator=(const DynamicAnimation&) = delete;

  [[nodiscard]] const AnimatableProperty& property() const { return property_; }
  [[nodiscard]] const QString& name() const { return name_; }
  void setName(const QString& name) { name_ = name; }

  // --- Values ---
  [[nodiscard]] const std::optional<Values>& fromValue() const { return from_; }
  void setFromValue(Values values) { from_ = std::move(values); }
  [[nodiscard]] const std::optional<Values>& toValue() const { return to_; }
  void setToValue(Values values);
  void setToValue(double v) { setToValue(AnimatableProperty::values(v)); }
  void setToValue(Point p) { setToValue(AnimatableProperty::values(p)); }
  void setToValue(Size s) { setToValue(AnimatableProperty::values(s)); }
  void setToValue(const Rect& r) { setToValue(AnimatableProperty::values(r)); }

  // --- Callbacks ---
  // Once: finished = true when it came to rest, false when it was removed or replaced first.
  void setCompletion(Completion completion) { completion_ = std::move(completion); }
  // After each frame written.
  void setDidApply(Applied applied) { applied_ = std::move(applied); }

  // --- While it runs ---
  [[nodiscard]] bool isRunning() const { return running_; }
  // The value last written and its rate of change per second.
  [[nodiscard]] const Values& currentValue() const { return current_; }
  [[nodiscard]] const Values& currentVelocity() const { return velocity_; }

  // --- Engine ---
  // Starts from a value at a clock time.
  void begin(const Values& start, double now);
  // Moves on to a clock time; returns true when at rest (the value is then the target).
  bool advance(double now);
  void finish(bool finished);
  [[nodiscard]] bool hasStopped() const { return stopped_; }
  void notifyApplied() {
    const Applied applied = applied_;  // a copy: the callback may set another
    if (applied) applied(*this);
  }

protected:
  // Subclasses: start (current_ and velocity_ hold the start), take a step, re-aim.
  virtual void didBegin(double now) {}
  // Moves current_ and velocity_ to `now`; returns true when at rest.
  virtual bool step(double now) = 0;
  virtual void didRetarget(double now) {}
  // The target filled out to the value's size (missing parts keep the current value).
  [[nodiscard]] Values target() const;
  [[nodiscard]] bool atRest(const Values& target) const;

  Values current_;
  Values velocity_;
  double lastTime_ = 0;

private:
  AnimatableProperty property_;
  QString name_;
  std::optional<Values> from_;
  std::optional<Values> to_;
  Completion completion_;
  Applied applied_;
  bool running_ = false;
  bool stopped_ = false;
};

}  // namespace kit
