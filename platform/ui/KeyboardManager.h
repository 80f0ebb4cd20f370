#pragma once

#include <memory>

namespace kit {

class View;
class Window;

// The keyboard-avoidance behaviour that start-up switches on: while it is enabled, the screen
// on top is lifted (animated) so that the field being edited sits above the keyboard, and
// comes back down when the keyboard goes (a keyboard that covers nothing, as a computer's, lifts
// nothing); a tap outside the field (not on another field or a control) ends the editing when
// asked to. The toolbar settings are kept as they are set; no toolbar is drawn above the
// keyboard. Off until it is enabled.
class KeyboardManager {
public:
  static KeyboardManager& sharedManager();

  [[nodiscard]] bool isEnabled() const { return enabled_; }
  void setEnable(bool enabled);
  [[nodiscard]] bool shouldResignOnTouchOutside() const { return resignOnTouchOutside_; }
  void setShouldResignOnTouchOutside(bool on) { resignOnTouchOutside_ = on; }
  [[nodiscard]] bool shouldToolbarUsesTextFieldTintColor() const { return toolbarUsesTint_; }
  void setShouldToolbarUsesTextFieldTintColor(bool on) { toolbarUsesTint_ = on; }
  [[nodiscard]] bool enableAutoToolbar() const { return autoToolbar_; }
  void setEnableAutoToolbar(bool on) { autoToolbar_ = on; }
  // Points kept between the field's bottom and the keyboard's top.
  [[nodiscard]] double keyboardDistanceFromTextField() const { return distance_; }
  void setKeyboardDistanceFromTextField(double points);

  // How far the screen is lifted now (0 when it is not).
  [[nodiscard]] double liftedBy() const { return shift_; }

  // --- Platform ---
  // The window's keyboard came, went, or the field changed.
  void keyboardDidChange(Window& window);

  KeyboardManager(const KeyboardManager&) = delete;
  KeyboardManager& operator=(const KeyboardManager&) = delete;

private:
  KeyboardManager() = default;
  void restore();
  void liftTo(double shift);

  bool enabled_ = false;
  bool resignOnTouchOutside_ = false;
  bool toolbarUsesTint_ = false;
  bool autoToolbar_ = true;
  double distance_ = 10;
  std::weak_ptr<View> lifted_;
  double originY_ = 0;
  double shift_ = 0;
};

}  // namespace kit
