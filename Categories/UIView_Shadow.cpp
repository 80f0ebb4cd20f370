/*
 * Gives a view's layer a soft black shadow around its whole bounds, or takes it away again.
 */
#include "Categories/UIView_Shadow.h"

#include "platform/graphics/Path.h"

namespace UIView_Shadow {

void addShadow(kit::View& view) {
  kit::Layer& layer = *view.layer();
  // The path is built from the bounds as they are at this call, so a later size change needs
  // another call to match.
  layer.setShadowPath(kit::Path::rect(layer.bounds()));
  layer.setShadowColor(kit::Color::blackColor());
  layer.setShadowOffset(kit::Size(0, 0));
  layer.setShadowOpacity(0.4);
  layer.setShadowRadius(8.0);
}

void removeShadow(kit::View& view) {
  kit::Layer& layer = *view.layer();
  layer.setShadowPath(std::nullopt);
  layer.setShadowColor(std::nullopt);
}

}  // namespace UIView_Shadow
