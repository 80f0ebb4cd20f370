// The paged table: no rows before the first page, the load-more footer's life over the pages
// (by drag and by wheel), the pull header and its answers, the owner's defaults, taps, editing
// bounds, row insertion, and clearing.

#include <gtest/gtest.h>
#include <ostream>

#include "platform/ui/Button.h"
#include "tests/support/VirtualClockTest.h"
#include "tests/ui/prodrag_harness.h"

using dragtest::Owner;
using dragtest::Screen;

namespace {

// Gives each test a fresh Screen and a fresh Owner on a virtual clock, with the owner attached to
// the table.
class DragTableTest : public flowtest::VirtualClockTest {
protected:
  void SetUp() override {
    VirtualClockTest::SetUp();
    screen = std::make_unique<Screen>();
    owner = std::make_shared<Owner>();
    screen->own(owner);
  }
  void TearDown() override {
    screen.reset();
    VirtualClockTest::TearDown();
  }
  ProDragTableView& table() { return *screen->table; }
  // What a screen does with a reply: record the pages, then show the rows.
  void arrive(qint64 page, qint64 total) {
    // Passes the owner's current row count as the index path's row, then reloads and lays out so
    // that cells exist for the checks that follow.
    table().adaptWithCurrentPage(page, total, kit::IndexPath(0, owner->rows));
    table().reloadData();
    table().layoutIfNeeded();
  }

  std::unique_ptr<Screen> screen;
  std::shared_ptr<Owner> owner;
};

}  // namespace

TEST_F(DragTableTest, ShowsNoRowsUntilAPageHasBeenRecorded) {
  owner->rows = 5;
  table().reloadData();
  table().layoutIfNeeded();
  // Rows are set but no page has been recorded, so the table reports zero rows; after one page
  // arrives it reports all five.
  EXPECT_EQ(table().numberOfRows(0), 0);
  EXPECT_TRUE(table().visibleCells().empty());
  EXPECT_FALSE(screen->driver.isShowing(QStringLiteral("record 0")));

  arrive(1, 3);
  EXPECT_EQ(table().numberOfRows(0), 5);
  EXPECT_TRUE(screen->driver.isShowing(QStringLiteral("record 4")));

  // Starting over: the rows go until the next page is recorded.
  table().reset();
  table().reloadData();
  EXPECT_EQ(table().numberOfRows(0), 0);
  EXPECT_EQ(table().curentPage(), 0);
  EXPECT_EQ(table().totalPagesForTesting(), 0);
}

struct FooterCase {
  const char* name;
  std::vector<std::pair<qint64, qint64>> pages;  // (current, total) recorded in order
  bool footerAfter;
};
void PrintTo(const FooterCase& c, std::ostream* os) { *os << c.name; }

class FooterLife : public DragTableTest, public ::testing::WithParamInterface<FooterCase> {};

// setPagedEnable attaches the footer, which stays only while the recorded current page is below
// the total. isAtBottom is true exactly when the footer has gone.
TEST_P(FooterLife, FooterStaysWhilePagesRemainAndGoesAtTheLast) {
  table().setPagedEnable(true);
  table().setPermitPull(false);
  EXPECT_EQ(screen->footers(), 1);
  EXPECT_EQ(screen->headers(), 0);
  for (const auto& [current, total] : GetParam().pages) arrive(current, total);
  EXPECT_EQ(screen->footers(), GetParam().footerAfter ? 1 : 0);
  EXPECT_EQ(table().isAtBottomForTesting(), !GetParam().footerAfter);
}

// Traced: 1 of 2 keeps the footer, while 2 of 2, 4 of 3, 1 of 0 and 0 of 0 all remove it.
INSTANTIATE_TEST_SUITE_P(Pages, FooterLife,
                         ::testing::Values(FooterCase{"OnlyPage", {{1, 1}}, false},
                                           FooterCase{"EmptyList", {{1, 0}}, false},
                                           FooterCase{"FirstOfTwo", {{1, 2}}, true},
                                           FooterCase{"SecondOfTwo", {{1, 2}, {2, 2}}, false},
                                           FooterCase{"PastTheTotal", {{1, 3}, {4, 3}}, false},
                                           FooterCase{"ServerSaysNoPages", {{0, 0}}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DragTableTest, TheLastPageRemovesTheFooterOnceAndResetBringsItBack) {
  table().setPagedEnable(true);
  owner->rows = 20;
  arrive(1, 1);
  EXPECT_EQ(screen->footers(), 0);

  // A footer attached by hand while at the end is not taken away by a later page.
  table().initPushToRefresh();
  arrive(1, 1);
  EXPECT_EQ(screen->footers(), 1);
  table().noMoreDataRefresh();

  // Reset with paging on: a fresh footer, whose release asks for page 1 again.
  table().reset();
  table().reloadData();
  EXPECT_EQ(screen->footers(), 1);
  EXPECT_FALSE(table().isAtBottomForTesting());
  table().refreshFooter()->beginRefreshing();
  EXPECT_EQ(owner->nextPages, std::vector<long>{1});
}

// Turning each mode on twice still leaves one footer and one header. Turning a mode off and on
// again swaps in a new footer object.
TEST_F(DragTableTest, SwitchingPagingOrPullOffAndOnLeavesExactlyOneControl) {
  table().setPagedEnable(true);
  table().setPagedEnable(true);
  table().setPermitPull(true);
  table().setPermitPull(true);
  EXPECT_EQ(screen->footers(), 1);
  EXPECT_EQ(screen->headers(), 1);

  auto firstFooter = table().refreshFooter();
  table().setPagedEnable(false);
  table().setPermitPull(false);
  EXPECT_EQ(screen->footers(), 0);
  EXPECT_EQ(screen->headers(), 0);
  EXPECT_TRUE(table().isAtBottomForTesting());

  table().setPagedEnable(true);
  table().setPermitPull(true);
  EXPECT_EQ(screen->footers(), 1);
  EXPECT_EQ(screen->headers(), 1);
  EXPECT_NE(table().refreshFooter(), firstFooter) << "a later switch on attaches a fresh footer";
  // The header shows pictures only: no state text, no last-updated time.
  EXPECT_TRUE(table().refreshHeader()->stateLabel()->isHidden());
  EXPECT_TRUE(table().refreshHeader()->lastUpdatedTimeLabel()->isHidden());
  EXPECT_EQ(table().refreshHeader()->lastUpdatedTimeKey(), QString(""));
}

TEST_F(DragTableTest, DraggingPastTheEndAsksForTheNextPageAndARecordedPageEndsTheLoading) {
  table().setPagedEnable(true);
  owner->rows = 30;
  // At page 3 of 5, dragging past the end asks for page 3 + 1 = 4 and puts the footer into its
  // loading state.
  arrive(3, 5);

  screen->dragPastTheEnd();
  EXPECT_EQ(owner->nextPages, std::vector<long>{4});
  ASSERT_TRUE(table().refreshFooter());
  EXPECT_TRUE(table().refreshFooter()->isRefreshing());
  EXPECT_EQ(table().refreshFooter()->stateLabel()->text(), QStringLiteral("正在加载更多的数据..."));

  // Still loading: nothing more is asked while the footer refreshes.
  screen->dragPastTheEnd();
  EXPECT_EQ(owner->nextPages.size(), 1u);

  owner->rows = 40;
  // Records page 4 without a reload. insertRowsFromIndex adds rows 30 to 39 and ends the footer's
  // loading, so the next drag asks for page 5.
  table().adaptWithCurrentPage(4, 5);
  table().insertRowsFromIndex(30, 40, 0);
  EXPECT_FALSE(table().refreshFooter()->isRefreshing());
  EXPECT_EQ(table().refreshFooter()->stateLabel()->text(), QStringLiteral("上拉可以加载更多"));
  screen->driver.settle();
  screen->dragPastTheEnd();
  EXPECT_EQ(owner->nextPages, (std::vector<long>{4, 5}));
}

// BareOwner never answers a page request, so nothing ends the footer's loading. Ten virtual
// seconds pass with it still loading, until endPushRefresh is called.
TEST_F(DragTableTest, AFooterReleaseWithoutAnAnswerStaysLoadingUntilAPageIsRecorded) {
  auto bare = std::make_shared<dragtest::BareOwner>();
  bare->rows = 30;
  screen->own(bare);
  table().setPagedEnable(true);
  arrive(1, 2);
  screen->dragPastTheEnd();
  ASSERT_TRUE(table().refreshFooter());
  EXPECT_TRUE(table().refreshFooter()->isRefreshing());
  advance(10);
  EXPECT_TRUE(table().refreshFooter()->isRefreshing());
  table().endPushRefresh();
  EXPECT_FALSE(table().refreshFooter()->isRefreshing());
}

struct PullCase {
  const char* name;
  Owner::PullAnswer answer;
  bool ownerGone;
  int pulls;
  std::vector<long> pullPages;
  bool endsByItself;
};
void PrintTo(const PullCase& c, std::ostream* os) { *os << c.name; }

class PullAnswers : public DragTableTest, public ::testing::WithParamInterface<PullCase> {};

// Refresh counts one pull, and ToNextPage asks for page 2 + 1 = 3; in those two cases only a
// recorded page ends the refresh. With Neither, or with the owner already freed, the header ends
// by itself between 2.9 and 3.1 seconds.
TEST_P(PullAnswers, ReleasedHeaderGoesToTheOwnerOrEndsAfterThreeSeconds) {
  const PullCase& c = GetParam();
  owner->pullAnswer = c.answer;
  owner->rows = 3;
  table().setPermitPull(true);
  arrive(2, 4);
  // Frees the owner. The table does not keep it alive, so the pull finds nobody to ask.
  if (c.ownerGone) owner.reset();

  screen->pullDown();
  ASSERT_TRUE(table().refreshHeader());
  EXPECT_TRUE(table().refreshHeader()->isRefreshing());
  // Once the owner is gone its counters cannot be read, so only the header's state is checked.
  if (owner) {
    EXPECT_EQ(owner->pulls, c.pulls);
    EXPECT_EQ(owner->pullPages, c.pullPages);
  }
  advance(2.9);
  EXPECT_TRUE(table().refreshHeader()->isRefreshing());
  advance(0.2);
  EXPECT_EQ(table().refreshHeader()->isRefreshing(), !c.endsByItself);
  if (!c.endsByItself) {
    arrive(1, 4);
    EXPECT_FALSE(table().refreshHeader()->isRefreshing()) << "the recorded page ends the pull";
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, PullAnswers,
                         ::testing::Values(PullCase{"Refresh", Owner::PullAnswer::Refresh, false, 1, {}, false},
                                           PullCase{"ToNextPage", Owner::PullAnswer::ToNextPage, false, 0, {3}, false},
                                           PullCase{"Neither", Owner::PullAnswer::Neither, false, 0, {}, true},
                                           PullCase{"OwnerGone", Owner::PullAnswer::Refresh, true, 0, {}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// setPullToNextPage turns paging and pull off, removing the footer but keeping one header. Pulling
// after page 1 of 1 still asks for page 2, and recording page 2 of 1 ends the pull without
// removing the header.
TEST_F(DragTableTest, PullToNextPageModeHasAHeaderOnlyAndPagesOnlyEndIt) {
  owner->pullAnswer = Owner::PullAnswer::ToNextPage;
  owner->rows = 10;
  table().setPagedEnable(true);
  table().setPullToNextPage(true);
  EXPECT_EQ(screen->footers(), 0);
  EXPECT_EQ(screen->headers(), 1);
  EXPECT_TRUE(table().pagedEnable() == false && table().isPermitPull() == false);
  arrive(1, 1);
  screen->pullDown();
  EXPECT_EQ(owner->pullPages, std::vector<long>{2});
  arrive(2, 1);
  EXPECT_FALSE(table().refreshHeader()->isRefreshing());
  EXPECT_EQ(screen->headers(), 1) << "recording a page in this mode removes nothing";
}

TEST_F(DragTableTest, HeightsComeFromTheDelegateOrTheDefaults) {
  owner->rows = 3;
  arrive(1, 1);
  // With the defaults, rows are 44 points and the header has no height, so row 1 starts at y 44.
  // With a 30-point header and 46-point rows, row 1 starts at 30 + 46 = 76. With no delegate at
  // all, row 2 starts at 2 × 44 = 88.
  EXPECT_EQ(table().rectForRow(kit::IndexPath(0, 1)), kit::Rect(0, 44, 375, 44));
  EXPECT_EQ(table().rectForHeader(0).height(), 0);

  owner->rowHeight = 46;
  owner->headerHeight = 30;
  table().reloadData();
  EXPECT_EQ(table().rectForRow(kit::IndexPath(0, 1)), kit::Rect(0, 30 + 46, 375, 46));
  EXPECT_EQ(table().rectForHeader(0).height(), 30);

  // Without a delegate every default applies.
  table().setDragDelegate(std::weak_ptr<ProDragTableViewDelegate>());
  table().reloadData();
  EXPECT_EQ(table().rectForRow(kit::IndexPath(0, 2)), kit::Rect(0, 88, 375, 44));
}

TEST_F(DragTableTest, ATapDeselectsTheRowAndTellsTheDelegateWhenItListens) {
  owner->rows = 4;
  arrive(1, 1);
  ASSERT_TRUE(screen->driver.tapText(QStringLiteral("record 2")));
  screen->driver.idle();
  EXPECT_EQ(owner->selected, std::vector<kit::IndexPath>{kit::IndexPath(0, 2)});
  // The row is deselected before the delegate is told, so indexPathForSelectedRow is empty inside
  // the callback.
  EXPECT_EQ(owner->selectedWhileHighlighted, std::vector<bool>{false}) << "deselected before the delegate hears";
  EXPECT_FALSE(table().indexPathForSelectedRow());

  // BareOwner does not override didSelect, yet a tap must still deselect the row.
  auto bare = std::make_shared<dragtest::BareOwner>();
  bare->rows = 4;
  screen->own(bare);
  table().reloadData();
  table().layoutIfNeeded();
  ASSERT_TRUE(screen->driver.tapText(QStringLiteral("record 1")));
  screen->driver.idle();
  EXPECT_FALSE(table().indexPathForSelectedRow()) << "deselected also without a listener";
}

TEST_F(DragTableTest, OnlyRowsBelowTheOwnersCountCanBeEditedAndOnlyWhenTheDelegateSaysSo) {
  owner->rows = 3;
  arrive(1, 1);
  // With editable set, tapping the delete button commits that row's index path to the owner.
  EXPECT_FALSE(table().showDeleteConfirmation(kit::IndexPath(0, 1), false)) << "the delegate's default is no";

  owner->editable = true;
  EXPECT_TRUE(table().showDeleteConfirmation(kit::IndexPath(0, 1), false));
  table().cellForRow(kit::IndexPath(0, 1))->deleteConfirmationButton()->sendActionsForControlEvents(kit::TouchUpInside);
  screen->driver.idle();
  EXPECT_EQ(owner->committed, std::vector<kit::IndexPath>{kit::IndexPath(0, 1)});

  // The owner's list shrank behind the table's back: the stale row is out of bounds.
  owner->rows = 1;
  EXPECT_FALSE(table().showDeleteConfirmation(kit::IndexPath(0, 2), false));
}

TEST_F(DragTableTest, InsertingAPageAddsOnlyItsRowsAndKeepsTheRowsShown) {
  owner->rows = 10;
  arrive(1, 2);
  // Counts cell requests from this point on, so only cells built for inserted rows are measured.
  const size_t asked = table().cellRequestCount();

  struct Case {
    qint64 from, total;
    long rowsAfter;
  };
  // Inserting 10 to 20 adds ten rows. The 20 to 20 range is empty, and a total of 15 below the
  // start of 20 adds nothing, so the count stays at 20.
  for (const Case& c : {Case{10, 20, 20}, Case{20, 20, 20}, Case{20, 15, 20}}) {
    owner->rows = c.rowsAfter;
    table().insertRowsFromIndex(c.from, c.total, 0);
    EXPECT_EQ(table().numberOfRows(0), c.rowsAfter) << c.from << ".." << c.total;
  }
  // Rows 10 to 15 come into view (440 to 704); a reload would have asked for all 16 again.
  EXPECT_EQ(table().cellRequestCount(), asked + 6);
  EXPECT_EQ(table().contentOffset().y, 0);
  EXPECT_EQ(table().contentSize().height, 20 * 44);
}

TEST_F(DragTableTest, ClearDetachesEverythingAndAGoneOwnerLeavesAnEmptyTable) {
  owner->rows = 6;
  table().setPagedEnable(true);
  table().setPermitPull(true);
  arrive(1, 3);
  EXPECT_EQ(table().numberOfRows(0), 6);

  // clear turns off paging, pull and pull-to-next-page, resets the page, and detaches both data
  // source and delegate. Even with a page set again, a reload finds zero rows.
  table().clear();
  EXPECT_EQ(screen->footers(), 0);
  EXPECT_EQ(screen->headers(), 0);
  EXPECT_FALSE(table().pagedEnable());
  EXPECT_FALSE(table().isPermitPull());
  EXPECT_FALSE(table().isPullToNextPage());
  EXPECT_EQ(table().curentPage(), 0);
  EXPECT_EQ(table().dataSource(), nullptr);
  EXPECT_EQ(table().tableDelegate(), nullptr);
  table().setCurentPage(1);
  table().reloadData();
  EXPECT_EQ(table().numberOfRows(0), 0) << "detached: the table asks nobody";

  // A table whose owner went away reports no rows and drops the refresh requests.
  auto other = std::make_unique<Screen>();
  {
    auto shortLived = std::make_shared<Owner>();
    shortLived->rows = 4;
    other->own(shortLived);
  }
  other->table->setPagedEnable(true);
  other->table->adaptWithCurrentPage(1, 2);
  other->table->reloadData();
  // With the owner gone, a recorded page still yields zero rows.
  EXPECT_EQ(other->table->rowsInSectionForTesting(0), 0);
  // Starting the footer's refresh with nobody to ask still enters the loading state.
  other->table->refreshFooter()->beginRefreshing();
  EXPECT_TRUE(other->table->refreshFooter()->isRefreshing());
}

TEST_F(DragTableTest, ATableThatGoesAwayWhileItsHeaderWaitsIsNotTouchedLater) {
  owner->pullAnswer = Owner::PullAnswer::Neither;
  // The table expires as soon as its screen goes, even though a header refresh is waiting.
  // Advancing past three seconds then lets the pending end run with no table left.
  std::weak_ptr<ProDragTableView> weak = screen->table;
  table().setPermitPull(true);
  table().refreshHeader()->beginRefreshing();
  screen.reset();
  EXPECT_TRUE(weak.expired());
  advance(3.5);  // the pending end finds no table
}

TEST_F(DragTableTest, TheWheelDownToTheEndAsksForTheNextPageAndUpAtTheTopPullsNothing) {
  table().setPagedEnable(true);
  table().setPermitPull(true);
  owner->rows = 30;
  arrive(1, 3);
  kit::testing::Driver& driver = screen->driver;
  const kit::Point over(200, 300);
  // Up at the top: no pull, no bounce, nothing asked (not even once the pull's wait is over).
  EXPECT_FALSE(driver.wheel(over, kit::Point(0, -120)));
  advance(5);
  EXPECT_EQ(owner->pulls, 0);
  EXPECT_FALSE(table().refreshHeader()->isRefreshing());
  EXPECT_EQ(table().contentOffset().y, 0);
  // Down short of the end: nothing asked.
  const double end = table().maximumContentOffset().y;
  ASSERT_GT(end, 100);
  // Scrolls to one point short of the end, so no page is asked for.
  EXPECT_TRUE(driver.wheel(over, kit::Point(0, end - 1)));
  EXPECT_TRUE(owner->nextPages.empty());
  // The last point of the way: the footer loads the next page and shows it does.
  EXPECT_TRUE(driver.wheel(over, kit::Point(0, 60)));
  EXPECT_EQ(owner->nextPages, std::vector<long>{2});
  ASSERT_TRUE(table().refreshFooter());
  EXPECT_TRUE(table().refreshFooter()->isRefreshing());
  advance(1);
  EXPECT_EQ(table().contentOffset().y, table().maximumContentOffset().y);
  EXPECT_TRUE(driver.isShowing(QStringLiteral("正在加载更多的数据...")));
  driver.wheel(over, kit::Point(0, 60));
  EXPECT_EQ(owner->nextPages.size(), 1u) << "one page at a time";
  // The last page: the footer goes, and turning on at the end asks for nothing.
  owner->rows = 40;
  // Recording page 3 of 3 removes the footer. Ten more wheel steps at the end ask for nothing, and
  // the last row stays in view.
  table().adaptWithCurrentPage(3, 3);
  table().insertRowsFromIndex(30, 40, 0);
  driver.settle();
  for (int i = 0; i < 10; ++i) driver.wheel(over, kit::Point(0, 120));
  driver.settle();
  EXPECT_EQ(owner->nextPages.size(), 1u);
  EXPECT_EQ(table().contentOffset().y, table().maximumContentOffset().y);
  EXPECT_TRUE(driver.isShowing(QStringLiteral("record 39")));
}
