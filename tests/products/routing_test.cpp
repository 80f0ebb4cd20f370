// Every entry that reaches a data-plan screen opens it through the routing place: the home
// screen's routes, page ids, advertisements, message kinds and the right drawer.
#include "products/AddFlowCenterViewController.h"
#include "products/AddFlowDetailCenterController.h"
#include "products/AddFlowOneViewController.h"
#include "products/AddFlowResultViewController.h"
#include "products/DuiDetailCenterView.h"
#include "products/DuiFlowMainViewController.h"
#include "products/FlowDetail_ViewController.h"
#include "products/FlowTicket_ViewController.h"
#include "products/ProductScreens.h"
#include "products/TaoFlowViewController.h"
#include "tests/products/products_harness.h"

using productstest::ProductsTest;
using Route = Routing::Route;

namespace {

// Adds the product screens' routes on top of the products fixture, whose own setup registers only
// the web-page route.
class ProductRoutingTest : public ProductsTest {
protected:
  void SetUp() override {
    ProductsTest::SetUp();
    ProductScreens::registerWithRouting();
  }
  // Builds the screen the routing place makes for a route and its params, without pushing it.
  std::shared_ptr<kit::ViewController> make(Route route, const Routing::Params& params = {}) {
    return Routing::sharedInstance().makeScreen(Routing::Target{route, params});
  }
};

TEST_F(ProductRoutingTest, EachRouteMakesItsScreen) {
  // Captures the log so the end can check that no route reported itself not available.
  flowtest::LogCapture log;
  EXPECT_TRUE(std::dynamic_pointer_cast<FlowDetail_ViewController>(make(Route::UsageDetail)));
  EXPECT_TRUE(std::dynamic_pointer_cast<AddFlowOneViewController>(make(Route::TopUpEntry)));
  EXPECT_TRUE(std::dynamic_pointer_cast<AddFlowCenterViewController>(make(Route::TopUpCentre)));
  EXPECT_TRUE(std::dynamic_pointer_cast<DuiFlowMainViewController>(make(Route::Exchange)));
  EXPECT_TRUE(std::dynamic_pointer_cast<FlowTicket_ViewController>(make(Route::Coupons)));

  Routing::Params package;
  package.addFlowId = 5;
  package.relationId = 9;
  // Both ids of the params reach the detail container.
  auto detail = std::dynamic_pointer_cast<AddFlowDetailCenterController>(make(Route::PackageDetail, package));
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->addFlowId(), 5);
  EXPECT_EQ(detail->relationId(), 9);
  // A message of kind 7 gives the object id only: the relation stays 0.
  Routing::Params message;
  // Only addFlowId is set, so relationId keeps its default of 0.
  message.addFlowId = 1;
  detail = std::dynamic_pointer_cast<AddFlowDetailCenterController>(make(Route::PackageDetail, message));
  EXPECT_EQ(detail->relationId(), 0);
  // The same params open the exchange detail with that id.
  auto exchange = std::dynamic_pointer_cast<DuiDetailCenterView>(make(Route::ExchangeDetail, message));
  ASSERT_TRUE(exchange);
  EXPECT_EQ(exchange->addFlowId(), 1);

  for (qint64 kind : {0, 1}) {
    Routing::Params offers;
    // agioType passes through unchanged for both 0 and 1.
    offers.agioType = kind;
    auto discounts = std::dynamic_pointer_cast<TaoFlowViewController>(make(Route::Discounts, offers));
    ASSERT_TRUE(discounts);
    EXPECT_EQ(discounts->agioType(), kind);
  }

  Routing::Params result;
  result.pageTitle = QStringLiteral("30M省内流量包");
  result.isSuccessOrFail = true;
  result.mainTitleString = QStringLiteral("恭喜订购提交成功");
  result.detailString = QStringLiteral("流量到账时间，请以运营商短信为准");
  // The result screen takes its title, success flag and texts as given.
  auto page = std::dynamic_pointer_cast<AddFlowResultViewController>(make(Route::OrderResult, result));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->pageTitle(), QStringLiteral("30M省内流量包"));
  EXPECT_TRUE(page->isSuccessOrFail());
  EXPECT_EQ(page->mainTitleString(), QStringLiteral("恭喜订购提交成功"));
  EXPECT_EQ(page->detailString(), QStringLiteral("流量到账时间，请以运营商短信为准"));
  EXPECT_FALSE(log.contains(QStringLiteral("not available yet")));
}

TEST_F(ProductRoutingTest, PageIdsAndAdvertisementsOpenTheirScreens) {
  struct Case {
    const char* what;
    std::function<void(BaseViewController&)> open;
    std::function<bool(const std::shared_ptr<kit::ViewController>&)> expect;
  };
  // Each case starts from a plain screen pushed on the stack, opens the target by page id or
  // advertisement, then checks the new top screen.
  const Case cases[] = {
      {"page 1001", [](BaseViewController& s) { s.goPageId(QStringLiteral("1001"), QString()); },
       [](const auto& top) { return bool(std::dynamic_pointer_cast<AddFlowOneViewController>(top)); }},
      {"page 1002 with its JSON",
       [](BaseViewController& s) { s.goPageId(1002, QStringLiteral("{\"addFlowId\":3,\"relationId\":\"12\"}")); },
       [](const auto& top) {
         auto d = std::dynamic_pointer_cast<AddFlowDetailCenterController>(top);
         // relationId arrives in the JSON as the string "12" and is read as the number 12.
         return d && d->addFlowId() == 3 && d->relationId() == 12;
       }},
      {"page 1002 without JSON", [](BaseViewController& s) { s.goPageId(1002, QStringLiteral("not json")); },
       [](const auto& top) {
         auto d = std::dynamic_pointer_cast<AddFlowDetailCenterController>(top);
         // A text that is not JSON still opens the detail, with both ids 0.
         return d && d->addFlowId() == 0 && d->relationId() == 0;
       }},
      {"ad 205", [](BaseViewController& s) { s.JumpToPageByAdInfoWithId(1, {}, 1, 205, {}, {}, 4); },
       [](const auto& top) {
         auto d = std::dynamic_pointer_cast<AddFlowDetailCenterController>(top);
         // The last argument of the ad jump becomes addFlowId, and the relation stays 0.
         return d && d->addFlowId() == 4 && d->relationId() == 0;
       }},
      {"ad 210", [](BaseViewController& s) { s.JumpToPageByAdInfoWithId(1, {}, 1, 210, {}, {}, 7); },
       [](const auto& top) {
         auto d = std::dynamic_pointer_cast<DuiDetailCenterView>(top);
         // Ad 210 opens the exchange detail with the last argument, 7, as its id.
         return d && d->addFlowId() == 7;
       }},
      {"ad 3100", [](BaseViewController& s) { s.JumpToPageByAdInfoWithId(1, {}, 1, 3100, {}, {}, 0); },
       [](const auto& top) { return bool(std::dynamic_pointer_cast<AddFlowCenterViewController>(top)); }},
      {"ad 3200", [](BaseViewController& s) { s.JumpToPageByAdInfoWithId(1, {}, 1, 3200, {}, {}, 0); },
       [](const auto& top) {
         auto d = std::dynamic_pointer_cast<TaoFlowViewController>(top);
         // Ad 3200 opens the discounts with agioType 0.
         return d && d->agioType() == 0;
       }},
  };
  for (const Case& c : cases) {
    // A fresh base screen each case, so every jump starts one level above the root.
    auto from = push(std::make_shared<BaseViewController>());
    c.open(*from);
    driver->settle();
    ASSERT_TRUE(c.expect(top())) << c.what;
    // Waits for the opened screen's first replies before popping, so none is left on the way.
    EXPECT_TRUE(waitForLoaded(top())) << c.what;
    navigation->popToRootViewController(false);
    driver->settle();
  }
}

}  // namespace
