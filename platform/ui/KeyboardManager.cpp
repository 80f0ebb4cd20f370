#include "platform/ui/KeyboardManager.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace kit {

KeyboardManager& KeyboardManager::sharedManager() {
  static KeyboardManager* manager = new KeyboardManager();  // lives as long as the process
  return *manager;
}

void KeyboardManager::setEnable(bool enabled) {
  enabled_ = enabled;
  if (!enabled) restore();
}

void KeyboardManager::setKeyboardDistanceFromTextField(double points) {
  distance_ = std::isfinite(points) && points >= 0 ? points : 10;
}

void KeyboardManager::liftTo(double shift) {
  const auto view = lifted_.lock();
  if (!view) {
    shift_ = 0;
    return;
  }
  if (shift == shift_) return;
  shift_ = shift;
  Rect target = view->frame();
  target.origin.y = originY_ - shift;
  ViewAnimation::animate(keyboard::AnimationDuration, [&] { view->setFrame(target); });
}

void KeyboardManager::restore() {
  liftTo(0);
  lifted_.reset();
}

void KeyboardManager::keyboardDidChange(Window& window) {
  const auto responder = window.firstResponder();
  const auto* field = dynamic_cast<const View*>(responder.get());
  const auto top = window.topViewController();
  std::shared_ptr<View> screen = top && top->isViewLoaded() ? top->view() : nullptr;
  // A keyboard of no height (the computer's) covers no field: nothing moves for it.
  if (!enabled_ || !window.isKeyboardVisible() || window.keyboardHeight() <= 0 || !field || !screen ||
      !field->isDescendantOf(screen.get())) {
    restore();
    return;
  }
  if (lifted_.lock() != screen) {
    restore();
    lifted_ = screen;
    originY_ = screen->frame().y();
  }
  // Where the field would be with the screen down.
  const Rect inWindow = field->convertRect(field->bounds(), nullptr);
  const double bottom = inWindow.maxY() + shift_ + distance_;
  const double keyboardTop = window.bounds().height() - window.keyboardHeight();
  // Never lift the field's top out of the window.
  const double most = std::max(0.0, inWindow.minY() + shift_);
  liftTo(std::clamp(bottom - keyboardTop, 0.0, most));
}

}  // namespace kit
