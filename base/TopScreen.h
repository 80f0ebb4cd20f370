#pragma once

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

// Whether the screen is the top one of its navigation controller. A step a screen puts off (going
// back, or opening a screen, a moment after a reply) acts only while it is: once the user has
// opened another screen over it, or left it, the step belongs to a showing that is over.
inline bool isTopScreen(const kit::ViewController& screen) {
  const auto navigation = screen.navigationController();
  return navigation && navigation->topViewController().get() == &screen;
}

// Whether the screen is the one in front: the top one of its navigation controller, with nothing
// presented over it. What a reply shows on a screen that is not goes where the user looks instead.
inline bool isScreenInFront(const kit::ViewController& screen) {
  return isTopScreen(screen) && !screen.presentedViewController();
}
