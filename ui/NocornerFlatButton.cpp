/*
 * Builds the button with a corner radius of 0 passed to FlatButton. The two factories differ only
 * in which set-up runs after construction, and grayEnable goes through the shared look helper.
 */
#include "ui/NocornerFlatButton.h"

#include "ui/FlatButtonLook.h"

using namespace FlatButtonLook;

NocornerFlatButton::NocornerFlatButton(const kit::Rect& frame) : FlatButton(frame, 0) {}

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

// The title stays black whether the button is enabled or not.
void NocornerFlatButton::grayEnable(bool enable) { apply(*this, enable, greyFill(), kit::Color::blackColor()); }
