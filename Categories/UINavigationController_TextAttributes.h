#pragma once

#include "platform/graphics/TextAttributes.h"

// The title look of every navigation bar.
namespace UINavigationController_TextAttributes {

// Sets the shared appearance's title attributes: bars made afterwards take them (not only one
// controller's bar).
void setMyNavBarTitleTextAttributes(const kit::TextAttributes& attributes);

}  // namespace UINavigationController_TextAttributes
