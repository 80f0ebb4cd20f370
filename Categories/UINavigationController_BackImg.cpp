#include "Categories/UINavigationController_BackImg.h"

#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"

namespace UINavigationController_BackImg {

void setNavigationBarBackgroundImage(kit::NavigationController& controller, const kit::Image& image) {
  if (image.isNull()) return;
  const auto& bar = controller.navigationBar();
  if (!bar) return;
  bar->layer()->setContents(image);
  bar->layer()->setContentsGravity(kit::ContentMode::ScaleToFill);
  // Opaque: nothing under the bar shows through its picture, and screens are laid out below it.
  bar->setTranslucent(false);
}

}  // namespace UINavigationController_BackImg
