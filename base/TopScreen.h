#pragma once

#include <memory>

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

// Whether the screen is the top one of its navigation controller. A step a screen puts off (going
// back, or opening a screen, a moment after a reply) acts only while it is: once the user has
// opened another screen over it, or left it, the step belongs to a showing that is over.
inline bool isTopScreen(const kit::ViewController& screen) {
  const auto navigation = screen.navigationController();
  return navigation && navigation->topViewController().get() == &screen;
}

// Whether the screen is the one in front: the top one of its navigation controller, with nothing
// presented over it and no dialog of its window in front of it (an alert, a sheet, a card, an open
// drawer). What a reply shows on a screen that is not goes where the user looks instead, and what
// would cover the screen waits.
inline bool isScreenInFront(const kit::ViewController& screen) {
  if (!isTopScreen(screen) || screen.presentedViewController()) return false;
  const auto window = std::dynamic_pointer_cast<kit::Window>(screen.navigationController()->view()->window());
  return !window || !window->frontDialog();
}
