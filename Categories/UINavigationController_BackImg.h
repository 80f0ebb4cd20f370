#pragma once

#include "platform/graphics/Image.h"

namespace kit {
class NavigationController;
}  // namespace kit

// A picture as the navigation bar's background.
namespace UINavigationController_BackImg {

// Nothing without a picture. Otherwise the bar's layer shows it over the bar's tint, filling the
// bar: our bar takes no background picture per bar metrics, so its layer's content carries it.
void setNavigationBarBackgroundImage(kit::NavigationController& controller, const kit::Image& image);

}  // namespace UINavigationController_BackImg
