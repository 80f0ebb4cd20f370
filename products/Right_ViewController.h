#pragma once

#include "products/FlowDetail_ViewController.h"

// The right drawer's screen: the usage tree, whose back button closes the drawer instead of
// popping. It sits at the root of a navigation controller of its own inside the drawer, so
// "加流量>>" pushes the top-up entry there.
class Right_ViewController : public FlowDetail_ViewController {
public:
  // Registers this screen for Routing::Route::UsageDrawer.
  static void registerWithRouting();

  void back() override;
};
