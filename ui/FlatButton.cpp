/*
 * Joins the shared look and the press spring to a flat button. setup styles it as made in code;
 * setupFromNib only sets the corner radius given at construction. Both install PressSpring on the
 * button's shared view. The presets and the intrinsic size forward to FlatButtonLook.
 */
#include "ui/FlatButton.h"

#include "ui/FlatButtonLook.h"
#include "ui/PressSpring.h"

using namespace FlatButtonLook;

FlatButton::FlatButton(const kit::Rect& frame, double nibCornerRadius)
    : kit::Button(frame, Type::Custom), nibCornerRadius_(nibCornerRadius) {}

void FlatButton::setup() {
  setUpInCode(*this);
  PressSpring::install(std::static_pointer_cast<FlatButton>(sharedView()));
}

void FlatButton::setupFromNib() {
  layer()->setCornerRadius(nibCornerRadius_);
  PressSpring::install(std::static_pointer_cast<FlatButton>(sharedView()));
}

void FlatButton::scaleToSmall() { PressSpring::scaleToSmall(*this); }
void FlatButton::scaleAnimation() { PressSpring::scaleAnimation(*this, kSpringVelocity, kSpringBounciness); }
void FlatButton::scaleToDefault() { PressSpring::scaleToDefault(*this); }

void FlatButton::redEnable(bool enable) {
  apply(*this, enable, enable ? redFill() : offGrey(), kit::Color::whiteColor());
}

// Off grey whether enabled or not; only the enabled state changes.
void FlatButton::grayInTaskEnable(bool enable) { apply(*this, enable, offGrey(), kit::Color::whiteColor()); }

void FlatButton::grownEnable(bool enable) {
  apply(*this, enable, enable ? orangeFill() : offGrey(), kit::Color::whiteColor());
}

void FlatButton::whitBorderEnable(bool enable) { whiteBorder(*this, enable); }

kit::Size FlatButton::intrinsicContentSize() const { return intrinsicSize(*this); }
