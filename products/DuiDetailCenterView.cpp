/*
 * Registers and builds the two-page exchange detail. The route reads addFlowId, which is 0 when
 * absent. makePages hands that id to both the detail page and the history page. makePages reads
 * addFlowId_ at the moment it runs, so the id must be set before then. viewDidLoad sets the title
 * and makes the navigation bar opaque when the screen sits in a navigation controller.
 */
#include "products/DuiDetailCenterView.h"

#include "base/Routing.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "products/DuiDetailViewController.h"
#include "products/DuiHistoryViewController.h"

void DuiDetailCenterView::registerWithRouting() {
  Routing::sharedInstance().registerScreen(Routing::Route::ExchangeDetail, [](const Routing::Params& params) {
    auto screen = std::make_shared<DuiDetailCenterView>();
    screen->setAddFlowId(params.addFlowId.value_or(0));
    return screen;
  });
}

std::vector<kit::TitledPageView::Page> DuiDetailCenterView::makePages() {
  auto detail = std::make_shared<DuiDetailViewController>();
  detail->setAddFlowId(addFlowId_);
  auto history = std::make_shared<DuiHistoryViewController>();
  history->setAddFlowId(addFlowId_);
  // The detail page comes first and the history page second, each with its tab title.
  return {{detail, QStringLiteral("流量包详情")}, {history, QStringLiteral("兑换记录")}};
}

void DuiDetailCenterView::viewDidLoad() {
  PagedCenterViewController::viewDidLoad();
  setTitle(QStringLiteral("流量详情"));
  view()->setBackgroundColor(kit::Color::whiteColor());
  if (auto navigation = navigationController()) navigation->navigationBar()->setTranslucent(false);
}

void DuiDetailCenterView::didReceiveMemoryWarning() { PagedCenterViewController::didReceiveMemoryWarning(); }
