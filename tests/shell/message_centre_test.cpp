// The message centre against the stand-in server: pages and the deleted-list filter, the unread
// count of group messages, where a tap leads and what it marks read, which rows may be deleted
// and how, the menu, the refresh notification, failures, and the mouse wheel over the list.

#include <QSet>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopMenu.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/web/WebView.h"
#include "server/ServerStore.h"
#include "shell/MessageStatus.h"
#include "shell/Message_ViewController.h"
#include "shell/MsgTableViewCell.h"
#include "shell/MsgViewController.h"
#include "shell/WebViewController.h"
#include "tests/shell/account_harness.h"
#include "tests/support/Wait.h"
#include "ui/ErrorTipsView.h"
#include "ui/ProDragTableView.h"

namespace {

using accounttest::AccountScreenTest;

// Builds one message record shaped like an element of a MessageList reply. The id also sets the
// title "消息<id>" and content "内容<id>", so rows can be told apart by title. sendType, status and
// redirectType decide counting, deleting and where a tap leads; msgType defaults to 1, objId to 0
// and url to empty. For example, message(501, 2, 0, 2, 1, 0, url) is a sendType 2 message with
// status 0 that points at a web page, which the tests count as an unread group message.
QVariantMap message(qint64 id, qint64 sendType, qint64 status, qint64 redirectType, qint64 msgType = 1,
                    qint64 objId = 0, const QString& url = QString()) {
  return {{QStringLiteral("id"), id},
          {QStringLiteral("msgType"), msgType},
          {QStringLiteral("redirectType"), redirectType},
          {QStringLiteral("title"), QStringLiteral("消息%1").arg(id)},
          {QStringLiteral("content"), QStringLiteral("内容%1").arg(id)},
          {QStringLiteral("msg"), QString()},
          {QStringLiteral("sendMobile"), QStringLiteral("10086")},
          {QStringLiteral("objId"), objId},
          {QStringLiteral("url"), url},
          {QStringLiteral("sendType"), sendType},
          {QStringLiteral("createTime"), QStringLiteral("2026-03-05 10:20:30")},
          {QStringLiteral("status"), status},
          {QStringLiteral("score"), 0}};
}

// Wraps elements in a paged reply: totalCount is the number of elements passed and pageSize is
// fixed at 10. pageNo and totalPages default to 1, a single last page, so the table keeps no
// refresh footer. page(list, 2, 2) answers a second and last page instead.
QVariantMap page(const QVariantList& elements, qint64 pageNo = 1, qint64 totalPages = 1) {
  return {{QStringLiteral("elements"), elements},
          {QStringLiteral("pageNo"), pageNo},
          {QStringLiteral("pageSize"), 10},
          {QStringLiteral("totalCount"), elements.size()},
          {QStringLiteral("totalPages"), totalPages}};
}

// Account-screen fixture for the centre. `screen` is the pushed centre; `opened` collects every
// URL that a tap sends out of the app; `log` counts the toasts that the tests check.
class MessageCentre : public AccountScreenTest {
protected:
  // The base SetUp must run first, since the routes and the opener below are set on the routing it
  // prepares.
  void SetUp() override {
    AccountScreenTest::SetUp();
    // A tap whose redirect uses one of these routes is expected to show up in `routed`.
    // MessageDetail is left out because the next line registers the real detail screen, which
    // AMessageWithBeansOpensItsDetailPage pushes and casts.
    registerRoutedScreens({Routing::Route::WebPage, Routing::Route::PackageDetail, Routing::Route::ExchangeDetail,
                           Routing::Route::PlayRecords});
    MsgViewController::registerWithRouting();
    // External redirects go to this recorder instead of leaving the process; returning true
    // reports the open as done. Tests compare `opened` with the one URL whose redirectType is 1.
    Routing::sharedInstance().setExternalOpenerForTesting([this](const QUrl& url) {
      opened << url.toString();
      return true;
    });
  }
  // The fixture's reference to the centre is dropped before the base TearDown, so the centre goes
  // while navigation and the server still exist.
  void TearDown() override {
    screen.reset();
    AccountScreenTest::TearDown();
  }

  // Opens the centre and waits for its first page.
  void open() {
    // push() shows the centre, and isload() turning false means the first page's reply has been
    // handled. An ASSERT failing in this void helper returns only from open(), not from the
    // calling test.
    screen = push(std::make_shared<Message_ViewController>());
    ASSERT_TRUE(waitFor([&] { return !screen->isload(); }));
    driver->settle();
  }
  // The pointer is dereferenced unchecked, so this is only valid once a centre has been pushed.
  [[nodiscard]] ProDragTableView& table() const { return *screen->tableView(); }
  // Section 0 is the only section the list uses.
  [[nodiscard]] long rows() const { return table().numberOfRows(0); }
  // Reads the model, not the cells, so it works for rows off screen. The optional dataArray is
  // dereferenced without a check; with an empty first page it holds nothing at all (see
  // AnEmptyOrAllDeletedFirstPageShowsTheNoDataView), so call this only for r < rows().
  [[nodiscard]] const MessageListElements& row(long r) const { return screen->dataArray()->at(size_t(r)); }
  // Calls the table delegate directly rather than tapping through the driver, so rows outside the
  // visible area can be selected. Settling lets any routed push finish before the caller looks at
  // `routed`.
  void tapRow(long r) {
    screen->DragTableViewdidSelectRowAtIndexPath(table(), kit::IndexPath(0, r));
    driver->settle();
  }
  // The persisted id lists, held as strings: the read list under kReadArrayKey and the deleted
  // list under kDeleteArrayKey.
  [[nodiscard]] static QStringList saved(const QString& key) { return MessageStatus::savedList(key); }
  // A failed load shows an ErrorTipsView panel as well (see AFailedFirstPageOffersARetry). The
  // text check is what singles out the empty-list panel.
  [[nodiscard]] bool noDataShowing() const {
    auto panel = ErrorTipsView::panelOnView(screen->view());
    return panel && driver->isShowing(QStringLiteral("精彩内容,敬请期待..."));
  }

  std::shared_ptr<Message_ViewController> screen;
  QStringList opened;
  flowtest::ToastLog log;
};

// Uses the server's own data, which gives ten rows and a second page. The expected unread count is
// worked out from the loaded rows, so the test does not depend on how many group messages that
// data holds.
TEST_F(MessageCentre, FirstPageInServerOrderCountsTheUnreadGroupMessages) {
  open();
  EXPECT_EQ(screen->title(), QStringLiteral("消息列表"));
  ASSERT_EQ(rows(), 10) << "the first of two pages";
  EXPECT_TRUE(table().refreshFooter() != nullptr) << "more pages to load";
  qint64 groups = 0;
  // Only sendType 2 rows add to the count here. With three such rows, for example, both
  // WeiDuMsgCount and the profile's msgCount_qun must be 3.
  for (long r = 0; r < rows(); ++r) groups += row(r).sendType == 2 ? 1 : 0;
  ASSERT_GT(groups, 0);
  EXPECT_EQ(screen->WeiDuMsgCount(), groups);
  EXPECT_EQ(UserProfile::sharedInstance().msgCount_qun(), groups);
  EXPECT_FALSE(noDataShowing());
  // cellForRow returns a cell only for a row on screen; row 0 is, right after open().
  const auto cell = std::dynamic_pointer_cast<MsgTableViewCell>(table().cellForRow(kit::IndexPath(0, 0)));
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->titleLab()->text(), row(0).title);
  EXPECT_EQ(cell->accessoryType(), kit::TableViewCell::AccessoryType::DisclosureIndicator);
  EXPECT_DOUBLE_EQ(table().rectForRow(kit::IndexPath(0, 1)).height(), 71);
}

// Exercises redirectFor alone, with no screen and no server. Every redirectType is tried with
// msgType 1, and any other msgType gives Unsupported whatever the redirect. The id 41 and objId 7
// differ on purpose, so the checks below show which field feeds each route: PackageDetail takes
// the object id, ExchangeDetail the message's own id.
TEST(MessageRedirects, EveryKindLeadsWhereItShould) {
  using Kind = Message_ViewController::Redirect::Kind;
  struct Case {
    const char* name;
    qint64 msgType, redirectType;
    Kind kind;
    std::optional<Routing::Route> route;
  };
  const Case cases[] = {
      {"1 outside the app", 1, 1, Kind::External, std::nullopt},
      {"2 web page", 1, 2, Kind::Screen, Routing::Route::WebPage},
      {"3 message detail", 1, 3, Kind::Screen, Routing::Route::MessageDetail},
      {"4 nothing", 1, 4, Kind::Nothing, std::nullopt},
      {"5 unsupported", 1, 5, Kind::Unsupported, std::nullopt},
      {"6 unsupported", 1, 6, Kind::Unsupported, std::nullopt},
      {"7 package detail", 1, 7, Kind::Screen, Routing::Route::PackageDetail},
      {"8 exchange detail", 1, 8, Kind::Screen, Routing::Route::ExchangeDetail},
      {"9 play records", 1, 9, Kind::Screen, Routing::Route::PlayRecords},
      {"0 nothing", 1, 0, Kind::Nothing, std::nullopt},
      {"10 nothing", 1, 10, Kind::Nothing, std::nullopt},
      {"a message of another type is unsupported whatever it points at", 2, 2, Kind::Unsupported, std::nullopt},
      {"type 0 too", 0, 3, Kind::Unsupported, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageListElements m;
    m.id = 41;
    m.objId = 7;
    m.msgType = c.msgType;
    m.redirectType = c.redirectType;
    // The same URL must come back as the WebPage route's urlString and as the External redirect's
    // url.
    m.url = QStringLiteral("http://127.0.0.1/pages/activity/flow.html");
    const auto redirect = Message_ViewController::redirectFor(m);
    EXPECT_EQ(redirect.kind, c.kind);
    // A target exists exactly when a route is expected. An External redirect carries only a url,
    // and Nothing or Unsupported carry neither.
    EXPECT_EQ(redirect.target.has_value(), c.route.has_value());
    if (c.route && redirect.target) {
      EXPECT_EQ(redirect.target->route, *c.route);
      const Routing::Params& p = redirect.target->params;
      // PlayRecords falls to the default branch: only its route is checked, not its params.
      switch (*c.route) {
        case Routing::Route::WebPage: EXPECT_EQ(p.urlString, m.url); break;
        case Routing::Route::MessageDetail: EXPECT_EQ(p.msgId, 41); break;
        case Routing::Route::PackageDetail: EXPECT_EQ(p.addFlowId, 7) << "the object id"; break;
        case Routing::Route::ExchangeDetail: EXPECT_EQ(p.addFlowId, 41) << "the message's own id"; break;
        default: break;
      }
    }
    if (c.kind == Kind::External) EXPECT_EQ(redirect.url, m.url);
  }
}

// Eight unread group messages, one per kind of redirect. Rows 0 to 3 push a screen. Row 4
// (redirectType 1) goes to the external opener. Row 5 (msgType 2) and row 7 (redirectType 5) give
// the unsupported toast. Row 6 (redirectType 4) does nothing. Every tap, whatever it led to, adds
// the id to the read list.
TEST_F(MessageCentre, TapsOpenTheirScreensAndMarkEveryMessageRead) {
  const QString url = server->baseUrl() + QStringLiteral("/pages/activity/flow.html");
  answer(QStringLiteral("MessageList"), 0,
         page({message(501, 2, 0, 2, 1, 0, url), message(502, 2, 0, 7, 1, 3), message(503, 2, 0, 8, 1, 3),
               message(504, 2, 0, 9), message(505, 2, 0, 1, 1, 0, url), message(506, 2, 0, 2, 2, 0, url),
               message(507, 2, 0, 4), message(508, 2, 0, 5)}));
  open();
  ASSERT_EQ(rows(), 8);
  // All eight rows have sendType 2 and are not in the read list, so each one counts.
  EXPECT_EQ(screen->WeiDuMsgCount(), 8);

  struct Step {
    long row;
    std::optional<Routing::Route> route;
    std::optional<qint64> addFlowId;
    bool unsupported;
  };
  const Step steps[] = {
      {0, Routing::Route::WebPage, std::nullopt, false},
      {1, Routing::Route::PackageDetail, 3, false},
      {2, Routing::Route::ExchangeDetail, 503, false},
      {3, Routing::Route::PlayRecords, std::nullopt, false},
      {4, std::nullopt, std::nullopt, false},
      {5, std::nullopt, std::nullopt, true},
      {6, std::nullopt, std::nullopt, false},
      {7, std::nullopt, std::nullopt, true},
  };
  // `pushed` is how many routed screens should exist so far. `unsupported` is the running total of
  // expected error toasts, because the toast log is never cleared between steps.
  size_t pushed = 0;
  int unsupported = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.row);
    tapRow(s.row);
    // Row 1 points at object 3, so its addFlowId is 3; row 2 uses its own id 503 for
    // ExchangeDetail, which matches the rule in redirectFor.
    if (s.route) {
      ASSERT_EQ(routed.size(), ++pushed);
      EXPECT_EQ(routed.back()->route, *s.route);
      EXPECT_EQ(navigation->topViewController(), routed.back());
      if (s.addFlowId) EXPECT_EQ(routed.back()->params.addFlowId, s.addFlowId);
      if (*s.route == Routing::Route::WebPage) EXPECT_EQ(routed.back()->params.urlString, url);
      // Popping without animation brings the centre back on top before the next row is tapped.
      navigation->popViewController(false);
      driver->settle();
    } else {
      EXPECT_EQ(routed.size(), pushed) << "nothing pushed";
    }
    if (s.unsupported) ++unsupported;
    // After row 5 the count is 1 and after row 7 it is 2; the other rows must leave it unchanged.
    EXPECT_EQ(log.errorToasts(QStringLiteral("很抱歉，IOS暂不支持此功能")), unsupported);
    // 501 + row works only because rows keep the server's order of the answered page.
    EXPECT_TRUE(saved(MessageStatus::kReadArrayKey).contains(QString::number(501 + s.row))) << "read in every case";
  }
  // Only row 4 left the app; row 5 also has the URL, but its msgType 2 made it unsupported.
  EXPECT_EQ(opened, QStringList{url});
  EXPECT_EQ(screen->WeiDuMsgCount(), 0);
  EXPECT_EQ(UserProfile::sharedInstance().msgCount_qun(), 0);
  flowtest::settleReplies();
  // Reading group messages changes only the saved read list and the counts; no MessageReadAllPost
  // request is sent for them.
  EXPECT_TRUE(requests(QStringLiteral("MessageReadAllPost")).empty()) << "group messages are read on the phone only";
}

// 601 is a group message (sendType 2) and counts; 602 has sendType 3 and does not count, yet
// tapping it still adds it to the read list.
TEST_F(MessageCentre, AGroupMessageIsReadOnceAndTheCountNeverGoesBelowZero) {
  answer(QStringLiteral("MessageList"), 0, page({message(601, 2, 0, 4), message(602, 3, 0, 4)}));
  open();
  EXPECT_EQ(screen->WeiDuMsgCount(), 1) << "only sendType 2 counts";
  tapRow(0);
  EXPECT_EQ(screen->WeiDuMsgCount(), 0);
  EXPECT_EQ(saved(MessageStatus::kReadArrayKey), QStringList{QStringLiteral("601")});
  // A second tap on a row already read must not add the id again.
  tapRow(0);
  EXPECT_EQ(saved(MessageStatus::kReadArrayKey), QStringList{QStringLiteral("601")}) << "once";
  tapRow(1);
  // Tapping 602 when the count is already 0 would take it to -1 if it were decremented blindly; it
  // stays 0.
  EXPECT_EQ(screen->WeiDuMsgCount(), 0) << "not below 0";
  EXPECT_EQ(saved(MessageStatus::kReadArrayKey), (QStringList{QStringLiteral("601"), QStringLiteral("602")}));
  const auto cell = std::dynamic_pointer_cast<MsgTableViewCell>(table().cellForRow(kit::IndexPath(0, 1)));
  ASSERT_NE(cell, nullptr);
  // Row 1 is 602, shown with the read group icon even though it has sendType 3.
  EXPECT_EQ(cell->iconShown(), QStringLiteral("msg_qunyidu"));
}

// Single messages (sendType 1) with status 2, 16 and 1. Only 701 (status 2) is reported read, by
// one MessageReadAllPost request carrying its id. The 704 load at the end proves that the later
// taps sent nothing: its report must be the second request in all.
TEST_F(MessageCentre, AnUnreadSingleMessageIsReportedReadOnce) {
  answer(QStringLiteral("MessageList"), 0,
         page({message(701, 1, 2, 4), message(702, 1, 16, 4), message(703, 1, 1, 4)}));
  // The read report succeeds with an empty payload, and the table is reloaded when that reply
  // arrives.
  answer(QStringLiteral("MessageReadAllPost"), 0, QVariant());
  open();
  tapRow(0);
  ASSERT_TRUE(waitForRequests(QStringLiteral("MessageReadAllPost"), 1));
  EXPECT_EQ(requests(QStringLiteral("MessageReadAllPost"))[0].params.value(QStringLiteral("id")).toString(),
            QStringLiteral("701"));
  // The status is changed in the model at once, before the reply comes back, which is what stops
  // the second tap on row 0 from reporting again.
  EXPECT_EQ(row(0).status, 1) << "status 2 (unread, claimed) becomes 1 in memory at once";
  // The report's answer reloads the table: the row shows the read icon.
  ASSERT_TRUE(waitFor([&] {
    const auto cell = std::dynamic_pointer_cast<MsgTableViewCell>(table().cellForRow(kit::IndexPath(0, 0)));
    return cell && cell->iconShown() == QStringLiteral("msg_danyidu");
  }));
  // Five status digits and already read: no report.
  tapRow(1);
  tapRow(2);
  tapRow(0);
  EXPECT_EQ(row(1).status, 16);
  // A report those taps sent would come before the next one.
  answer(QStringLiteral("MessageList"), 0, page({message(704, 1, 0, 4)}));
  // Calling receiveNoti directly with an empty notification reloads the first page, which now
  // holds only 704.
  screen->receiveNoti(kit::Notification{});
  ASSERT_TRUE(waitFor([&] { return !screen->isload(); }));
  tapRow(0);
  ASSERT_TRUE(waitForRequests(QStringLiteral("MessageReadAllPost"), 2));
  // Exactly two reports: the one for 701 and the one for 704, none from the taps in between.
  ASSERT_EQ(requests(QStringLiteral("MessageReadAllPost")).size(), 2u);
  EXPECT_EQ(requests(QStringLiteral("MessageReadAllPost"))[1].params.value(QStringLiteral("id")).toString(),
            QStringLiteral("704"));
}

// Read list holds 804 and 806. Editable rows are 802 (a single message with status 1), 804 (a
// group message in the read list) and 806 (in the read list despite status 17). Not editable are
// 801 (status 0), 803 (an unread group message) and 805 (status 16, not in the read list).
TEST_F(MessageCentre, OnlyReadMessagesMayBeDeletedEachInItsOwnWay) {
  MessageStatus::saveList(MessageStatus::kReadArrayKey, {QStringLiteral("804"), QStringLiteral("806")});
  answer(QStringLiteral("MessageList"), 0,
         page({message(801, 1, 0, 4), message(802, 1, 1, 4), message(803, 2, 0, 4), message(804, 2, 0, 4),
               message(805, 1, 16, 4), message(806, 1, 17, 4)}));
  open();
  const bool expected[] = {false, true, false, true, false, true};
  for (long r = 0; r < 6; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(screen->DragTableViewcanEditRowAtIndexPath(table(), kit::IndexPath(0, r)), expected[r]);
  }

  // A read group message: on this phone only, at once.
  screen->DragTableViewcommitEditingStyleforRowAtIndexPath(table(), 1, kit::IndexPath(0, 3));
  // idle() lets the queued main-thread work run, so the overlay text and the saved lists have been
  // updated before they are read.
  driver->idle();
  EXPECT_EQ(rows(), 5);
  EXPECT_EQ(overlayText(screen->view()), QStringLiteral("删除成功"));
  EXPECT_EQ(saved(MessageStatus::kReadArrayKey), QStringList{QStringLiteral("806")});
  EXPECT_EQ(saved(MessageStatus::kDeleteArrayKey), QStringList{QStringLiteral("804")});
  flowtest::settleReplies();
  EXPECT_TRUE(requests(QStringLiteral("MessageDelete")).empty());

  // Five status digits: swiping was allowed by the read list, but nothing is deleted.
  screen->DragTableViewcommitEditingStyleforRowAtIndexPath(table(), 1, kit::IndexPath(0, 4));
  EXPECT_EQ(rows(), 5);

  // A read single message: on the server, then the row goes.
  answer(QStringLiteral("MessageDelete"), 0, QVariant());
  // Row 1 is 802: a single message is deleted on the server by its msgId, and the row goes only
  // after the reply.
  screen->DragTableViewcommitEditingStyleforRowAtIndexPath(table(), 1, kit::IndexPath(0, 1));
  ASSERT_TRUE(waitFor([&] { return rows() == 4; }));
  ASSERT_EQ(requests(QStringLiteral("MessageDelete")).size(), 1u);
  EXPECT_EQ(requests(QStringLiteral("MessageDelete"))[0].params.value(QStringLiteral("msgId")).toString(),
            QStringLiteral("802"));
  for (long r = 0; r < rows(); ++r) EXPECT_NE(row(r).id, 802);

  // The next load leaves out the deleted group message although the server still sends it.
  screen->receiveNoti(kit::Notification{});
  ASSERT_TRUE(waitFor([&] { return !screen->isload(); }));
  EXPECT_EQ(rows(), 5);
  for (long r = 0; r < rows(); ++r) EXPECT_NE(row(r).id, 804);
}

// Swiping from near the right edge to near the left edge of the first cell opens its delete
// button. Half a second of clock time lets the slide animation finish before the geometry is
// measured.
TEST_F(MessageCentre, ASwipedRowSlidesAsideForItsDeleteButtonWhichDeletes) {
  answer(QStringLiteral("MessageList"), 0, page({message(951, 1, 1, 4), message(952, 1, 1, 4)}));
  open();
  table().layoutIfNeeded();
  const auto cell = std::dynamic_pointer_cast<MsgTableViewCell>(table().cellForRow(kit::IndexPath(0, 0)));
  ASSERT_NE(cell, nullptr);
  const kit::Rect shown = driver->visibleRect(*cell);
  driver->swipe(kit::Point(shown.maxX() - 20, shown.midY()), kit::Point(shown.minX() + 60, shown.midY()));
  driver->advance(0.5);
  driver->settle();
  ASSERT_EQ(table().rowShowingDeleteConfirmation(), kit::IndexPath(0, 0));
  // The row's white panel, which holds its texts, goes aside as far as the button is wide.
  const auto button = cell->deleteConfirmationButton();
  ASSERT_NE(button, nullptr);
  // The panel's right edge meets the button's left edge exactly, so the button is fully uncovered;
  // the tap below would fail if the panel still lay over it.
  EXPECT_DOUBLE_EQ(driver->visibleRect(*cell->panel()).maxX(), driver->visibleRect(*button).minX());

  answer(QStringLiteral("MessageDelete"), 0, QVariant());
  ASSERT_TRUE(driver->tap(*button)) << "nothing in front of the button";
  ASSERT_TRUE(waitFor([&] { return rows() == 1; }));
  ASSERT_EQ(requests(QStringLiteral("MessageDelete")).size(), 1u);
  EXPECT_EQ(requests(QStringLiteral("MessageDelete"))[0].params.value(QStringLiteral("msgId")).toString(),
            QStringLiteral("951"));
}

// A refused single delete shows the server's message once as an error toast, and the row stays.
TEST_F(MessageCentre, AFailedSingleDeleteKeepsTheRow) {
  answer(QStringLiteral("MessageList"), 0, page({message(901, 1, 1, 4)}));
  open();
  answer(QStringLiteral("MessageDelete"), 9001, QVariant(), QStringLiteral("消息不存在或已删除"));
  screen->DragTableViewcommitEditingStyleforRowAtIndexPath(table(), 1, kit::IndexPath(0, 0));
  ASSERT_TRUE(waitFor([&] { return log.errorToasts(QStringLiteral("消息不存在或已删除")) >= 1; }));
  EXPECT_EQ(log.errorToasts(QStringLiteral("消息不存在或已删除")), 1);
  EXPECT_EQ(rows(), 1);
}

// The drag goes from x 300 to 150 with the swipe's two extra arguments set to slow it down, and it
// must still open the delete button. Row 1 (status 1) opens; row 0 (status 0, unread) must not.
TEST_F(MessageCentre, ASlowDragUncoversADeleteButtonThatShowsAndDeletes) {
  answer(QStringLiteral("MessageList"), 0, page({message(811, 1, 0, 4), message(812, 1, 1, 4)}));
  open();
  answer(QStringLiteral("MessageDelete"), 0, QVariant());
  // The read message, dragged left as slowly as a mouse does.
  const kit::Rect second = driver->visibleRect(*table().cellForRow(kit::IndexPath(0, 1)));
  // The drag stays within the cell's vertical middle so that it reads as a horizontal swipe of
  // that row.
  driver->swipe(kit::Point(300, second.midY()), kit::Point(150, second.midY()), 1.5, 30);
  driver->settle();
  ASSERT_EQ(table().rowShowingDeleteConfirmation(), kit::IndexPath(0, 1));
  // The row's white panel moved aside: the button shows and takes the tap.
  ASSERT_TRUE(driver->tapText(QStringLiteral("删除")));
  ASSERT_TRUE(waitFor([&] { return rows() == 1; }));
  ASSERT_EQ(requests(QStringLiteral("MessageDelete")).size(), 1u);
  EXPECT_EQ(requests(QStringLiteral("MessageDelete"))[0].params.value(QStringLiteral("msgId")).toString(),
            QStringLiteral("812"));
  // The unread one does not open.
  const kit::Rect first = driver->visibleRect(*table().cellForRow(kit::IndexPath(0, 0)));
  driver->swipe(kit::Point(300, first.midY()), kit::Point(150, first.midY()), 1.5, 30);
  driver->settle();
  EXPECT_EQ(table().rowShowingDeleteConfirmation(), std::nullopt);
}

// An empty page leaves dataArray without a value, shows the no-data panel and leaves msgCount_qun
// untouched at 3. A page whose only message is in the delete list is treated the same way.
TEST_F(MessageCentre, AnEmptyOrAllDeletedFirstPageShowsTheNoDataView) {
  UserProfile::sharedInstance().setMsgCount_qun(3);
  answer(QStringLiteral("MessageList"), 0, page({}));
  open();
  EXPECT_EQ(rows(), 0);
  EXPECT_FALSE(screen->dataArray().has_value());
  EXPECT_TRUE(noDataShowing());
  EXPECT_EQ(UserProfile::sharedInstance().msgCount_qun(), 3) << "kept when the page holds no record";

  MessageStatus::saveList(MessageStatus::kDeleteArrayKey, {QStringLiteral("1001")});
  answer(QStringLiteral("MessageList"), 0, page({message(1001, 2, 0, 4)}));
  screen->receiveNoti(kit::Notification{});
  ASSERT_TRUE(waitFor([&] { return !screen->isload(); }));
  EXPECT_EQ(rows(), 0);
  EXPECT_TRUE(noDataShowing());
  // Coming back to an empty centre asks again.
  const size_t asked = requests(QStringLiteral("MessageList")).size();
  // Coming back to a centre with no rows starts a new load at once, so isload() is already true
  // before any reply arrives.
  screen->viewWillAppear(false);
  EXPECT_TRUE(screen->isload());
  ASSERT_TRUE(
      waitFor([&] { return requests(QStringLiteral("MessageList")).size() == asked + 1 && !screen->isload(); }));
}

// Page 2 is answered with 1101, 1102 and 1103 while 1102 is in the delete list, so only 1101 and
// 1103 are added, after the ten first-page rows.
TEST_F(MessageCentre, LaterPagesLeaveOutDeletedMessagesAndInsertOnlyTheRest) {
  // The demo's second page holds the four oldest messages; one of them was deleted here.
  open();
  ASSERT_EQ(rows(), 10);
  const size_t asked = requests(QStringLiteral("MessageList")).size();
  answer(QStringLiteral("MessageList"), 0,
         page({message(1101, 2, 0, 4), message(1102, 2, 0, 4), message(1103, 2, 0, 4)}, 2, 2));
  MessageStatus::saveList(MessageStatus::kDeleteArrayKey, {QStringLiteral("1102")});
  screen->LookForMsgArray();
  // The count is taken after LookForMsgArray has run, so that the check at the end only shows that
  // loading the next page left it alone.
  const qint64 count = screen->WeiDuMsgCount();
  screen->DragTableViewrequestNextPage(table(), 2);
  // The second call comes while the first page request is still loading and must not start another
  // request.
  screen->DragTableViewrequestNextPage(table(), 2);
  ASSERT_TRUE(waitFor([&] { return !screen->bottomLoading(); }));
  EXPECT_EQ(requests(QStringLiteral("MessageList")).size(), asked + 1) << "one next page at a time";
  EXPECT_EQ(requests(QStringLiteral("MessageList")).back().params.value(QStringLiteral("pageNo")).toString(),
            QStringLiteral("2"));
  ASSERT_EQ(rows(), 12);
  EXPECT_EQ(row(10).id, 1101);
  EXPECT_EQ(row(11).id, 1103);
  EXPECT_EQ(screen->WeiDuMsgCount(), count) << "later pages do not touch the count";
  // totalPages 2 has been reached, so the footer is taken away.
  EXPECT_EQ(table().refreshFooter(), nullptr) << "the last page";
}

// The "+" menu on a computer's keyboard: Escape closes it as a tap beside it does; Return picks
// none of its three entries. The centre stays, and nothing is asked of the server.
TEST_F(MessageCentre, EscapeClosesTheMenuAndReturnPicksNoEntry) {
  // With the on-screen keyboard off, key presses go to the window and can reach the menu.
  driver->window().setShowsOnScreenKeyboard(false);
  open();
  // Requests from the first load are cleared, so the emptiness checks below cover only what the
  // keys caused.
  server->control().clearRequests();
  for (const char* key : {"Return", "Escape"}) {
    SCOPED_TRACE(key);
    // Return leaves the menu open, so the Escape round reuses that menu and opens it only if it is
    // closed.
    if (!screen->menu() || !screen->menu()->isMenuShowing()) {
      ASSERT_TRUE(driver->tap(*screen->menuButton()));
      driver->settle();
    }
    ASSERT_TRUE(screen->menu()->isMenuShowing());
    const bool escape = QByteArray(key) == "Escape";
    // pressKey returns whether anything took the key: false for Return and true for Escape.
    EXPECT_EQ(driver->pressKey(QString::fromLatin1(key)), escape);
    driver->settle();
    EXPECT_EQ(screen->menu()->isMenuShowing(), !escape);
    EXPECT_EQ(driver->isShowing(QStringLiteral("刷新消息列表")), !escape);
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_FALSE(screen->isload());
    EXPECT_TRUE(server->control().requests().empty());
  }
}

// Checks the menu's three entries and that the menu button toggles it. It then runs each entry in
// turn: refresh twice, clear the read messages after reading one group message, and mark all read.
TEST_F(MessageCentre, TheMenuRefreshesClearsReadAndMarksAllRead) {
  open();
  ASSERT_TRUE(driver->tap(*screen->menuButton()));
  driver->settle();
  ASSERT_TRUE(screen->menu()->isMenuShowing());
  for (const char* entry : {"刷新消息列表", "清空已读消息", "全部标记已读"}) {
    EXPECT_TRUE(driver->isShowing(QString::fromUtf8(entry))) << entry;
  }
  ASSERT_EQ(screen->menu()->items().size(), 3u);
  // Checks the items' tag and userInfo values as the menu is built.
  EXPECT_EQ(screen->menu()->items()[1].tag, 101);
  EXPECT_EQ(screen->menu()->items()[2].userInfo.value(QStringLiteral("title")).toString(), QStringLiteral("Menu"));
  EXPECT_TRUE(screen->menu()->hasShadow());
  // The button again closes it.
  ASSERT_TRUE(driver->tap(*screen->menuButton()));
  driver->settle();
  EXPECT_FALSE(screen->menu()->isMenuShowing());
  EXPECT_FALSE(driver->isShowing(QStringLiteral("刷新消息列表")));

  // Refreshing twice stores the same count both times.
  const qint64 before = UserProfile::sharedInstance().msgCount_qun();
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(driver->tap(*screen->menuButton()));
    driver->settle();
    // The MessageList answer is held so that the loading state and the overlay can be seen before
    // the reply runs.
    auto& list = holdAnswers(QStringLiteral("MessageList"));  // still under way when looked at
    ASSERT_TRUE(driver->tapText(QStringLiteral("刷新消息列表")));
    EXPECT_TRUE(screen->isload());
    EXPECT_TRUE(overlayShowing(screen->view())) << "with the progress overlay";
    list.open();
    ASSERT_TRUE(waitFor([&] { return !screen->isload(); }));
    // Refreshing must store the same group count each time, not add the page's unread count onto
    // the stored one.
    EXPECT_EQ(UserProfile::sharedInstance().msgCount_qun(), before);
  }

  // Read one group message, then clear the read ones.
  long group = -1;
  // group becomes r for the first sendType 2 row and -1 otherwise, so the loop ends at the first
  // group message or runs out with -1.
  for (long r = 0; r < rows() && group < 0; ++r) group = row(r).sendType == 2 ? r : -1;
  ASSERT_GE(group, 0);
  const QString id = QString::number(row(group).id);
  tapRow(group);
  // The tap may push a screen, depending on the row's redirect; popping until the centre is on top
  // undoes whatever it pushed.
  while (navigation->topViewController() != screen) {
    navigation->popViewController(false);
    driver->settle();
  }
  ASSERT_TRUE(driver->tap(*screen->menuButton()));
  driver->settle();
  size_t lists = requests(QStringLiteral("MessageList")).size();
  ASSERT_TRUE(driver->tapText(QStringLiteral("清空已读消息")));
  // Done once the list has been asked for again and has arrived.
  ASSERT_TRUE(
      waitFor([&] { return requests(QStringLiteral("MessageList")).size() == lists + 1 && !screen->isload(); }));
  driver->idle();
  // Clearing sends one MessageDelete with msgId "0"; the group message read on the phone moves
  // from the read list to the delete list and leaves the table.
  EXPECT_EQ(requests(QStringLiteral("MessageDelete"))[0].params.value(QStringLiteral("msgId")).toString(),
            QStringLiteral("0"));
  EXPECT_FALSE(saved(MessageStatus::kReadArrayKey).contains(id));
  EXPECT_TRUE(saved(MessageStatus::kDeleteArrayKey).contains(id));
  for (long r = 0; r < rows(); ++r) EXPECT_NE(QString::number(row(r).id), id);

  // Mark all read.
  ASSERT_TRUE(driver->tap(*screen->menuButton()));
  driver->settle();
  lists = requests(QStringLiteral("MessageList")).size();
  ASSERT_TRUE(driver->tapText(QStringLiteral("全部标记已读")));
  ASSERT_TRUE(waitFor([&] {
    return requests(QStringLiteral("MessageList")).size() > lists && !screen->isload() && !screen->isMarkingPagesRead();
  }));
  // Marking all read sends MessageReadAllPost with id "0". Both counts go to zero, and every
  // loaded group message ends up in the read list.
  EXPECT_EQ(requests(QStringLiteral("MessageReadAllPost"))[0].params.value(QStringLiteral("id")).toString(),
            QStringLiteral("0"));
  EXPECT_EQ(UserProfile::sharedInstance().msgCount_dan(), 0);
  EXPECT_EQ(UserProfile::sharedInstance().msgCount_qun(), 0);
  EXPECT_EQ(screen->WeiDuMsgCount(), 0);
  for (long r = 0; r < rows(); ++r) {
    if (row(r).sendType == 2) EXPECT_TRUE(saved(MessageStatus::kReadArrayKey).contains(QString::number(row(r).id)));
  }
}

// Clearing the read messages while scrolled down a list of two pages: what is left shows from
// its top part that fits, never an empty stretch past the end of a shorter list.
TEST_F(MessageCentre, ClearingReadMessagesFromFarDownShowsTheMessagesLeft) {
  // Both pages are loaded and every group message is marked read, then the list is scrolled to its
  // end before clearing, so the cleared list is shorter than the scroll position.
  open();
  ASSERT_EQ(rows(), 10);
  screen->DragTableViewrequestNextPage(table(), 2);
  ASSERT_TRUE(waitFor([&] { return !screen->bottomLoading(); }));
  driver->settle();
  ASSERT_GT(rows(), 10);
  // Every group message read earlier on this phone.
  QStringList read;
  for (long r = 0; r < rows(); ++r) {
    if (row(r).sendType == 2) read << QString::number(row(r).id);
  }
  MessageStatus::saveList(MessageStatus::kReadArrayKey, read);
  // LookForMsgArray is run after the read list is saved and before the list is scrolled.
  screen->LookForMsgArray();
  table().setContentOffset(table().maximumContentOffset());
  driver->settle();

  ASSERT_TRUE(driver->tap(*screen->menuButton()));
  driver->settle();
  const size_t lists = requests(QStringLiteral("MessageList")).size();
  ASSERT_TRUE(driver->tapText(QStringLiteral("清空已读消息")));
  ASSERT_TRUE(
      waitFor([&] { return requests(QStringLiteral("MessageList")).size() == lists + 1 && !screen->isload(); }));
  driver->settle();
  ASSERT_GT(rows(), 0) << "the unread messages stay";
  for (long r = 0; r < rows(); ++r) EXPECT_FALSE(read.contains(QString::number(row(r).id)));
  // After clearing, the offset must be within the shorter list's range; otherwise only empty space
  // past the last row would show.
  EXPECT_LE(table().contentOffset().y, table().maximumContentOffset().y) << "not scrolled past the end";
  EXPECT_FALSE(table().visibleCells().empty()) << "the messages left are on screen";
  // The last row left must be on screen, which holds when the short list shows from its top.
  EXPECT_TRUE(driver->isShowing(row(rows() - 1).title));
}

// "全部标记已读" with only the first page loaded: the group messages of the second page count as
// read too, so they show without their dots when the user scrolls on.
TEST_F(MessageCentre, MarkingAllReadCoversThePagesNotLoadedYet) {
  // The group ids are taken from the server's store and not from the loaded rows, so that ids that
  // only the second page would bring are included.
  QStringList groups;  // every group message the user sees, by id text
  server->withStore([&](ServerStore& store) {
    auto ids = store.db().prepare("SELECT id FROM messages WHERE send_type != 1");
    while (ids->step()) groups << QString::number(ids->integer(0));
  });
  open();
  ASSERT_EQ(rows(), 10) << "page 1 of 2";
  long onFirstPage = 0;
  for (long r = 0; r < rows(); ++r) onFirstPage += row(r).sendType != 1 ? 1 : 0;
  // If every group message were on page 1, this test would not show anything about pages that are
  // not loaded yet.
  ASSERT_LT(onFirstPage, groups.size()) << "some group messages are on the second page";

  ASSERT_TRUE(driver->tap(*screen->menuButton()));
  driver->settle();
  ASSERT_TRUE(driver->tapText(QStringLiteral("全部标记已读")));
  // Waits until the saved read list holds every group id from the store, including those on the
  // unloaded page; the failure message prints the list as it was.
  ASSERT_TRUE(waitFor([&] {
    const QStringList read = saved(MessageStatus::kReadArrayKey);
    return std::all_of(groups.begin(), groups.end(), [&](const QString& id) { return read.contains(id); });
  })) << saved(MessageStatus::kReadArrayKey).join(QLatin1Char(',')).toStdString();
  ASSERT_TRUE(waitFor([&] { return !screen->isload() && !screen->isMarkingPagesRead(); }));
  // The second page now arrives with every group message read.
  screen->DragTableViewrequestNextPage(table(), 2);
  ASSERT_TRUE(waitFor([&] { return !screen->bottomLoading() && rows() > 10; }));
  driver->settle();
  // Rows from index 10 on are the second page. Each non-single row is scrolled into view first,
  // because cellForRow returns only visible cells.
  for (long r = 10; r < rows(); ++r) {
    if (row(r).sendType == 1) continue;
    table().scrollToRow(kit::IndexPath(0, r), kit::TableView::ScrollPosition::Bottom, false);
    driver->settle();
    const auto cell = std::dynamic_pointer_cast<MsgTableViewCell>(table().cellForRow(kit::IndexPath(0, r)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->headImage()->image().name(), QStringLiteral("msg_qunyidu")) << row(r).title.toStdString();
  }
  EXPECT_EQ(UserProfile::sharedInstance().msgCount_qun(), 0);
}

// The user leaves while the reply of a menu entry or of a delete is still on its way: the reply
// keeps the screen until it has run, so the change the server made is made on the phone as well.
TEST_F(MessageCentre, AMenuEntryOrADeleteStillLandsWhenTheUserLeavesBeforeItsReply) {
  // Ids of every message whose send_type is not 1, read from the store, so that the mark-all case
  // can check pages that were never loaded.
  QStringList groups;  // every group message the user sees, by id text
  server->withStore([&](ServerStore& store) {
    auto ids = store.db().prepare("SELECT id FROM messages WHERE send_type != 1");
    while (ids->step()) groups << QString::number(ids->integer(0));
  });
  ASSERT_FALSE(groups.isEmpty());
  struct Case {
    const char* name;
    QString command;
    std::function<void()> act;     // on the open centre
    std::function<bool()> landed;  // what the reply did once it ran
  };
  // Captured by reference in the case lambdas and set while they run, so they must live as long as
  // the loop.
  QString readGroup;      // the group message read before clearing
  int deletedBefore = 0;  // "删除成功" toasts before the case
  const Case cases[] = {
      {"清空已读消息", QStringLiteral("MessageDelete"),
       [&] {
         long group = -1;
         for (long r = 0; r < rows() && group < 0; ++r) group = row(r).sendType == 2 ? r : -1;
         ASSERT_GE(group, 0);
         readGroup = QString::number(row(group).id);
         // Marks the group row read directly, so that clearing has a known read group message to
         // delete.
         screen->markAlreadyReadWithModel(group);
         ASSERT_TRUE(driver->tap(*screen->menuButton()));
         driver->settle();
         ASSERT_TRUE(driver->tapText(QStringLiteral("清空已读消息")));
       },
       [&] {
         return !saved(MessageStatus::kReadArrayKey).contains(readGroup) &&
                saved(MessageStatus::kDeleteArrayKey).contains(readGroup);
       }},
      {"全部标记已读", QStringLiteral("MessageReadAllPost"),
       [&] {
         ASSERT_TRUE(driver->tap(*screen->menuButton()));
         driver->settle();
         ASSERT_TRUE(driver->tapText(QStringLiteral("全部标记已读")));
       },
       [&] {
         const QStringList read = saved(MessageStatus::kReadArrayKey);
         return UserProfile::sharedInstance().msgCount_qun() == 0 &&
                std::all_of(groups.begin(), groups.end(), [&](const QString& id) { return read.contains(id); });
       }},
      {"a single delete", QStringLiteral("MessageDelete"),
       [&] {
         long single = -1;
         // Picks the first single message that isReadOnServer reports as read, since only such a
         // row can be deleted on the server.
         for (long r = 0; r < rows() && single < 0; ++r)
           single = row(r).sendType == 1 && MessageStatus::isReadOnServer(row(r).status) ? r : -1;
         ASSERT_GE(single, 0);
         screen->DragTableViewcommitEditingStyleforRowAtIndexPath(table(), 1, kit::IndexPath(0, single));
       },
       [&] { return log.countEnding(QStringLiteral("tip success :删除成功")) == deletedBefore + 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both lists are emptied before each case, so one case's results do not decide whether another
    // one passes.
    MessageStatus::saveList(MessageStatus::kReadArrayKey, {});
    MessageStatus::saveList(MessageStatus::kDeleteArrayKey, {});
    open();
    // Read after open(), so that only the toast of this case's delete counts.
    deletedBefore = log.countEnding(QStringLiteral("tip success :删除成功"));
    auto& gate = holdAnswers(c.command);
    c.act();
    // One held request means the command has reached the server and is waiting for the gate.
    ASSERT_TRUE(waitFor([&] { return gate.waiting() == 1; }));
    // Back to the screen below; nothing else holds the centre.
    std::weak_ptr<Message_ViewController> left = screen;
    navigation->popViewController(false);
    driver->settle();
    // After this reset, nothing in the test holds the centre; if the weak pointer is still alive,
    // the pending reply is what holds it.
    screen.reset();
    EXPECT_FALSE(left.expired()) << "the reply keeps the screen until it has run";
    gate.open();
    EXPECT_TRUE(waitFor(c.landed, "the reply landing after the screen was left"))
        << "the reply was dropped with the screen";
    // Once it has run (and any pages it walks), the screen goes.
    EXPECT_TRUE(waitFor([&] { return left.expired(); }, "the left screen let go"));
    settleReplies();
    // Overrides are cleared so that the next case's commands reach the server's own handlers.
    server->control().clearOverrides();
  }
}

// The centre that a delete's reply kept after the user left goes on the main thread, also when
// the client lets the reply's callbacks go on its worker only after the main thread has run it.
TEST_F(MessageCentre, ACentreKeptForItsReplyGoesOnTheMainThread) {
  // 1: on the main thread, 2: elsewhere.
  static std::atomic<int> gone{0};
  // `gone` is static, because the local class's destructor cannot capture; it is reset so that a
  // repeated run starts at 0.
  gone = 0;
  class WatchedCentre : public Message_ViewController {
  public:
    ~WatchedCentre() override { gone = kit::isMainThread() ? 1 : 2; }
  };
  screen = push(std::make_shared<WatchedCentre>());
  ASSERT_TRUE(waitFor([&] { return !screen->isload(); }));
  driver->settle();
  long single = -1;
  for (long r = 0; r < rows() && single < 0; ++r)
    single = row(r).sendType == 1 && MessageStatus::isReadOnServer(row(r).status) ? r : -1;
  ASSERT_GE(single, 0);

  // The client's worker waits, after the reply's success, until the main thread has run it.
  std::mutex mutex;
  std::condition_variable changed;
  bool ran = false;
  // The observer blocks the worker that posts the success of MessageDelete until `ran` is set or
  // kThreadWaitLimit passes. Other commands return at once. While it waits, the worker still holds
  // the reply's callbacks, so the last reference to the centre is let go only afterwards.
  const kit::ObserverHandle holdWorker = kit::NotificationCenter::defaultCenter().observe(
      WebService::kRequestSucceededNotification, [&](const kit::Notification& notification) {
        if (notification.userInfo.value(WebService::kCommandKey).toString() != QStringLiteral("MessageDelete")) return;
        std::unique_lock lock(mutex);
        // wait_for with a predicate survives spurious wakeups, and the time limit bounds the block
        // if the test never lets the worker go.
        changed.wait_for(lock, flowtest::kThreadWaitLimit, [&] { return ran; });
      });
  // The flag is set under the mutex and the notify comes after the lock is released, so the
  // waiting worker sees `ran` true when it wakes.
  const auto letWorkerGo = [&] {
    {
      std::lock_guard lock(mutex);
      ran = true;
    }
    changed.notify_all();
  };
  // Also when the test stops early: the observer goes only once the worker has left it.
  const std::shared_ptr<void> letGoAtTheEnd(nullptr, [&](void*) { letWorkerGo(); });
  const int deletedBefore = log.countEnding(QStringLiteral("tip success :删除成功"));
  auto& gate = holdAnswers(QStringLiteral("MessageDelete"));
  screen->DragTableViewcommitEditingStyleforRowAtIndexPath(table(), 1, kit::IndexPath(0, single));
  ASSERT_TRUE(waitFor([&] { return gate.waiting() == 1; }));
  navigation->popViewController(false);
  driver->settle();
  screen.reset();

  gate.open();
  // The toast shows that the reply has run on the main thread. Only then is the worker released,
  // so that its release of the centre is what the check below watches.
  ASSERT_TRUE(waitFor([&] { return log.countEnding(QStringLiteral("tip success :删除成功")) == deletedBefore + 1; }));
  letWorkerGo();
  ASSERT_TRUE(waitFor([&] { return gone != 0; }, "the left centre let go"));
  // 1 means the destructor ran on the main thread and 2 that it ran elsewhere.
  EXPECT_EQ(gone, 1) << "the centre went on a worker";
}

// A group message the server added after the list was loaded is counted by the page that comes
// before the walk marks it read: once every page is marked the count is taken again, so the home
// badge does not stay red over a list in which every row is read.
TEST_F(MessageCentre, MarkingAllReadCountsTheUnreadAgainOnceEveryPageIsMarked) {
  open();
  server->withStore([&](ServerStore& store) {
    // user_id NULL and send_type 2 make a group message, and `created` is taken from the store's
    // clock so that the message sorts as the newest.
    store.db().run(
        "INSERT INTO messages(user_id, msg_type, redirect_type, title, content, msg, send_mobile, obj_id, url, "
        "send_type, created, score) VALUES(NULL, 1, 4, '新的群发消息', '内容', '', '10086', 0, '', 2, ?, 0)",
        {store.clock().stamp()});
  });
  ASSERT_TRUE(driver->tap(*screen->menuButton()));
  driver->settle();
  ASSERT_TRUE(driver->tapText(QStringLiteral("全部标记已读")));
  // Finished when one report has been sent, loading and marking are both over, and the reloaded
  // first row is the new message.
  ASSERT_TRUE(waitFor([&] {
    return requests(QStringLiteral("MessageReadAllPost")).size() == 1 && !screen->isload() &&
           !screen->isMarkingPagesRead() && rows() > 0 && row(0).title == QStringLiteral("新的群发消息");
  }));
  settleReplies();
  driver->idle();
  const QStringList read = saved(MessageStatus::kReadArrayKey);
  for (long r = 0; r < rows(); ++r) {
    if (row(r).sendType == 2) EXPECT_TRUE(read.contains(QString::number(row(r).id))) << row(r).title.toStdString();
  }
  EXPECT_EQ(screen->WeiDuMsgCount(), 0);
  EXPECT_EQ(UserProfile::sharedInstance().msgCount_qun(), 0);
}

// Marking all read twice must not append the same ids again: the saved list has as many entries as
// distinct ids.
TEST_F(MessageCentre, MarkingAllReadAgainKeepsEachIdOnce) {
  open();
  for (int round = 0; round < 2; ++round) {
    const size_t lists = requests(QStringLiteral("MessageList")).size();
    ASSERT_TRUE(driver->tap(*screen->menuButton()));
    driver->settle();
    ASSERT_TRUE(driver->tapText(QStringLiteral("全部标记已读")));
    ASSERT_TRUE(waitFor([&] {
      return requests(QStringLiteral("MessageList")).size() > lists && !screen->isload() &&
             !screen->isMarkingPagesRead();
    }));
  }
  const QStringList read = saved(MessageStatus::kReadArrayKey);
  ASSERT_FALSE(read.isEmpty());
  // A QSet of the list is smaller than the list exactly when some id appears twice.
  EXPECT_EQ(QSet<QString>(read.begin(), read.end()).size(), read.size()) << read.join(QLatin1Char(',')).toStdString();
}

// A failed page 2 shows the server's message once, stops the footer so that a later pull can try
// again, and keeps the ten rows already loaded.
TEST_F(MessageCentre, AFailedNextPageSaysWhyAndStopsTheFooter) {
  open();
  ASSERT_EQ(rows(), 10);
  auto footer = table().refreshFooter();
  ASSERT_TRUE(footer) << "more pages to come";
  // The footer asks for page 2 as it starts, so the failure is in place before.
  answer(QStringLiteral("MessageList"), 1001, QVariant(), QStringLiteral("参数错误:pageNo"), 1);
  footer->beginRefreshing();
  ASSERT_TRUE(footer->isRefreshing());
  ASSERT_TRUE(screen->bottomLoading()) << "the footer's pull asked for the next page";
  ASSERT_TRUE(waitFor([&] { return !screen->bottomLoading(); }));
  driver->settle();
  const auto asked = requests(QStringLiteral("MessageList"));
  ASSERT_EQ(asked.size(), 2u);
  // The second MessageList request asks for page 2.
  EXPECT_EQ(asked.back().params.value(QStringLiteral("pageNo")).toLongLong(), 2);
  EXPECT_EQ(log.errorToasts(QStringLiteral("参数错误:pageNo")), 1);
  EXPECT_FALSE(footer->isRefreshing()) << "a new pull can ask for the page again";
  EXPECT_EQ(rows(), 10);
}

// With an empty list there are no rows to mark, yet both stored counts must end at zero.
// msgCount_dan comes from the server, which the real command zeroes.
TEST_F(MessageCentre, MarkingAllReadWithNoRowsStillZeroesBothCounts) {
  answer(QStringLiteral("MessageList"), 0, page({}));
  UserProfile::sharedInstance().setMsgCount_qun(2);
  open();
  ASSERT_GT(UserProfile::sharedInstance().msgCount_dan(), 0) << "the server's unread single messages";
  ASSERT_TRUE(driver->tap(*screen->menuButton()));
  driver->settle();
  ASSERT_TRUE(driver->tapText(QStringLiteral("全部标记已读")));
  // Done once the list has been asked for again and has arrived (its reply's count is the
  // server's, which the real command has zeroed too).
  ASSERT_TRUE(waitFor([&] {
    return requests(QStringLiteral("MessageList")).size() >= 2 && !screen->isload() && !screen->isMarkingPagesRead();
  }));
  EXPECT_EQ(UserProfile::sharedInstance().msgCount_dan(), 0);
  EXPECT_EQ(UserProfile::sharedInstance().msgCount_qun(), 0);
  EXPECT_EQ(screen->WeiDuMsgCount(), 0);
}

// The first load is held, then the refresh notification is posted. The table empties at once, no
// second request starts, and the held reply fills the table when released.
TEST_F(MessageCentre, TheRefreshNotificationDuringALoadOnlyEmptiesTheTable) {
  auto& list = holdAnswers(QStringLiteral("MessageList"));
  screen = push(std::make_shared<Message_ViewController>());
  ASSERT_TRUE(screen->isload());
  // Posted through the notification centre, rather than calling receiveNoti directly, so that the
  // centre's own observer handles it.
  kit::NotificationCenter::defaultCenter().post(Message_ViewController::kRefreshNotification);
  EXPECT_EQ(rows(), 0);
  list.open();
  ASSERT_TRUE(waitFor([&] { return !screen->isload(); }));
  settleReplies();
  EXPECT_EQ(requests(QStringLiteral("MessageList")).size(), 1u) << "nothing new started";
  EXPECT_EQ(rows(), 10) << "the running request's reply fills the table";
}

TEST_F(MessageCentre, AFailedFirstPageOffersARetry) {
  // The retry below gets the server's own ten rows, so this failure answers only the first
  // request.
  answer(QStringLiteral("MessageList"), 1001, QVariant(), QStringLiteral("参数错误:pageNo"), 1);
  screen = push(std::make_shared<Message_ViewController>());
  ASSERT_TRUE(waitFor([&] { return !screen->isload(); }));
  driver->settle();
  EXPECT_EQ(log.errorToasts(QStringLiteral("参数错误:pageNo")), 1);
  auto panel = ErrorTipsView::panelOnView(screen->view());
  ASSERT_NE(panel, nullptr);
  // The panel must carry a retry block; calling it reloads the first page and removes the panel.
  ASSERT_TRUE(panel->refreshBlock());
  panel->refreshBlock()();
  ASSERT_TRUE(waitFor([&] { return !screen->isload() && rows() == 10; }));
  EXPECT_EQ(ErrorTipsView::panelOnView(screen->view()), nullptr);
}

TEST_F(MessageCentre, AMessageWithBeansOpensItsDetailPage) {
  open();
  long gift = -1;
  // Looks in the server's own data for a MessageDetail redirect (type 3) that carries beans (score
  // > 0); the loop stops at the first such row.
  for (long r = 0; r < rows() && gift < 0; ++r) gift = row(r).redirectType == 3 && row(r).score > 0 ? r : -1;
  ASSERT_GE(gift, 0);
  const qint64 id = row(gift).id;
  tapRow(gift);
  const auto detail = std::dynamic_pointer_cast<MsgViewController>(navigation->topViewController());
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->MsgId(), id);
  // The detail screen loads its own content; a non-empty title shows that it asked for the message
  // with the id it was given.
  ASSERT_TRUE(waitFor([&] { return !detail->titleLab()->text().isEmpty(); }));
}

TEST_F(MessageCentre, AnActivityMessageOpensTheWebViewOnItsPage) {
  // Registered after SetUp's routes, so the WebPage tap here pushes a real WebViewController, as
  // the cast below requires.
  WebViewController::registerWithRouting();
  const QString url = server->baseUrl() + QStringLiteral("/pages/activity/flow.html");
  answer(QStringLiteral("MessageList"), 0, page({message(1201, 2, 0, 2, 1, 0, url)}));
  open();
  tapRow(0);
  const auto web = std::dynamic_pointer_cast<WebViewController>(navigation->topViewController());
  ASSERT_NE(web, nullptr);
  EXPECT_EQ(web->urlString(), url);
  // Waits until the page has finished loading before popping.
  ASSERT_TRUE(waitFor([&] { return web->webView() && !web->webView()->isLoading(); }));
  EXPECT_TRUE(saved(MessageStatus::kReadArrayKey).contains(QStringLiteral("1201")));
  navigation->popViewController(false);
  // The disclaimer banner's timer holds its screen until its sixth tick.
  driver->advance(7);
}

}  // namespace

// Scrolls with the mouse wheel over the list of ten rows. Above the list and upward at the top
// nothing moves; 60 downward moves 60; a long scroll reaches the end, shows the footer and loads
// page 2 (four rows, 14 in all); further scrolling stops at the new end without asking again.
TEST_F(MessageCentre, TheWheelScrollsTheListToItsEndWhereTheNextPageLoads) {
  // The demo's ten newest messages, a second page to come.
  open();
  ASSERT_EQ(rows(), 10);
  ASSERT_TRUE(table().refreshFooter());
  const kit::Rect list = driver->visibleRect(table());
  const kit::Point over = list.center();
  const double end = table().maximumContentOffset().y;
  // The end must be beyond 60, so that the first 60-point step stays short of it and loads
  // nothing.
  ASSERT_GT(end, 60) << "the rows are taller than the screen";
  // Over the bar the list stays.
  EXPECT_FALSE(driver->wheel(kit::Point(list.midX(), list.minY() - 20), kit::Point(0, 60)));
  EXPECT_EQ(table().contentOffset().y, 0);
  // Up at the top: no pull, no bounce.
  EXPECT_FALSE(driver->wheel(over, kit::Point(0, -60)));
  EXPECT_EQ(table().contentOffset().y, 0);
  ASSERT_TRUE(driver->wheel(over, kit::Point(0, 60)));
  EXPECT_EQ(table().contentOffset().y, 60);
  EXPECT_EQ(requests(QStringLiteral("MessageList")).size(), 1u) << "short of the end nothing loads";
  // Down to the end: the footer comes into view and the second page loads, as a drag past the
  // end would load it.
  ASSERT_TRUE(driver->wheel(over, kit::Point(0, 600)));
  // Scrolling past the end is allowed at most by the footer's height, the distance that shows the
  // footer and starts the next page.
  EXPECT_LE(table().contentOffset().y, end + kit::RefreshFooter::kHeight);
  ASSERT_TRUE(waitFor([&] { return rows() == 14; })) << "the second page never came";
  driver->settle();
  ASSERT_EQ(requests(QStringLiteral("MessageList")).size(), 2u);
  EXPECT_EQ(requests(QStringLiteral("MessageList")).back().params.value(QStringLiteral("pageNo")).toString(),
            QStringLiteral("2"));
  // Page 2 of 2 was the last page, so the footer is removed and further scrolling has nothing to
  // load.
  EXPECT_EQ(table().refreshFooter(), nullptr) << "the last page";
  // On to the new end, and further: the list stops there and asks for nothing more.
  for (int i = 0; i < 10; ++i) driver->wheel(over, kit::Point(0, 120));
  driver->settle();
  EXPECT_EQ(table().contentOffset().y, table().maximumContentOffset().y);
  EXPECT_EQ(requests(QStringLiteral("MessageList")).size(), 2u);
  // The last row shows above the bottom.
  const auto last = table().cellForRow(kit::IndexPath(0, 13));
  ASSERT_NE(last, nullptr);
  // The 0.5 allows for rounding at the list's bottom edge.
  EXPECT_LE(driver->visibleRect(*last).maxY(), list.maxY() + 0.5);
  EXPECT_TRUE(driver->isVisible(*last));
}

// Ten single read messages, so that the list can scroll. A row is slid open, and one wheel step of
// 60 must close it and scroll the list without deleting anything.
TEST_F(MessageCentre, TheWheelOverTheListClosesARowSlidOpen) {
  answer(QStringLiteral("MessageList"), 0,
         page({message(961, 1, 1, 4), message(962, 1, 1, 4), message(963, 1, 1, 4), message(964, 1, 1, 4),
               message(965, 1, 1, 4), message(966, 1, 1, 4), message(967, 1, 1, 4), message(968, 1, 1, 4),
               message(969, 1, 1, 4), message(970, 1, 1, 4)}));
  open();
  const kit::Rect first = driver->visibleRect(*table().cellForRow(kit::IndexPath(0, 0)));
  driver->swipe(kit::Point(300, first.midY()), kit::Point(150, first.midY()), 1.5, 30);
  driver->settle();
  ASSERT_EQ(table().rowShowingDeleteConfirmation(), kit::IndexPath(0, 0));
  // The wheel point (200, 400) lies over the list rather than over the open row's button.
  ASSERT_TRUE(driver->wheel(kit::Point(200, 400), kit::Point(0, 60)));
  driver->settle();
  EXPECT_EQ(table().rowShowingDeleteConfirmation(), std::nullopt) << "scrolling puts the button away";
  EXPECT_EQ(table().contentOffset().y, 60);
  EXPECT_TRUE(requests(QStringLiteral("MessageDelete")).empty());
}
