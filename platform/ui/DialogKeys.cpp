#include "platform/ui/DialogKeys.h"

#include "platform/ui/Control.h"

namespace kit {

namespace {

// The control while a tap could press it in the overlay: alive, enabled, and shown and taking
// touches all the way up to the overlay it belongs to.
std::shared_ptr<Control> pressable(const std::weak_ptr<Control>& weak, const View& overlay) {
  auto control = weak.lock();
  if (!control || !control->isEnabled()) return nullptr;
  for (const View* v = control.get(); v; v = v->superviewPointer()) {
    if (v->isHidden() || v->alpha() < 0.01 || !v->isUserInteractionEnabled()) return nullptr;
    if (v == &overlay) return control;
  }
  return nullptr;
}

// The one confirming control a tap could press; none when there are several or none.
std::shared_ptr<Control> onlyConfirming(const std::vector<std::weak_ptr<Control>>& confirming, const View& overlay) {
  std::shared_ptr<Control> only;
  for (const auto& weak : confirming) {
    auto control = pressable(weak, overlay);
    if (!control) continue;
    if (only) return nullptr;
    only = std::move(control);
  }
  return only;
}

bool press(const std::shared_ptr<Control>& control) {
  if (!control) return false;
  control->sendActionsForControlEvents(TouchUpInside);
  return true;
}

}  // namespace

std::shared_ptr<Control> DialogKeys::escapeControl(const View& overlay) const {
  if (auto control = pressable(cancel, overlay)) return control;
  if (close) return nullptr;
  return onlyConfirming(confirming, overlay);
}

std::shared_ptr<Control> DialogKeys::confirmControl(const View& overlay) const {
  return onlyConfirming(confirming, overlay);
}

bool DialogKeys::escape(const View& overlay) const {
  if (press(pressable(cancel, overlay))) return true;
  if (close) {
    // A copy: closing may declare the overlay's keys anew, which replaces this one.
    const auto action = close;
    action();
    return true;
  }
  return press(onlyConfirming(confirming, overlay));
}

bool DialogKeys::confirm(const View& overlay) const { return press(confirmControl(overlay)); }

}  // namespace kit
