// The play home: the invitation row by the server's switch, the recommended orders and follows
// under their headers, and where each tap leads.
#include "earn/NewGiftViewController.h"
#include "earn/PalyEarnCell.h"
#include "earn/PalyEarnOneCell.h"
#include "earn/PlayFollowViewController.h"
#include "earn/Play_Earn_ViewController.h"
#include "earn/SearchFriendViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "tests/earn/earn_support.h"
#include "ui/ErrorTipsView.h"
#include "ui/ProgressOverlay.h"

namespace {

// One flowList entry as the server sends it; targetId and awardTitle are the same for every task.
QVariantMap task(qint64 id, qint64 doType, const QString& name) {
  return {{QStringLiteral("id"), id},
          {QStringLiteral("targetId"), 1},
          {QStringLiteral("targetName"), name},
          {QStringLiteral("awardTitle"), QStringLiteral("奖励")},
          {QStringLiteral("doType"), doType}};
}

// Routed web pages are recorded in routed and not shown, so the rule tests check the route and its
// parameters.
class PlayHome : public earntest::EarnScreenTest {
protected:
  void SetUp() override {
    EarnScreenTest::SetUp();
    showNavigation();
    // Sign-in happens in open, not here, because each test picks its own iosStatus.
    registerRoutedScreens({Routing::Route::WebPage});
  }
  std::shared_ptr<Play_Earn_ViewController> open(qint64 iosStatus = 1, bool waitForReply = true) {
    // iosStatus is the invitation-row switch: 1 shows the row, 0 gives it no height.
    signIn(earntest::kMobile, false, iosStatus);
    auto screen = push(std::make_shared<Play_Earn_ViewController>());
    // Tests that hold the reply pass false and get the screen back while it is still loading.
    if (waitForReply) {
      EXPECT_TRUE(waitFor([&] { return !screen->isloading(); })) << "the reply";
      driver->idle();
      // Lays out the table, so cells and rectangles can be read straight away.
      screen->tableView()->layoutIfNeeded();
    }
    return screen;
  }
  void tapRow(Play_Earn_ViewController& screen, long section, long row) {
    // Lets earlier notes pass, then taps in window coordinates, so the tap reaches whatever is on
    // top at that point.
    driver->advance(2.5);
    const kit::Rect r =
        screen.tableView()->convertRect(screen.tableView()->rectForRow(kit::IndexPath(section, row)), nullptr);
    driver->tapAt(kit::Point(r.midX(), r.midY()));
    driver->settle();
  }
  void tapMore(Play_Earn_ViewController& screen, long section) {
    driver->advance(2.5);
    const kit::Rect r = screen.tableView()->convertRect(screen.tableView()->rectForHeader(section), nullptr);
    // Taps 30 points in from the header's right edge, where the header's control sits.
    driver->tapAt(kit::Point(r.maxX() - 30, r.midY()));
    driver->settle();
  }
};

TEST_F(PlayHome, ThreeSectionsFromOneRequest) {
  const struct {
    qint64 iosStatus;
    double invitation;
  } cases[] = {{1, 65}, {0, 0}};
  for (const auto& c : cases) {
    auto screen = open(c.iosStatus);
    EXPECT_EQ(screen->title(), QStringLiteral("玩赚"));
    auto& table = *screen->tableView();
    EXPECT_EQ(table.numberOfSections(), 3);
    EXPECT_EQ(table.numberOfRows(0), 1);
    EXPECT_EQ(table.numberOfRows(1), 3);
    EXPECT_EQ(table.numberOfRows(2), 3);
    EXPECT_EQ(table.rectForRow(kit::IndexPath(0, 0)).height(), c.invitation);
    // Section 0 has no header; the two task sections have 41-high headers over rows 70 high.
    EXPECT_EQ(table.rectForHeader(0).height(), 0);
    EXPECT_EQ(table.rectForHeader(1).height(), 41);
    EXPECT_EQ(table.rectForRow(kit::IndexPath(1, 0)).height(), 70);
    EXPECT_TRUE(driver->isShowing(QStringLiteral("推荐订购")));
    // The headers' tags are the values ClickMore takes: 3334 opens kind 3 and 3335 opens kind 4.
    EXPECT_EQ(screen->tableView()->headerViewForSection(1)->tag(), 3334);
    EXPECT_EQ(screen->tableView()->headerViewForSection(2)->tag(), 3335);
    if (c.iosStatus != 0) {
      auto invitation = std::dynamic_pointer_cast<PalyEarnOneCell>(table.cellForRow(kit::IndexPath(0, 0)));
      ASSERT_NE(invitation, nullptr);
      EXPECT_EQ(invitation->PalyOneTitle()->text(), QStringLiteral("邀请好友，成功后可得50智慧豆"));
    }
    auto order = std::dynamic_pointer_cast<PalyEarnCell>(table.cellForRow(kit::IndexPath(1, 0)));
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->playEarnTitle()->text(), QStringLiteral("30M省内流量包"));
    EXPECT_EQ(order->playEarnBtnLabel()->text(), QStringLiteral("推荐"));
    // All three sections come from one PlayHome request.
    EXPECT_EQ(requests(QStringLiteral("PlayHome")).size(), 1u);
    EXPECT_NE(screen->appleStatementView(), nullptr);
    navigation->setViewControllers({root});
    driver->settle();
    // Clears the recorded requests, so the next case's count is its own.
    server->control().clearRequests();
  }
}

TEST_F(PlayHome, TheRowsSayWhatTheTaskAsksAndAnEmptyAwardIsZero) {
  // A blank award text and no follow tasks: the invitation title ends in 0 and section 2 is empty.
  answer(QStringLiteral("PlayHome"), 0,
         QVariantMap{{QStringLiteral("awardTxt"), QStringLiteral("  ")},
                     {QStringLiteral("flowList"),
                      QVariantList{task(1, 1, QStringLiteral("邀请任务")), task(2, 2, QStringLiteral("应用"))}}});
  auto screen = open();
  auto& table = *screen->tableView();
  EXPECT_EQ(table.numberOfRows(2), 0) << "no follows: the header only";
  EXPECT_TRUE(driver->isShowing(QStringLiteral("推荐关注")));
  auto invitation = std::dynamic_pointer_cast<PalyEarnOneCell>(table.cellForRow(kit::IndexPath(0, 0)));
  EXPECT_EQ(invitation->PalyOneTitle()->text(), QStringLiteral("邀请好友，成功后可得0"));
  // The button text follows the task's kind: kind 1 shows the invitation text and kind 2 the
  // recommendation text.
  EXPECT_EQ(std::dynamic_pointer_cast<PalyEarnCell>(table.cellForRow(kit::IndexPath(1, 0)))->playEarnBtnLabel()->text(),
            QStringLiteral("邀请"));
  EXPECT_EQ(std::dynamic_pointer_cast<PalyEarnCell>(table.cellForRow(kit::IndexPath(1, 1)))->playEarnBtnLabel()->text(),
            QStringLiteral("推荐"));
}

TEST_F(PlayHome, TapsLeadToTheGiftTheBindingAndTheTaskLists) {
  auto screen = open();
  // The invitation row opens the gift screen, not as coming from the share screen, with the gift
  // texts checked below.
  tapRow(*screen, 0, 0);
  auto gift = std::dynamic_pointer_cast<NewGiftViewController>(navigation->topViewController());
  ASSERT_NE(gift, nullptr);
  EXPECT_FALSE(gift->isFromShareView());
  EXPECT_EQ(gift->fromGift(), QStringLiteral("50智慧豆"));
  EXPECT_EQ(gift->toGift(), QStringLiteral("30M流量"));
  navigation->popViewController(false);
  driver->settle();

  // A follow row opens the binding with the reply's matching task, here the second follow.
  tapRow(*screen, 2, 1);
  auto binding = std::dynamic_pointer_cast<SearchFriendViewController>(navigation->topViewController());
  ASSERT_NE(binding, nullptr);
  EXPECT_EQ(binding->followModel(), screen->playHomeModel()->followList->at(1));
  navigation->popViewController(false);
  driver->settle();

  // The control on section 1's header opens kind 3 and section 2's opens kind 4.
  for (long section : {1, 2}) {
    tapMore(*screen, section);
    auto list = std::dynamic_pointer_cast<PlayFollowViewController>(navigation->topViewController());
    ASSERT_NE(list, nullptr) << section;
    EXPECT_EQ(list->doType(), section == 1 ? 3 : 4);
    navigation->popViewController(false);
    driver->settle();
  }
  // 3333 is neither header's tag, so nothing is pushed.
  screen->ClickMore(3333);
  driver->settle();
  EXPECT_EQ(navigation->topViewController(), screen) << "any other tag does nothing";
}

TEST_F(PlayHome, WithTheSwitchOffTheListStartsWithTheOrdersHeader) {
  auto screen = open(0);
  // Where the invitation row would be, the first header takes the tap.
  tapRow(*screen, 0, 0);
  auto list = std::dynamic_pointer_cast<PlayFollowViewController>(navigation->topViewController());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->doType(), 3);
  EXPECT_EQ(screen->tableView()->rectForHeader(1).y(), 0);
}

TEST_F(PlayHome, TheRulesOpenInTheWebViewWithSwipeBack) {
  auto screen = open();
  // The rules open as a routed web page at the server's base address plus the rule page's path,
  // with swipe-back on.
  screen->PlayRule();
  driver->settle();
  ASSERT_EQ(routed.size(), 1u);
  EXPECT_EQ(routed[0]->route, Routing::Route::WebPage);
  EXPECT_EQ(routed[0]->params.urlString, server->baseUrl() + QStringLiteral("/pages/activity/play-rule.html"));
  EXPECT_EQ(routed[0]->params.enablePanGesture, true);
}

TEST_F(PlayHome, BeforeTheReplyTheHeadersAndRulesStillWork) {
  // Holds the reply, so everything below happens while the screen is still loading.
  auto& reply = holdAnswers(QStringLiteral("PlayHome"));
  auto screen = open(1, false);
  screen->tableView()->layoutIfNeeded();
  EXPECT_EQ(screen->tableView()->numberOfRows(1), 0);
  EXPECT_TRUE(driver->isShowing(QStringLiteral("推荐关注")));
  screen->PlayRule();
  driver->settle();
  ASSERT_EQ(routed.size(), 1u);
  // Before the reply the rule page gets an empty address.
  EXPECT_EQ(routed[0]->params.urlString, QString()) << "no address: the page loads nothing";
  navigation->popViewController(false);
  driver->settle();
  // Calling ClickMore with section 1's tag opens the task list even without the reply.
  screen->ClickMore(3334);
  driver->settle();
  EXPECT_NE(std::dynamic_pointer_cast<PlayFollowViewController>(navigation->topViewController()), nullptr);
  EXPECT_TRUE(screen->isloading()) << "all that before the reply";
  reply.open();
  ASSERT_TRUE(waitFor([&] { return !screen->isloading(); }));
}

TEST_F(PlayHome, AFailedRequestCoversTheListWithARetryAndSaysWhy) {
  // Only the first PlayHome reply fails, so the retry through the panel gets the home data.
  answer(QStringLiteral("PlayHome"), 9999, QVariant(), QStringLiteral("活动维护中"), 1);
  auto screen = open();
  ASSERT_TRUE(waitFor([&] { return log.errorToasts(QStringLiteral("活动维护中")) >= 1; }));
  EXPECT_EQ(log.errorToasts(QStringLiteral("活动维护中")), 1);
  driver->idle();
  const auto panel = ErrorTipsView::panelOnView(screen->view());
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(driver->isShowing(QStringLiteral("这里什么都没有,去别的地方看看吧"))) << "not an empty list";
  // A failed reply leaves the screen without a home model.
  EXPECT_FALSE(screen->playHomeModel());
  // The rules button stays usable; the panel's picture asks again.
  ASSERT_TRUE(panel->refreshBlock());
  // The error note, over everything on the screen, takes the taps until it goes.
  driver->advance(2.5);
  // No progress overlay covers the screen, so the panel's picture can take the tap.
  ASSERT_EQ(ProgressOverlay::overlayForView(*screen->view()), nullptr);
  ASSERT_TRUE(driver->tap(*panel->tips_imgView()));
  ASSERT_TRUE(waitFor([&] { return screen->playHomeModel().has_value(); }));
  driver->idle();
  // The panel is removed once the home data arrives.
  EXPECT_EQ(ErrorTipsView::panelOnView(screen->view()), nullptr);
}

}  // namespace
