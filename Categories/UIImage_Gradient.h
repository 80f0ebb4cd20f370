#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// Gradient images at the screen's scale, not opaque (colours keep their alpha).
namespace UIImage_Gradient {

// From the top edge in the first colour to the bottom edge in the second.
[[nodiscard]] kit::Image imageWithVerticalGradientFromColorToColorSize(const kit::Color& from, const kit::Color& to,
                                                                       kit::Size size);
// The top half flat in the first colour, the bottom half from the first to the second.
[[nodiscard]] kit::Image imageWithBottomHalfGradientFromColorToColorSize(const kit::Color& from, const kit::Color& to,
                                                                         kit::Size size);

}  // namespace UIImage_Gradient
