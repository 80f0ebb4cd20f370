// The play records: the invitation and recommendation lists with their totals, page by page,
// and "我的玩赚" with the state of each task and what a tap on it does.
#include "Categories/UIColor_Common.h"
#include "earn/MyPlayEarnCell.h"
#include "earn/MyPlayEarnViewController.h"
#include "earn/PalyFollowHistoryController.h"
#include "earn/PlayFollowHistoryCell.h"
#include "earn/PlayFollowHistoryOneCell.h"
#include "earn/PlayInviteCell.h"
#include "earn/PlayInviteViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/earn/earn_support.h"
#include "ui/ErrorTipsView.h"
#include "ui/ProDragTableView.h"

namespace {

// Builds one record as an element of the PlayFromList reply. The day digit in createTime is id % 9
// + 1, so it stays between 1 and 9: id 100 gives 1, and id 95 gives 6.
QVariantMap record(qint64 id, const QString& mobile, qint64 status) {
  return {{QStringLiteral("id"), id},
          {QStringLiteral("toMobile"), mobile},
          {QStringLiteral("targetId"), 1},
          {QStringLiteral("targetName"), QStringLiteral("30M省内流量包")},
          {QStringLiteral("targetIcon"), QStringLiteral("")},
          {QStringLiteral("awardDesc"), QStringLiteral("奖励30智慧豆")},
          {QStringLiteral("status"), status},
          {QStringLiteral("createTime"), QStringLiteral("2024-03-0%1 10:00:00").arg(id % 9 + 1)}};
}

// Wraps records in a PlayFromList reply: three totals, plus a playInfo page whose totalCount is
// the number of elements passed. That count is unrelated to allCount, so tests can set the totals
// apart from the rows.
QVariantMap recordsPage(const QVariantList& elements, qint64 pageNo, qint64 totalPages, qint64 all = 7,
                        qint64 month = 5, qint64 week = 2) {
  return {{QStringLiteral("allCount"), all},
          {QStringLiteral("monthCount"), month},
          {QStringLiteral("weekCount"), week},
          {QStringLiteral("playInfo"), QVariantMap{{QStringLiteral("pageNo"), pageNo},
                                                   {QStringLiteral("pageSize"), 10},
                                                   {QStringLiteral("totalCount"), elements.size()},
                                                   {QStringLiteral("totalPages"), totalPages},
                                                   {QStringLiteral("elements"), elements}}}};
}

// Builds one element of the PlayToList reply. Its title is "任务" followed by the id, and doType and
// status are passed through as given.
QVariantMap task(qint64 id, qint64 targetId, qint64 doType, qint64 status) {
  return {{QStringLiteral("id"), id},
          {QStringLiteral("targetId"), targetId},
          {QStringLiteral("targetName"), QStringLiteral("任务%1").arg(id)},
          {QStringLiteral("targetIcon"), QStringLiteral("")},
          {QStringLiteral("awardDesc"), QStringLiteral("奖励")},
          {QStringLiteral("doType"), doType},
          {QStringLiteral("status"), status}};
}

// Always a single page, page 1 of 1, holding every element given.
QVariantMap tasksPage(const QVariantList& elements) {
  return {{QStringLiteral("pageNo"), 1},
          {QStringLiteral("pageSize"), 10},
          {QStringLiteral("totalCount"), elements.size()},
          {QStringLiteral("totalPages"), 1},
          {QStringLiteral("elements"), elements}};
}

// Fixture for the record screens. PackageDetail is registered as a routed screen, so a tap that
// navigates there shows up in routed instead of opening a real screen.
class PlayRecords : public earntest::EarnScreenTest {
protected:
  // The base setup must run first; signing in and showing the navigation depend on it.
  void SetUp() override {
    EarnScreenTest::SetUp();
    signIn(earntest::kMobile, true);
    showNavigation();
    registerRoutedScreens({Routing::Route::PackageDetail});
  }
  template <typename Screen>
  std::shared_ptr<Screen> open(qint64 doType) {
    auto screen = std::make_shared<Screen>();
    screen->setDoType(doType);
    return push(screen);
  }
  void tapRow(ProDragTableView& table, long section, long row) {
    table.layoutIfNeeded();
    // Lays the table out so the row has a frame, then converts that frame to window coordinates
    // (nullptr) so the driver can tap the row's centre.
    const kit::Rect r = table.convertRect(table.rectForRow(kit::IndexPath(section, row)), nullptr);
    // Overlays (the loading spinner fading, a toast) take touches while they show.
    driver->advance(2.5);
    driver->tapAt(kit::Point(r.midX(), r.midY()));
    driver->settle();
  }
  template <typename Cell>
  std::shared_ptr<Cell> cell(ProDragTableView& table, long section, long row) {
    table.layoutIfNeeded();
    // Returns null when the row holds a different cell class, which each caller's ASSERT_NE
    // catches.
    return std::dynamic_pointer_cast<Cell>(table.cellForRow(kit::IndexPath(section, row)));
  }
};

TEST_F(PlayRecords, TheInvitationsShowTheirTotalsAndRecordsFromTheServer) {
  auto screen = open<PlayInviteViewController>(1);
  EXPECT_EQ(screen->title(), QStringLiteral("邀请好友记录"));
  // These totals and rows come from the server's default answer; no reply is set up here.
  ASSERT_TRUE(waitFor([&] { return !screen->dataArray().empty(); }));
  driver->idle();
  const auto asked = lastParams(QStringLiteral("PlayFromList"));
  // Parameters are compared as strings, so doType 1 must arrive as "1".
  EXPECT_EQ(asked.value(QStringLiteral("doType")).toString(), QStringLiteral("1"));
  EXPECT_EQ(asked.value(QStringLiteral("pageNo")).toString(), QStringLiteral("1"));
  auto& table = *screen->tableView();
  auto totals = cell<PlayFollowHistoryOneCell>(table, 0, 0);
  ASSERT_NE(totals, nullptr);
  EXPECT_EQ(totals->HistoryOneTotal()->text(), QString::number(screen->tempAllCount()));
  EXPECT_EQ(screen->tempAllCount(), 4);
  EXPECT_EQ(totals->HistoryOneMonth()->text(), QString::number(screen->tempMonthCount()));
  EXPECT_EQ(totals->HistoryOneWeek()->text(), QString::number(screen->tempWeekCount()));
  ASSERT_EQ(screen->dataArray().size(), 4u);
  // Section 0 holds only the totals row, 76 high. Section 1 holds the records, 56 high each.
  EXPECT_EQ(table.rectForRow(kit::IndexPath(0, 0)).height(), 76);
  EXPECT_EQ(table.rectForRow(kit::IndexPath(1, 0)).height(), 56);
  // Newest first: the two still waiting, then the two whose friends signed up.
  for (long row = 0; row < 4; ++row) {
    auto invite = cell<PlayInviteCell>(table, 1, row);
    ASSERT_NE(invite, nullptr);
    const PlayInfoModel& model = screen->dataArray()[std::size_t(row)];
    EXPECT_EQ(invite->moblieLabel()->text(), *model.toMobile);
    EXPECT_EQ(invite->timeLabel()->text(), *model.createTime);
    EXPECT_EQ(invite->douLabel()->text(), *model.awardDesc);
    // The mark is hidden exactly when the record's status is 0.
    EXPECT_EQ(invite->selImg()->isHidden(), model.status == 0) << row;
  }
  EXPECT_EQ(screen->dataArray()[0].status, 0);
  EXPECT_EQ(screen->dataArray()[3].status, 1);
}

TEST_F(PlayRecords, RecommendationRecordsAreTitledByTheirKind) {
  const struct {
    qint64 doType;
    const char* title;
  } cases[] = {{2, "推荐应用记录"}, {3, "推荐订购记录"}, {4, "推荐关注记录"}, {7, ""}};
  for (const auto& c : cases) {
    auto screen = open<PalyFollowHistoryController>(c.doType);
    EXPECT_EQ(screen->title(), QString::fromUtf8(c.title));
    // Requests are cleared at the end of each round, so a count of 1 means this screen's own
    // request.
    ASSERT_TRUE(waitForRequests(QStringLiteral("PlayFromList"), 1));
    EXPECT_EQ(lastParams(QStringLiteral("PlayFromList")).value(QStringLiteral("doType")).toString(),
              QString::number(c.doType));
    navigation->popViewController(false);
    driver->settle();
    server->control().clearRequests();
  }
  // The default answer for kind 3 holds three records. Record rows here are 71 high.
  auto orders = open<PalyFollowHistoryController>(3);
  ASSERT_TRUE(waitFor([&] { return orders->dataArray().size() == 3; }));
  driver->idle();
  auto row = cell<PlayFollowHistoryCell>(*orders->tableView(), 1, 0);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(orders->tableView()->rectForRow(kit::IndexPath(1, 0)).height(), 71);
  // FollowDetail shows the friend's mobile and FollowTitle shows the item's name.
  EXPECT_EQ(row->FollowDetail()->text(), *orders->dataArray()[0].toMobile);
  EXPECT_EQ(row->FollowTitle()->text(), *orders->dataArray()[0].targetName);
  EXPECT_EQ(row->FollowSelImg()->isHidden(), orders->dataArray()[0].status == 0);
}

// In the recommendation records no row highlights when touched, the totals row included.
TEST_F(PlayRecords, TheRecommendationRowsNeverHighlight) {
  // Checks one cell of each kind: the totals cell and a record cell.
  auto orders = open<PalyFollowHistoryController>(3);
  ASSERT_TRUE(waitFor([&] { return orders->dataArray().size() == 3; }));
  driver->idle();
  auto totals = cell<PlayFollowHistoryOneCell>(*orders->tableView(), 0, 0);
  auto row = cell<PlayFollowHistoryCell>(*orders->tableView(), 1, 0);
  ASSERT_TRUE(totals && row);
  EXPECT_EQ(totals->selectionStyle(), kit::TableViewCell::SelectionStyle::None);
  EXPECT_EQ(row->selectionStyle(), kit::TableViewCell::SelectionStyle::None);
}

TEST_F(PlayRecords, AFirstPageWithoutRecordsShowsOnlyTheEmptyView) {
  // Zero elements and zero pages on page 1.
  answer(QStringLiteral("PlayFromList"), 0, recordsPage({}, 1, 0, 0, 0, 0));
  auto screen = open<PlayInviteViewController>(1);
  ASSERT_TRUE(waitFor([&] { return ErrorTipsView::panelOnView(screen->view()) != nullptr; }));
  EXPECT_TRUE(driver->isShowing(QStringLiteral("这里什么都没有,去别的地方看看吧")));
  // The totals row is dropped as well, so section 0 is empty.
  EXPECT_EQ(screen->tableView()->numberOfRows(0), 0) << "not even the totals row";
  // Shown again without rows, it asks again.
  navigation->pushViewController(std::make_shared<BaseViewController>(), false);
  driver->settle();
  navigation->popViewController(false);
  driver->settle();
  EXPECT_TRUE(waitForRequests(QStringLiteral("PlayFromList"), 2));
}

TEST_F(PlayRecords, LaterPagesAddRowsButKeepTheFirstPagesTotals) {
  QVariantList first;
  // Ten records, ids 100 down to 91, newest first. Mobiles are padded to four digits (i = 3 gives
  // 13911110003), and status alternates 0, 1.
  for (int i = 0; i < 10; ++i)
    first << record(100 - i, QStringLiteral("1391111%1").arg(i, 4, 10, QLatin1Char('0')), i % 2);
  // Page 1 of 2, with totals 13, 6 and 1.
  answer(QStringLiteral("PlayFromList"), 0, recordsPage(first, 1, 2, 13, 6, 1), QStringLiteral("ok"), 1);
  auto screen = open<PlayInviteViewController>(1);
  ASSERT_TRUE(waitFor([&] { return screen->dataArray().size() == 10; }));
  // The second page carries totals of 99. The screen must ignore them and keep page 1's totals.
  answer(QStringLiteral("PlayFromList"), 0,
         recordsPage({record(5, QStringLiteral("13922220000"), 0), record(4, QStringLiteral("13922220001"), 1)}, 2, 2,
                     99, 99, 99));
  // Asked twice before the first reply arrives. Only one request may go out, so the total is two
  // including page 1.
  screen->DragTableViewrequestNextPage(*screen->tableView(), 2);
  screen->DragTableViewrequestNextPage(*screen->tableView(), 2);
  ASSERT_TRUE(waitFor([&] { return screen->dataArray().size() == 12; }));
  settleReplies();
  EXPECT_EQ(requests(QStringLiteral("PlayFromList")).size(), 2u) << "one next page at a time";
  EXPECT_EQ(screen->tableView()->numberOfRows(1), 12);
  EXPECT_EQ(screen->tempAllCount(), 13);
  auto totals = cell<PlayFollowHistoryOneCell>(*screen->tableView(), 0, 0);
  EXPECT_EQ(totals->HistoryOneTotal()->text(), QStringLiteral("13"));
  // After two pages the table's current page is 2.
  EXPECT_EQ(screen->tableView()->curentPage(), 2);
  // A later page without records changes nothing.
  answer(QStringLiteral("PlayFromList"), 0, recordsPage({}, 2, 2, 0, 0, 0));
  screen->DragTableViewrequestNextPage(*screen->tableView(), 3);
  ASSERT_TRUE(waitForRequests(QStringLiteral("PlayFromList"), 3));
  EXPECT_EQ(screen->dataArray().size(), 12u);
  EXPECT_EQ(screen->tempAllCount(), 13);
}

TEST_F(PlayRecords, AFailedFirstPageSaysWhyAndOffersARetryNotAnEmptyList) {
  // A failing code with a message and no data.
  answer(QStringLiteral("PlayFromList"), 2001, QVariant(), QStringLiteral("查询失败"));
  auto screen = open<PalyFollowHistoryController>(4);
  // The message appears once as an error toast.
  ASSERT_TRUE(waitFor([&] { return log.errorToasts(QStringLiteral("查询失败")) >= 1; }));
  EXPECT_EQ(log.errorToasts(QStringLiteral("查询失败")), 1);
  driver->idle();
  // The empty-list text must not appear for a failure. Instead a panel is shown whose refresh
  // block is set, so it can retry.
  EXPECT_FALSE(driver->isShowing(QStringLiteral("这里什么都没有,去别的地方看看吧")));
  const auto panel = ErrorTipsView::panelOnView(screen->view());
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->refreshBlock());
}

TEST_F(PlayRecords, MyTasksShowTheirStateAndOpenAnUnfinishedOrder) {
  answer(QStringLiteral("PlayToList"), 0,
         tasksPage({task(11, 1, 3, 0), task(12, 601, 4, 0), task(13, 3, 3, 1), task(14, 602, 4, 1)}));
  auto screen = push(std::make_shared<MyPlayEarnViewController>());
  EXPECT_EQ(screen->title(), QStringLiteral("我的玩赚"));
  ASSERT_TRUE(waitFor([&] { return screen->dataArray().size() == 4; }));
  driver->idle();
  // The task list is requested without a kind.
  EXPECT_FALSE(lastParams(QStringLiteral("PlayToList")).contains(QStringLiteral("doType")));
  const struct {
    long row;
    const char* title;
    const char* colour;
  } rows[] = {{0, "订购", "#12B7F5"}, {1, "关注", "#12B7F5"}, {2, "完成", "#BEBEBE"}, {3, "完成", "#BEBEBE"}};
  for (const auto& r : rows) {
    auto row = cell<MyPlayEarnCell>(*screen->tableView(), 0, r.row);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->MyPlayBtn()->titleForState(kit::Normal), QString::fromUtf8(r.title)) << r.row;
    EXPECT_EQ(row->MyPlayBtn()->titleColorForState(kit::Normal),
              UIColor_Common::colorFromHexString(QString::fromLatin1(r.colour)))
        << r.row;
    EXPECT_EQ(screen->tableView()->rectForRow(kit::IndexPath(0, r.row)).height(), 70);
  }

  // A finished task says so; an unfinished follow opens nothing but says what it waits for; an
  // unfinished order opens its package tied to the task.
  tapRow(*screen->tableView(), 0, 2);
  driver->idle();
  EXPECT_EQ(log.errorToasts(QStringLiteral("任务已完成")), 1);
  tapRow(*screen->tableView(), 0, 1);
  driver->settle();
  EXPECT_TRUE(routed.empty());
  const QString waiting = QStringLiteral("好友关注后即可获得奖励");
  // The waiting text is both logged as a tip and shown on screen.
  EXPECT_EQ(log.count(QStringLiteral("tip msg :") + waiting), 1);
  EXPECT_TRUE(driver->isShowing(waiting));
  tapRow(*screen->tableView(), 0, 0);
  driver->settle();
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0]->route, Routing::Route::PackageDetail);
  // Tapping row 0 routes with addFlowId from the task's targetId (1) and relationId from its id
  // (11).
  EXPECT_EQ(routed[0]->params.addFlowId, 1);
  EXPECT_EQ(routed[0]->params.relationId, 11);
}

TEST_F(PlayRecords, AStateButtonKeepsWhatAnUnknownStateOrKindDoesNotSay) {
  // One cell is loaded three times in a row. Where a kind or state names no title, loadCell leaves
  // the previous title, so the order of these loads matters.
  MyPlayEarnCell row;
  PlayToListModel order;
  order.doType = 3;
  row.loadCell(order);
  EXPECT_EQ(row.MyPlayBtn()->titleForState(kit::Normal), QStringLiteral("订购"));
  PlayToListModel app;
  app.doType = 2;
  row.loadCell(app);
  // Kind 2 sets no title, so "订购" from the first load stays.
  EXPECT_EQ(row.MyPlayBtn()->titleForState(kit::Normal), QStringLiteral("订购")) << "kind 2 names no call";
  PlayToListModel odd;
  odd.status = 5;
  odd.doType = 4;
  row.loadCell(odd);
  // Kind 4 alone would read "关注", yet the title stays "订购" because status 5 sets nothing.
  EXPECT_EQ(row.MyPlayBtn()->titleForState(kit::Normal), QStringLiteral("订购")) << "state 5 changes nothing";
}

}  // namespace
