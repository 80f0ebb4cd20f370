// The tour's visit of the data-plan screens: the usage tree, the top-up centre and its discount
// tab, a package and its order with the image code, the result page, the bean exchange and its
// records, the discount products, the data coupons and the card that gives one away, as a
// subscriber would open them from the home screen.
#include <algorithm>

#include "app/Tour.h"
#include "app/TourWait.h"
#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TitledPageView.h"
#include "products/AddFlowCenterViewController.h"
#include "products/AddFlowDetailCenterController.h"
#include "products/AddFlowDetailViewController.h"
#include "products/AddFlowOneViewController.h"
#include "products/AddFlowResultViewController.h"
#include "products/DuiDetailCenterView.h"
#include "products/DuiDetailViewController.h"
#include "products/DuiFlowMainViewController.h"
#include "products/DuiHistoryViewController.h"
#include "products/FlowDetail_ViewController.h"
#include "products/FlowPackagePageController.h"
#include "products/FlowTicket_ViewController.h"
#include "products/FlowTradingHistoryController.h"
#include "products/SureAddFlowViewController.h"
#include "products/TaoFlowViewController.h"
#include "products/TicketDetail_ViewController.h"
#include "products/YouHuiFlowViewController.h"
#include "shell/AppDelegate.h"
#include "shell/Home_ViewController.h"
#include "ui/EYInputPopupView.h"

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

QString Tour::visitDataPlanScreens() {
  auto navigation = app_->centerNavigationController();
  auto home = app_->homeViewController();
  // The screen being opened, named when it does not come up.
  QString step = QStringLiteral("the home screen");
  if (!navigation || !home) return step;
  auto settle = [this, &step] {
    // The rows are laid out, then their pictures come over the network in real time.
    driver_->settle();
    waitForPictures(step);
    driver_->advance(2.5);  // toasts are over
    driver_->settle();
  };
  auto backHome = [&] {
    navigation->popToRootViewController(false);
    driver_->settle();
  };

  step = QStringLiteral("usage tree");
  // The usage ring opens the usage tree; the first type is opened.
  home->flowdatailBtn();
  driver_->settle();
  auto usage = topAs<FlowDetail_ViewController>(navigation);
  if (!usage || !waitFor([&] { return usage->repliesHandled() >= 1; }, TourWait::kSeconds)) return step;
  settle();
  if (!usage->displayArray().empty()) tapRow(*driver_, *usage->myTableView(), kit::IndexPath(0, 0));
  settle();
  shot(QStringLiteral("usage-tree"));

  step = QStringLiteral("top-up centre");
  // "加流量>>", the monthly packages: the top-up centre.
  driver_->tap(*usage->plusFlowButton());
  driver_->settle();
  auto entry = topAs<AddFlowOneViewController>(navigation);
  if (!entry || !waitFor([&] { return entry->repliesHandled() >= 1; }, TourWait::kSeconds)) return step;
  settle();
  shot(QStringLiteral("top-up-entry"));
  tapRow(*driver_, *entry->tableView(), kit::IndexPath(0, entry->cells().size() == 3 ? 1 : 0));
  driver_->settle();
  auto centre = topAs<AddFlowCenterViewController>(navigation);
  if (!centre) return step;
  auto page = std::dynamic_pointer_cast<FlowPackagePageController>(centre->pagesView()->selectedController());
  if (!page || !waitFor([&] { return page->listRepliesHandled() >= 1 && page->scoreRepliesHandled() >= 1; },
                        TourWait::kSeconds)) {
    return step;
  }
  settle();
  shot(QStringLiteral("top-up-centre"));
  // Its second tab, "流量优惠": the discounted packages.
  step = QStringLiteral("top-up centre's discount tab");
  centre->pagesView()->selectPage(1, false);
  driver_->settle();
  auto offers = std::dynamic_pointer_cast<YouHuiFlowViewController>(centre->pagesView()->selectedController());
  if (!offers || !waitFor([&] { return offers->listRepliesHandled() >= 1; }, TourWait::kSeconds)) return step;
  settle();
  shot(QStringLiteral("top-up-offers"));
  centre->pagesView()->selectPage(0, false);
  driver_->settle();

  step = QStringLiteral("package detail");
  // A package that asks for the image code, its detail and its order records.
  tapRow(*driver_, *page->tabelView(), kit::IndexPath(0, 1));
  driver_->settle();
  auto detail = topAs<AddFlowDetailCenterController>(navigation);
  if (!detail) return step;
  auto detailPage = std::dynamic_pointer_cast<AddFlowDetailViewController>(detail->pagesView()->selectedController());
  if (!detailPage || !waitFor([&] { return detailPage->repliesHandled() >= 1; }, TourWait::kSeconds)) return step;
  settle();
  shot(QStringLiteral("package-detail"));
  step = QStringLiteral("package orders tab");
  detail->pagesView()->selectPage(1, false);
  driver_->settle();
  auto orders = std::dynamic_pointer_cast<FlowTradingHistoryController>(detail->pagesView()->selectedController());
  if (!orders || !waitFor([&] { return !orders->dataArray().empty(); }, TourWait::kSeconds)) return step;
  settle();
  shot(QStringLiteral("package-orders"));
  detail->pagesView()->selectPage(0, false);
  driver_->settle();

  step = QStringLiteral("order confirmation");
  driver_->tap(*detailPage->bottomButton());
  driver_->settle();
  auto confirmation = topAs<SureAddFlowViewController>(navigation);
  if (!confirmation || !waitFor([&] { return confirmation->validationRepliesHandled() >= 1; }, TourWait::kSeconds))
    return step;
  settle();
  shot(QStringLiteral("order-confirmation"));

  step = QStringLiteral("order result");
  // A package ordered without a code: the result page.
  backHome();
  auto orderable = std::make_shared<AddFlowDetailCenterController>();
  orderable->setAddFlowId(3);
  navigation->pushViewController(orderable, false);
  driver_->settle();
  auto orderablePage =
      std::dynamic_pointer_cast<AddFlowDetailViewController>(orderable->pagesView()->selectedController());
  if (!orderablePage || !waitFor([&] { return orderablePage->repliesHandled() >= 1; }, TourWait::kSeconds)) return step;
  // The loading card leaves before the button takes taps.
  settle();
  driver_->tap(*orderablePage->bottomButton());
  driver_->settle();
  auto plain = topAs<SureAddFlowViewController>(navigation);
  if (!plain || !waitFor([&] { return plain->validationRepliesHandled() >= 1; }, TourWait::kSeconds)) return step;
  driver_->settle();
  driver_->tap(*plain->orderButton());
  if (!waitFor([&] { return plain->orderRepliesHandled() >= 1; }, TourWait::kSeconds)) return step;
  // The result page slides in; the clock moves no further, so a refusal's toast is what this picture
  // shows instead.
  driver_->settle();
  // A server that kept this number's orders of the day refuses a sixth one (9006): the toast on
  // the confirmation is what the user sees then.
  shot(topAs<AddFlowResultViewController>(navigation) ? QStringLiteral("order-result")
                                                      : QStringLiteral("order-refused"));

  step = QStringLiteral("bean exchange");
  // The second entry block: the bean exchange, then a package of it.
  backHome();
  if (auto block = driver_->findViewWithTag(Home_ViewController::kBlockTagBase + 1)) driver_->tap(*block);
  driver_->settle();
  auto exchange = topAs<DuiFlowMainViewController>(navigation);
  if (!exchange || !waitFor([&] { return exchange->repliesHandled() >= 1; }, TourWait::kSeconds)) return step;
  settle();
  shot(QStringLiteral("exchange"));
  tapRow(*driver_, *exchange->tableView(), kit::IndexPath(0, 0));
  driver_->settle();
  auto exchangeDetail = topAs<DuiDetailCenterView>(navigation);
  if (!exchangeDetail) return step;
  auto exchangePage =
      std::dynamic_pointer_cast<DuiDetailViewController>(exchangeDetail->pagesView()->selectedController());
  if (!exchangePage || !waitFor([&] { return exchangePage->repliesHandled() >= 1; }, TourWait::kSeconds)) return step;
  settle();
  shot(QStringLiteral("exchange-detail"));
  // Its second tab, "兑换记录": who exchanged beans for the package.
  step = QStringLiteral("exchange records tab");
  exchangeDetail->pagesView()->selectPage(1, false);
  driver_->settle();
  auto exchanged =
      std::dynamic_pointer_cast<DuiHistoryViewController>(exchangeDetail->pagesView()->selectedController());
  if (!exchanged || !waitFor([&] { return !exchanged->dataArray().empty(); }, TourWait::kSeconds)) return step;
  settle();
  shot(QStringLiteral("exchange-records"));

  step = QStringLiteral("discount products");
  // The third entry block: discount products.
  backHome();
  if (auto block = driver_->findViewWithTag(Home_ViewController::kBlockTagBase + 2)) driver_->tap(*block);
  driver_->settle();
  auto discounts = topAs<TaoFlowViewController>(navigation);
  if (!discounts || !waitFor([&] { return discounts->listRepliesHandled() >= 1; }, TourWait::kSeconds)) return step;
  settle();
  shot(QStringLiteral("discounts"));

  step = QStringLiteral("data coupons");
  // The fourth entry block: the data coupons, then an unused coupon.
  backHome();
  if (auto block = driver_->findViewWithTag(Home_ViewController::kBlockTagBase + 3)) driver_->tap(*block);
  driver_->settle();
  auto coupons = topAs<FlowTicket_ViewController>(navigation);
  if (!coupons || !waitFor([&] { return coupons->repliesHandled() >= 1; }, TourWait::kSeconds)) return step;
  settle();
  shot(QStringLiteral("coupons"));
  // The first unused coupon; a server that kept earlier tours' state (each uses one) may have
  // none left.
  const auto& unused = coupons->section(0);
  const auto usable = std::find_if(unused.begin(), unused.end(), [](const auto& coupon) { return coupon.status == 0; });
  if (usable == unused.end()) {
    backHome();
    return {};
  }
  tapRow(*driver_, *coupons->myTableView(), kit::IndexPath(0, long(usable - unused.begin())));
  driver_->settle();
  if (!topAs<TicketDetail_ViewController>(navigation)) return step;
  settle();
  shot(QStringLiteral("coupon-detail"));
  // "赠送" asks for the friend's number in a card.
  step = QStringLiteral("coupon give card");
  auto detailScreen = topAs<TicketDetail_ViewController>(navigation);
  driver_->tap(*detailScreen->giveButton());
  driver_->settle();
  auto card = driver_->findView<EYInputPopupView>();
  if (!card) return step;
  driver_->tap(*card->tfContent());
  driver_->type(QStringLiteral("13700000001"));
  driver_->advance(1.0);
  driver_->settle();
  shot(QStringLiteral("coupon-give"));
  card->leftBtnClicked();
  driver_->advance(1.0);
  driver_->settle();
  backHome();
  return {};
}
