/*
 * Builds a press-animated button in one of two ways. button() sets colour, font and corner radius,
 * while fromInterfaceFile() keeps the file's colours and font and centres the content. Both then
 * install PressSpring on the shared view. The scale methods forward to PressSpring, and
 * layoutSubviews can stretch the image view over the whole button.
 */
#include "ui/UpDownPopBtn.h"

#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "ui/PressSpring.h"

UpDownPopBtn::UpDownPopBtn(const kit::Rect& frame) : kit::Button(frame, Type::Custom) {}

std::shared_ptr<UpDownPopBtn> UpDownPopBtn::button() {
  auto made = std::make_shared<UpDownPopBtn>();
  made->setup();
  return made;
}

std::shared_ptr<UpDownPopBtn> UpDownPopBtn::fromInterfaceFile(const kit::Rect& frame) {
  auto made = std::make_shared<UpDownPopBtn>(frame);
  made->setupFromNib();
  return made;
}

void UpDownPopBtn::setup() {
  setBackgroundColor(tintColor());
  layer()->setCornerRadius(4.0);
  setTitleColor(kit::Color::whiteColor(), kit::Normal);
  setFont(kit::Font::named(QStringLiteral("Avenir-Medium"), 22.0));
  PressSpring::install(std::static_pointer_cast<UpDownPopBtn>(sharedView()));
}

void UpDownPopBtn::setupFromNib() {
  layer()->setCornerRadius(4.0);
  setContentVerticalAlignment(kit::ContentVerticalAlignment::Center);
  setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
  PressSpring::install(std::static_pointer_cast<UpDownPopBtn>(sharedView()));
}

void UpDownPopBtn::scaleToSmall() { PressSpring::scaleToSmall(*this); }

// Uses the class constants: velocity 3, bounciness 18.
void UpDownPopBtn::scaleAnimation() { PressSpring::scaleAnimation(*this, kSpringVelocity, kSpringBounciness); }

void UpDownPopBtn::scaleToDefault() { PressSpring::scaleToDefault(*this); }

void UpDownPopBtn::setIsImageSizeSameWithButton(bool same) {
  imageSizeSameWithButton_ = same;
  // This makes layoutSubviews run again with the new flag.
  setNeedsLayout();
}

void UpDownPopBtn::layoutSubviews() {
  // The base layout runs first, so the full-bounds frame replaces the image frame the button
  // computed.
  kit::Button::layoutSubviews();
  if (imageSizeSameWithButton_) imageView()->setFrame(bounds());
}
