/*
 * Composites a mark over a base image in a context sized to the base.
 */
#include "Categories/UIImage_WaterMark.h"

#include "platform/graphics/ImageContext.h"

namespace UIImage_WaterMark {

kit::Image getImgWithWaterMarkWitFrame(const kit::Image& base, const kit::Image& mark, const kit::Rect& frame) {
  const kit::Size size = base.size();
  kit::ImageContext context(size, false, 1.0);
  context.context().drawImage(base, kit::Rect(0, 0, size.width, size.height));
  // The mark is drawn second, so it covers the base wherever the frame lies.
  context.context().drawImage(mark, frame);
  return context.image();
}

}  // namespace UIImage_WaterMark
