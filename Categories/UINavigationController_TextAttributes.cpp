/*
 * Forwards title text attributes to the navigation bar's shared appearance, so they apply to every
 * bar, not one controller's.
 */
#include "Categories/UINavigationController_TextAttributes.h"

#include "platform/ui/NavigationBar.h"

namespace UINavigationController_TextAttributes {

void setMyNavBarTitleTextAttributes(const kit::TextAttributes& attributes) {
  kit::NavigationBar::setAppearanceTitleTextAttributes(attributes);
}

}  // namespace UINavigationController_TextAttributes
