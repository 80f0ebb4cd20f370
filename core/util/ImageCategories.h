#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace kit {
class ImageView;
}

// An image view's image made resizable in place.
namespace Resizable {

// Sets the view's image to the image made resizable with the insets as caps (the corners and
// edges outside the insets keep their size).
void resizaleImg(kit::ImageView& view, const kit::Image& image, const kit::EdgeInsets& insets);

}  // namespace Resizable

// A faded copy of an image.
namespace Alpha {

// The image drawn with the given opacity into a new bitmap of its size at the screen's scale.
[[nodiscard]] kit::Image imageByApplyingAlpha(const kit::Image& image, double alpha);

}  // namespace Alpha
