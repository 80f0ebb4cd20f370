// The package detail: its page with the tips and the order button, the order records page by
// page, and the way out after a failed detail.
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TitledPageView.h"
#include "products/AddFlowDetailCenterController.h"
#include "products/AddFlowDetailViewController.h"
#include "products/AddFlowHistoryCell.h"
#include "products/AddFlowHistoryViewController.h"
#include "products/PackageHeadCell.h"
#include "products/PackageTipsCell.h"
#include "products/SureAddFlowViewController.h"
#include "tests/products/products_harness.h"
#include "tests/support/Wait.h"
#include "ui/BulletedTips.h"
#include "ui/ProDragTableView.h"

using productstest::map;
using productstest::ProductsTest;

namespace {

// Builds a FlowOrderDetail reply for package 2 with a score of 60. An invalid present leaves the
// key out, while QString() is a valid variant and is inserted, which is how the "no text at all"
// and "an empty text" cases differ. A nullopt icon leaves iconPath out, which the placeholder test
// relies on.
QVariantMap detail(const QVariant& present, const std::optional<QString>& icon = std::nullopt) {
  QVariantMap m = map({{"id", 2},
                       {"name", QStringLiteral("100M省内流量包")},
                       {"price", QStringLiteral("5元")},
                       {"size", 100},
                       {"score", 60}});
  if (present.isValid()) m.insert(QStringLiteral("present"), present);
  if (icon) m.insert(QStringLiteral("iconPath"), *icon);
  return m;
}

// Builds a FlowTradingHistory reply of rows records, each with a masked mobile ending in its
// zero-padded index (row 7 gives 139****0007). pageSize is always 10, and totalPages and
// totalCount go in as given, so a caller can pair them freely, as page(1, 1, 0, 0) does.
QVariantMap page(int pageNo, int totalPages, int totalCount, int rows) {
  QVariantList elements;
  for (int i = 0; i < rows; ++i) {
    elements << map({{"mobile", QStringLiteral("139****%1").arg(i, 4, 10, QChar(u'0'))},
                     {"createTime", QStringLiteral("2026-01-01 10:00:00")}});
  }
  return map({{"elements", elements},
              {"pageNo", pageNo},
              {"pageSize", 10},
              {"totalPages", totalPages},
              {"totalCount", totalCount}});
}

class PackageDetailTest : public ProductsTest {
protected:
  // Sets the package id and relation before the push, because push settles the screen and its
  // first requests go out then. Relation 0 is what a catalogue row passes.
  std::shared_ptr<AddFlowDetailCenterController> open(qint64 id, qint64 relation = 0) {
    auto container = std::make_shared<AddFlowDetailCenterController>();
    container->setAddFlowId(id);
    container->setRelationId(relation);
    push(container);
    return container;
  }
  // Takes page 0's controller and waits for its first detail reply. The wait is an EXPECT, so on a
  // timeout the test goes on with a page that has no data.
  std::shared_ptr<AddFlowDetailViewController> detailPage(const std::shared_ptr<AddFlowDetailCenterController>& c) {
    auto page = std::dynamic_pointer_cast<AddFlowDetailViewController>(c->pagesView()->page(0).controller);
    EXPECT_TRUE(waitUntil([&] { return page->repliesHandled() >= 1; }));
    return page;
  }
  // Selects the records page without animation and settles so its loading starts. It returns at
  // once, and callers wait on dataArray for the rows.
  std::shared_ptr<AddFlowHistoryViewController> recordsPage(const std::shared_ptr<AddFlowDetailCenterController>& c) {
    c->pagesView()->selectPage(1, false);
    driver->settle();
    return std::dynamic_pointer_cast<AddFlowHistoryViewController>(c->pagesView()->page(1).controller);
  }
  // The tip labels laid out in the tips cell, top to bottom.
};

TEST_F(PackageDetailTest, TheDetailShowsThePackageItsBeansAndItsTips) {
  auto container = open(2);
  EXPECT_EQ(container->title(), QStringLiteral("流量详情"));
  EXPECT_EQ(container->pagesView()->page(0).barName, QStringLiteral("流量包详情"));
  EXPECT_EQ(container->pagesView()->page(1).barName, QStringLiteral("订购记录"));
  auto page = detailPage(container);
  // The request's parameters go as strings: the id 2 as "2" and msgId as "0".
  const QVariantMap params = lastParams(QStringLiteral("FlowOrderDetail"));
  EXPECT_EQ(params.value(QStringLiteral("id")), QStringLiteral("2"));
  EXPECT_EQ(params.value(QStringLiteral("msgId")), QStringLiteral("0"));
  ASSERT_EQ(page->cells().size(), 2u);
  EXPECT_EQ(page->cell0()->cell0Title()->text(), QStringLiteral("100M省内流量包"));
  EXPECT_EQ(page->cell0()->cell0Detail()->text(), QStringLiteral("订购可得 60 智慧豆"));
  const auto labels = tipLabels(*page->cell1());
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[0]->text(), QStringLiteral("本流量包当月有效,月底清零"));
  // 5 below the last tip, and 15 more.
  EXPECT_DOUBLE_EQ(*page->heightForRow(*page->tableView(), kit::IndexPath(0, 1)), labels.back()->frame().maxY() + 20);
  // A picture loaded from the server has no name, while the placeholder is named placeHoldSqure,
  // so an empty name means the icon arrived.
  EXPECT_TRUE(waitUntil([&] { return page->cell0()->cell0Img()->image().name().isEmpty(); }))
      << "the icon comes from the server";
}

// Tips are the parts of present between "##" separators. An empty part between two separators is
// dropped, a text whose first part is empty or blank gives no tips at all, and an empty or missing
// text gives none either.
TEST_F(PackageDetailTest, TipsFollowTheSeparatorsOfTheServersText) {
  const QString longTip = QStringLiteral(
      "这是一条很长的提示文字,它会在屏幕宽度之内折成两行甚至更多行来显示,好让每一行的高度都是十六点的整数倍");
  struct Case {
    const char* what;
    QVariant present;
    int tips;
  };
  const Case cases[] = {
      {"three parts", QStringLiteral("一##二##三"), 3},
      {"two separators in a row leave no gap", QStringLiteral("一####二"), 2},
      {"a text that begins with the separator", QStringLiteral("##一##二"), 0},
      {"a blank first part", QStringLiteral("  \n##一"), 0},
      {"an empty text", QString(), 0},
      {"no text at all", QVariant(), 0},
      {"a tip over several lines", QStringLiteral("一##") + longTip + QStringLiteral("##三"), 3},
  };
  for (const Case& c : cases) {
    // The reply is set before open so the first request of this case gets it; the next case's
    // answer replaces it.
    answer(QStringLiteral("FlowOrderDetail"), 0, detail(c.present));
    auto container = open(2);
    auto page = detailPage(container);
    const auto labels = tipLabels(*page->cell1());
    EXPECT_EQ(int(labels.size()), c.tips) << c.what;
    const double rowHeight = *page->heightForRow(*page->tableView(), kit::IndexPath(0, 1));
    // With no tips the row is 15 high. With tips it ends 5 below the last label plus 15, so a last
    // label ending at 100 gives 120.
    if (c.tips == 0) {
      EXPECT_DOUBLE_EQ(rowHeight, 15) << c.what;
    } else {
      EXPECT_DOUBLE_EQ(rowHeight, labels.back()->frame().maxY() + 5 + 15) << c.what;
    }
    // The first tip starts 6 below the tip line; each later one starts 5 below the previous label.
    double previousBottom = page->cell1()->tipLine()->frame().maxY() + 6;
    for (const auto& label : labels) {
      EXPECT_DOUBLE_EQ(label->frame().minY(), previousBottom) << c.what << ": each tip starts 5 below the last";
      // Label heights are whole lines of 16 points, so a tip wrapped onto two lines is 32 high.
      EXPECT_EQ(std::fmod(label->frame().height(), 16.0), 0.0) << c.what << ": " << label->frame().height();
      previousBottom = label->frame().maxY() + 5;
    }
    // Each case leaves the stack at its root so the next open starts with a fresh container.
    navigation->popToRootViewController(false);
    driver->settle();
  }
}

TEST_F(PackageDetailTest, AMissingIconLeavesThePlaceholder) {
  answer(QStringLiteral("FlowOrderDetail"), 0, detail(QStringLiteral("一")));
  auto page = detailPage(open(2));
  EXPECT_EQ(page->cell0()->cell0Img()->image().name(), QStringLiteral("placeHoldSqure"));
}

TEST_F(PackageDetailTest, TheOrderButtonWaitsForTheDetailThenHandsOnTheRelation) {
  // The gate holds every FlowOrderDetail reply until open(), so the page has no package when the
  // button handler runs.
  auto& detail = holdAnswers(QStringLiteral("FlowOrderDetail"));
  auto container = open(2, 41);
  // The page is cast directly rather than through detailPage, whose wait would not end while the
  // reply is held.
  auto page = std::dynamic_pointer_cast<AddFlowDetailViewController>(container->pagesView()->page(0).controller);
  // The spinner covers the page, but a tap that reaches the button orders nothing yet.
  page->ClickToDingBUtton();
  driver->settle();
  // No reply has been handled, so the handler ran with no detail and pushed nothing.
  EXPECT_EQ(page->repliesHandled(), 0);
  EXPECT_EQ(top(), container) << "no package to order yet: the tap is ignored";
  detail.open();
  ASSERT_TRUE(waitUntil([&] { return page->repliesHandled() >= 1; }));
  // Once the reply is in, a tap through the driver on the bottom button opens the confirmation.
  ASSERT_TRUE(driver->tap(*page->bottomButton()));
  driver->settle();
  auto confirmation = topAs<SureAddFlowViewController>();
  ASSERT_TRUE(confirmation);
  // The relation comes from the container (41) and the package id from the detail reply (2).
  EXPECT_EQ(confirmation->relationId(), 41);
  EXPECT_EQ(confirmation->flowOrderDetailModel()->id, 2);
  // Waits for the confirmation's validation reply so nothing is on the way at teardown.
  EXPECT_TRUE(waitForLoaded(confirmation));
}

// After a refused detail and its toast, the container pops itself after about 1.5 seconds, but
// only if it is still the top screen.
TEST_F(PackageDetailTest, AFailedDetailLeavesItsContainerAfterTheToastButOnlyFromTheTop) {
  struct Case {
    const char* what;
    bool coveredMeanwhile;
  };
  for (const Case c : {Case{"still on top: it leaves", false}, Case{"covered by another screen: it stays", true}}) {
    // The reply comes after the push has settled, and the clock moves only from then on.
    auto& refusal =
        holdAnswers(QStringLiteral("FlowOrderDetail"), 1, flowtest::answering(9001, QStringLiteral("流量包不存在")));
    // The toast log runs across both cases, so counts are taken relative to before.
    const int before = toasts.errorToasts(QStringLiteral("流量包不存在"));
    auto container = open(99);
    auto page = std::dynamic_pointer_cast<AddFlowDetailViewController>(container->pagesView()->page(0).controller);
    // Nothing is handled while the refusal is held, so the push settled without the reply.
    EXPECT_EQ(page->repliesHandled(), 0) << c.what;
    refusal.open();
    // waitFor, unlike the fixture's waitUntil, does not settle the driver after the wait.
    ASSERT_TRUE(waitFor([&] { return page->repliesHandled() >= 1; }));
    EXPECT_EQ(toasts.errorToasts(QStringLiteral("流量包不存在")), before + 1);
    std::shared_ptr<BaseViewController> cover;
    // The cover goes on after the toast and before the clock moves, so the container is no longer
    // on top when its delay ends.
    if (c.coveredMeanwhile) {
      cover = std::make_shared<BaseViewController>();
      navigation->pushViewController(cover, false);
    }
    // 1.4 s is short of the delay; the next 0.2 s makes 1.6 s, past it.
    advance(1.4);
    EXPECT_TRUE(std::find(navigation->viewControllers().begin(), navigation->viewControllers().end(), container) !=
                navigation->viewControllers().end())
        << c.what << ": not before 1.5 s";
    advance(0.2);
    driver->settle();
    const bool inStack = std::find(navigation->viewControllers().begin(), navigation->viewControllers().end(),
                                   container) != navigation->viewControllers().end();
    EXPECT_EQ(inStack, c.coveredMeanwhile) << c.what;
    if (cover) EXPECT_EQ(top(), cover) << c.what;
    navigation->popToRootViewController(false);
    driver->settle();
    // Clears the held refusal so the next case installs its own override.
    server->control().clearOverrides();
  }
}

// Page 1 gives 10 rows, two drags give pages 2 and 3 (10 and 5 rows), and the footer is removed
// with the last page.
TEST_F(PackageDetailTest, RecordsComePageByPageWithTheCountInTheHeader) {
  // The demo catalogue: 25 orders of package 2 by other subscribers.
  auto container = open(2);
  detailPage(container);
  auto records = recordsPage(container);
  ASSERT_TRUE(waitUntil([&] { return records->dataArray().size() == 10u; }));
  QVariantMap params = lastParams(QStringLiteral("FlowTradingHistory"));
  EXPECT_EQ(params.value(QStringLiteral("id")), QStringLiteral("2"));
  // optType is sent as "1", and paging starts at pageNo "1".
  EXPECT_EQ(params.value(QStringLiteral("optType")), QStringLiteral("1"));
  EXPECT_EQ(params.value(QStringLiteral("pageNo")), QStringLiteral("1"));
  auto& table = *records->tableView();
  // The header shows totalCount, not the number of rows loaded so far.
  EXPECT_EQ(textsIn(records->DragTableViewviewForHeaderInSection(table, 0)), QStringList{QStringLiteral("共 25 条")});
  auto first = cellAt<AddFlowHistoryCell>(table, kit::IndexPath(0, 0));
  ASSERT_TRUE(first);
  // These rows come from the catalogue, whose mobiles start with 135****, not from the page()
  // helper.
  EXPECT_TRUE(first->moblieLabel()->text().startsWith(QStringLiteral("135****")));
  EXPECT_EQ(footersOf(table), 1);

  // Counting cell requests tells an insertion of page 2's rows apart from a reload of all 20.
  const size_t cellsBefore = table.cellRequestCount();
  // The drag starts 60 above the bottom of the shown table and ends 300 above it, 240 points up
  // over 0.4 s.
  dragPastTheEnd(table);
  ASSERT_TRUE(waitUntil([&] { return records->dataArray().size() == 20u; }));
  EXPECT_EQ(lastParams(QStringLiteral("FlowTradingHistory")).value(QStringLiteral("pageNo")), QStringLiteral("2"));
  EXPECT_LT(table.cellRequestCount() - cellsBefore, 20u) << "the rows of page 2 are inserted, not reloaded";
  dragPastTheEnd(table);
  ASSERT_TRUE(waitUntil([&] { return records->dataArray().size() == 25u; }));
  EXPECT_EQ(footersOf(table), 0) << "the footer goes at the last page";
  EXPECT_EQ(sent(QStringLiteral("FlowTradingHistory")), 3);
}

// Two next-page calls while the first is held send one request, and the rows stop at 20, not 30.
TEST_F(PackageDetailTest, ANextPageIsAskedOnceWhileOneIsOnTheWay) {
  auto container = open(2);
  auto records = recordsPage(container);
  ASSERT_TRUE(waitUntil([&] { return records->dataArray().size() == 10u; }));
  auto& nextPage = holdAnswers(QStringLiteral("FlowTradingHistory"));
  records->DragTableViewrequestNextPage(*records->tableView(), 2);
  // The second call comes while page 2 is still held and sends nothing.
  records->DragTableViewrequestNextPage(*records->tableView(), 2);
  nextPage.open();
  ASSERT_TRUE(waitUntil([&] { return records->dataArray().size() == 20u; }));
  settleReplies();
  EXPECT_EQ(sent(QStringLiteral("FlowTradingHistory")), 2);
  EXPECT_EQ(records->dataArray().size(), 20u);
}

TEST_F(PackageDetailTest, AnEmptyFirstPageShowsTheEmptyTextAndAsksAgainOnTheNextAppearance) {
  // page(1, 0, 0, 0) means no rows, no pages and a count of 0.
  answer(QStringLiteral("FlowTradingHistory"), 0, page(1, 0, 0, 0));
  auto container = open(2);
  auto records = recordsPage(container);
  ASSERT_TRUE(
      waitUntil([&] { return sent(QStringLiteral("FlowTradingHistory")) == 1 && !overlayOn(records->view()); }));
  EXPECT_EQ(panelText(records->view()), QStringLiteral("这里什么都没有,去别的地方看看吧"));
  EXPECT_EQ(textsIn(records->DragTableViewviewForHeaderInSection(*records->tableView(), 0)),
            QStringList{QStringLiteral("共 0 条")});
  // Leaving and coming back asks for page 1 again.
  container->pagesView()->selectPage(0, false);
  driver->settle();
  container->pagesView()->selectPage(1, false);
  driver->settle();
  EXPECT_TRUE(waitUntil([&] { return sent(QStringLiteral("FlowTradingHistory")) == 2; }));
}

TEST_F(PackageDetailTest, AnEmptyFirstPageAfterRecordsKeepsThem) {
  auto container = open(2);
  auto records = recordsPage(container);
  ASSERT_TRUE(waitUntil([&] { return records->dataArray().size() == 10u; }));
  // The later reply claims one page but no rows and a count of 0.
  answer(QStringLiteral("FlowTradingHistory"), 0, page(1, 1, 0, 0));
  records->requestFirstPage();
  ASSERT_TRUE(
      waitUntil([&] { return sent(QStringLiteral("FlowTradingHistory")) == 2 && !overlayOn(records->view()); }));
  EXPECT_EQ(records->dataArray().size(), 10u);
}

TEST_F(PackageDetailTest, AFailedFirstPageOffersARetryAndAFailedNextPageOnlyAToast) {
  // Code 9999 with its message answers one request only, since the retry below gets the
  // catalogue's rows.
  answer(QStringLiteral("FlowTradingHistory"), 9999, QVariant(), QStringLiteral("服务繁忙"), 1);
  auto container = open(2);
  auto records = recordsPage(container);
  ASSERT_TRUE(waitUntil([&] { return toasts.errorToasts(QStringLiteral("服务繁忙")) >= 1; }));
  EXPECT_EQ(toasts.errorToasts(QStringLiteral("服务繁忙")), 1);
  auto panel = ErrorTipsView::panelOnView(records->view());
  ASSERT_TRUE(panel && panel->refreshBlock());
  // Calling the panel's refresh block does what a tap on its picture does.
  panel->refreshBlock()();
  ASSERT_TRUE(waitUntil([&] { return records->dataArray().size() == 10u; }));
  EXPECT_FALSE(panelText(records->view()).has_value());

  // A failing next page gives a toast only. There is no panel, the rows stay at 10 and the loading
  // flag clears, so the next call asks again.
  answer(QStringLiteral("FlowTradingHistory"), 9999, QVariant(), QStringLiteral("下一页失败"), 1);
  records->DragTableViewrequestNextPage(*records->tableView(), 2);
  ASSERT_TRUE(waitUntil([&] { return toasts.errorToasts(QStringLiteral("下一页失败")) >= 1; }));
  EXPECT_EQ(toasts.errorToasts(QStringLiteral("下一页失败")), 1);
  EXPECT_EQ(records->dataArray().size(), 10u);
  EXPECT_FALSE(records->isLoadingNextPage());
  records->DragTableViewrequestNextPage(*records->tableView(), 2);
  EXPECT_TRUE(waitUntil([&] { return records->dataArray().size() == 20u; })) << "the next try asks again";
}

TEST_F(PackageDetailTest, ARecordThatDoesNotFitIsLeftOutAfterItsError) {
  // page(1, 1, 3, 2) with a string put at index 1 gives a record, a non-record and a record.
  QVariantMap reply = page(1, 1, 3, 2);
  QVariantList elements = reply.value(QStringLiteral("elements")).toList();
  elements.insert(1, QStringLiteral("not a record"));
  reply.insert(QStringLiteral("elements"), elements);
  answer(QStringLiteral("FlowTradingHistory"), 0, reply);
  auto container = open(2);
  auto records = recordsPage(container);
  ASSERT_TRUE(waitUntil([&] { return records->dataArray().size() == 2u; }));
  // The one element that does not fit gives one error toast, and the two records still show.
  EXPECT_EQ(toasts.allErrorToasts(), 1);
  EXPECT_FALSE(panelText(records->view()).has_value()) << "the rows that fit show after the error";
}

}  // namespace
