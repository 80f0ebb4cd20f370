#pragma once

#include <memory>

#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationControllerDelegate.h"

// A navigation controller that keeps its swipe-back gesture out of the way while a push is under
// way: the gesture is off from the start of each push until the pushed screen has been shown.
// It is its own navigation delegate and its gesture's delegate (answering none of the gesture's
// questions, so the gesture otherwise behaves as the platform's). No screen of the app makes one.
class SwipNavigationController : public kit::NavigationController,
                                 public kit::GestureRecognizerDelegate,
                                 public kit::NavigationControllerDelegate {
public:
  SwipNavigationController();
  ~SwipNavigationController() override;
  // A controller with the screen at the root of its stack.
  static std::shared_ptr<SwipNavigationController> make(std::shared_ptr<kit::ViewController> root);

  void viewDidLoad() override;
  void pushViewController(const std::shared_ptr<kit::ViewController>& controller, bool animated) override;
  void didShowViewController(kit::NavigationController& navigation, const std::shared_ptr<kit::ViewController>& shown,
                             bool animated) override;
  void didReceiveMemoryWarning() override;
};
