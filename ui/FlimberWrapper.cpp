/*
 * Runs one spring per wrapper, kept in the shared animation engine under a fixed key with this
 * object as owner. The first toggle builds a scalar property whose getter and setter go through
 * the wrapper. A later toggle while the spring is still registered only re-aims it and swaps its
 * completion. Each value the engine writes lands in setPopAnimationProgress.
 */
#include "ui/FlimberWrapper.h"

#include "platform/ui/AnimatableProperty.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/SpringAnimation.h"

namespace {
const QString kKey = QStringLiteral("popAnimation");
}

std::shared_ptr<FlimberWrapper> FlimberWrapper::make() { return std::make_shared<FlimberWrapper>(); }

void FlimberWrapper::setPopAnimationProgress(double progress) {
  progress_ = progress;
  // A copy: the callback may start the next toggle, which sets another callback.
  const ProgressBlock block = progressBlock_;
  if (block) block(progress);
}

void FlimberWrapper::togglePopAnimation(bool on, ProgressBlock progressBlock, CompletionBlock completionBlock) {
  auto& engine = kit::AnimationEngine::shared();
  auto animation = engine.animationForKey(this, kKey);
  progressBlock_ = std::move(progressBlock);
  const double target = on ? 1.0 : 0.0;
  auto completion = [completionBlock](kit::DynamicAnimation&, bool finished) {
    if (completionBlock) completionBlock(finished);
  };
  // A running spring keeps its current value and speed and is only given the new target.
  if (animation) {
    animation->setCompletion(completion);
    animation->setToValue(target);
    return;
  }
  // Weak, so the property held by the engine's spring does not keep the wrapper alive; a wrapper
  // that is gone reads as 0.0 and ignores writes.
  std::weak_ptr<FlimberWrapper> weak = weak_from_this();
  auto spring = kit::SpringAnimation::make(kit::AnimatableProperty::scalar(
      QStringLiteral("popAnimationProgress"),
      [weak] {
        const auto self = weak.lock();
        return self ? self->popAnimationProgress() : 0.0;
      },
      [weak](double value) {
        if (const auto self = weak.lock()) self->setPopAnimationProgress(value);
      },
      kThreshold));
  spring->setSpringBounciness(kBounciness);
  spring->setSpringSpeed(kSpeed);
  spring->setCompletion(completion);
  spring->setToValue(target);
  // shared_from_this needs the wrapper owned by a shared_ptr, which make() ensures.
  engine.addAnimation(shared_from_this(), kKey, spring);
}
