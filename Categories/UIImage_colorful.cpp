/*
 * Fills a one-point image context with a colour and returns the rendered image.
 */
#include "Categories/UIImage_colorful.h"

#include "platform/graphics/ImageContext.h"

namespace UIImage_colorful {

kit::Image imageWithColor(const kit::Color& color) {
  kit::ImageContext context(kit::Size(1, 1), false, 1.0);
  // Because the context is not opaque, the colour's alpha carries into the image.
  context.context().fillRect(kit::Rect(0, 0, 1, 1), color);
  return context.image();
}

}  // namespace UIImage_colorful
