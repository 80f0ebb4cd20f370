// The bean exchange: the list with each package's state, the detail's button and its checks in
// order, the exchange and its outcomes, and the exchange records.
#include "Categories/UIColor_Common.h"
#include "platform/ui/Button.h"
#include "platform/ui/TitledPageView.h"
#include "products/AddFlowResultViewController.h"
#include "products/DuiDetailCenterView.h"
#include "products/DuiDetailViewController.h"
#include "products/DuiFlowCell.h"
#include "products/DuiFlowMainViewController.h"
#include "products/DuiHistoryViewController.h"
#include "products/PackageHeadCell.h"
#include "products/TaoFlowViewController.h"
#include "tests/products/products_harness.h"
#include "ui/ProDragTableView.h"

using productstest::map;
using productstest::ProductsTest;

namespace {

// Turns "#RRGGBB" text into a colour with the app's own helper, so that button colours compare in
// the same form the screens use.
kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }

// Builds the detail reply for package 7. isChange, result4g and score drive the exchange checks,
// and num, the amount left, defaults to 20.
QVariantMap exchangeDetail(qint64 isChange, qint64 result4g, qint64 score, qint64 num = 20) {
  return map({{"id", 7},
              {"num", num},
              {"name", QStringLiteral("10M流量")},
              {"summary", QStringLiteral("兑换成功后24小时内到账##每月限兑2次")},
              {"consumeFlow", 10},
              {"score", score},
              {"isChange", isChange},
              {"result4g", result4g}});
}

class ExchangeTest : public ProductsTest {
protected:
  // push returns the pushed screen. The list's first reply is awaited before the screen is
  // returned.
  std::shared_ptr<DuiFlowMainViewController> openList() {
    auto screen = push(std::make_shared<DuiFlowMainViewController>());
    EXPECT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 1; }));
    return screen;
  }
  // The detail is page 0 of a container whose package id is set before the push. The page's
  // controller is reached through pagesView, and its first reply is awaited.
  std::shared_ptr<DuiDetailViewController> openDetail(qint64 id) {
    auto container = std::make_shared<DuiDetailCenterView>();
    container->setAddFlowId(id);
    push(container);
    auto page = std::dynamic_pointer_cast<DuiDetailViewController>(container->pagesView()->page(0).controller);
    EXPECT_TRUE(waitUntil([&] { return page->repliesHandled() >= 1; }));
    return page;
  }
  // The button of the list's row of a package, by its name.
  std::shared_ptr<kit::Button> rowButton(DuiFlowMainViewController& list, const QString& name) {
    // Walks every row, scrolling each into view so that its cell exists, and returns the button of
    // the first row whose title matches. It returns nullptr when no row matches.
    auto& table = *list.tableView();
    for (long section = 0; section < table.numberOfSections(); ++section) {
      for (long row = 0; row < table.numberOfRows(section); ++row) {
        table.scrollToRow(kit::IndexPath(section, row), kit::TableView::ScrollPosition::Middle, false);
        auto cell = cellAt<DuiFlowCell>(table, kit::IndexPath(section, row));
        if (cell && cell->duiTitle()->text() == name) return cell->duiButton();
      }
    }
    return nullptr;
  }
};

TEST_F(ExchangeTest, TheListShowsTheBeansAndEachPackagesState) {
  giveBeans(250);
  auto list = openList();
  EXPECT_EQ(list->title(), QStringLiteral("兑换流量"));
  // The exchange list asks for categoryId 2, and the top label shows the 250 beans given.
  EXPECT_EQ(lastParams(QStringLiteral("FlowList")).value(QStringLiteral("categoryId")), QStringLiteral("2"));
  EXPECT_EQ(list->topScoreLabel()->text(), QStringLiteral("250"));
  EXPECT_EQ(list->tableView()->numberOfSections(), 2);
  // The exchange page's two advertisements of the demo catalogue, as a thin strip each.
  EXPECT_EQ(list->bannerView()->imageURLStringsGroup(),
            (QStringList{server->baseUrl() + QStringLiteral("/images/strip_flow.png"),
                         server->baseUrl() + QStringLiteral("/images/strip_invite.jpg")}));
  EXPECT_TRUE(list->appleStatementView()) << "the disclaimer strip shows";

  struct Case {
    const char* name;
    const char* title;
    const char* color;
  };
  // The button titles and colours come from each package's state. Available is blue, in process is
  // orange, and already exchanged is grey.
  const Case cases[] = {
      {"10M流量", "兑换", "#12B7F5"},  {"30M流量", "兑换中", "#F89800"},   {"50M流量", "已兑换", "#BEBEBE"},
      {"200M流量", "兑换", "#12B7F5"}, {"500M 4G流量", "兑换", "#12B7F5"},
  };
  for (const Case& c : cases) {
    auto button = rowButton(*list, QString::fromUtf8(c.name));
    ASSERT_TRUE(button) << c.name;
    EXPECT_EQ(button->currentTitle(), QString::fromUtf8(c.title)) << c.name;
    EXPECT_EQ(*button->backgroundColor(), hex(c.color)) << c.name;
  }
  auto first = cellAt<DuiFlowCell>(*list->tableView(), kit::IndexPath(0, 0));
  // The list row prints the price with one space on each side and no unit. The detail adds the
  // unit to the same text.
  EXPECT_EQ(first->duiDetail()->text(), QStringLiteral("兑换需 100 ")) << "one blank before and after the price";
}

TEST_F(ExchangeTest, AnUnknownStateLeavesTheRowsButtonAsItWas) {
  DuiFlowCell cell;
  // A state of 1 gives the exchanged title and grey. The unknown state 9 that follows leaves both
  // as they were set.
  FlowItemModel model{7, 21, QStringLiteral("10M流量"), std::nullopt, 100, 1, 0};
  cell.loadCell(model);
  EXPECT_EQ(cell.duiButton()->currentTitle(), QStringLiteral("已兑换"));
  model.isChange = 9;
  cell.loadCell(model);
  EXPECT_EQ(cell.duiButton()->currentTitle(), QStringLiteral("已兑换"));
  EXPECT_EQ(*cell.duiButton()->backgroundColor(), hex("#BEBEBE"));
}

TEST_F(ExchangeTest, ListRepliesWithoutPackagesAndFailures) {
  struct Case {
    const char* what;
    int code;
    QVariantMap payload;
    long sections;
    bool emptyView;
    bool retryPanel;
  };
  // This advertisement comes with no banners, so no case gets a table header.
  const QVariantMap ad = map({{"placeType", 2}});
  const Case cases[] = {
      {"a type without packages keeps its section", 0,
       map({{"adInfo", ad}, {"flowTypeList", QVariantList{map({{"typeName", QStringLiteral("A")}})}}}), 1, false,
       false},
      {"no types", 0, map({{"adInfo", ad}, {"flowTypeList", QVariantList{}}}), 0, true, false},
      {"a failure: not an empty list, a way to ask again", 9999, QVariantMap(), 0, false, true},
  };
  for (const Case& c : cases) {
    // Every case gets the same message, but only the failure shows it as a toast.
    answer(QStringLiteral("FlowList"), c.code, c.payload, QStringLiteral("服务繁忙"));
    const int before = toasts.errorToasts(QStringLiteral("服务繁忙"));
    auto list = openList();
    EXPECT_EQ(list->tableView()->numberOfSections(), c.sections) << c.what;
    EXPECT_EQ(panelText(list->view()) == QStringLiteral("精彩内容,敬请期待..."), c.emptyView) << c.what;
    EXPECT_EQ(showsRetryPanel(list->view()), c.retryPanel) << c.what;
    EXPECT_EQ(toasts.errorToasts(QStringLiteral("服务繁忙")) - before, c.code ? 1 : 0) << c.what;
    EXPECT_FALSE(list->tableView()->tableHeaderView()) << c.what << ": no banners, no header";
    navigation->popToRootViewController(false);
    driver->settle();
  }
}

TEST_F(ExchangeTest, TheListOpensADetailAndTheDiscountProducts) {
  auto list = openList();
  ASSERT_TRUE(tapRow(*list->tableView(), kit::IndexPath(0, 0)));
  auto detail = topAs<DuiDetailCenterView>();
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->addFlowId(), 7);
  EXPECT_EQ(detail->title(), QStringLiteral("流量详情"));
  EXPECT_EQ(detail->pagesView()->page(0).barName, QStringLiteral("流量包详情"));
  EXPECT_EQ(detail->pagesView()->page(1).barName, QStringLiteral("兑换记录"));
  ASSERT_TRUE(waitForLoaded(detail));
  navigation->popViewController(false);
  driver->settle();
  advance(6);  // the disclaimer strip is gone
  ASSERT_TRUE(driver->tap(*list->seeMoreButton()));
  driver->settle();
  auto discounts = topAs<TaoFlowViewController>();
  ASSERT_TRUE(discounts);
  EXPECT_EQ(discounts->agioType(), 1);
  EXPECT_TRUE(waitForLoaded(discounts));
}

// Package 11 is sold out in the default data. Its detail toasts once, then disables and greys the
// button and shows 0 left. The detail request sends msgId 0.
TEST_F(ExchangeTest, ASoldOutPackageGreysItsButtonWhateverItsState) {
  auto page = openDetail(11);
  EXPECT_EQ(toasts.errorToasts(QStringLiteral("已被抢完,请晚点再来")), 1);
  EXPECT_FALSE(page->bottomExgButton()->isEnabled());
  EXPECT_EQ(*page->bottomExgButton()->backgroundColor(), hex("#BEBEBE"));
  EXPECT_EQ(page->cell0()->cell0NumberLabel()->text(), QStringLiteral("剩余数量：0"));
  EXPECT_EQ(lastParams(QStringLiteral("FlowExchangeDetail")).value(QStringLiteral("msgId")), QStringLiteral("0"));
}

TEST_F(ExchangeTest, TheChecksRefuseInTheirOrderAndSendNothing) {
  struct Case {
    qint64 isChange;
    qint64 result4g;
    qint64 beans;
    qint64 price;
    const char* refusal;  // none: the exchange is sent
    const char* button;
  };
  // The checks apply in this order: a state of 1 refuses first, then a state of 2, then result4g 0
  // even with 1000 beans, then 99 beans below the price of 100. Exactly 100 beans is enough. The
  // button stays enabled in every case, and refusals come only on a tap.
  const Case cases[] = {
      {1, 0, 0, 100, "已达到兑换上限，请下月再来", "已兑换"},
      {2, 0, 0, 100, "兑换正在处理中，请稍候再来兑换", "兑换中"},
      {0, 0, 1000, 100, "当前流量包仅限4G用户可兑", "立即兑换"},
      {0, 1, 99, 100, "智慧豆数量不足", "立即兑换"},
      {0, 1, 100, 100, nullptr, "立即兑换"},
      {5, 1, 100, 100, nullptr, "立即兑换"},  // an unknown state counts as 0
  };
  for (const Case& c : cases) {
    answer(QStringLiteral("FlowExchangeDetail"), 0, exchangeDetail(c.isChange, c.result4g, c.price));
    answer(QStringLiteral("FlowExchangePost"), 0, map({{"number", QStringLiteral("QX1")}}));
    // Sets the beans directly on the profile for each case.
    UserProfile::sharedInstance().editUserInfo([&](UserInfo& user) { user.score = c.beans; });
    auto page = openDetail(7);
    EXPECT_EQ(page->bottomExgButton()->currentTitle(), QString::fromUtf8(c.button)) << c.isChange;
    EXPECT_TRUE(page->bottomExgButton()->isEnabled()) << c.isChange;
    const int before = sent(QStringLiteral("FlowExchangePost"));
    page->ClickDuiButton();
    if (c.refusal) {
      EXPECT_EQ(toasts.errorToasts(QString::fromUtf8(c.refusal)), 1) << c.refusal;
      settleReplies();
      EXPECT_EQ(sent(QStringLiteral("FlowExchangePost")), before) << c.refusal;
    } else {
      ASSERT_TRUE(waitUntil([&] { return page->exchangeRepliesHandled() >= 1; }));
      EXPECT_EQ(sent(QStringLiteral("FlowExchangePost")), before + 1);
      EXPECT_EQ(lastParams(QStringLiteral("FlowExchangePost")).value(QStringLiteral("flowId")), QStringLiteral("7"));
    }
    navigation->popToRootViewController(false);
    driver->settle();
    // Drops this case's answers so that the next case starts from the defaults.
    server->control().clearOverrides();
  }
}

TEST_F(ExchangeTest, ASuccessfulExchangeLowersTheBeansAndMarksThePackageInProcess) {
  giveBeans(250);
  auto list = openList();
  ASSERT_TRUE(tapRow(*list->tableView(), kit::IndexPath(0, 0)));
  auto container = topAs<DuiDetailCenterView>();
  ASSERT_TRUE(container);
  auto page = std::dynamic_pointer_cast<DuiDetailViewController>(container->pagesView()->page(0).controller);
  ASSERT_TRUE(waitUntil([&] { return page->repliesHandled() >= 1; }));
  EXPECT_EQ(page->cell0()->cell0Detail()->text(), QStringLiteral("兑换需 100 智慧豆"));
  EXPECT_EQ(page->cell0()->cell0NumberLabel()->text(), QStringLiteral("剩余数量：200"));
  ASSERT_TRUE(driver->tap(*page->bottomExgButton()));
  ASSERT_TRUE(waitUntil([&] { return page->exchangeRepliesHandled() >= 1; }));
  auto result = topAs<AddFlowResultViewController>();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->isSuccessOrFail());
  EXPECT_EQ(result->title(), QStringLiteral("10M流量"));
  EXPECT_EQ(result->duiSuccesTitleLabel()->text(), QStringLiteral("恭喜提交成功"));
  EXPECT_EQ(result->detailLable()->text(), QString());
  // The successful exchange lowers the beans from 250 by the price of 100, to 150.
  EXPECT_EQ(profileBeans(), 150);

  navigation->popViewController(false);
  driver->settle();
  // After the success, the button shows in process, grey but still enabled. A later tap therefore
  // gives the in-process refusal rather than doing nothing.
  EXPECT_EQ(page->bottomExgButton()->currentTitle(), QStringLiteral("兑换中"));
  EXPECT_EQ(*page->bottomExgButton()->backgroundColor(), hex("#BEBEBE"));
  EXPECT_TRUE(page->bottomExgButton()->isEnabled());
  // The shown amount left drops from 200 to 199, while the model keeps the server's 200.
  EXPECT_EQ(page->cell0()->cell0NumberLabel()->text(), QStringLiteral("剩余数量：199"));
  EXPECT_EQ(page->flowExchangeDetailModel()->num, 200) << "the model keeps the server's count";
  advance(2.5);
  page->ClickDuiButton();
  EXPECT_EQ(toasts.errorToasts(QStringLiteral("兑换正在处理中，请稍候再来兑换")), 1);
  EXPECT_EQ(sent(QStringLiteral("FlowExchangePost")), 1);

  navigation->popViewController(false);
  driver->settle();
  // Back on the list, the top label shows the lowered total from the profile.
  EXPECT_EQ(list->topScoreLabel()->text(), QStringLiteral("150")) << "the list shows the lowered total";
}

// The user goes back while the exchange is on its way: its success still spends the beans, and
// the list, on screen by then, shows what is left.
TEST_F(ExchangeTest, ASuccessAfterTheUserWentBackStillLowersTheBeans) {
  giveBeans(250);
  auto list = openList();
  ASSERT_TRUE(tapRow(*list->tableView(), kit::IndexPath(0, 0)));
  // Outside the block only a weak pointer is kept, so the test does not hold the page alive. Its
  // expiry at the end shows the page is released once its request is over.
  std::weak_ptr<DuiDetailViewController> page;
  {
    auto container = topAs<DuiDetailCenterView>();
    ASSERT_TRUE(container);
    auto shown = std::dynamic_pointer_cast<DuiDetailViewController>(container->pagesView()->page(0).controller);
    ASSERT_TRUE(waitUntil([&] { return shown->repliesHandled() >= 1; }));
    page = shown;
  }
  auto& reply = holdAnswers(QStringLiteral("FlowExchangePost"));
  ASSERT_TRUE(driver->tap(*page.lock()->bottomExgButton()));
  navigation->popViewController(false);
  driver->settle();
  ASSERT_EQ(top(), list);
  EXPECT_EQ(list->topScoreLabel()->text(), QStringLiteral("250"));

  reply.open();
  ASSERT_TRUE(waitUntil([&] { return profileBeans() == 150; })) << "the late success spends the beans";
  EXPECT_EQ(list->topScoreLabel()->text(), QStringLiteral("150")) << "and the list shows what is left";
  EXPECT_EQ(top(), list) << "no result page over the list";
  settleReplies();
  EXPECT_TRUE(page.expired()) << "the page goes once its request is over";
}

TEST_F(ExchangeTest, ExchangeOutcomes) {
  struct Case {
    int code;
    bool resultPage;
  };
  // Codes 9003 and 9006 toast the message and leave the page as it was. Code 9002 opens the
  // failure result page carrying the message. In every case the beans stay at 500.
  for (const Case c : {Case{9003, false}, Case{9006, false}, Case{9002, true}}) {
    answer(QStringLiteral("FlowExchangeDetail"), 0, exchangeDetail(0, 1, 100));
    answer(QStringLiteral("FlowExchangePost"), c.code, QVariant(), QStringLiteral("兑换被拒绝"));
    UserProfile::sharedInstance().editUserInfo([](UserInfo& user) { user.score = 500; });
    const int before = toasts.errorToasts(QStringLiteral("兑换被拒绝"));
    auto page = openDetail(7);
    page->ClickDuiButton();
    ASSERT_TRUE(waitUntil([&] { return page->exchangeRepliesHandled() >= 1; }));
    auto result = topAs<AddFlowResultViewController>();
    EXPECT_EQ(result != nullptr, c.resultPage) << c.code;
    if (result) {
      EXPECT_FALSE(result->isSuccessOrFail());
      EXPECT_EQ(result->duiSuccesTitleLabel()->text(), QStringLiteral("兑换失败"));
      EXPECT_EQ(result->detailLable()->text(), QStringLiteral("兑换被拒绝"));
    } else {
      EXPECT_EQ(toasts.errorToasts(QStringLiteral("兑换被拒绝")), before + 1) << c.code;
      EXPECT_EQ(page->bottomExgButton()->currentTitle(), QStringLiteral("立即兑换")) << "the state is unchanged";
    }
    EXPECT_EQ(profileBeans(), 500) << "only a success lowers the beans";
    navigation->popToRootViewController(false);
    driver->settle();
    server->control().clearOverrides();
  }
}

TEST_F(ExchangeTest, ASecondTapWhileTheExchangeRunsSendsNothing) {
  giveBeans(300);
  auto page = openDetail(7);
  // Both taps come while the exchange reply is held. Only one FlowExchangePost is sent and
  // handled.
  auto& reply = holdAnswers(QStringLiteral("FlowExchangePost"));
  page->ClickDuiButton();
  page->ClickDuiButton();
  reply.open();
  ASSERT_TRUE(waitUntil([&] { return page->exchangeRepliesHandled() >= 1; }));
  settleReplies();
  EXPECT_EQ(sent(QStringLiteral("FlowExchangePost")), 1);
  EXPECT_EQ(page->exchangeRepliesHandled(), 1);
}

TEST_F(ExchangeTest, TheButtonWaitsForTheDetailBeforeItExchanges) {
  giveBeans(300);
  auto& detail = holdAnswers(QStringLiteral("FlowExchangeDetail"));
  auto container = std::make_shared<DuiDetailCenterView>();
  container->setAddFlowId(7);
  push(container);
  auto page = std::dynamic_pointer_cast<DuiDetailViewController>(container->pagesView()->page(0).controller);
  // A tap that reaches the button before the detail has nothing to exchange or check against.
  page->ClickDuiButton();
  driver->settle();
  // The held detail has not been handled yet when the early tap comes.
  EXPECT_EQ(page->repliesHandled(), 0);
  detail.open();
  ASSERT_TRUE(waitUntil([&] { return page->repliesHandled() >= 1; }));
  settleReplies();
  EXPECT_EQ(sent(QStringLiteral("FlowExchangePost")), 0) << "the early tap is ignored";
  EXPECT_EQ(toasts.allErrorToasts(), 0) << "and says nothing";
  page->ClickDuiButton();
  ASSERT_TRUE(waitUntil([&] { return page->exchangeRepliesHandled() >= 1; }));
  EXPECT_EQ(sent(QStringLiteral("FlowExchangePost")), 1);
  EXPECT_EQ(lastParams(QStringLiteral("FlowExchangePost")).value(QStringLiteral("flowId")), QStringLiteral("7"));
}

TEST_F(ExchangeTest, TheRecordsAreTheExchangesOfThePackage) {
  auto container = std::make_shared<DuiDetailCenterView>();
  container->setAddFlowId(7);
  push(container);
  // Selecting the second page loads the records with optType 2 and the package id. It gets 10
  // rows, and the header reports 23 in all.
  container->pagesView()->selectPage(1, false);
  driver->settle();
  auto records = std::dynamic_pointer_cast<DuiHistoryViewController>(container->pagesView()->page(1).controller);
  ASSERT_TRUE(waitUntil([&] { return records->dataArray().size() == 10u; }));
  const QVariantMap params = lastParams(QStringLiteral("FlowTradingHistory"));
  EXPECT_EQ(params.value(QStringLiteral("optType")), QStringLiteral("2"));
  EXPECT_EQ(params.value(QStringLiteral("id")), QStringLiteral("7"));
  EXPECT_EQ(textsIn(records->DragTableViewviewForHeaderInSection(*records->tableView(), 0)),
            QStringList{QStringLiteral("共 23 条")});
  // A pull would start over from page 1.
  EXPECT_TRUE(records->pullRefreshDragTableView());
  // The pull sends a second request for page 1, and the rows stay at 10 rather than growing.
  ASSERT_TRUE(
      waitUntil([&] { return sent(QStringLiteral("FlowTradingHistory")) == 2 && records->dataArray().size() == 10u; }));
  EXPECT_EQ(lastParams(QStringLiteral("FlowTradingHistory")).value(QStringLiteral("pageNo")), QStringLiteral("1"));
}

TEST_F(ExchangeTest, AFailedDetailLeavesTheContainer) {
  // Error 9001 toasts its message and leaves the page without cells. By 1.6 s later the container
  // has been popped back to the root.
  answer(QStringLiteral("FlowExchangeDetail"), 9001, QVariant(), QStringLiteral("流量包不存在"));
  auto page = openDetail(99);
  EXPECT_EQ(toasts.errorToasts(QStringLiteral("流量包不存在")), 1);
  EXPECT_TRUE(page->cells().empty());
  advance(1.6);
  driver->settle();
  EXPECT_EQ(top(), root);
}

}  // namespace
