// The tour's visit of the data-plan screens: the usage tree, the top-up centre, a package and its
// order with the image code, the result page, the bean exchange, the discount products and the
// data coupons, as a subscriber would open them from the home screen.
#include "app/Tour.h"
#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TitledPageView.h"
#include "products/AddFlowCenterViewController.h"
#include "products/AddFlowDetailCenterController.h"
#include "products/AddFlowDetailViewController.h"
#include "products/AddFlowOneViewController.h"
#include "products/AddFlowResultViewController.h"
#include "products/DuiDetailCenterView.h"
#include "products/DuiDetailViewController.h"
#include "products/DuiFlowMainViewController.h"
#include "products/FlowDetail_ViewController.h"
#include "products/FlowPackagePageController.h"
#include "products/FlowTicket_ViewController.h"
#include "products/SureAddFlowViewController.h"
#include "products/TaoFlowViewController.h"
#include "products/TicketDetail_ViewController.h"
#include "shell/AppDelegate.h"
#include "shell/Home_ViewController.h"

namespace {

template <class T>
std::shared_ptr<T> topAs(const std::shared_ptr<kit::NavigationController>& navigation) {
  return std::dynamic_pointer_cast<T>(navigation->topViewController());
}

// Taps the row of a table that shows now.
bool tapRow(kit::testing::Driver& driver, kit::TableView& table, const kit::IndexPath& indexPath) {
  table.layoutIfNeeded();
  auto cell = table.cellForRow(indexPath);
  return cell && driver.tap(*cell);
}

}  // namespace

bool Tour::visitDataPlanScreens() {
  auto navigation = app_->centerNavigationController();
  auto home = app_->homeViewController();
  if (!navigation || !home) return false;
  auto settle = [this] {
    // The rows are laid out, then their pictures come over the network in real time.
    driver_->settle();
    waitFor([] { return false; }, 1.5);
    driver_->settle();
    driver_->advance(2.5);  // toasts are over
    driver_->settle();
  };
  auto backHome = [&] {
    navigation->popToRootViewController(false);
    driver_->settle();
  };

  // The usage ring opens the usage tree; the first type is opened.
  home->flowdatailBtn();
  driver_->settle();
  auto usage = topAs<FlowDetail_ViewController>(navigation);
  if (!usage || !waitFor([&] { return usage->repliesHandled() >= 1; }, 20)) return false;
  settle();
  if (!usage->displayArray().empty()) tapRow(*driver_, *usage->myTableView(), kit::IndexPath(0, 0));
  settle();
  shot(QStringLiteral("usage-tree"));

  // "加流量>>", the monthly packages: the top-up centre.
  driver_->tap(*usage->plusFlowButton());
  driver_->settle();
  auto entry = topAs<AddFlowOneViewController>(navigation);
  if (!entry || !waitFor([&] { return entry->repliesHandled() >= 1; }, 20)) return false;
  settle();
  shot(QStringLiteral("top-up-entry"));
  tapRow(*driver_, *entry->tableView(), kit::IndexPath(0, entry->cells().size() == 3 ? 1 : 0));
  driver_->settle();
  auto centre = topAs<AddFlowCenterViewController>(navigation);
  if (!centre) return false;
  auto page = std::dynamic_pointer_cast<FlowPackagePageController>(centre->pagesView()->selectedController());
  if (!page || !waitFor([&] { return page->listRepliesHandled() >= 1 && page->scoreRepliesHandled() >= 1; }, 20)) {
    return false;
  }
  settle();
  shot(QStringLiteral("top-up-centre"));

  // A package that asks for the image code, its detail and its order records.
  tapRow(*driver_, *page->tabelView(), kit::IndexPath(0, 1));
  driver_->settle();
  auto detail = topAs<AddFlowDetailCenterController>(navigation);
  if (!detail) return false;
  auto detailPage = std::dynamic_pointer_cast<AddFlowDetailViewController>(detail->pagesView()->selectedController());
  if (!detailPage || !waitFor([&] { return detailPage->repliesHandled() >= 1; }, 20)) return false;
  settle();
  shot(QStringLiteral("package-detail"));
  detail->pagesView()->selectPage(1, false);
  settle();
  shot(QStringLiteral("package-orders"));
  detail->pagesView()->selectPage(0, false);
  driver_->settle();

  driver_->tap(*detailPage->bottomButton());
  driver_->settle();
  auto confirmation = topAs<SureAddFlowViewController>(navigation);
  if (!confirmation || !waitFor([&] { return confirmation->validationRepliesHandled() >= 1; }, 20)) return false;
  settle();
  shot(QStringLiteral("order-confirmation"));

  // A package ordered without a code: the result page.
  backHome();
  auto orderable = std::make_shared<AddFlowDetailCenterController>();
  orderable->setAddFlowId(3);
  navigation->pushViewController(orderable, false);
  driver_->settle();
  auto orderablePage =
      std::dynamic_pointer_cast<AddFlowDetailViewController>(orderable->pagesView()->selectedController());
  if (!orderablePage || !waitFor([&] { return orderablePage->repliesHandled() >= 1; }, 20)) return false;
  driver_->tap(*orderablePage->bottomButton());
  driver_->settle();
  auto plain = topAs<SureAddFlowViewController>(navigation);
  if (!plain || !waitFor([&] { return plain->validationRepliesHandled() >= 1; }, 20)) return false;
  driver_->settle();
  driver_->tap(*plain->orderButton());
  if (!waitFor([&] { return plain->orderRepliesHandled() >= 1; }, 20)) return false;
  // Without moving the clock past a toast: a refusal's text is what this picture shows.
  driver_->settle();
  waitFor([] { return false; }, 1.0);
  driver_->settle();
  // A server that kept this number's orders of the day refuses a sixth one (9006): the toast on
  // the confirmation is what the user sees then.
  shot(topAs<AddFlowResultViewController>(navigation) ? QStringLiteral("order-result")
                                                      : QStringLiteral("order-refused"));

  // The second entry block: the bean exchange, then a package of it.
  backHome();
  if (auto block = driver_->findViewWithTag(Home_ViewController::kBlockTagBase + 1)) driver_->tap(*block);
  driver_->settle();
  auto exchange = topAs<DuiFlowMainViewController>(navigation);
  if (!exchange || !waitFor([&] { return exchange->repliesHandled() >= 1; }, 20)) return false;
  settle();
  shot(QStringLiteral("exchange"));
  tapRow(*driver_, *exchange->tableView(), kit::IndexPath(0, 0));
  driver_->settle();
  auto exchangeDetail = topAs<DuiDetailCenterView>(navigation);
  if (!exchangeDetail) return false;
  auto exchangePage =
      std::dynamic_pointer_cast<DuiDetailViewController>(exchangeDetail->pagesView()->selectedController());
  if (!exchangePage || !waitFor([&] { return exchangePage->repliesHandled() >= 1; }, 20)) return false;
  settle();
  shot(QStringLiteral("exchange-detail"));

  // The third entry block: discount products.
  backHome();
  if (auto block = driver_->findViewWithTag(Home_ViewController::kBlockTagBase + 2)) driver_->tap(*block);
  driver_->settle();
  auto discounts = topAs<TaoFlowViewController>(navigation);
  if (!discounts || !waitFor([&] { return discounts->listRepliesHandled() >= 1; }, 20)) return false;
  settle();
  shot(QStringLiteral("discounts"));

  // The fourth entry block: the data coupons, then an unused coupon.
  backHome();
  if (auto block = driver_->findViewWithTag(Home_ViewController::kBlockTagBase + 3)) driver_->tap(*block);
  driver_->settle();
  auto coupons = topAs<FlowTicket_ViewController>(navigation);
  if (!coupons || !waitFor([&] { return coupons->repliesHandled() >= 1; }, 20)) return false;
  settle();
  shot(QStringLiteral("coupons"));
  if (!coupons->section(0).empty()) tapRow(*driver_, *coupons->myTableView(), kit::IndexPath(0, 0));
  driver_->settle();
  if (!topAs<TicketDetail_ViewController>(navigation)) return false;
  settle();
  shot(QStringLiteral("coupon-detail"));
  backHome();
  return true;
}
