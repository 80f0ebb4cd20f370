/*
 * Gives buttons their pressed look. Each helper builds one animation on the layer's x and y scale
 * and registers it with the shared engine under its own fixed key. Tweens shrink the button and
 * restore it, and a spring handles the release.
 */
#include "ui/PressSpring.h"

#include "platform/ui/AnimatableProperty.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/SpringAnimation.h"
#include "platform/ui/TweenAnimation.h"

namespace PressSpring {

namespace {

// Only the end value is set, so duration and curve are the engine's defaults; the key decides
// which running animation this one replaces.
void tweenTo(kit::Button& button, double scale, const QString& key) {
  const auto& layer = button.layer();
  auto tween = kit::TweenAnimation::make(kit::AnimatableProperty::layerScaleXY(layer));
  tween->setToValue(kit::Point(scale, scale));
  kit::AnimationEngine::shared().addAnimation(layer, key, tween);
}

}  // namespace

void scaleToSmall(kit::Button& button) { tweenTo(button, 0.95, kSmallKey); }

void scaleAnimation(kit::Button& button, double velocity, double bounciness) {
  const auto& layer = button.layer();
  auto spring = kit::SpringAnimation::make(kit::AnimatableProperty::layerScaleXY(layer));
  // The same velocity on both axes keeps the scale uniform while the spring settles.
  spring->setVelocity(kit::Point(velocity, velocity));
  spring->setToValue(kit::Point(1.0, 1.0));
  spring->setSpringBounciness(bounciness);
  kit::AnimationEngine::shared().addAnimation(layer, kSpringKey, spring);
}

void scaleToDefault(kit::Button& button) { tweenTo(button, 1.0, kDefaultKey); }

}  // namespace PressSpring
