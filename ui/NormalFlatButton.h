#pragma once

#include <memory>

#include "platform/ui/Button.h"

// The app's flat button: filled, corners of radius 4, shrinking slightly while pressed and
// springing back on release (the animation engine), with colour presets that also switch it
// on or off.
class NormalFlatButton : public kit::Button {
public:
  // Made in code: tint-coloured, white "Avenir-Medium" 22-point title.
  [[nodiscard]] static std::shared_ptr<NormalFlatButton> button();
  // As an interface file makes it: the file's colours and font stay.
  [[nodiscard]] static std::shared_ptr<NormalFlatButton> fromInterfaceFile(const kit::Rect& frame);
  explicit NormalFlatButton(const kit::Rect& frame = kit::Rect());

  void setup();
  void setupFromNib();
  void scaleToSmall();
  void scaleAnimation();
  void scaleToDefault();

  // --- Presets: each enables or disables the button, then colours it ---
  void redEnable(bool enable);
  void grayInTaskEnable(bool enable);
  void grownEnable(bool enable);
  void whitBorderEnable(bool enable);
  void grayEnable(bool enable);
  void PrograyEnable(bool enable);
  void whiteEnable(bool enable);
  // Does nothing.
  void grown() {}

  // The platform's natural size plus the title insets.
  [[nodiscard]] kit::Size intrinsicContentSize() const override;

  static constexpr double kSpringVelocity = 2.2;
  static constexpr double kSpringBounciness = 14.0;
};
