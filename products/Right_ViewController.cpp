/*
 * Registers the drawer's usage screen for its route and makes its back action close the enclosing
 * drawer instead of popping; outside a drawer, back does nothing.
 */
#include "products/Right_ViewController.h"

#include "base/Routing.h"
#include "platform/ui/DrawerController.h"

void Right_ViewController::registerWithRouting() {
  Routing::sharedInstance().registerScreen(
      Routing::Route::UsageDrawer, [](const Routing::Params&) { return std::make_shared<Right_ViewController>(); });
}

void Right_ViewController::back() {
  if (const auto drawer = kit::DrawerController::of(*this)) drawer->closeDrawer(true);
}
