// The share-to-earn list: the gift row by the server's switch, the contents page by page, each
// row's share with source 201 and its own content, the pictures sized by their aspect, and the
// picture opened full screen.
#include "earn/NewGiftViewController.h"
#include "earn/ShareContentShareSelfTableViewCell.h"
#include "earn/SharePopupView.h"
#include "earn/ShareTableViewCell.h"
#include "earn/ShareViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/earn/earn_support.h"
#include "ui/ErrorTipsView.h"
#include "ui/ImageViewer.h"
#include "ui/ProDragTableView.h"

namespace {

// Each test opens the share list on the earn screen-test base, after SetUp has shown the
// navigation and installed sharing.
class ShareList : public earntest::EarnScreenTest {
protected:
  void SetUp() override {
    EarnScreenTest::SetUp();
    showNavigation();
    installSharing();
  }
  // Signs in with the test mobile number and the given iosStatus, which the first test ties to the
  // gift row. It waits until rows arrived or the error panel is up, so a failing first request
  // still returns a screen, then lays the table out so row rectangles are final.
  std::shared_ptr<ShareViewController> open(qint64 iosStatus = 1) {
    signIn(earntest::kMobile, false, iosStatus);
    auto screen = push(std::make_shared<ShareViewController>());
    EXPECT_TRUE(waitFor([&] { return !screen->dataArray().empty() || ErrorTipsView::panelOnView(screen->view()); }))
        << "the list or its panel";
    driver->idle();
    screen->tableView()->layoutIfNeeded();
    return screen;
  }
  // Rows are made only once they are laid out in view, so the row is scrolled to the top without
  // animation and laid out before its cell is asked for; the cast gives null when that row holds
  // another cell class.
  std::shared_ptr<ShareTableViewCell> row(ShareViewController& screen, long r) {
    screen.tableView()->scrollToRow(kit::IndexPath(0, r), kit::TableView::ScrollPosition::Top, false);
    screen.tableView()->layoutIfNeeded();
    return std::dynamic_pointer_cast<ShareTableViewCell>(screen.tableView()->cellForRow(kit::IndexPath(0, r)));
  }
};

TEST_F(ShareList, TheFirstPageFollowsTheGiftRowByTheServersSwitch) {
  const struct {
    qint64 iosStatus;
    double giftHeight;
    bool giftCell;
  } cases[] = {{1, 73, true}, {0, 0, false}, {2, 0, false}};
  for (const auto& c : cases) {
    auto screen = open(c.iosStatus);
    EXPECT_EQ(screen->title(), QStringLiteral("分享"));
    EXPECT_EQ(lastParams(QStringLiteral("ShareList410")).value(QStringLiteral("pageNo")).toString(),
              QStringLiteral("1"));
    ASSERT_EQ(screen->dataArray().size(), 10u);
    // Ten contents plus the gift row at 0 make 11 rows.
    EXPECT_EQ(screen->tableView()->numberOfRows(0), 11);
    EXPECT_EQ(screen->tableView()->rectForRow(kit::IndexPath(0, 0)).height(), c.giftHeight);
    const auto first = screen->DragTableViewcellForRowAtIndexPath(*screen->tableView(), kit::IndexPath(0, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<ShareContentShareSelfTableViewCell>(first) != nullptr, c.giftCell);
    EXPECT_EQ(first->reuseIdentifier(),
              c.giftCell ? QStringLiteral("ShareContentShareSelfTableViewCell") : QStringLiteral("EmptyCell"));
    // The contents begin at row 1.
    auto content = row(*screen, 1);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->numLab()->text(), QStringLiteral("1532次分享"));
    EXPECT_EQ(content->contentLab()->text(), QStringLiteral("流量节来了,订购流量包赢智慧豆!"));
    EXPECT_NE(screen->appleStatementView(), nullptr) << "the disclaimer shows";
    // The screen is popped and the clock settled so the next case pushes a new screen and signs in
    // again.
    navigation->popViewController(false);
    driver->settle();
  }
}

TEST_F(ShareList, EachRowSharesItsOwnContentWithSource201) {
  auto screen = open();
  // Asking for page 2 appends ten more contents: 20 in all, 21 rows with the gift row.
  screen->DragTableViewrequestNextPage(*screen->tableView(), 2);
  ASSERT_TRUE(waitFor([&] { return screen->dataArray().size() == 20; }));
  driver->idle();
  EXPECT_EQ(screen->tableView()->numberOfRows(0), 21);
  EXPECT_EQ(screen->tableView()->curentPage(), 2);
  const struct {
    long row;
    const char* objId;
    const char* title;
  } cases[] = {{1, "1", "流量节狂欢"}, {12, "12", "会员日"}, {20, "20", "智慧豆翻倍"}};
  for (const auto& c : cases) {
    auto cell = row(*screen, c.row);
    ASSERT_NE(cell, nullptr) << c.row;
    driver->advance(2.5);
    ASSERT_TRUE(driver->tap(*cell->shareButton())) << c.row;
    // The sheet comes up only after the ShareWayList request for this content, so its parameters
    // are read once the sheet is there.
    ASSERT_TRUE(waitFor([&] { return QxShare::sharedInstance().currentSheet() != nullptr; })) << c.row;
    const auto asked = lastParams(QStringLiteral("ShareWayList"));
    EXPECT_EQ(asked.value(QStringLiteral("sourceCode")).toString(), QStringLiteral("201"));
    EXPECT_EQ(asked.value(QStringLiteral("objId")).toString(), QString::fromLatin1(c.objId));
    driver->settle();
    auto sheet = QxShare::sharedInstance().currentSheet();
    // Picking the first way posts a ShareRecordPost naming the content; the wait keys on this
    // case's objId so an earlier case's post cannot satisfy it.
    driver->tap(*sheet->wayButtons()[0]);
    driver->advance(0.4);
    ASSERT_TRUE(waitFor([&] {
      return lastParams(QStringLiteral("ShareRecordPost")).value(QStringLiteral("objId")) ==
             QString::fromLatin1(c.objId);
    }));
    EXPECT_EQ(lastParams(QStringLiteral("ShareRecordPost")).value(QStringLiteral("objName")).toString(),
              QString::fromUtf8(c.title));
    // The text handed to the share is the row's own content, found with the same row - 1 offset.
    EXPECT_EQ(shares()->shares().back().content.text, *screen->dataArray()[std::size_t(c.row - 1)].content);
    // The outcome's note goes before the next tap.
    ASSERT_TRUE(waitFor([&] { return log.count(QStringLiteral("tip success :分享成功")) == int(&c - cases) + 1; }));
    // Each case waits for a sheet to appear, so the sharing state is reset before the next one.
    QxShare::sharedInstance().resetForTesting();
  }
}

TEST_F(ShareList, TheLastPageTakesTheFooterAwayAndEmptyRepliesAddNothing) {
  auto screen = open();
  // Pages 2 and 3 load in order, each waited for by the table's page number; the third brings 5,
  // so the list holds 10 + 10 + 5 = 25.
  for (long page : {2, 3}) {
    screen->DragTableViewrequestNextPage(*screen->tableView(), page);
    ASSERT_TRUE(waitFor([&] { return screen->tableView()->curentPage() == page; }));
  }
  EXPECT_EQ(screen->dataArray().size(), 25u);
  EXPECT_TRUE(screen->tableView()->isAtBottomForTesting());
  // The next reply is an empty first page: code 0 with totalCount 0.
  answer(QStringLiteral("ShareList410"), 0,
         QVariantMap{{QStringLiteral("shareInfo"), QVariantMap{{QStringLiteral("pageNo"), 1},
                                                               {QStringLiteral("pageSize"), 10},
                                                               {QStringLiteral("totalCount"), 0},
                                                               {QStringLiteral("totalPages"), 0}}}});
  // A pull asks for page 1 again; its empty reply clears the list and puts up the panel with its
  // empty-list message.
  screen->pullRefreshDragTableView();
  ASSERT_TRUE(waitFor([&] { return ErrorTipsView::panelOnView(screen->view()) != nullptr; }));
  EXPECT_TRUE(screen->dataArray().empty());
  EXPECT_TRUE(driver->isShowing(QStringLiteral("这里什么都没有,去别的地方看看吧")));
}

TEST_F(ShareList, FailuresSayWhy) {
  // The first ShareList410 request fails with code 9999, and its message must be toasted exactly
  // once.
  answer(QStringLiteral("ShareList410"), 9999, QVariant(), QStringLiteral("系统繁忙"), 1);
  auto screen = open();
  ASSERT_TRUE(waitFor([&] { return log.errorToasts(QStringLiteral("系统繁忙")) >= 1; }));
  EXPECT_EQ(log.errorToasts(QStringLiteral("系统繁忙")), 1);
  EXPECT_NE(ErrorTipsView::panelOnView(screen->view()), nullptr);
  EXPECT_FALSE(screen->isloading());
  // A failed next page says why and keeps what was there.
  screen->requestData();
  ASSERT_TRUE(waitFor([&] { return screen->dataArray().size() == 10; }));
  driver->idle();
  EXPECT_EQ(ErrorTipsView::panelOnView(screen->view()), nullptr);
  answer(QStringLiteral("ShareList410"), 9999, QVariant(), QStringLiteral("下一页失败"));
  screen->DragTableViewrequestNextPage(*screen->tableView(), 2);
  ASSERT_TRUE(waitFor([&] { return log.errorToasts(QStringLiteral("下一页失败")) >= 1; }));
  EXPECT_EQ(log.errorToasts(QStringLiteral("下一页失败")), 1);
  EXPECT_EQ(screen->dataArray().size(), 10u);
  EXPECT_EQ(screen->tableView()->curentPage(), 1);
}

TEST_F(ShareList, TheGiftRowOpensTheGiftToShareTheApp) {
  auto screen = open(1);
  driver->advance(2.5);
  // Row 0's rectangle is taken into window coordinates so the tap lands in the middle of the gift
  // row.
  const kit::Rect first =
      screen->tableView()->convertRect(screen->tableView()->rectForRow(kit::IndexPath(0, 0)), nullptr);
  driver->tapAt(kit::Point(first.midX(), first.midY()));
  driver->settle();
  // The tap pushes the gift screen, marked as opened from the share list and carrying both gift
  // texts.
  auto gift = std::dynamic_pointer_cast<NewGiftViewController>(navigation->topViewController());
  ASSERT_NE(gift, nullptr);
  EXPECT_TRUE(gift->isFromShareView());
  EXPECT_EQ(gift->fromGift(), QStringLiteral("50智慧豆"));
  EXPECT_EQ(gift->toGift(), QStringLiteral("30M流量"));
}

TEST_F(ShareList, PicturesAre100PointsHighAndAsWideAsTheirAspect) {
  // The width is 100 times width over height: 300 by 150 shows 200 wide, 150 by 300 shows 50; a
  // zero height gives 0 instead of a division.
  const struct { double width, height, shown; } cases[] = {{300, 150, 200}, {150, 300, 50}, {640, 0, 0}, {0, 0, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ShareTableViewCell::pictureWidthFor(c.width, c.height), c.shown);

  auto screen = open();
  auto cell = row(*screen, 1);
  ASSERT_NE(cell, nullptr);
  // The picture arrives after the row is shown, so the test waits for both the image and its
  // computed width.
  ASSERT_TRUE(waitFor([&] { return !cell->Image()->image().isNull() && cell->pictureWidth() > 0; }));
  driver->idle();
  const kit::Size picture = cell->Image()->image().size();
  EXPECT_DOUBLE_EQ(cell->pictureWidth(), 100 * picture.width / picture.height);
  cell->layoutIfNeeded();
  EXPECT_EQ(cell->Image()->frame().height(), 100);
  EXPECT_DOUBLE_EQ(cell->Image()->frame().width(), cell->pictureWidth());

  // A tap on the picture shows it full screen from where it is.
  driver->advance(2.5);
  driver->tap(*cell->Image());
  auto viewer = screen->imageViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->superview(), driver->windowPointer());
  EXPECT_TRUE(viewer->image().isSameAs(cell->Image()->image()));
  // The viewer sits on the window and starts from the picture's rectangle in window coordinates.
  EXPECT_EQ(viewer->originalRect(), cell->Image()->convertRect(cell->Image()->bounds(), nullptr));
}

TEST_F(ShareList, RowHeightsFollowTheTextAndStayWhenAPageIsAdded) {
  ShareInfoModel one;
  one.content = QStringLiteral("一行");
  ShareInfoModel many;
  many.content = QString(200, QChar(u'字'));
  // Rows are measured for a 375-point width; a 200-character text must come out more than 60
  // points taller than one line, and a model with no content gets the 170-point base height.
  const double short1 = ShareTableViewCell::heightForModel(one, 375);
  const double tall = ShareTableViewCell::heightForModel(many, 375);
  EXPECT_GT(tall, short1 + 60);
  ShareInfoModel none;
  EXPECT_DOUBLE_EQ(ShareTableViewCell::heightForModel(none, 375), 170);
  auto screen = open();
  auto& table = *screen->tableView();
  // Row 1 holds dataArray[0], as row 0 is the gift row.
  const double measured = table.rectForRow(kit::IndexPath(0, 1)).height();
  EXPECT_DOUBLE_EQ(measured, ShareTableViewCell::heightForModel(screen->dataArray()[0], 375));

  // The first content gets a long text on the server; a next page leaves the rows shown as they
  // were, and the new rows are measured for their own texts.
  server->withStore([&](ServerStore& store) {
    // Only the server's copy changes; the shown first row keeps its old text until a first page is
    // asked for again.
    store.db().run("UPDATE share_items SET content = ? WHERE id = ?",
                   {many.content.value(), screen->dataArray()[0].id});
  });
  screen->DragTableViewrequestNextPage(table, 2);
  ASSERT_TRUE(waitFor([&] { return screen->dataArray().size() == 20u; }));
  settleReplies();
  // Even a full reload keeps row 1 at its first measured height, while row 11, the first of page
  // 2, is measured from dataArray[10].
  table.reloadData();
  table.layoutIfNeeded();
  EXPECT_DOUBLE_EQ(table.rectForRow(kit::IndexPath(0, 1)).height(), measured) << "kept";
  EXPECT_DOUBLE_EQ(table.rectForRow(kit::IndexPath(0, 11)).height(),
                   ShareTableViewCell::heightForModel(screen->dataArray()[10], 375));

  // A new first page measures again: the first row follows its new text.
  screen->pullRefreshDragTableView();
  // The wait holds until the refreshed first page carries the long text, so the layout below
  // measures the new content.
  ASSERT_TRUE(
      waitFor([&] { return screen->dataArray().size() == 10u && screen->dataArray()[0].content == many.content; }));
  settleReplies();
  table.layoutIfNeeded();
  EXPECT_GT(table.rectForRow(kit::IndexPath(0, 1)).height(), measured + 60);
}

}  // namespace
