#pragma once

#include "platform/ui/Button.h"

// What the app's two flat buttons share: filled, shrinking slightly while pressed and springing
// back on release, with the colour presets that also switch them on or off. Made in code it takes
// the tint colour, corners of radius 4 and a white "Avenir-Medium" 22-point title; made by an
// interface file it keeps the file's colours and font and takes its kind's corner radius.
class FlatButton : public kit::Button {
public:
  static constexpr double kSpringVelocity = 2.2;
  static constexpr double kSpringBounciness = 14.0;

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

  // The platform's natural size plus the title insets.
  [[nodiscard]] kit::Size intrinsicContentSize() const override;

protected:
  FlatButton(const kit::Rect& frame, double nibCornerRadius);

private:
  double nibCornerRadius_;
};
