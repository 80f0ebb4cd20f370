#pragma once

#include <QString>

#include "platform/ui/Button.h"

// The pressed look the app's springy buttons share, on the animation engine's x and y scale of
// the button's layer: shrink to 95 % while a finger is down on the button or drags back onto
// it, spring back to 100 % on release inside, glide back to 100 % when the finger drags off.
// Each kind of animation has its own key; a new one under a running key replaces it.
namespace PressSpring {

inline const QString kSmallKey = QStringLiteral("layerScaleSmallAnimation");
inline const QString kSpringKey = QStringLiteral("layerScaleSpringAnimation");
inline const QString kDefaultKey = QStringLiteral("layerScaleDefaultAnimation");

// A timed animation (the engine's default duration and curve) to 95 %.
void scaleToSmall(kit::Button& button);
// A spring to 100 % from the velocity, with the bounciness (the engine's default speed).
void scaleAnimation(kit::Button& button, double velocity, double bounciness);
// A timed animation back to 100 %.
void scaleToDefault(kit::Button& button);
// The three on touch down and drag enter, touch up inside, and drag exit; the handlers hold the
// button weakly and call its own operations.
template <typename B>
void install(const std::shared_ptr<B>& button) {
  std::weak_ptr<B> weak = button;
  button->addTarget(kit::TouchDown | kit::TouchDragEnter, [weak](kit::Control&) {
    if (auto b = weak.lock()) b->scaleToSmall();
  });
  button->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto b = weak.lock()) b->scaleAnimation();
  });
  button->addTarget(kit::TouchDragExit, [weak](kit::Control&) {
    if (auto b = weak.lock()) b->scaleToDefault();
  });
}

}  // namespace PressSpring
