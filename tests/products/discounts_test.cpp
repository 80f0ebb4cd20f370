// Discount products: the title by offer kind, the list and its empty and failed forms, a row's
// page and access report, and likes with their floating "+1".
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "products/TaoFlowCell.h"
#include "products/TaoFlowViewController.h"
#include "tests/products/products_harness.h"

using productstest::map;
using productstest::ProductsTest;

namespace {

// Builds one offer of a DiscountProductList reply. usedNumber is 300 plus the id, and praise
// defaults to 12. An invalid linkUrl leaves the key out, so a case can send an offer with no link
// at all.
QVariantMap offer(qint64 id, const QVariant& linkUrl, qint64 praise = 12) {
  QVariantMap m = map({{"id", id},
                       {"title", QStringLiteral("优惠%1").arg(id)},
                       {"usedNumber", 300 + id},
                       {"type", 1},
                       {"praiseNumber", praise}});
  if (linkUrl.isValid()) m.insert(QStringLiteral("linkUrl"), linkUrl);
  return m;
}

class DiscountsTest : public ProductsTest {
protected:
  // Sets the offer kind before pushing, because the list request carries it. Then waits for the
  // first list reply.
  std::shared_ptr<TaoFlowViewController> open(qint64 agioType) {
    auto screen = std::make_shared<TaoFlowViewController>();
    screen->setAgioType(agioType);
    push(screen);
    EXPECT_TRUE(waitUntil([&] { return screen->listRepliesHandled() >= 1; }));
    return screen;
  }
  // Looks among the cell's direct subviews for the floating label that reads "+1". It returns
  // nullptr once that label has been removed.
  std::shared_ptr<kit::Label> plusOneIn(const TaoFlowCell& cell) {
    for (const auto& v : cell.subviews()) {
      auto label = std::dynamic_pointer_cast<kit::Label>(v);
      if (label && label->text() == QStringLiteral("+1")) return label;
    }
    return nullptr;
  }
};

TEST_F(DiscountsTest, TheKindChoosesTheTitleAndTheOffers) {
  struct Case {
    qint64 agioType;
    const char* title;
    size_t offers;
  };
  // Kind 0 gets its own title, and every other kind, even 7, gets the second one. The default
  // server data gives 3, 4, 1 and 0 offers for these kinds. A kind with none shows the empty text,
  // and the others show no panel.
  const Case cases[] = {{0, "享福利", 3}, {1, "淘流量", 4}, {2, "淘流量", 1}, {7, "淘流量", 0}};
  for (const Case& c : cases) {
    auto screen = open(c.agioType);
    EXPECT_EQ(screen->title(), QString::fromUtf8(c.title)) << c.agioType;
    EXPECT_EQ(lastParams(QStringLiteral("DiscountProductList")).value(QStringLiteral("agioType")),
              QString::number(c.agioType));
    EXPECT_EQ(screen->dataArray().size(), c.offers) << c.agioType;
    EXPECT_EQ(panelText(screen->view()).value_or(QString()),
              c.offers ? QString() : QStringLiteral("这里什么都没有,去别的地方看看吧"))
        << c.agioType;
    // Returns to the root so that each case opens a new list.
    navigation->popToRootViewController(false);
    driver->settle();
  }
}

TEST_F(DiscountsTest, ARowShowsItsOfferAndItsPictureFromTheServer) {
  auto screen = open(1);
  auto cell = cellAt<TaoFlowCell>(*screen->tableView(), kit::IndexPath(0, 0));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->taoTitleLabel()->text(), QStringLiteral("视频会员月卡5折"));
  EXPECT_EQ(cell->taoCanYuLabel()->text(), QStringLiteral("1280人参与"));
  EXPECT_EQ(cell->taoZhanLabel()->text(), QStringLiteral("320"));
  // The row height is 0.56 of 375, that is 210.
  EXPECT_DOUBLE_EQ(*screen->heightForRow(*screen->tableView(), kit::IndexPath(0, 0)), 375 * 0.56);
  EXPECT_TRUE(waitUntil([&] { return cell->taoImg()->image().name().isEmpty(); }));
}

// A failure toasts its message once and shows the retry panel rather than the empty text.
TEST_F(DiscountsTest, AFailureShowsTheToastAndTheRetryPanelNotAnEmptyList) {
  answer(QStringLiteral("DiscountProductList"), 9999, QVariant(), QStringLiteral("服务繁忙"));
  auto screen = open(1);
  EXPECT_EQ(toasts.errorToasts(QStringLiteral("服务繁忙")), 1);
  EXPECT_TRUE(showsRetryPanel(screen->view())) << panelText(screen->view()).value_or("none").toStdString();
}

// The middle entry carries only a title. It gives exactly one error toast, and the two offers that
// fit still fill the list.
TEST_F(DiscountsTest, OffersThatDoNotFitReportTheirErrorThenTheRestShow) {
  answer(QStringLiteral("DiscountProductList"), 0,
         map({{"agioList", QVariantList{offer(1, QStringLiteral("http://127.0.0.1:1/a.html")),
                                        map({{"title", QStringLiteral("坏的")}}), offer(2, QVariant())}}}));
  auto screen = open(1);
  ASSERT_TRUE(waitUntil([&] { return screen->dataArray().size() == 2u; }));
  EXPECT_EQ(toasts.allErrorToasts(), 1);
  EXPECT_FALSE(panelText(screen->view()).has_value()) << "the rows that fit take the empty view away";
}

// An offer opens a page only when its link is a string with something besides whitespace. An
// absent, empty or blank link opens nothing, yet every tap still reports the visit with the
// offer's id.
TEST_F(DiscountsTest, ARowOpensItsPageWhenItHasOneAndAlwaysReportsTheVisit) {
  struct Case {
    QVariant link;
    bool opens;
  };
  const Case cases[] = {
      {QStringLiteral("http://127.0.0.1:1/offer.html"), true},
      {QVariant(), false},
      {QString(), false},
      {QStringLiteral("  \n "), false},
  };
  QVariantList offers;
  // Offer i + 1 gets the link of case i, so row r reports id r + 1.
  for (qint64 i = 0; i < 4; ++i) offers << offer(i + 1, cases[i].link);
  answer(QStringLiteral("DiscountProductList"), 0, map({{"agioList", offers}}));
  answer(QStringLiteral("DiscountAccessNum"), 0, QVariant());
  auto screen = open(1);
  for (long row = 0; row < 4; ++row) {
    const size_t opened = webPagesOpened().size();
    // Scrolls first so that the row's cell exists when it is selected.
    screen->tableView()->scrollToRow(kit::IndexPath(0, row), kit::TableView::ScrollPosition::Middle, false);
    screen->didSelectRow(*screen->tableView(), kit::IndexPath(0, row));
    driver->settle();
    // Waits for this row's report: row 0 needs one handled reply, and row 3 needs four.
    ASSERT_TRUE(waitUntil([&] { return screen->accessRepliesHandled() > row; }));
    EXPECT_EQ(webPagesOpened().size(), opened + (cases[row].opens ? 1 : 0)) << row;
    EXPECT_EQ(lastParams(QStringLiteral("DiscountAccessNum")).value(QStringLiteral("id")), QString::number(row + 1));
    navigation->popToViewController(screen.get(), false);
    driver->settle();
  }
  EXPECT_EQ(webPagesOpened().front(), QStringLiteral("http://127.0.0.1:1/offer.html"));
}

TEST_F(DiscountsTest, ASecondVisitWhileTheReportIsOnTheWayOpensThePageButReportsNothing) {
  auto screen = open(1);
  // Holds the reports so that the second tap comes while the first report is still waiting. The
  // page opens both times, but only one report is sent and handled.
  auto& report = holdAnswers(QStringLiteral("DiscountAccessNum"));
  screen->didSelectRow(*screen->tableView(), kit::IndexPath(0, 0));
  driver->settle();
  navigation->popToViewController(screen.get(), false);
  screen->didSelectRow(*screen->tableView(), kit::IndexPath(0, 0));
  driver->settle();
  EXPECT_EQ(webPagesOpened().size(), 2u);
  report.open();
  ASSERT_TRUE(waitUntil([&] { return screen->accessRepliesHandled() >= 1; }));
  settleReplies();
  EXPECT_EQ(sent(QStringLiteral("DiscountAccessNum")), 1);
  EXPECT_EQ(screen->accessRepliesHandled(), 1);
}

TEST_F(DiscountsTest, ALikeRaisesTheShownCountWithARisingPlusOne) {
  auto screen = open(1);
  auto cell = cellAt<TaoFlowCell>(*screen->tableView(), kit::IndexPath(0, 0));
  ASSERT_TRUE(cell);
  // Tapping the count label likes the offer, and it opens no page.
  ASSERT_TRUE(driver->tap(*cell->taoZhanLabel()));
  EXPECT_TRUE(webPagesOpened().empty()) << "the likes do not open the offer";
  // Without settling: the "+1" is on its way up.
  ASSERT_TRUE(waitFor([&] { return screen->likeRepliesHandled() >= 1; }));
  EXPECT_EQ(lastParams(QStringLiteral("AgioPraise")).value(QStringLiteral("agioId")), QStringLiteral("1"));
  EXPECT_TRUE(toasts.contains(QStringLiteral("tip success :点赞成功")));
  EXPECT_EQ(cell->taoZhanLabel()->text(), QStringLiteral("321"));
  auto plusOne = plusOneIn(*cell);
  ASSERT_TRUE(plusOne);
  const kit::Rect count = cell->taoZhanLabel()->convertRect(cell->taoZhanLabel()->bounds(), cell.get());
  // In the cell's coordinates, the "+1" ends its rise 50 above and 20 left of the count label.
  EXPECT_DOUBLE_EQ(plusOne->frame().minY(), count.minY() - 50) << "the model's end of the rise";
  EXPECT_DOUBLE_EQ(plusOne->frame().minX(), count.minX() - 20);
  // After 1.1 s the "+1" has been removed from the cell.
  advance(1.1);
  EXPECT_FALSE(plusOneIn(*cell)) << "it goes when it has risen";
  // Only the label moved from 320 to 321; the offer keeps 320. Reloading the table therefore shows
  // 320 again.
  EXPECT_EQ(screen->dataArray()[0].praiseNumber, 320) << "the offer keeps the server's count";
  screen->tableView()->reloadData();
  cell = cellAt<TaoFlowCell>(*screen->tableView(), kit::IndexPath(0, 0));
  EXPECT_EQ(cell->taoZhanLabel()->text(), QStringLiteral("320")) << "a row filled again shows the server's count";
}

TEST_F(DiscountsTest, ASecondLikeWhileOneIsOnTheWayIsIgnoredAndAFailedLikeChangesNothing) {
  auto screen = open(1);
  auto& like = holdAnswers(QStringLiteral("AgioPraise"));
  auto first = cellAt<TaoFlowCell>(*screen->tableView(), kit::IndexPath(0, 0));
  auto second = cellAt<TaoFlowCell>(*screen->tableView(), kit::IndexPath(0, 1));
  // Both likes go in while the first is held. The second is dropped, so exactly one AgioPraise is
  // sent, for the first cell's offer.
  screen->TaoFlowCellClickZhanImg(*first, first->agioId());
  screen->TaoFlowCellClickZhanImg(*second, second->agioId());
  like.open();
  ASSERT_TRUE(waitUntil([&] { return screen->likeRepliesHandled() >= 1; }));
  settleReplies();
  EXPECT_EQ(sent(QStringLiteral("AgioPraise")), 1);
  EXPECT_EQ(lastParams(QStringLiteral("AgioPraise")).value(QStringLiteral("agioId")), QString::number(first->agioId()));

  // The server counts one like per user: the second like of the same offer fails.
  advance(2.5);
  // A tap on the like image also likes. This second like of the same offer is refused with the
  // server's message, and the label keeps 321.
  ASSERT_TRUE(driver->tap(*first->taoZhanImg()));
  ASSERT_TRUE(waitUntil([&] { return screen->likeRepliesHandled() >= 2; }));
  EXPECT_EQ(toasts.errorToasts(QStringLiteral("您已经赞过了")), 1);
  EXPECT_EQ(first->taoZhanLabel()->text(), QStringLiteral("321"));
}

}  // namespace
