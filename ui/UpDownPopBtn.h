#pragma once

#include <memory>

#include "platform/ui/Button.h"

// A button with corners of radius 4 that shrinks slightly while pressed and springs back with a
// strong bounce when released (the animation engine); its image may fill the whole button.
class UpDownPopBtn : public kit::Button {
public:
  // Made in code: tint-coloured, white "Avenir-Medium" 22-point title.
  [[nodiscard]] static std::shared_ptr<UpDownPopBtn> button();
  // As an interface file makes it: the file's colours and font stay.
  [[nodiscard]] static std::shared_ptr<UpDownPopBtn> fromInterfaceFile(const kit::Rect& frame);
  explicit UpDownPopBtn(const kit::Rect& frame = kit::Rect());

  void setup();
  void setupFromNib();
  void scaleToSmall();
  void scaleAnimation();
  void scaleToDefault();

  [[nodiscard]] bool isImageSizeSameWithButton() const { return imageSizeSameWithButton_; }
  void setIsImageSizeSameWithButton(bool same);

  void layoutSubviews() override;

  static constexpr double kSpringVelocity = 3.0;
  static constexpr double kSpringBounciness = 18.0;

private:
  bool imageSizeSameWithButton_ = false;
};
