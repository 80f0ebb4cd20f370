#pragma once

#include "base/BaseViewController.h"

// A spare screen: an empty page with the standard navigation bar and back button. No screen of
// the app opens it.
class CommonProViewController : public BaseViewController {
public:
  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;
};
