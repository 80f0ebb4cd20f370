#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

// One-point images of a colour, the backgrounds of flat buttons (popups, sign-in).
namespace UIImage_colorful {

// A 1 x 1 point image at scale 1.0 filled with the colour.
[[nodiscard]] kit::Image imageWithColor(const kit::Color& color);

}  // namespace UIImage_colorful
