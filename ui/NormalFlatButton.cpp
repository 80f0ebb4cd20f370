/*
 * Builds the button with a corner radius of 4.0 passed to FlatButton. Each preset sets the enabled
 * state, fill and title colour; the first two go through the shared look helper, and whiteEnable
 * sets them by hand.
 */
#include "ui/NormalFlatButton.h"

#include "Categories/UIColor_Common.h"
#include "ui/FlatButtonLook.h"

using namespace FlatButtonLook;

NormalFlatButton::NormalFlatButton(const kit::Rect& frame) : FlatButton(frame, 4.0) {}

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

void NormalFlatButton::grayEnable(bool enable) {
  apply(*this, enable, greyFill(), enable ? kit::Color::whiteColor() : kit::Color::blackColor());
}

void NormalFlatButton::PrograyEnable(bool enable) {
  // Pale grey fill, with a dark #252525 title when enabled and a black one when disabled.
  apply(*this, enable, paleGreyFill(),
        enable ? UIColor_Common::colorFromHexString(QStringLiteral("#252525")) : kit::Color::blackColor());
}

void NormalFlatButton::whiteEnable(bool enable) {
  setEnabled(enable);
  // When enabled only the fill changes; the title colour stays as it was before.
  if (enable) {
    setBackgroundColor(kit::Color::whiteColor());
  } else {
    setBackgroundColor(greyFill());
    // The title turns black for the Normal state only.
    setTitleColor(kit::Color::blackColor(), kit::Normal);
  }
}
