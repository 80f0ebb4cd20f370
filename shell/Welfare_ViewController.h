#pragma once

#include <QString>

#include "base/BaseViewController.h"

// A spare screen: an otherwise empty white page titled "福利" with the back button. No screen of
// the app opens it.
class Welfare_ViewController : public BaseViewController {
public:
  static inline const QString kTitle = QStringLiteral("福利");
  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;
};
