#include "ui/NocornerFlatButton.h"

#include "ui/FlatButtonLook.h"
#include "ui/NormalFlatButton.h"
#include "ui/PressSpring.h"

using namespace FlatButtonLook;

NocornerFlatButton::NocornerFlatButton(const kit::Rect& frame) : kit::Button(frame, Type::Custom) {}

std::shared_ptr<NocornerFlatButton> NocornerFlatButton::button() {
  auto made = std::make_shared<NocornerFlatButton>();
  made->setup();
  return made;
}

std::shared_ptr<NocornerFlatButton> NocornerFlatButton::fromInterfaceFile(const kit::Rect& frame) {
  auto made = std::make_shared<NocornerFlatButton>(frame);
  made->setupFromNib();
  return made;
}

void NocornerFlatButton::setup() {
  setUpInCode(*this);
  PressSpring::install(std::static_pointer_cast<NocornerFlatButton>(sharedView()));
}

void NocornerFlatButton::setupFromNib() {
  layer()->setCornerRadius(0);
  PressSpring::install(std::static_pointer_cast<NocornerFlatButton>(sharedView()));
}

void NocornerFlatButton::scaleToSmall() { PressSpring::scaleToSmall(*this); }
void NocornerFlatButton::scaleAnimation() {
  PressSpring::scaleAnimation(*this, NormalFlatButton::kSpringVelocity, NormalFlatButton::kSpringBounciness);
}
void NocornerFlatButton::scaleToDefault() { PressSpring::scaleToDefault(*this); }

void NocornerFlatButton::redEnable(bool enable) {
  apply(*this, enable, enable ? redFill() : offGrey(), kit::Color::whiteColor());
}

void NocornerFlatButton::grayInTaskEnable(bool enable) { apply(*this, enable, offGrey(), kit::Color::whiteColor()); }

void NocornerFlatButton::grownEnable(bool enable) {
  apply(*this, enable, enable ? orangeFill() : offGrey(), kit::Color::whiteColor());
}

void NocornerFlatButton::whitBorderEnable(bool enable) { whiteBorder(*this, enable); }

void NocornerFlatButton::grayEnable(bool enable) { apply(*this, enable, greyFill(), kit::Color::blackColor()); }

kit::Size NocornerFlatButton::intrinsicContentSize() const { return intrinsicSize(*this); }
