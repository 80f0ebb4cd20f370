#include "core/util/ImageCategories.h"

#include "platform/graphics/ImageContext.h"
#include "platform/ui/ImageView.h"

namespace Resizable {

void resizaleImg(kit::ImageView& view, const kit::Image& image, const kit::EdgeInsets& insets) {
  view.setImage(image.resizable(insets));
}

}  // namespace Resizable

namespace Alpha {

kit::Image imageByApplyingAlpha(const kit::Image& image, double alpha) {
  const kit::Size size = image.size();
  kit::ImageContext bitmap(size, false, 0);
  kit::DrawingContext& context = bitmap.context();
  // Flipped so that the bitmap, drawn as a y-up context would, comes out upright.
  context.scale(1, -1);
  context.translate(0, -size.height);
  context.setBlendMode(kit::BlendMode::Multiply);
  context.setAlpha(alpha);
  context.drawImageFlipped(image, kit::Rect(0, 0, size.width, size.height));
  return bitmap.image();
}

}  // namespace Alpha
