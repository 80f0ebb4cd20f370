// The data usage tree: the head figures, the tree of usage types and products (flattening,
// toggling, what each row shows), the usage bars, the refresh and the right drawer's screen.
#include <cmath>
#include <numbers>

#include "platform/ui/DrawerController.h"
#include "platform/ui/ImageView.h"
#include "products/AddFlowOneViewController.h"
#include "products/CLTreeViewNode.h"
#include "products/CLTreeView_LEVEL0_Cell.h"
#include "products/CLTreeView_LEVEL2_Cell.h"
#include "products/FlowDetail_ViewController.h"
#include "tests/products/products_harness.h"
#include "ui/YSProgressView.h"

using productstest::map;
using productstest::ProductsTest;

namespace {

// Builds one product entry of a type's proList; all five fields are strings, so totals and
// carry-overs reach the screen as text rather than numbers.
QVariantMap product(const QString& name, const QString& total, const QString& leave, const QString& used,
                    const QString& transfer) {
  return map({{"proName", name}, {"proTotal", total}, {"proLeave", leave}, {"proUsed", used}, {"transfer", transfer}});
}

// The typeList key is added only when the QVariant is valid, so passing QVariant() gives a reply
// with no list at all, which differs from passing an empty QVariantList.
QVariantMap usage(const QString& used, const QString& leave, const QString& total, const QVariant& typeList) {
  QVariantMap payload = map({{"used", used}, {"leave", leave}, {"total", total}});
  if (typeList.isValid()) payload.insert(QStringLiteral("typeList"), typeList);
  return payload;
}

// Makes a bare tree node whose type equals its depth; the children are moved in, and the node
// starts collapsed unless expanded is passed.
std::shared_ptr<CLTreeViewNode> node(int level, std::vector<std::shared_ptr<CLTreeViewNode>> sons = {},
                                     bool expanded = false) {
  auto n = std::make_shared<CLTreeViewNode>();
  n->nodeLevel = level;
  n->type = level;
  n->sonNodes = std::move(sons);
  n->isExpanded = expanded;
  return n;
}

// Reads the rotation back from the view's affine transform: for a turn by θ, a is cos θ and b is
// sin θ, so atan2(b, a) gives θ, e.g. π/2 for a quarter turn and 0 for none.
double angleOf(const kit::View& view) { return std::atan2(view.transform().b, view.transform().a); }

class UsageTreeTest : public ProductsTest {
protected:
  // Pushes a fresh screen and waits until it has handled the given number of replies; EXPECT
  // rather than ASSERT means a timeout is reported but the caller still gets the screen.
  std::shared_ptr<FlowDetail_ViewController> open(int replies = 1) {
    auto screen = push(std::make_shared<FlowDetail_ViewController>());
    EXPECT_TRUE(waitUntil([&] { return screen->repliesHandled() >= replies; }));
    return screen;
  }
  // The texts the visible rows show, in order.
  static QStringList rowTexts(FlowDetail_ViewController& screen) {
    QStringList texts;
    auto& table = *screen.myTableView();
    // The table is laid out first so cellForRow has cells for the rows on screen; rows with no
    // cell are skipped, so the list can be shorter than displayArray.
    table.layoutIfNeeded();
    for (long row = 0; row < long(screen.displayArray().size()); ++row) {
      auto cell = table.cellForRow(kit::IndexPath(0, row));
      if (!cell) continue;
      // All texts of one cell are joined by '|', so a type row gives name|remaining and a product
      // row adds its total line.
      texts << textsIn(cell).join(u'|');
    }
    return texts;
  }
};

// Each string is cut to its leading integer before dividing, so 512.8 of 1024 on 320 points is 320
// × 512 / 1024 = 160, and 5 of 0 divides by zero to infinity.
TEST(UsageTreeValues, BarFillIsWidthTimesUsedOverTotalByLeadingIntegers) {
  struct Case {
    double width;
    const char* used;
    const char* total;
    double fill;  // NaN and infinity: a full bar
  };
  const Case cases[] = {
      {320, "512.8", "1024", 160},  // the fraction is dropped before dividing
      {375, "100", "300", 125},    {320, "0", "500", 0},
      {320, "abc", "100", 0},      // no leading number counts 0
      {320, " 64MB", "128", 160},  // leading white space, trailing text
      {320, "5", "0", INFINITY},   {320, "0", "0", NAN},
      {320, "2048", "1024", 640},  // more used than the total: the bar shows at most its width
  };
  for (const Case& c : cases) {
    const double fill =
        FlowDetail_ViewController::progressValueFor(c.width, QString::fromLatin1(c.used), QString::fromLatin1(c.total));
    if (std::isnan(c.fill)) {
      EXPECT_TRUE(std::isnan(fill)) << c.used << "/" << c.total;
    } else {
      EXPECT_DOUBLE_EQ(fill, c.fill) << c.used << "/" << c.total;
    }
  }
}

// The carry-over text goes into the parenthesis exactly as given; only the exact string "0" drops
// the parenthesis, so "0.0" and " 0" still show it.
TEST(UsageTreeValues, TotalLineNamesTheCarryOverUnlessItIsExactlyZero) {
  const std::pair<const char*, const char*> cases[] = {
      {"0", "总量1024M"},
      {"0.0", "总量1024M (含0.0M结转)"},
      {"", "总量1024M (含M结转)"},
      {"100", "总量1024M (含100M结转)"},
      {" 0", "总量1024M (含 0M结转)"},
  };
  for (const auto& [transfer, line] : cases) {
    EXPECT_EQ(FlowDetail_ViewController::totalLine(QStringLiteral("1024"), QString::fromLatin1(transfer)),
              QString::fromUtf8(line))
        << transfer;
  }
}

TEST_F(UsageTreeTest, DemoPlanShowsTheFiguresAndTheTypesWithProducts) {
  auto screen = open();
  EXPECT_EQ(screen->title(), QStringLiteral("流量详情"));
  EXPECT_EQ(sent(QStringLiteral("FlowQueryNew")), 1);
  // 500 + 300 + 200 + 100 megabytes, 320 + 50 + 80 + 20 of them used.
  EXPECT_EQ(screen->bigNum()->text(), QStringLiteral("630"));
  // The total and used labels are the summed figures with an M suffix, and the big number is what
  // remains, 1100 − 470 = 630.
  EXPECT_EQ(screen->totalLab()->text(), QStringLiteral("1100M"));
  EXPECT_EQ(screen->usedLab()->text(), QStringLiteral("470M"));
  // "定向流量" comes without products and gets no row.
  EXPECT_EQ(rowTexts(*screen), (QStringList{QStringLiteral("国内流量|剩余430M"), QStringLiteral("省内流量|剩余120M"),
                                            QStringLiteral("本地流量|剩余80M")}));
  // Every loaded node starts collapsed, which is why only the three type rows show.
  for (const auto& n : screen->displayArray()) EXPECT_FALSE(n->isExpanded);
  EXPECT_TRUE(driver->isShowing(QStringLiteral("加流量>>")));
  EXPECT_TRUE(driver->isShowing(QStringLiteral("国内/省内/本地剩余:")));
}

TEST_F(UsageTreeTest, TappingATypeOpensItsProductsWithBarsAndTappingAgainClosesThem) {
  auto screen = open();
  auto& table = *screen->myTableView();
  table.layoutIfNeeded();
  auto typeCell = std::dynamic_pointer_cast<CLTreeView_LEVEL0_Cell>(table.cellForRow(kit::IndexPath(0, 0)));
  ASSERT_TRUE(typeCell);
  // Tapping the first type expands it in place: its two products are inserted right after it, so
  // the three type rows become five entries.
  ASSERT_TRUE(driver->tap(*typeCell));
  advance(1);
  ASSERT_EQ(screen->displayArray().size(), 5u);
  EXPECT_EQ(rowTexts(*screen).mid(0, 3),
            (QStringList{QStringLiteral("国内流量|剩余430M"), QStringLiteral("基础套餐国内流量|剩余180M|总量500M"),
                         QStringLiteral("流量加油包|剩余250M|总量300M (含100M结转)")}));
  // The arrow of the opened type points down.
  auto opened = std::dynamic_pointer_cast<CLTreeView_LEVEL0_Cell>(table.cellForRow(kit::IndexPath(0, 0)));
  // The opened type's arrow is turned a quarter turn, π/2 radians as read by angleOf.
  EXPECT_NEAR(angleOf(*opened->arrowView()), std::numbers::pi / 2, 1e-6);
  // Bars: 320 of 500 used fills 64 % of the bar, which is 345 points wide on a 375-point screen.
  auto base = std::dynamic_pointer_cast<CLTreeView_LEVEL2_Cell>(table.cellForRow(kit::IndexPath(0, 1)));
  ASSERT_TRUE(base);
  const double bar = base->ProgressView()->frame().width();
  EXPECT_DOUBLE_EQ(bar, 345);
  // progressValue is the bar width times used over total, 345 × 320 / 500 = 220.8, and the inner
  // fill's frame carries that width, giving 220.8 / 345 = 0.64.
  EXPECT_DOUBLE_EQ(base->progressValue(), 345 * 320 / 500.0);
  EXPECT_NEAR(base->ProgressView()->progressView()->frame().width() / bar, 0.64, 1e-3);

  // A product row only flips its own flag: nothing visible changes.
  ASSERT_TRUE(driver->tap(*base));
  advance(1);
  // Still five entries: the product's flag flips, but it has no children to insert.
  EXPECT_EQ(screen->displayArray().size(), 5u);

  opened = std::dynamic_pointer_cast<CLTreeView_LEVEL0_Cell>(table.cellForRow(kit::IndexPath(0, 0)));
  // Tapping the opened type again removes its two products, back to three rows, and the arrow
  // returns to angle 0.
  ASSERT_TRUE(driver->tap(*opened));
  advance(1);
  EXPECT_EQ(screen->displayArray().size(), 3u);
  auto closed = std::dynamic_pointer_cast<CLTreeView_LEVEL0_Cell>(table.cellForRow(kit::IndexPath(0, 0)));
  EXPECT_NEAR(angleOf(*closed->arrowView()), 0, 1e-6);
}

// A row's bar is filled again each time the row is drawn (a reused row held another product's
// bar): the fill grows from empty, never from the earlier width.
TEST_F(UsageTreeTest, EachFillOfARowStartsFromAnEmptyBar) {
  auto screen = open();
  // Opens the first type so row 1 is a product row with a bar; advancing 1.5 seconds lets the
  // first fill animation end before the test sets its own values.
  screen->reloadDataForDisplayArrayChangeAt(0);
  advance(1.5);
  auto& table = *screen->myTableView();
  table.layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<CLTreeView_LEVEL2_Cell>(table.cellForRow(kit::IndexPath(0, 1)));
  ASSERT_TRUE(cell);
  const auto& fill = cell->ProgressView()->progressView();
  cell->setProgressValue(300);
  advance(1.5);
  // The presentation layer gives the width on screen during the animation, not the target, so it
  // shows where the fill is at each moment.
  ASSERT_NEAR(fill->layer()->presentation().bounds.width(), 300, 0.5);
  cell->setProgressValue(100);
  advance(0.05);
  // Had the fill animated down from 300, it would still be above 100 after 0.05 seconds; a width
  // below 100 shows it restarted from 0.
  EXPECT_LT(fill->layer()->presentation().bounds.width(), 100) << "the new fill starts from empty";
  advance(1.5);
  EXPECT_NEAR(fill->layer()->presentation().bounds.width(), 100, 0.5);
}

TEST_F(UsageTreeTest, FlatteningAndTogglingWalkTheTreeToTheThirdDepth) {
  // Type A (expanded) holds a middle row M (expanded) with two products and a product P; type B
  // holds a product.
  auto screen = open();
  auto m = node(1, {node(2), node(2)}, true);
  auto a = node(0, {m, node(2)}, true);
  auto b = node(0, {node(2)});
  // The loaded tree is replaced, and the display list is only rebuilt by
  // reloadDataForDisplayArray, which takes a node's children only when that node is expanded.
  screen->setDataArrayForTesting({a, b});
  screen->reloadDataForDisplayArray();
  // A, M, M's two products, P, B.
  ASSERT_EQ(screen->displayArray().size(), 6u);
  EXPECT_EQ(screen->displayArray()[1], m);
  EXPECT_EQ(screen->displayArray()[5], b);

  struct Case {
    long row;
    const char* what;
    size_t shown;
  };
  // Trace: row 2 is M's first product, so 6 stays; row 5 is B, opening adds its product, 7; row 4
  // is P, flag only, 7; row 1 is M, closing drops its two products, 5; row 0 is A, closing drops M
  // and P, leaving A, B and B's product, 3; row 1 is then B, closing leaves 2.
  const Case cases[] = {
      {2, "a third-depth row toggles nothing", 6},
      {5, "the second type opens", 7},
      {4, "the product under A is toggled (its flag only)", 7},
      {1, "the middle row closes: its products go", 5},
      {0, "the first type closes", 3},
      {1, "B's row is now row 1: B closes", 2},
  };
  for (const Case& c : cases) {
    screen->reloadDataForDisplayArrayChangeAt(c.row);
    EXPECT_EQ(screen->displayArray().size(), c.shown) << c.what;
  }
  EXPECT_FALSE(a->isExpanded);
  EXPECT_FALSE(b->isExpanded);
  EXPECT_FALSE(m->isExpanded);
  // P's flag stays set after A closed, so closing a parent does not reset its children's flags.
  EXPECT_TRUE(a->sonNodes[1]->isExpanded) << "a product's flag flips, though it has no children";
  EXPECT_FALSE(m->sonNodes[0]->isExpanded) << "third-depth nodes are never toggled";
}

TEST_F(UsageTreeTest, RepliesOfEveryShape) {
  struct Case {
    const char* what;
    QVariant typeList;
    QStringList rows;
  };
  // Three types: one with a product, one with an empty proList and one with no proList key at all.
  const QVariantList types{
      map({{"typeName", QStringLiteral("国内")},
           {"typeLeave", QStringLiteral("7")},
           {"proList", QVariantList{product(QStringLiteral("包"), QStringLiteral("0"), QStringLiteral("7"),
                                            QStringLiteral("5"), QStringLiteral("0"))}}}),
      map({{"typeName", QStringLiteral("空")}, {"typeLeave", QStringLiteral("0")}, {"proList", QVariantList{}}}),
      map({{"typeName", QStringLiteral("无")}, {"typeLeave", QStringLiteral("0")}}),
  };
  const Case cases[] = {
      {"no type list", QVariant(), {}},
      {"an empty type list", QVariantList{}, {}},
      {"types with no or empty product lists get no row", types, {QStringLiteral("国内|剩余7M")}},
  };
  // Each case answers the next FlowQueryNew with code 0, opens a new screen on that reply, then
  // pops it without animation so the next case starts from the same stack.
  for (const Case& c : cases) {
    answer(QStringLiteral("FlowQueryNew"), 0,
           usage(QStringLiteral("12"), QStringLiteral("2048.5"), QStringLiteral("3072"), c.typeList));
    auto screen = open();
    // The head figures come from used, leave and total whatever the type list holds; leave is
    // shown verbatim, and total and used gain an M.
    EXPECT_EQ(screen->bigNum()->text(), QStringLiteral("2048.5")) << c.what;
    EXPECT_EQ(screen->totalLab()->text(), QStringLiteral("3072M")) << c.what;
    EXPECT_EQ(screen->usedLab()->text(), QStringLiteral("12M")) << c.what;
    EXPECT_EQ(rowTexts(*screen), c.rows) << c.what;
    navigation->popViewController(false);
    driver->settle();
  }
}

TEST_F(UsageTreeTest, ATotalOfZeroFillsTheWholeBar) {
  // A total of "0" with 5 used makes the fill 5 over 0, which is infinite.
  answer(QStringLiteral("FlowQueryNew"), 0,
         usage(QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("0"),
               QVariantList{
                   map({{"typeName", QStringLiteral("国内")},
                        {"typeLeave", QStringLiteral("0")},
                        {"proList", QVariantList{product(QStringLiteral("包"), QStringLiteral("0"), QStringLiteral("0"),
                                                         QStringLiteral("5"), QStringLiteral("0"))}}})}));
  auto screen = open();
  // Opens the only type so row 1 is the product's bar.
  screen->reloadDataForDisplayArrayChangeAt(0);
  advance(1.5);
  auto& table = *screen->myTableView();
  table.layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<CLTreeView_LEVEL2_Cell>(table.cellForRow(kit::IndexPath(0, 1)));
  ASSERT_TRUE(cell);
  EXPECT_TRUE(std::isinf(cell->progressValue()));
  // An infinite value still draws a fill no wider than the bar: the fill frame equals the bar
  // frame.
  EXPECT_DOUBLE_EQ(cell->ProgressView()->progressView()->frame().width(), cell->ProgressView()->frame().width());
}

TEST_F(UsageTreeTest, AFailedFirstLoadLeavesZerosAndAnEmptyListUnderTheError) {
  // Code 9999 with a message makes the load fail: the message shows once as an error toast, the
  // head keeps its starting values and the list stays empty.
  answer(QStringLiteral("FlowQueryNew"), 9999, QVariant(), QStringLiteral("服务繁忙"));
  auto screen = open();
  EXPECT_EQ(toasts.errorToasts(QStringLiteral("服务繁忙")), 1);
  EXPECT_EQ(screen->bigNum()->text(), QStringLiteral("0"));
  EXPECT_EQ(screen->totalLab()->text(), QStringLiteral("0M"));
  EXPECT_EQ(screen->usedLab()->text(), QStringLiteral("0M"));
  EXPECT_TRUE(screen->displayArray().empty());
}

TEST_F(UsageTreeTest, RefreshLoadsAgainCollapsedAndAFailedRefreshKeepsWhatShowed) {
  auto screen = open();
  // Expands the first type, three rows to five, so the refresh has something to collapse.
  screen->reloadDataForDisplayArrayChangeAt(0);
  ASSERT_EQ(screen->displayArray().size(), 5u);
  ASSERT_TRUE(driver->tap(*screen->refreshButton()));
  ASSERT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 2; }));
  EXPECT_EQ(screen->displayArray().size(), 3u) << "every reply starts collapsed";

  // The next FlowQueryNew gets the error; row 1, the second type, is opened before refreshing, so
  // the kept state is three types plus its one product, four rows.
  answer(QStringLiteral("FlowQueryNew"), 9999, QVariant(), QStringLiteral("服务繁忙"));
  screen->reloadDataForDisplayArrayChangeAt(1);
  ASSERT_TRUE(driver->tap(*screen->refreshButton()));
  ASSERT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 3; }));
  EXPECT_EQ(screen->displayArray().size(), 4u) << "the nodes stay as they were";
  EXPECT_EQ(screen->bigNum()->text(), QStringLiteral("630"));
}

TEST_F(UsageTreeTest, TwoQuickRefreshesSendTwoRequestsAndEachReplyIsApplied) {
  auto screen = open();
  // Each refresh gets its own figures, and the first one's answer arrives last.
  auto& first = holdAnswers(
      QStringLiteral("FlowQueryNew"), 1,
      flowtest::answering(0, QStringLiteral("ok"),
                          usage(QStringLiteral("100"), QStringLiteral("111"), QStringLiteral("1000"), QVariantList{})));
  // clickRightItem sends a refresh; the held answer keeps its reply waiting until first.open().
  screen->clickRightItem();
  ASSERT_TRUE(waitFor([&] { return first.waiting() == 1; }));
  auto& second = holdAnswers(
      QStringLiteral("FlowQueryNew"), 1,
      flowtest::answering(0, QStringLiteral("ok"),
                          usage(QStringLiteral("200"), QStringLiteral("222"), QStringLiteral("1000"), QVariantList{})));
  screen->clickRightItem();
  ASSERT_TRUE(waitFor([&] { return second.waiting() == 1; }));
  // Three requests: the first load plus both refreshes, the second sent while the first reply was
  // still held.
  EXPECT_EQ(sent(QStringLiteral("FlowQueryNew")), 3) << "the second refresh did not wait for the first";

  // Releasing the second reply first shows 222; releasing the first afterwards overwrites it with
  // 111, so replies are applied in arrival order, not request order.
  second.open();
  ASSERT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 2; }));
  EXPECT_EQ(screen->bigNum()->text(), QStringLiteral("222"));
  first.open();
  ASSERT_TRUE(waitUntil([&] { return screen->repliesHandled() >= 3; }));
  EXPECT_EQ(screen->bigNum()->text(), QStringLiteral("111")) << "the last reply to arrive shows";
  // Once all held replies have settled, no further request goes out: the count stays three.
  settleReplies();
  EXPECT_EQ(sent(QStringLiteral("FlowQueryNew")), 3);
}

TEST_F(UsageTreeTest, PlusFlowOpensTheTopUpEntry) {
  auto screen = open();
  // The plus button pushes the top-up entry, found on top by topAs; the test also waits for that
  // screen's first reply.
  ASSERT_TRUE(driver->tap(*screen->plusFlowButton()));
  driver->settle();
  auto entry = topAs<AddFlowOneViewController>();
  ASSERT_TRUE(entry);
  EXPECT_TRUE(waitUntil([&] { return entry->repliesHandled() >= 1; }));
}

TEST_F(UsageTreeTest, AsTheRootOfTheDrawersOwnNavigationTopUpOpensInsideIt) {
  // The right drawer keeps the usage screen in a navigation controller of its own.
  auto centre = std::make_shared<BaseViewController>();
  auto usageScreen = std::make_shared<FlowDetail_ViewController>();
  auto drawerNavigation = kit::NavigationController::make(usageScreen);
  auto centreNavigation = kit::NavigationController::make(centre);
  auto drawer = kit::DrawerController::make(centreNavigation, nullptr, drawerNavigation);
  // The right drawer is 375 points wide and is toggled open without animation, then settled before
  // its state is read.
  drawer->setMaximumRightDrawerWidth(375);
  driver->setRootViewController(drawer);
  drawer->toggleDrawerSide(kit::DrawerSide::Right, false);
  driver->settle();
  ASSERT_EQ(drawer->openSide(), kit::DrawerSide::Right);
  ASSERT_TRUE(waitUntil([&] { return usageScreen->repliesHandled() >= 1; }));
  EXPECT_EQ(usageScreen->bigNum()->text(), QStringLiteral("630"));

  ASSERT_TRUE(driver->tap(*usageScreen->plusFlowButton()));
  driver->settle();
  // The entry is looked for on the drawer's own navigation, while the centre's stack must still
  // hold its single controller.
  auto entry = std::dynamic_pointer_cast<AddFlowOneViewController>(drawerNavigation->topViewController());
  ASSERT_TRUE(entry);
  ASSERT_TRUE(waitUntil([&] { return entry->repliesHandled() >= 1; }));
  EXPECT_EQ(drawer->openSide(), kit::DrawerSide::Right) << "the drawer stays open";
  EXPECT_EQ(centreNavigation->viewControllers().size(), 1u) << "nothing is pushed on the centre's stack";
}

}  // namespace
