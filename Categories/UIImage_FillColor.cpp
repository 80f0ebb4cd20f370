/*
 * Produces solid colour images at scale 1.0, each in its own image context. One fills the whole
 * rectangle; the other fills a rounded-rectangle path.
 */
#include "Categories/UIImage_FillColor.h"

#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Path.h"

namespace UIImage_FillColor {

kit::Image imageWithColorSize(const kit::Color& color, kit::Size size) {
  kit::ImageContext context(size, false, 1.0);
  context.context().fillRect(kit::Rect(0, 0, size.width, size.height), color);
  return context.image();
}

kit::Image getImgWithFillColorSize(const kit::Color& color, kit::Size size) { return imageWithColorSize(color, size); }

kit::Image imageWithColorCornerRadiusSize(const kit::Color& color, double cornerRadius, kit::Size size) {
  kit::ImageContext context(size, false, 1.0);
  // Antialiasing smooths the curved edges. Since the context is not opaque, the area outside the
  // path stays transparent.
  context.context().setShouldAntialias(true);
  context.context().fill(kit::Path::roundedRect(kit::Rect(0, 0, size.width, size.height), cornerRadius), color);
  return context.image();
}

}  // namespace UIImage_FillColor
