// The bean history: one first request on opening, the greeting with the number and the beans,
// the rows with their signed scores, paging, and what empty and failed pages leave.
#include "earn/DouRecTableViewCell.h"
#include "earn/DouRecord_ViewController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/ShapeLayer.h"
#include "tests/earn/earn_support.h"
#include "ui/ErrorTipsView.h"
#include "ui/ProDragTableView.h"

namespace {

// Every test starts with the navigation on screen. open pushes the history screen and waits until
// its first request has finished, which is when isload turns false. It then idles the driver, so
// the tests start from a first page that has already been applied.
class BeanHistory : public earntest::EarnScreenTest {
protected:
  void SetUp() override {
    EarnScreenTest::SetUp();
    showNavigation();
  }
  std::shared_ptr<DouRecord_ViewController> open() {
    auto screen = push(std::make_shared<DouRecord_ViewController>());
    EXPECT_TRUE(waitFor([&] { return !screen->isload(); })) << "the first page";
    driver->idle();
    return screen;
  }
  // The table is laid out and moved to its maximum offset, then swiped 300 points upward over 0.4
  // s in 16 steps. That drags it beyond its end, which is what makes the footer ask for the next
  // page.
  void dragPastTheEnd(ProDragTableView& table) {
    driver->advance(2.5);
    table.layoutIfNeeded();
    table.setContentOffset(table.maximumContentOffset());
    driver->swipe(kit::Point(200, 560), kit::Point(200, 260), 0.4, 16);
    driver->idle();
  }
};

// scoreText adds "+" only to strictly positive scores. Zero is shown bare, and negative scores
// keep their own minus sign.
TEST(BeanScores, GainsCarryAPlusSign) {
  const struct {
    qint64 score;
    const char* text;
  } cases[] = {{5, "+5"}, {1, "+1"}, {0, "0"}, {-5, "-5"}, {-100, "-100"}};
  for (const auto& c : cases) EXPECT_EQ(DouRecTableViewCell::scoreText(c.score), QString::fromLatin1(c.text));
}

// Once the replies have settled, exactly one CustomerScoreHistory request exists, so opening the
// screen asks once. The greeting puts the mobile number and the profile's beans into its template.
// The icon sits 2 points right of the label, and the label is centred on the 375-point screen. The
// first page holds 10 rows of 51 points each.
TEST_F(BeanHistory, OpeningAsksOnceAndGreetsTheUser) {
  signIn(earntest::kMobile, true);
  auto screen = open();
  EXPECT_EQ(screen->title(), QStringLiteral("赚豆记录"));
  settleReplies();
  EXPECT_EQ(requests(QStringLiteral("CustomerScoreHistory")).size(), 1u);
  const qint64 beans = UserProfile::sharedInstance().userInfo()->score;
  EXPECT_EQ(screen->headLab()->text(), QStringLiteral("尊敬的%1用户,您共有%2").arg(earntest::kMobile).arg(beans));
  EXPECT_DOUBLE_EQ(screen->headIcon()->frame().x(), screen->headLab()->frame().maxX() + 2);
  EXPECT_EQ(screen->headIcon()->frame().size, kit::Size(9.5, 10.5));
  EXPECT_DOUBLE_EQ(screen->headLab()->frame().midX(), 375.0 / 2);
  ASSERT_EQ(screen->dataArray().size(), 10u);
  screen->tableView()->layoutIfNeeded();
  EXPECT_EQ(screen->tableView()->rectForRow(kit::IndexPath(0, 0)).height(), 51);
  // The first cell mirrors the newest record: its time, its resion field, and the signed score
  // text.
  auto first = std::dynamic_pointer_cast<DouRecTableViewCell>(screen->tableView()->cellForRow(kit::IndexPath(0, 0)));
  ASSERT_NE(first, nullptr);
  const CustomerScoreHistoryElements& newest = screen->dataArray()[0];
  EXPECT_EQ(first->timeLab()->text(), newest.createTime);
  EXPECT_EQ(first->titleLab()->text(), newest.resion);
  EXPECT_EQ(first->DouLab()->text(), DouRecTableViewCell::scoreText(newest.score));
  EXPECT_EQ(first->dashedRule()->lineDashPattern(), (std::vector<double>{3, 1}));
}

// With no profile, the greeting leaves the number out entirely and shows 0 beans.
TEST_F(BeanHistory, AGreetingWithoutANumberShowsNoNull) {
  UserProfile::resetForTesting();
  EXPECT_EQ(DouRecord_ViewController::greeting(), QStringLiteral("尊敬的用户,您共有0"));
}

// A "%1" inside the stored number stays literal and is not replaced by the bean count, which still
// appears in its own place.
TEST_F(BeanHistory, TheGreetingShowsTheStoredNumberAsItIs) {
  UserInfo user;
  user.mobile = QStringLiteral("138%1");
  user.score = 7;
  UserProfile::sharedInstance().setUserInfo(std::make_shared<const UserInfo>(user));
  EXPECT_EQ(DouRecord_ViewController::greeting(), QStringLiteral("尊敬的138%1用户,您共有7"));
}

// The loop runs to page 10 at most and stops once the table reports its bottom. Each drag must
// move curentPage on by one and send that page as pageNo. At the end the footer is gone, the rows
// match the data, and at least three pages were loaded. The records are then checked to run newest
// first by createTime.
TEST_F(BeanHistory, PagesComeFromTheFooterUntilTheLast) {
  signIn(earntest::kMobile, true);
  auto screen = open();
  auto& table = *screen->tableView();
  for (long page = 2; page <= 10 && !table.isAtBottomForTesting(); ++page) {
    dragPastTheEnd(table);
    ASSERT_TRUE(waitFor([&] { return table.curentPage() == page; })) << page;
    EXPECT_EQ(lastParams(QStringLiteral("CustomerScoreHistory")).value(QStringLiteral("pageNo")).toString(),
              QString::number(page));
  }
  EXPECT_TRUE(table.isAtBottomForTesting());
  EXPECT_EQ(table.refreshFooter(), nullptr);
  EXPECT_EQ(long(screen->dataArray().size()), table.numberOfRows(0));
  EXPECT_GE(table.curentPage(), 3);
  // Newest first all the way down.
  for (std::size_t i = 1; i < screen->dataArray().size(); ++i) {
    EXPECT_GE(screen->dataArray()[i - 1].createTime, screen->dataArray()[i].createTime) << i;
  }
}

// The next page is answered with code 9999. The server's message shows exactly once, the footer
// stays refreshing, and the 10 rows of the first page remain.
TEST_F(BeanHistory, AFailedNextPageSaysWhyAndLeavesTheFooterLoading) {
  signIn(earntest::kMobile, true);
  auto screen = open();
  answer(QStringLiteral("CustomerScoreHistory"), 9999, QVariant(), QStringLiteral("记录查询失败"));
  dragPastTheEnd(*screen->tableView());
  ASSERT_TRUE(waitFor([&] { return log.errorToasts(QStringLiteral("记录查询失败")) >= 1; }));
  EXPECT_EQ(log.errorToasts(QStringLiteral("记录查询失败")), 1);
  ASSERT_NE(screen->tableView()->refreshFooter(), nullptr);
  EXPECT_TRUE(screen->tableView()->refreshFooter()->isRefreshing());
  EXPECT_EQ(screen->dataArray().size(), 10u);
}

// With the default sign-in the first page is empty, and the screen shows its default empty-list
// text.
TEST_F(BeanHistory, AnEmptyHistoryShowsTheDefaultEmptyView) {
  signIn();
  auto screen = open();
  EXPECT_TRUE(screen->dataArray().empty());
  EXPECT_TRUE(driver->isShowing(QStringLiteral("精彩内容,敬请期待...")));
}

// Only the first reply fails here. The toast shows once, and the panel that appears differs from
// the empty-list text and carries a refresh block. Pushing and popping another screen makes this
// one appear again. That asks again, and the success fills 10 rows and removes the panel.
TEST_F(BeanHistory, AFailedFirstPageSaysWhyOffersARetryAndIsAskedAgainWhenShown) {
  signIn(earntest::kMobile, true);
  answer(QStringLiteral("CustomerScoreHistory"), 9999, QVariant(), QStringLiteral("系统繁忙"), 1);
  auto screen = open();
  ASSERT_TRUE(waitFor([&] { return log.errorToasts(QStringLiteral("系统繁忙")) >= 1; }));
  EXPECT_EQ(log.errorToasts(QStringLiteral("系统繁忙")), 1);
  driver->idle();
  const auto panel = ErrorTipsView::panelOnView(screen->view());
  ASSERT_NE(panel, nullptr) << "the network-error panel, not an empty list";
  EXPECT_NE(panel->tipsLB()->text(), QStringLiteral("精彩内容,敬请期待..."));
  EXPECT_TRUE(panel->refreshBlock());
  navigation->pushViewController(std::make_shared<BaseViewController>(), false);
  driver->settle();
  navigation->popViewController(false);
  driver->settle();
  ASSERT_TRUE(waitFor([&] { return screen->dataArray().size() == 10; }));
  driver->idle();
  EXPECT_EQ(ErrorTipsView::panelOnView(screen->view()), nullptr);
}

}  // namespace
