#pragma once

#include <optional>

#include "platform/ui/KeyPathAnimation.h"

namespace kit {

// A layer animation from one value to another (the platform's basic animation). A missing
// start is what shows when it is added; a missing end is the layer's model value; a "by" value
// fills in whichever of the two is missing.
class BasicAnimation : public KeyPathAnimation {
public:
  explicit BasicAnimation(QString keyPath) : KeyPathAnimation(std::move(keyPath)) {}
  static std::shared_ptr<BasicAnimation> make(const QString& keyPath) {
    return std::make_shared<BasicAnimation>(keyPath);
  }

  [[nodiscard]] const std::optional<AnimatableValue>& fromValue() const { return from_; }
  void setFromValue(std::optional<AnimatableValue> value) { from_ = std::move(value); }
  [[nodiscard]] const std::optional<AnimatableValue>& toValue() const { return to_; }
  void setToValue(std::optional<AnimatableValue> value) { to_ = std::move(value); }
  [[nodiscard]] const std::optional<AnimatableValue>& byValue() const { return by_; }
  void setByValue(std::optional<AnimatableValue> value) { by_ = std::move(value); }

  // The values it runs between, once added.
  [[nodiscard]] const std::optional<AnimatableValue>& startValue() const { return start_; }
  [[nodiscard]] const std::optional<AnimatableValue>& endValue() const { return end_; }

protected:
  [[nodiscard]] std::optional<AnimatableValue> valueAt(double fraction) const override;
  void resolve(const LayerProperties& model, const LayerProperties& current) override;

private:
  std::optional<AnimatableValue> from_, to_, by_;
  std::optional<AnimatableValue> start_, end_;
};

}  // namespace kit
