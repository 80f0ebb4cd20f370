#include "ui/NormalFlatButton.h"

#include "Categories/UIColor_Common.h"
#include "ui/FlatButtonLook.h"
#include "ui/PressSpring.h"

using namespace FlatButtonLook;

NormalFlatButton::NormalFlatButton(const kit::Rect& frame) : kit::Button(frame, Type::Custom) {}

std::shared_ptr<NormalFlatButton> NormalFlatButton::button() {
  auto made = std::make_shared<NormalFlatButton>();
  made->setup();
  return made;
}

std::shared_ptr<NormalFlatButton> NormalFlatButton::fromInterfaceFile(const kit::Rect& frame) {
  auto made = std::make_shared<NormalFlatButton>(frame);
  made->setupFromNib();
  return made;
}

void NormalFlatButton::setup() {
  setUpInCode(*this);
  PressSpring::install(std::static_pointer_cast<NormalFlatButton>(sharedView()));
}

void NormalFlatButton::setupFromNib() {
  layer()->setCornerRadius(4.0);
  PressSpring::install(std::static_pointer_cast<NormalFlatButton>(sharedView()));
}

void NormalFlatButton::scaleToSmall() { PressSpring::scaleToSmall(*this); }
void NormalFlatButton::scaleAnimation() { PressSpring::scaleAnimation(*this, kSpringVelocity, kSpringBounciness); }
void NormalFlatButton::scaleToDefault() { PressSpring::scaleToDefault(*this); }

void NormalFlatButton::redEnable(bool enable) {
  apply(*this, enable, enable ? redFill() : offGrey(), kit::Color::whiteColor());
}

void NormalFlatButton::grayInTaskEnable(bool enable) { apply(*this, enable, offGrey(), kit::Color::whiteColor()); }

void NormalFlatButton::grownEnable(bool enable) {
  apply(*this, enable, enable ? orangeFill() : offGrey(), kit::Color::whiteColor());
}

void NormalFlatButton::whitBorderEnable(bool enable) { whiteBorder(*this, enable); }

void NormalFlatButton::grayEnable(bool enable) {
  apply(*this, enable, greyFill(), enable ? kit::Color::whiteColor() : kit::Color::blackColor());
}

void NormalFlatButton::PrograyEnable(bool enable) {
  apply(*this, enable, paleGreyFill(),
        enable ? UIColor_Common::colorFromHexString(QStringLiteral("#252525")) : kit::Color::blackColor());
}

void NormalFlatButton::whiteEnable(bool enable) {
  setEnabled(enable);
  if (enable) {
    setBackgroundColor(kit::Color::whiteColor());
  } else {
    setBackgroundColor(greyFill());
    setTitleColor(kit::Color::blackColor(), kit::Normal);
  }
}

kit::Size NormalFlatButton::intrinsicContentSize() const { return intrinsicSize(*this); }
