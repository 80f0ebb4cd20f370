#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// Images of a size filled with a colour, plain or as a rounded rectangle (scale 1.0, not opaque).
namespace UIImage_FillColor {

[[nodiscard]] kit::Image imageWithColorSize(const kit::Color& color, kit::Size size);
// The same as imageWithColorSize.
[[nodiscard]] kit::Image getImgWithFillColorSize(const kit::Color& color, kit::Size size);
// A rounded rectangle of the whole size; the corners outside it stay transparent.
[[nodiscard]] kit::Image imageWithColorCornerRadiusSize(const kit::Color& color, double cornerRadius, kit::Size size);

}  // namespace UIImage_FillColor
