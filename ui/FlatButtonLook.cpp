/*
 * Holds the colours and styling steps the flat buttons share, as free functions taking the button:
 * fixed RGB colours, the in-code set-up, the enable-and-colour preset, the gradient form and the
 * inset-aware natural size.
 */
#include "ui/FlatButtonLook.h"

#include "Categories/UIColor_Common.h"
#include "platform/graphics/Font.h"

namespace FlatButtonLook {

namespace {
// Converts 0–255 channels to 0–1 fractions at full opacity; for example, 225 becomes about 0.882.
kit::Color rgb(int r, int g, int b) { return kit::Color::fromRGBA(r / 255.0, g / 255.0, b / 255.0, 1.0); }
}  // namespace

kit::Color redFill() { return rgb(225, 75, 78); }
kit::Color orangeFill() { return rgb(253, 138, 38); }
kit::Color offGrey() { return rgb(168, 168, 168); }
kit::Color greyFill() { return rgb(186, 186, 186); }
kit::Color paleGreyFill() { return rgb(219, 219, 218); }

void setUpInCode(kit::Button& button) {
  // The tint is read once, at this call.
  button.setBackgroundColor(button.tintColor());
  button.layer()->setCornerRadius(4.0);
  button.setTitleColor(kit::Color::whiteColor(), kit::Normal);
  button.setFont(kit::Font::named(QStringLiteral("Avenir-Medium"), 22.0));
}

void apply(kit::Button& button, bool enable, const kit::Color& background, const kit::Color& title) {
  button.setEnabled(enable);
  button.setBackgroundColor(background);
  button.setTitleColor(title, kit::Normal);
}

void whiteBorder(kit::Button& button, bool enable) {
  button.setEnabled(enable);
  // Off leaves the background as it was and greys only the title.
  if (!enable) {
    button.setTitleColor(offGrey(), kit::Normal);
    return;
  }
  button.setBackgroundColor(kit::Color::clearColor());
  button.setTitleColor(kit::Color::whiteColor(), kit::Normal);
  // The gradient is built from the bounds the button has at this call.
  button.setBackgroundColor(
      UIColor_Common::colorWithGradientStyle(2, button.bounds(), {kit::Color::redColor(), kit::Color::whiteColor()}));
  button.setTitleColor(kit::Color::whiteColor(), kit::Highlighted);
}

kit::Size intrinsicSize(const kit::Button& button) {
  // The qualified call reaches the base class's size; calling the FlatButton override would come
  // back here and recurse.
  const kit::Size natural = button.kit::Button::intrinsicContentSize();
  const kit::EdgeInsets& insets = button.titleEdgeInsets();
  return kit::Size(natural.width + insets.left + insets.right, natural.height + insets.top + insets.bottom);
}

}  // namespace FlatButtonLook
