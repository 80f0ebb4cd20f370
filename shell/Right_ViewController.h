#pragma once

#include <memory>

#include "base/BaseViewController.h"

// The right drawer: hosts the data-usage screen of the routing place (when one is registered, from
// the drawer's first opening) inside the drawer's own navigation controller, shows its title and right bar items, and
// its back button closes the drawer instead of going back. Screens the usage screen pushes go onto the drawer's
// navigation controller.
class Right_ViewController : public BaseViewController {
public:
  Right_ViewController();
  ~Right_ViewController() override;

  void viewDidLoad() override;
  // The first time the drawer is about to show: the usage screen is made and hosted.
  void viewWillAppear(bool animated) override;
  // Closes the open drawer of the container that holds this screen, animated.
  void back() override;
  void didReceiveMemoryWarning() override;

  // The hosted usage screen; none while the routing place has no usage screen.
  [[nodiscard]] const std::shared_ptr<kit::ViewController>& usageScreen() const { return usage_; }

private:
  void hostUsageScreen();
  // The bar shows what the usage screen's own navigation item holds.
  void followUsageItem();

  std::shared_ptr<kit::ViewController> usage_;
  bool hostTried_ = false;
};
