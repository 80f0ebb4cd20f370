#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

// An image with a second one drawn over it (a logo in the middle of a QR code).
namespace UIImage_WaterMark {

// The base image's size in points at scale 1.0: the base drawn whole, the mark drawn into the
// frame (base points) over it; what falls outside the base is cut off.
[[nodiscard]] kit::Image getImgWithWaterMarkWitFrame(const kit::Image& base, const kit::Image& mark,
                                                     const kit::Rect& frame);

}  // namespace UIImage_WaterMark
