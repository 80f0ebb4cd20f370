/*
 * Walks a view tree depth-first and answers false as soon as any image view in it is still loading
 * through the shared image loader.
 */
#include "app/TourWait.h"

#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"

namespace TourWait {

bool picturesArrived(const kit::View& view) {
  if (const auto* image = dynamic_cast<const kit::ImageView*>(&view)) {
    if (kit::ImageLoader::shared().isLoading(*image)) return false;
  }
  for (const auto& child : view.subviews()) {
    if (!picturesArrived(*child)) return false;
  }
  return true;
}

}  // namespace TourWait
