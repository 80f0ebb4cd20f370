/*
 * Registers the package-detail route and builds the container's two pages from the ids it holds.
 */
#include "products/AddFlowDetailCenterController.h"

#include "base/Routing.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "products/AddFlowDetailViewController.h"
#include "products/AddFlowHistoryViewController.h"

void AddFlowDetailCenterController::registerWithRouting() {
  Routing::sharedInstance().registerScreen(Routing::Route::PackageDetail, [](const Routing::Params& params) {
    auto screen = std::make_shared<AddFlowDetailCenterController>();
    // Ids missing from the route params become 0.
    screen->setAddFlowId(params.addFlowId.value_or(0));
    screen->setRelationId(params.relationId.value_or(0));
    return screen;
  });
}

std::vector<kit::TitledPageView::Page> AddFlowDetailCenterController::makePages() {
  // The pages get copies of the ids at the moment they are built, so setter calls made later do
  // not reach them. Only the detail page gets the relation id.
  auto detail = std::make_shared<AddFlowDetailViewController>();
  detail->setAddFlowId(addFlowId_);
  detail->setRelationId(relationId_);
  auto history = std::make_shared<AddFlowHistoryViewController>();
  history->setAddFlowId(addFlowId_);
  return {{detail, QStringLiteral("流量包详情")}, {history, QStringLiteral("订购记录")}};
}

void AddFlowDetailCenterController::viewDidLoad() {
  PagedCenterViewController::viewDidLoad();
  setTitle(QStringLiteral("流量详情"));
  view()->setBackgroundColor(kit::Color::whiteColor());
  if (auto navigation = navigationController()) navigation->navigationBar()->setTranslucent(false);
}

void AddFlowDetailCenterController::didReceiveMemoryWarning() { PagedCenterViewController::didReceiveMemoryWarning(); }
