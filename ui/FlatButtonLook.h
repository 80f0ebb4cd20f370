#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/Button.h"

// The colours and set-up the two flat buttons share.
namespace FlatButtonLook {

[[nodiscard]] kit::Color redFill();       // 225, 75, 78
[[nodiscard]] kit::Color orangeFill();    // 253, 138, 38
[[nodiscard]] kit::Color offGrey();       // 168, 168, 168
[[nodiscard]] kit::Color greyFill();      // 186, 186, 186
[[nodiscard]] kit::Color paleGreyFill();  // 219, 219, 218

// Tint background, the corner radius, white "Avenir-Medium" 22-point title.
void setUpInCode(kit::Button& button);
// Enables or disables, then sets the background and the normal title colour.
void apply(kit::Button& button, bool enable, const kit::Color& background, const kit::Color& title);
// On: a red-to-white gradient from top to bottom and white titles; off: only an off-grey title.
void whiteBorder(kit::Button& button, bool enable);
// The natural size plus the title insets.
[[nodiscard]] kit::Size intrinsicSize(const kit::Button& button);

}  // namespace FlatButtonLook
