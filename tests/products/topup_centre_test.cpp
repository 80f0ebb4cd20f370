// The top-up entry and the top-up centre: the entry's rows by banner and top-up address, the
// centre's pages and rules card, the package pages' categories and rows, and the claim bar.
#include "platform/graphics/Image.h"
#include "platform/ui/BannerView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ModalShadeContainer.h"
#include "platform/ui/TextView.h"
#include "products/AddFlowCell.h"
#include "products/AddFlowCenterViewController.h"
#include "products/AddFlowDetailCenterController.h"
#include "products/AddFlowMainViewController.h"
#include "products/AddFlowOneViewController.h"
#include "products/FlowPackagePageController.h"
#include "products/RulesCard.h"
#include "products/YouHuiFlowViewController.h"
#include "tests/products/products_harness.h"
#include "tests/support/Wait.h"

using flowtest::AnswerGate;
using productstest::map;
using productstest::ProductsTest;

namespace {

// Builds one advertisement entry with the given id and image and fixed other fields, for replies
// that carry banners.
QVariantMap banner(qint64 id, const QString& image) {
  return map({{"id", id},
              {"title", QStringLiteral("活动")},
              {"openType", 2},
              {"clientRedirect", 0},
              {"image", image},
              {"url", QStringLiteral("http://127.0.0.1:1/a.html")},
              {"objId", 0}});
}

// Wraps advertisement entries into an adInfo block; an empty list gives a reply with no banners.
QVariantMap adInfo(const QVariantList& entries) {
  return map(
      {{"placeType", 4}, {"token", QStringLiteral("t")}, {"confId", QStringLiteral("c")}, {"adInfoList", entries}});
}

// Builds one package row with the given id, name, order score and renewal score. The icon is left
// out when none is given.
QVariantMap item(qint64 id, const QString& name, qint64 score, qint64 continueScore,
                 const std::optional<QString>& icon = std::nullopt) {
  QVariantMap m = map({{"id", id},
                       {"flowTypeId", 11},
                       {"flowName", name},
                       {"score", score},
                       {"isChange", 0},
                       {"continueScore", continueScore}});
  if (icon) m.insert(QStringLiteral("iconPath"), *icon);
  return m;
}

class TopUpEntryTest : public ProductsTest {
protected:
  // Pushes the entry and waits for its first FlowPay reply, so the rows are built before the test
  // reads them.
  std::shared_ptr<AddFlowOneViewController> open() {
    auto screen = push(std::make_shared<AddFlowOneViewController>());
    EXPECT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 1; }));
    return screen;
  }
};

TEST_F(TopUpEntryTest, WithBannersTheMonthlyRowOpensTheCentreAndTheTopUpRowItsPage) {
  auto entry = open();
  EXPECT_EQ(entry->title(), QStringLiteral("加流量"));
  // With banners there are three rows: a banner row, the monthly row and the top-up row.
  ASSERT_EQ(entry->cells().size(), 3u);
  const double width = 375;
  // The banner row is 0.43 of the 375-point width, which is 161.25 points.
  EXPECT_DOUBLE_EQ(*entry->heightForRow(*entry->tableView(), kit::IndexPath(0, 0)), width * 0.43);
  EXPECT_DOUBLE_EQ(*entry->heightForRow(*entry->tableView(), kit::IndexPath(0, 1)), 45);
  // The top-up entry's two advertisements of the demo catalogue, in their order.
  EXPECT_EQ(entry->bannerView()->imageURLStringsGroup(),
            (QStringList{server->baseUrl() + QStringLiteral("/images/banner_flow.png"),
                         server->baseUrl() + QStringLiteral("/images/banner_invite.jpg")}));
  // Two banners scroll by themselves.
  EXPECT_TRUE(entry->bannerView()->autoScroll());
  EXPECT_EQ(textsIn(entry->cells()[1]),
            (QStringList{QStringLiteral("流量包月"), QStringLiteral("立即生效,次月自动续订")}));
  EXPECT_EQ(textsIn(entry->cells()[2]), (QStringList{QStringLiteral("流量充值"), QStringLiteral("立即生效,当月有效")}));

  // The banner row itself opens nothing; a tap on the banner follows its advertisement.
  entry->didSelectRow(*entry->tableView(), kit::IndexPath(0, 0));
  EXPECT_EQ(top().get(), entry.get());
  ASSERT_TRUE(tapRow(*entry->tableView(), kit::IndexPath(0, 0)));
  ASSERT_EQ(webPagesOpened().size(), 1u);
  EXPECT_EQ(webPagesOpened()[0], server->baseUrl() + QStringLiteral("/pages/activity/flow.html"));
  // Goes back to the entry before the next row, so each tap starts from it.
  navigation->popToViewController(entry.get(), false);
  ASSERT_TRUE(tapRow(*entry->tableView(), kit::IndexPath(0, 2)));
  ASSERT_EQ(webPagesOpened().size(), 2u);
  EXPECT_EQ(webPagesOpened()[1], server->baseUrl() + QStringLiteral("/pages/activity/pay.html"));
  navigation->popToViewController(entry.get(), false);
  // The monthly row opens the centre, which is then given time to load.
  ASSERT_TRUE(tapRow(*entry->tableView(), kit::IndexPath(0, 1)));
  ASSERT_TRUE(topAs<AddFlowCenterViewController>());
  EXPECT_TRUE(waitForLoaded(top()));
}

// Without banners the monthly row is row 0 and the top-up row is row 1. An address that is
// missing, empty or only white space opens no page, though the tap itself still lands.
TEST_F(TopUpEntryTest, WithoutBannersTheRowsMoveUpAndAnEmptyTopUpAddressOpensNothing) {
  struct Case {
    const char* what;
    QVariantMap payload;
    bool opensPage;
  };
  const QString url = QStringLiteral("http://127.0.0.1:1/pay.html");
  const Case cases[] = {
      {"no banners, an address", map({{"adInfo", adInfo({})}, {"flowUrl", url}}), true},
      {"no banner list at all", map({{"adInfo", map({{"placeType", 4}})}, {"flowUrl", url}}), true},
      {"no address", map({{"adInfo", adInfo({})}}), false},
      {"an empty address", map({{"adInfo", adInfo({})}, {"flowUrl", QString()}}), false},
      {"only white space", map({{"adInfo", adInfo({})}, {"flowUrl", QStringLiteral(" \n\t ")}}), false},
  };
  for (const Case& c : cases) {
    answer(QStringLiteral("FlowPay"), 0, c.payload);
    // Clears the screens routed in earlier cases so webPagesOpened counts this case only.
    routed.clear();
    auto entry = open();
    ASSERT_EQ(entry->cells().size(), 2u) << c.what;
    EXPECT_DOUBLE_EQ(*entry->heightForRow(*entry->tableView(), kit::IndexPath(0, 0)), 45) << c.what;
    ASSERT_TRUE(tapRow(*entry->tableView(), kit::IndexPath(0, 1))) << c.what;
    EXPECT_EQ(webPagesOpened().size(), c.opensPage ? 1u : 0u) << c.what;
    navigation->popToViewController(entry.get(), false);
    // The monthly row opens the centre whatever the address.
    ASSERT_TRUE(tapRow(*entry->tableView(), kit::IndexPath(0, 0))) << c.what;
    ASSERT_TRUE(topAs<AddFlowCenterViewController>()) << c.what;
    EXPECT_TRUE(waitForLoaded(top())) << c.what;
    navigation->popToRootViewController(false);
    driver->settle();
  }
}

// With one banner there is nothing to scroll to, so neither autoscroll nor its timer runs.
TEST_F(TopUpEntryTest, ASingleBannerStaysPut) {
  answer(QStringLiteral("FlowPay"), 0,
         map({{"adInfo", adInfo({banner(1, server->baseUrl() + QStringLiteral("/images/banner_one.png"))})},
              {"flowUrl", QStringLiteral("http://127.0.0.1:1/pay.html")}}));
  auto entry = open();
  ASSERT_EQ(entry->cells().size(), 3u);
  EXPECT_FALSE(entry->bannerView()->autoScroll());
  EXPECT_FALSE(entry->bannerView()->isTimerRunning());
}

// A failed FlowPay gives the toast and the retry panel, and the table has no rows rather than an
// offer with empty rows.
TEST_F(TopUpEntryTest, AFailureShowsTheToastAndTheRetryPanelNotAnEmptyOffer) {
  answer(QStringLiteral("FlowPay"), 9999, QVariant(), QStringLiteral("服务繁忙"));
  auto entry = open();
  EXPECT_EQ(toasts.errorToasts(QStringLiteral("服务繁忙")), 1);
  // On failure the message prints the panel text, or none.
  EXPECT_TRUE(showsRetryPanel(entry->view())) << panelText(entry->view()).value_or("none").toStdString();
  EXPECT_TRUE(entry->cells().empty());
  EXPECT_EQ(entry->tableView()->numberOfRows(0), 0);
}

class TopUpCentreTest : public ProductsTest {
protected:
  // Returns the centre's selected page once both its list and its score replies are in. It is
  // null, with a failure, when the page is not a FlowPackagePageController.
  std::shared_ptr<FlowPackagePageController> page(const std::shared_ptr<AddFlowCenterViewController>& centre) {
    auto selected = std::dynamic_pointer_cast<FlowPackagePageController>(centre->pagesView()->selectedController());
    EXPECT_TRUE(selected);
    if (selected) {
      EXPECT_TRUE(
          waitUntil([&] { return selected->listRepliesHandled() >= 1 && selected->scoreRepliesHandled() >= 1; }));
    }
    return selected;
  }
  // Pushes a package page alone, outside the centre, and waits for the same two replies.
  std::shared_ptr<FlowPackagePageController> openPage(std::shared_ptr<FlowPackagePageController> screen) {
    push(screen);
    EXPECT_TRUE(waitUntil([&] { return screen->listRepliesHandled() >= 1 && screen->scoreRepliesHandled() >= 1; }));
    return screen;
  }
};

TEST_F(TopUpCentreTest, TheCentreHasItsTwoPagesAndTheRulesCardClosesOnlyByItsButton) {
  auto centre = push(std::make_shared<AddFlowCenterViewController>());
  EXPECT_EQ(centre->title(), QStringLiteral("流量加油站"));
  auto pages = centre->pagesView();
  ASSERT_EQ(pages->numberOfPages(), 2);
  EXPECT_EQ(pages->page(0).barName, QStringLiteral("流量加油"));
  EXPECT_EQ(pages->page(1).barName, QStringLiteral("流量优惠"));
  EXPECT_TRUE(std::dynamic_pointer_cast<AddFlowMainViewController>(pages->page(0).controller));
  EXPECT_TRUE(std::dynamic_pointer_cast<YouHuiFlowViewController>(pages->page(1).controller));
  auto first = page(centre);
  // Page 0 lists category 1 and page 1 lists category 3, each id sent as a string.
  EXPECT_EQ(lastParams(QStringLiteral("FlowList")).value(QStringLiteral("categoryId")), QStringLiteral("1"));
  pages->selectPage(1, false);
  driver->settle();
  auto second = page(centre);
  EXPECT_EQ(lastParams(QStringLiteral("FlowList")).value(QStringLiteral("categoryId")), QStringLiteral("3"));
  EXPECT_EQ(second->title(), QStringLiteral("流量优惠"));

  centre->ClickRightItem();
  driver->settle();
  // ClickRightItem shows the rules card, whose text has six lines.
  auto card = centre->alert();
  ASSERT_TRUE(card && card->container()->isShowing());
  const QStringList lines = card->textView()->text().split(u'\n');
  ASSERT_EQ(lines.size(), 6);
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral(" 3.领取智慧豆方式："))) << "the third line begins with a space";
  EXPECT_EQ(lines[5], QStringLiteral("6.所有活动与苹果公司无关"));
  EXPECT_TRUE(driver->isShowing(QStringLiteral("温馨提示")));
  // A tap at (5, 600), beside the card, must not close it.
  driver->tapAt(kit::Point(5, 600));
  driver->settle();
  EXPECT_TRUE(card->container()->isShowing()) << "a tap beside the card leaves it";
  ASSERT_TRUE(driver->tap(*card->closeButton()));
  driver->settle();
  EXPECT_FALSE(card->container()->isShowing());
}

// On a computer's keyboard Escape closes the rules card as its close button does; Return has
// nothing to confirm there and leaves it up.
TEST_F(TopUpCentreTest, EscapeClosesTheRulesCardAndReturnLeavesIt) {
  auto centre = push(std::make_shared<AddFlowCenterViewController>());
  driver->window().setShowsOnScreenKeyboard(false);
  centre->ClickRightItem();
  driver->settle();
  auto card = centre->alert();
  ASSERT_TRUE(card && card->container()->isShowing());
  // Return is not taken (false), and the card stays.
  EXPECT_FALSE(driver->pressKey(QStringLiteral("Return")));
  driver->settle();
  EXPECT_TRUE(card->container()->isShowing());
  EXPECT_TRUE(driver->pressKey(QStringLiteral("Escape")));
  driver->settle();
  EXPECT_FALSE(card->container()->isShowing());
  // Escape takes the card's container out of the view tree, not just out of sight, and leaves the
  // centre on top.
  EXPECT_EQ(card->container()->superview(), nullptr);
  EXPECT_EQ(navigation->topViewController(), centre) << "the centre stays";
}

TEST_F(TopUpCentreTest, APagesCategoriesHaveHeadersAndRowsThatOpenThePackageWithRelationZero) {
  // A page pushed alone, with the demo catalogue's two categories.
  auto screen = openPage(std::make_shared<AddFlowMainViewController>());
  auto& table = *screen->tabelView();
  ASSERT_EQ(table.numberOfSections(), 2);
  EXPECT_EQ(table.numberOfRows(0), 2);
  // The header text starts with four spaces, and its height is 26 beside rows of 70.
  EXPECT_EQ(textsIn(screen->viewForHeader(table, 0)), QStringList{QStringLiteral("    省内使用,当月有效")});
  EXPECT_DOUBLE_EQ(*screen->heightForHeader(table, 0), 26);
  EXPECT_DOUBLE_EQ(*screen->heightForRow(table, kit::IndexPath(0, 0)), 70);
  EXPECT_EQ(table.tableHeaderView(), screen->headView()) << "the banner heads the list";

  // Row 1 of section 0 is package 2, with 60 for an order and 20 for a renewal.
  auto cell = cellAt<AddFlowCell>(table, kit::IndexPath(0, 1));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->dingTitleLable()->text(), QStringLiteral("100M省内流量包"));
  EXPECT_EQ(cell->dingDetailLabel1()->text(), QStringLiteral("订购可得60"));
  EXPECT_EQ(cell->xuDingLabel()->text(), QStringLiteral("续订可得20"));
  // The icon comes from the server; the placeholder shows until then.
  EXPECT_TRUE(waitUntil([&] { return cell->dingImage()->image().name().isEmpty(); }));

  // A tap on the row opens that package's detail with relation 0, which is then let load.
  ASSERT_TRUE(tapRow(table, kit::IndexPath(0, 1)));
  auto detail = topAs<AddFlowDetailCenterController>();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->addFlowId(), 2);
  EXPECT_EQ(detail->relationId(), 0);
  EXPECT_TRUE(waitForLoaded(detail));
}

// Three categories: A with an empty package list, B with none and C with one package. Empty and
// missing lists are dropped. A reply with only empty ones gives the empty panel under the banner
// header, and one without adInfo fails as a whole.
TEST_F(TopUpCentreTest, ListRepliesOfEveryShape) {
  const QString icon = server->baseUrl() + QStringLiteral("/images/pkg_x.png");
  struct Case {
    const char* what;
    QVariantMap payload;
    long sections;
    bool emptyView;
    bool header;
    bool errorToast;
  };
  const QVariantList types{
      map({{"typeName", QStringLiteral("A")}, {"typeDesc", QStringLiteral("说明A")}, {"flowList", QVariantList{}}}),
      map({{"typeName", QStringLiteral("B")}}),
      map({{"typeName", QStringLiteral("C")},
           {"typeDesc", QStringLiteral("说明C")},
           {"flowList", QVariantList{item(5, QStringLiteral("包"), 10, 0, icon)}}}),
  };
  const Case cases[] = {
      {"empty and missing package lists are dropped", map({{"adInfo", adInfo({})}, {"flowTypeList", types}}), 1, false,
       false, false},
      {"no category with packages",
       map({{"adInfo", adInfo({banner(1, icon)})}, {"flowTypeList", QVariantList{types[0]}}}), 0, true, true, false},
      {"no adInfo: the reply does not fit", map({{"flowTypeList", types}}), 0, false, false, true},
  };
  for (const Case& c : cases) {
    answer(QStringLiteral("FlowList"), 0, c.payload);
    // The toast log runs across cases, so only new toasts are counted.
    const int before = toasts.allErrorToasts();
    auto screen = openPage(std::make_shared<AddFlowMainViewController>());
    EXPECT_EQ(screen->tabelView()->numberOfSections(), c.sections) << c.what;
    // Compares the optional panel text, so no panel never equals the empty text.
    EXPECT_EQ(panelText(screen->view()) == QStringLiteral("精彩内容,敬请期待..."), c.emptyView) << c.what;
    // A reply that does not fit is a failure: the network-error panel, whose tap asks again.
    EXPECT_EQ(showsRetryPanel(screen->view()), c.errorToast) << c.what;
    // The table header is there only when adInfo carried a banner.
    EXPECT_EQ(screen->tabelView()->tableHeaderView() != nullptr, c.header) << c.what;
    EXPECT_EQ(toasts.allErrorToasts() > before, c.errorToast) << c.what;
    navigation->popToRootViewController(false);
    driver->settle();
  }
}

TEST_F(TopUpCentreTest, ARowWithoutRenewalHidesItAndOneWithoutIconKeepsTheIconShown) {
  // A cell made directly, with no table, is loaded twice as a reused row would be.
  AddFlowCell cell;
  // No icon and a last field of 0 hide the renewal label and its bean picture and leave the
  // placeholder.
  cell.loadCell(FlowItemModel{1, 11, QStringLiteral("包"), std::nullopt, 30, 0, 0});
  EXPECT_TRUE(cell.xuDingLabel()->isHidden());
  EXPECT_TRUE(cell.dingDou2Img()->isHidden());
  EXPECT_EQ(cell.dingImage()->image().name(), QStringLiteral("placeHoldSqure"));
  const kit::Image shown = kit::Image::named(QStringLiteral("AddFlowOne_pay"));
  cell.dingImage()->setImage(shown);
  // A second load without an icon keeps whatever picture was set, and a last field of 12 shows the
  // renewal as 续订可得12.
  cell.loadCell(FlowItemModel{2, 11, QStringLiteral("包2"), std::nullopt, 40, 0, 12});
  EXPECT_TRUE(cell.dingImage()->image().isSameAs(shown)) << "a reused row keeps the picture it had";
  EXPECT_FALSE(cell.xuDingLabel()->isHidden());
  EXPECT_EQ(cell.xuDingLabel()->text(), QStringLiteral("续订可得12"));
}

TEST_F(TopUpCentreTest, ClaimsSendOnlyWhileBeansAreWaiting) {
  // The values to claim are 30 for orders and 20 for renewals, with 77 as the renewal claim's
  // receiveId.
  answer(QStringLiteral("OrderFlowScore"), 0, map({{"orderScore", 30}, {"monthScore", 20}, {"receiveId", 77}}));
  answer(QStringLiteral("OrderFlowScorePost"), 0, QVariant());
  answer(QStringLiteral("FlowOrderStorePost"), 0, QVariant());
  auto screen = openPage(std::make_shared<AddFlowMainViewController>());
  EXPECT_EQ(screen->lingLabe()->text(), QStringLiteral("订购可领：30"));
  EXPECT_EQ(screen->XuLabel()->text(), QStringLiteral("续订可领：20"));

  ASSERT_TRUE(driver->tap(*screen->lingButton()));
  // A claim sends one request and, on success, sets the waiting value to 0.
  ASSERT_TRUE(waitUntil([&] { return screen->OrderScoreNumber() == 0; }));
  EXPECT_EQ(sent(QStringLiteral("OrderFlowScorePost")), 1);
  EXPECT_EQ(screen->lingLabe()->text(), QStringLiteral("订购可领：0"));
  EXPECT_TRUE(toasts.contains(QStringLiteral("tip success :领豆成功")));
  advance(2.5);  // the toast is gone
  // With nothing left, the claim only shows an error toast.
  ASSERT_TRUE(driver->tap(*screen->lingButton()));
  EXPECT_EQ(toasts.errorToasts(QStringLiteral("暂无智慧豆可领哦")), 1);
  settleReplies();
  EXPECT_EQ(sent(QStringLiteral("OrderFlowScorePost")), 1) << "nothing left: no second request";

  advance(2.5);
  // The renewal claim sends receiveId 77 as a string.
  ASSERT_TRUE(driver->tap(*screen->xuButton()));
  ASSERT_TRUE(waitUntil([&] { return screen->MonthScoreNumber() == 0; }));
  EXPECT_EQ(lastParams(QStringLiteral("FlowOrderStorePost")).value(QStringLiteral("receiveId")), QStringLiteral("77"));
  EXPECT_EQ(screen->XuLabel()->text(), QStringLiteral("续订可领：0"));
  EXPECT_TRUE(toasts.contains(QStringLiteral("tip success :领取成功")));
}

// Both claims are refused locally, with a toast each and no request, both while the values are
// still held and after their request failed.
TEST_F(TopUpCentreTest, ClaimsBeforeTheValuesArriveOrAfterTheirFailureSendNothing) {
  struct Case {
    const char* what;
    bool fail;
  };
  for (const Case c : {Case{"values still on the way", false}, Case{"values failed", true}}) {
    AnswerGate* values = nullptr;
    if (c.fail) {
      answer(QStringLiteral("OrderFlowScore"), 9999, QVariant(), QStringLiteral("服务繁忙"));
    } else {
      // The gate holds the values so the claims below come before them.
      values = &holdAnswers(QStringLiteral("OrderFlowScore"));
    }
    auto screen = push(std::make_shared<AddFlowMainViewController>());
    // Only the failing case waits; the held case must still have no reply.
    if (c.fail) ASSERT_TRUE(waitUntil([&] { return screen->scoreRepliesHandled() >= 1; }));
    EXPECT_EQ(screen->scoreRepliesHandled(), c.fail ? 1 : 0) << c.what;
    const int before = toasts.errorToasts(QStringLiteral("暂无智慧豆可领哦"));
    // The handlers are called directly, as the buttons would call them.
    screen->ClickLingBtn();
    screen->ClickBottomXuBtn();
    EXPECT_EQ(toasts.errorToasts(QStringLiteral("暂无智慧豆可领哦")), before + 2) << c.what;
    // After the held values come in, the claims made before them still send nothing.
    if (values) values->open();
    ASSERT_TRUE(waitUntil([&] { return screen->scoreRepliesHandled() >= 1; }));
    settleReplies();
    EXPECT_EQ(sent(QStringLiteral("OrderFlowScorePost")) + sent(QStringLiteral("FlowOrderStorePost")), 0) << c.what;
    navigation->popToRootViewController(false);
    driver->settle();
    // Clears the overrides so the next case starts with the default replies.
    server->control().clearOverrides();
  }
}

TEST_F(TopUpCentreTest, AFailedClaimKeepsItsValue) {
  // Only the order claim has a value, and its request is refused with code 4001.
  answer(QStringLiteral("OrderFlowScore"), 0, map({{"orderScore", 30}, {"monthScore", 0}, {"receiveId", 0}}));
  answer(QStringLiteral("OrderFlowScorePost"), 4001, QVariant(), QStringLiteral("暂时无法领取"));
  auto screen = openPage(std::make_shared<AddFlowMainViewController>());
  screen->ClickLingBtn();
  ASSERT_TRUE(waitUntil([&] { return toasts.errorToasts(QStringLiteral("暂时无法领取")) >= 1; }));
  EXPECT_EQ(toasts.errorToasts(QStringLiteral("暂时无法领取")), 1);
  // The refused claim leaves 30 waiting and on the label.
  EXPECT_EQ(screen->OrderScoreNumber(), 30);
  EXPECT_EQ(screen->lingLabe()->text(), QStringLiteral("订购可领：30"));
}

}  // namespace
