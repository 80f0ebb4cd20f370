#include "app/TourActions.h"

#include <algorithm>

#include "app/TourWait.h"
#include "base/Routing.h"
#include "core/profile/UserProfile.h"
#include "core/service/UseLoginManagerd.h"
#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TitledPageView.h"
#include "platform/web/WebView.h"
#include "products/AddFlowCenterViewController.h"
#include "products/AddFlowResultViewController.h"
#include "products/DuiDetailCenterView.h"
#include "products/DuiDetailViewController.h"
#include "products/DuiFlowMainViewController.h"
#include "products/ExchangeState.h"
#include "products/FlowPackagePageController.h"
#include "products/FlowTicket_ViewController.h"
#include "products/TaoFlowCell.h"
#include "products/TaoFlowViewController.h"
#include "products/TicketDetail_ViewController.h"
#include "shell/LoginViewController.h"
#include "shell/SettingViewController.h"
#include "shell/WebViewController.h"
#include "ui/ProgressOverlay.h"

namespace TourActions {

namespace {

constexpr double kWaitSeconds = TourWait::kSeconds;

template <class T>
std::shared_ptr<T> topAs(const std::shared_ptr<kit::NavigationController>& navigation) {
  return std::dynamic_pointer_cast<T>(navigation->topViewController());
}

// The steps' shared moves: a screen opened by its route over the home screen, a pause for
// toasts and slides, a tap on a row in sight.
struct Steps {
  kit::testing::Driver& driver;
  const std::shared_ptr<kit::NavigationController>& navigation;
  const Wait& waitFor;

  template <class Screen>
  std::shared_ptr<Screen> open(Routing::Route route, Routing::Params params = {}) const {
    navigation->popToRootViewController(false);
    driver.settle();
    auto screen = std::dynamic_pointer_cast<Screen>(
        Routing::sharedInstance().push(navigation, Routing::Target{route, std::move(params)}, false));
    driver.settle();
    return screen;
  }
  void rest(double seconds) const {
    driver.settle();
    driver.advance(seconds);
    driver.settle();
  }
  // The rows are laid out, their pictures come (the picture waits for them), and the toasts go.
  void settleRows() const { rest(2.5); }
  bool tapRow(kit::TableView& table, const kit::IndexPath& indexPath) const {
    table.layoutIfNeeded();
    auto cell = table.cellForRow(indexPath);
    return cell && driver.tap(*cell);
  }
};

// "订购可领" and "续订可领" at the foot of the top-up centre.
QString claimTopUpBeans(const Steps& steps, const Shot& shot) {
  auto centre = steps.open<AddFlowCenterViewController>(Routing::Route::TopUpCentre);
  auto page = centre ? std::dynamic_pointer_cast<FlowPackagePageController>(centre->pagesView()->selectedController())
                     : nullptr;
  if (!page || !steps.waitFor([&] { return page->listRepliesHandled() >= 1 && page->scoreRepliesHandled() >= 1; },
                              kWaitSeconds)) {
    return QStringLiteral("top-up centre: did not come up to claim its beans");
  }
  steps.settleRows();
  const struct {
    std::shared_ptr<kit::Button> button;
    std::function<qint64()> left;
    const char* picture;
  } claims[] = {
      {page->lingButton(), [&] { return page->OrderScoreNumber(); }, "top-up-order-beans"},
      {page->xuButton(), [&] { return page->MonthScoreNumber(); }, "top-up-renewal-beans"},
  };
  for (const auto& claim : claims) {
    // With nothing left to claim the page says so and sends nothing; else its spinner turns until
    // the reply's toast takes its place.
    steps.driver.tap(*claim.button);
    if (!steps.waitFor(
            [&] {
              steps.driver.idle();
              return !steps.driver.findView<ProgressOverlay>([](const ProgressOverlay& overlay) {
                return overlay.mode() == ProgressOverlay::Mode::Indeterminate;
              });
            },
            kWaitSeconds)) {
      return QStringLiteral("top-up centre: no reply to claiming its beans");
    }
    steps.driver.settle();
    shot(QString::fromLatin1(claim.picture));
    steps.rest(2.5);
  }
  return {};
}

// The first package of the bean exchange, exchanged: the result page, or the refusal on the detail.
QString exchangeBeans(const Steps& steps, const Shot& shot) {
  auto exchange = steps.open<DuiFlowMainViewController>(Routing::Route::Exchange);
  if (!exchange || !steps.waitFor([&] { return exchange->repliesHandled() >= 1; }, kWaitSeconds)) {
    return QStringLiteral("bean exchange: did not come up to exchange");
  }
  steps.settleRows();
  steps.tapRow(*exchange->tableView(), kit::IndexPath(0, 0));
  steps.driver.settle();
  auto detail = topAs<DuiDetailCenterView>(steps.navigation);
  auto page =
      detail ? std::dynamic_pointer_cast<DuiDetailViewController>(detail->pagesView()->selectedController()) : nullptr;
  if (!page || !steps.waitFor([&] { return page->repliesHandled() >= 1; }, kWaitSeconds)) {
    return QStringLiteral("bean exchange: the package's detail did not come");
  }
  steps.settleRows();
  // The page itself refuses, and sends nothing, when the month's exchanges are used up or the beans
  // are too few; the picture shows the refusal then.
  const auto& model = page->flowExchangeDetailModel();
  const auto user = UserProfile::sharedInstance().userInfo();
  const bool sent =
      model && !ExchangeState::refusal(model->isChange, model->result4g, user ? user->score : 0, model->score);
  steps.driver.tap(*page->bottomExgButton());
  if (sent && !steps.waitFor([&] { return page->exchangeRepliesHandled() >= 1; }, kWaitSeconds)) {
    return QStringLiteral("bean exchange: no reply to the exchange");
  }
  // The reply's result page (or its refusal's toast) comes with the reply and slides in on the
  // clock the tour moves.
  steps.driver.settle();
  shot(QStringLiteral("exchange-result"));
  return {};
}

// A discount offer liked, then opened: its page comes in the web view.
QString likeAndOpenDiscount(const Steps& steps, const Shot& shot, const WebWait& waitForWebPage) {
  Routing::Params params;
  params.agioType = 1;
  auto discounts = steps.open<TaoFlowViewController>(Routing::Route::Discounts, params);
  if (!discounts || !steps.waitFor([&] { return discounts->listRepliesHandled() >= 1; }, kWaitSeconds)) {
    return QStringLiteral("discount products: did not come up to like one");
  }
  steps.settleRows();
  if (discounts->dataArray().empty()) return QStringLiteral("discount products: no offer to like");
  auto& table = *discounts->tableView();
  table.layoutIfNeeded();
  auto offer = std::dynamic_pointer_cast<TaoFlowCell>(table.cellForRow(kit::IndexPath(0, 0)));
  if (!offer || !steps.driver.tap(*offer->taoZhanImg())) return QStringLiteral("discount products: no thumb to tap");
  if (!steps.waitFor([&] { return discounts->likeRepliesHandled() >= 1; }, kWaitSeconds)) {
    return QStringLiteral("discount products: no reply to the like");
  }
  steps.driver.settle();
  shot(QStringLiteral("discounts-liked"));
  steps.rest(2.5);

  steps.tapRow(table, kit::IndexPath(0, 0));
  steps.driver.settle();
  auto page = topAs<WebViewController>(steps.navigation);
  if (!page || !waitForWebPage(page->webView()))
    return QStringLiteral("discount products: the offer's page did not come");
  steps.waitFor([&] { return discounts->accessRepliesHandled() >= 1; }, kWaitSeconds);
  steps.rest(0.5);
  shot(QStringLiteral("discount-page"));
  return {};
}

// An unused data coupon, used: the list comes back with its counts moved on.
QString useCoupon(const Steps& steps, const Shot& shot) {
  auto coupons = steps.open<FlowTicket_ViewController>(Routing::Route::Coupons);
  if (!coupons || !steps.waitFor([&] { return coupons->repliesHandled() >= 1; }, kWaitSeconds)) {
    return QStringLiteral("data coupons: did not come up to use one");
  }
  steps.settleRows();
  // The first unused one; a server that kept earlier tours' state may have none left.
  const auto& unused = coupons->section(0);
  const auto usable = std::find_if(unused.begin(), unused.end(), [](const auto& coupon) { return coupon.status == 0; });
  if (usable == unused.end()) return {};
  steps.tapRow(*coupons->myTableView(), kit::IndexPath(0, long(usable - unused.begin())));
  steps.driver.settle();
  auto detail = topAs<TicketDetail_ViewController>(steps.navigation);
  if (!detail) return QStringLiteral("data coupons: the coupon's detail did not open");
  steps.rest(0.5);
  steps.driver.tap(*detail->useButton());
  if (!steps.waitFor([&] { return detail->repliesHandled() >= 1; }, kWaitSeconds)) {
    return QStringLiteral("data coupons: no reply to the use");
  }
  steps.driver.settle();
  // Back on the list, which says the use is under way and loads itself again a moment later.
  const int listed = coupons->repliesHandled();
  steps.driver.advance(FlowTicket_ViewController::kReloadDelay + 0.1);
  if (topAs<FlowTicket_ViewController>(steps.navigation) != coupons ||
      !steps.waitFor([&] { return coupons->repliesHandled() > listed; }, kWaitSeconds)) {
    return QStringLiteral("data coupons: the list did not come back after the use");
  }
  steps.settleRows();
  shot(QStringLiteral("coupon-used"));
  return {};
}

}  // namespace

QString dataPlan(kit::testing::Driver& driver, const std::shared_ptr<kit::NavigationController>& navigation,
                 const Shot& shot, const Wait& waitFor, const WebWait& waitForWebPage) {
  const Steps steps{driver, navigation, waitFor};
  QString stopped = claimTopUpBeans(steps, shot);
  if (stopped.isEmpty()) stopped = exchangeBeans(steps, shot);
  if (stopped.isEmpty()) stopped = likeAndOpenDiscount(steps, shot, waitForWebPage);
  if (stopped.isEmpty()) stopped = useCoupon(steps, shot);
  navigation->popToRootViewController(false);
  driver.settle();
  return stopped;
}

QString signOut(kit::testing::Driver& driver, const std::shared_ptr<kit::NavigationController>& navigation,
                const Shot& shot, const Wait& waitFor) {
  const Steps steps{driver, navigation, waitFor};
  auto settings = steps.open<SettingViewController>(Routing::Route::Settings);
  if (!settings) return QStringLiteral("sign-out: the settings screen did not open");
  steps.rest(0.5);
  if (!driver.tapText(QStringLiteral("退出登录")) || !driver.isShowing(SettingViewController::kSignOutQuestion)) {
    return QStringLiteral("sign-out: no question before signing out");
  }
  driver.settle();
  driver.tapText(QStringLiteral("确定"));
  // The session ends on the request queue before the screen hears of it: the toast says the
  // screen did, and its timer for the sign-in screen runs from then.
  if (!waitFor([&] { return driver.isShowing(SettingViewController::kSignedOutText); }, kWaitSeconds) ||
      UseLoginManagerd::isLogin()) {
    return QStringLiteral("sign-out: still signed in");
  }
  // After the toast the sign-in screen comes for the next user.
  driver.settle();
  driver.advance(SettingViewController::kSignInDelaySeconds + 0.5);
  driver.settle();
  if (!std::dynamic_pointer_cast<LoginViewController>(driver.presentedViewController())) {
    return QStringLiteral("sign-out: the sign-in screen did not come");
  }
  steps.rest(1.0);
  shot(QStringLiteral("signed-out"));
  return {};
}

}  // namespace TourActions
