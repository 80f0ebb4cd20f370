#include "shell/Right_ViewController.h"

#include "base/Routing.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/NavigationItem.h"

Right_ViewController::Right_ViewController() = default;

Right_ViewController::~Right_ViewController() {
  if (usage_) usage_->navigationItem()->setChangeHandler({});
}

void Right_ViewController::viewDidLoad() { BaseViewController::viewDidLoad(); }

void Right_ViewController::viewWillAppear(bool animated) {
  // The usage screen loads its data when it is made: only once the drawer is first opened, not
  // at every sign-in that installs a new drawer.
  if (!hostTried_) {
    hostTried_ = true;
    hostUsageScreen();
  }
  BaseViewController::viewWillAppear(animated);
}

void Right_ViewController::hostUsageScreen() {
  usage_ = Routing::sharedInstance().makeScreen(Routing::Target{Routing::Route::UsageDetail, {}});
  if (!usage_) return;
  addChildViewController(usage_);
  const auto& content = usage_->view();
  content->setFrame(view()->bounds());
  content->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  view()->addSubview(content);
  usage_->didMoveToParentViewController(this);
  followUsageItem();
  // The usage screen changes its bar items as it loads (a spinner, a title): follow along.
  std::weak_ptr<Right_ViewController> weak = std::static_pointer_cast<Right_ViewController>(sharedController());
  usage_->navigationItem()->setChangeHandler([weak](bool) {
    if (auto self = weak.lock()) self->followUsageItem();
  });
}

void Right_ViewController::followUsageItem() {
  const auto& item = usage_->navigationItem();
  setTitle(item->title().isEmpty() ? usage_->title() : item->title());
  navigationItem()->setTitleView(item->titleView());
  navigationItem()->setRightBarButtonItems(item->rightBarButtonItems());
}

void Right_ViewController::back() {
  if (const auto drawer = kit::DrawerController::of(*this)) drawer->closeDrawer(true);
}

void Right_ViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }
