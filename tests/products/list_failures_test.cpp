// Each data-plan list opened while the server is down, then the server back: the failure says
// why, the screen offers a way to ask again (the network-error panel's picture, or the usage
// screen's refresh button), and asking again fills the list and takes the panel away.

#include <functional>
#include <memory>
#include <ostream>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "products/AddFlowHistoryViewController.h"
#include "tests/products/products_harness.h"

namespace {

using productstest::ProductsTest;

struct ListCase {
  const char* name;
  std::function<std::shared_ptr<kit::ViewController>()> make;
  // True once the screen shows what the server sent.
  std::function<bool(kit::ViewController&)> filled;
  // How the user asks again; none: the panel's picture.
  std::function<void(kit::ViewController&, kit::testing::Driver&)> retry;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

template <class T>
T& as(kit::ViewController& screen) {
  return dynamic_cast<T&>(screen);
}

// The selected page of a two-page screen, or the screen itself.
std::shared_ptr<kit::ViewController> pageOf(const std::shared_ptr<kit::ViewController>& screen) {
  if (auto centre = std::dynamic_pointer_cast<PagedCenterViewController>(screen)) {
    return centre->pagesView()->selectedController();
  }
  return screen;
}

class ListFailures : public ProductsTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListFailures, AFailedLoadOffersAWayToAskAgainThatWorks) {
  const ListCase& c = GetParam();
  // An order of package 1, so that its records have one to show.
  server->withStore([&](ServerStore& store) {
    store.db().run(
        "INSERT INTO orders(user_id, package_id, kind, relation_id, created, created_epoch) "
        "VALUES(?, 1, 1, 0, '2026-03-05 10:20:30', 0)",
        {userId});
  });
  serverDown();
  const auto screen = push(c.make());
  const auto page = pageOf(screen);
  ASSERT_TRUE(waitUntil([&] { return toasts.allErrorToasts() >= 1; })) << "the failure is said";
  ASSERT_TRUE(waitForLoaded(screen));
  EXPECT_FALSE(c.filled(*page));
  if (!c.retry) {
    const auto panel = ErrorTipsView::panelOnView(page->view());
    ASSERT_NE(panel, nullptr) << "the network-error panel over the list";
    ASSERT_TRUE(panel->refreshBlock()) << "its picture asks again";
    EXPECT_FALSE(panel->tips_literal_imgView()->isHidden());
    const QString text = panel->tipsLB()->text();
    EXPECT_TRUE(text == QStringLiteral("系统出错了...") || text == QStringLiteral("请检查网络状态..."))
        << text.toStdString();
  }

  serverUp();
  // The error note, over everything on the screen, takes the taps until it goes.
  driver->advance(2.5);
  ASSERT_EQ(ProgressOverlay::overlayForView(*page->view()), nullptr);
  if (c.retry) {
    c.retry(*page, *driver);
  } else {
    const auto panel = ErrorTipsView::panelOnView(page->view());
    ASSERT_TRUE(driver->tap(*panel->tips_imgView()));
  }
  ASSERT_TRUE(waitUntil([&] { return c.filled(*page); }));
  EXPECT_EQ(panelText(page->view()), std::nullopt) << "the panel goes with the list's arrival";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListFailures,
    ::testing::Values(
        ListCase{"TopUpEntry",
                 [] { return std::make_shared<AddFlowOneViewController>(); },
                 [](kit::ViewController& s) { return !as<AddFlowOneViewController>(s).cells().empty(); },
                 {}},
        ListCase{"TopUpCentre",
                 [] { return std::make_shared<AddFlowCenterViewController>(); },
                 [](kit::ViewController& s) {
                   auto& page = as<FlowPackagePageController>(s);
                   // The packages, and the claim values asked again with them.
                   return !page.dataArray().empty() && page.scoreRepliesHandled() >= 2;
                 },
                 {}},
        ListCase{"Exchange",
                 [] { return std::make_shared<DuiFlowMainViewController>(); },
                 [](kit::ViewController& s) { return !as<DuiFlowMainViewController>(s).dataArray().empty(); },
                 {}},
        ListCase{"Discounts",
                 [] { return std::make_shared<TaoFlowViewController>(); },
                 [](kit::ViewController& s) { return !as<TaoFlowViewController>(s).dataArray().empty(); },
                 {}},
        ListCase{"Coupons",
                 [] { return std::make_shared<FlowTicket_ViewController>(); },
                 [](kit::ViewController& s) { return !as<FlowTicket_ViewController>(s).myTableView()->isHidden(); },
                 {}},
        ListCase{"OrderRecords",
                 [] {
                   auto records = std::make_shared<AddFlowHistoryViewController>();
                   records->setAddFlowId(1);
                   return records;
                 },
                 [](kit::ViewController& s) { return !as<AddFlowHistoryViewController>(s).dataArray().empty(); },
                 {}},
        ListCase{"Usage", [] { return std::make_shared<FlowDetail_ViewController>(); },
                 [](kit::ViewController& s) { return !as<FlowDetail_ViewController>(s).typeListArray().empty(); },
                 // Its refresh button is the way to ask again.
                 [](kit::ViewController& s, kit::testing::Driver& driver) {
                   ASSERT_TRUE(driver.tap(*as<FlowDetail_ViewController>(s).refreshButton()));
                 }}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

}  // namespace
