/*
 * Extends the platform navigation controller so that its swipe-back gesture is off while a push
 * runs. pushViewController turns the gesture off. didShowViewController turns it back on once the
 * screen is shown; it is received because viewDidLoad makes the controller its own navigation
 * delegate.
 */
#include "shell/SwipNavigationController.h"

#include "platform/ui/GestureRecognizer.h"

SwipNavigationController::SwipNavigationController() = default;
SwipNavigationController::~SwipNavigationController() = default;

std::shared_ptr<SwipNavigationController> SwipNavigationController::make(std::shared_ptr<kit::ViewController> root) {
  auto navigation = std::make_shared<SwipNavigationController>();
  // A null root leaves the stack empty.
  if (root) navigation->setViewControllers({std::move(root)});
  return navigation;
}

void SwipNavigationController::viewDidLoad() {
  kit::NavigationController::viewDidLoad();
  // Without a swipe gesture the controller is not made its own navigation delegate, so it then
  // gets no didShowViewController calls.
  if (const auto swipe = interactivePopGestureRecognizer()) {
    auto self = std::static_pointer_cast<SwipNavigationController>(sharedController());
    swipe->setDelegate(std::static_pointer_cast<kit::GestureRecognizerDelegate>(self));
    setDelegate(std::static_pointer_cast<kit::NavigationControllerDelegate>(self));
  }
}

void SwipNavigationController::pushViewController(const std::shared_ptr<kit::ViewController>& controller,
                                                  bool animated) {
  // A swipe that began during the push would pop a screen that is not in place yet.
  const auto swipe = interactivePopGestureRecognizer();
  if (swipe) swipe->setEnabled(false);
  // Comparing the stack size before and after tells whether the push took effect. For example, 2
  // before and 2 after means nothing was pushed.
  const size_t before = viewControllers().size();
  kit::NavigationController::pushViewController(controller, animated);
  // A refused push shows nothing new: the gesture must not stay off.
  if (swipe && viewControllers().size() == before) swipe->setEnabled(true);
}

void SwipNavigationController::didShowViewController(kit::NavigationController&,
                                                     const std::shared_ptr<kit::ViewController>&, bool) {
  if (const auto swipe = interactivePopGestureRecognizer()) swipe->setEnabled(true);
}

void SwipNavigationController::didReceiveMemoryWarning() { kit::NavigationController::didReceiveMemoryWarning(); }
