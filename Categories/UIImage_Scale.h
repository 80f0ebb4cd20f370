#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace kit {
class DrawingContext;
}

// Redrawing an image at another size, and an image context opened for the screen's scale.
namespace UIImage_Scale {

// Opens a drawing context of the size: opaque at scale 2.0 on a screen of scale 2.0 exactly,
// otherwise not opaque at scale 1.0. Contexts nest; each is closed by endImageContext.
void beginImageContextWithSize(kit::Size size);
// Closes the context opened last (nothing when none is open).
void endImageContext();
// The context opened last, to draw in (none when none is open).
[[nodiscard]] kit::DrawingContext* currentImageContext();
// What the context opened last holds (the null image when none is open).
[[nodiscard]] kit::Image imageFromCurrentImageContext();
// The image redrawn at the size, not opaque, at the image's own scale; the aspect is not kept.
[[nodiscard]] kit::Image imageScaledToSize(const kit::Image& image, kit::Size size);

}  // namespace UIImage_Scale
