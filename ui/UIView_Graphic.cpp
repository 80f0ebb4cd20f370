/*
 * Renders a view's layer into an opaque image at scale 1.0 of its frame size; a null view gives an
 * empty image.
 */
#include "ui/UIView_Graphic.h"

#include "platform/graphics/ImageContext.h"
#include "platform/ui/LayerRenderer.h"
#include "ui/Tip.h"

namespace UIView_Graphic {

kit::Image screenshot(const std::shared_ptr<kit::View>& view) {
  if (!view) return {};
  // Cleared before rendering so that the overlay is not in the picture.
  Tip::tipImmediateHideOnView(view);
  const kit::Size size = view->frame().size;
  kit::ImageContext context(size, true, 1.0);
  kit::LayerRenderer::prepare(*view);
  const kit::Image drawn = kit::LayerRenderer::renderLayerToImage(*view->layer(), 1.0);
  context.context().drawImage(drawn, kit::Rect(0, 0, size.width, size.height));
  return context.image();
}

}  // namespace UIView_Graphic
