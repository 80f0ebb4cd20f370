// The paged record list: a first page replaces the records unless it is empty, later pages are
// appended by row insertion, the footer goes at the last page, one request of each kind at a
// time, starting over, and a table that went away.

#include <QStringList>

#include <gtest/gtest.h>
#include <ostream>

#include "base/PagedRecordList.h"
#include "platform/host/Driver.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"
#include "tests/support/VirtualClockTest.h"
#include "ui/ProDragTableView.h"

namespace {

// Builds count records named prefix plus index. For example, page(3, "new ") gives "new 0", "new
// 1", "new 2", and a count of 0 gives an empty page.
std::vector<QString> page(int count, const QString& prefix) {
  std::vector<QString> records;
  for (int i = 0; i < count; ++i) records.push_back(prefix + QString::number(i));
  return records;
}

// A list screen as the record screens are: the table's data source, its requests written down.
class RecordsScreen : public kit::ViewController, public ProDragTableViewDataSource, public ProDragTableViewDelegate {
public:
  // The guard decides whether beginFirstPage refuses a second first-page request while one is
  // still out, as the Guards cases show.
  explicit RecordsScreen(PagedRecordList<QString>::FirstPageGuard guard) : records(guard) {}

  // The screen must already be owned by a shared_ptr for shared_from_this, as show() arranges. The
  // cell factory is registered before any dequeue. The list is attached last, once the table has
  // its data source and delegate.
  void viewDidLoad() override {
    table = std::make_shared<ProDragTableView>(view()->bounds());
    table->registerCell(QStringLiteral("record"), [] {
      return std::make_shared<kit::TableViewCell>(kit::TableViewCell::Style::Default, QStringLiteral("record"));
    });
    view()->addSubview(table);
    auto self = std::static_pointer_cast<RecordsScreen>(shared_from_this());
    table->setDragDataSource(self);
    table->setDragDelegate(self);
    records.attach(table);
  }
  // Counts only the requests the list accepted, so a refused second request leaves the count as it
  // was.
  void requestFirstPage() {
    if (records.beginFirstPage()) ++firstPageRequests;
  }
  long DragTableViewnumberOfRowsInSection(ProDragTableView&, long) override { return records.count(); }
  std::shared_ptr<kit::TableViewCell> DragTableViewcellForRowAtIndexPath(ProDragTableView& t,
                                                                         const kit::IndexPath& ip) override {
    auto cell = t.dequeueReusableCell(QStringLiteral("record"), ip);
    cell->textLabel()->setText(records.at(ip.row));
    return cell;
  }
  // Records the table's page number only when the list accepts the request, so requestedPages
  // holds exactly the pages that were asked for.
  void DragTableViewrequestNextPage(ProDragTableView&, long pageNo) override {
    if (records.beginNextPage()) requestedPages.push_back(pageNo);
  }

  PagedRecordList<QString> records;
  std::shared_ptr<ProDragTableView> table;
  int firstPageRequests = 0;
  std::vector<long> requestedPages;
};

class PagedRecordListTest : public flowtest::VirtualClockTest {
protected:
  // Every test starts with a guarded screen; the Guards cases swap in their own.
  void SetUp() override {
    VirtualClockTest::SetUp();
    driver = std::make_unique<kit::testing::Driver>();
    show(PagedRecordList<QString>::FirstPageGuard::Guarded);
  }
  void TearDown() override {
    screen.reset();
    driver.reset();
    VirtualClockTest::TearDown();
  }
  // Replaces the root screen and idles, so viewDidLoad has run and table() has a table to return.
  void show(PagedRecordList<QString>::FirstPageGuard guard) {
    screen = std::make_shared<RecordsScreen>(guard);
    driver->setRootViewController(screen);
    driver->idle();
  }
  [[nodiscard]] ProDragTableView& table() const { return *screen->table; }
  [[nodiscard]] bool hasFooter() const { return table().refreshFooter() != nullptr; }
  // Layout first, so the maximum offset counts every row. The offset then jumps to the bottom, and
  // a 250-point upward swipe over 0.4 s in 16 steps pulls past the end, which makes the table ask
  // for the next page.
  void dragPastTheEnd() {
    table().layoutIfNeeded();
    table().setContentOffset(table().maximumContentOffset());
    driver->swipe(kit::Point(200, 500), kit::Point(200, 250), 0.4, 16);
    driver->idle();
  }

  std::unique_ptr<kit::testing::Driver> driver;
  std::shared_ptr<RecordsScreen> screen;
};

// oldCount is how many records a first page loads before the page under test (0 means none).
// pageCount is the size of the page under test.
struct FirstPageCase {
  const char* name;
  int oldCount;
  int pageCount;
  QString expectedFirst;
  long expectedCount;
};
// Makes gtest print the case name instead of the struct's bytes.
void PrintTo(const FirstPageCase& c, std::ostream* os) { *os << c.name; }

class FirstPage : public PagedRecordListTest, public ::testing::WithParamInterface<FirstPageCase> {};

TEST_P(FirstPage, ARecordedFirstPageReplacesTheListUnlessItIsEmpty) {
  const FirstPageCase& c = GetParam();
  // The old rows come through a full begin and arrive cycle. The second beginFirstPage can only
  // succeed if that arrival freed the guard.
  if (c.oldCount > 0) {
    ASSERT_TRUE(screen->records.beginFirstPage());
    screen->records.firstPageArrived(page(c.oldCount, QStringLiteral("old ")), 1, 2);
  }
  ASSERT_TRUE(screen->records.beginFirstPage());
  // The two numbers are the page number and the page count. The footer tests show the footer
  // leaving when the number reaches the count.
  screen->records.firstPageArrived(page(c.pageCount, QStringLiteral("new ")), 1, 2);
  table().layoutIfNeeded();
  EXPECT_EQ(screen->records.count(), c.expectedCount);
  EXPECT_EQ(table().numberOfRows(0), c.expectedCount) << "the table was reloaded";
  EXPECT_EQ(table().curentPage(), 1);
  EXPECT_FALSE(screen->records.isLoadingFirstPage());
  // When no rows are expected, the first-record checks are skipped.
  if (c.expectedCount > 0) {
    EXPECT_EQ(screen->records.at(0), c.expectedFirst);
    EXPECT_TRUE(driver->isShowing(c.expectedFirst));
  }
}

// EmptyPageKeepsOldRows: 5 old rows, then an empty first page, leaves 5 rows with "old 0" first. A
// non-empty page replaces the old rows outright.
INSTANTIATE_TEST_SUITE_P(Cases, FirstPage,
                         ::testing::Values(FirstPageCase{"RowsIntoAnEmptyList", 0, 3, "new 0", 3},
                                           FirstPageCase{"RowsReplaceOldRows", 5, 3, "new 0", 3},
                                           FirstPageCase{"EmptyPageKeepsOldRows", 5, 0, "old 0", 5},
                                           FirstPageCase{"EmptyPageOnEmptyList", 0, 0, "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Before any data, paging is on, pulling is off and the footer is already in place. asked holds
// the cell requests made up to the end of page 1.
TEST_F(PagedRecordListTest, LaterPagesAreInsertedAndTheFooterGoesAtTheLastPage) {
  EXPECT_TRUE(table().pagedEnable());
  EXPECT_FALSE(table().isPermitPull());
  EXPECT_TRUE(hasFooter());

  screen->requestFirstPage();
  screen->records.firstPageArrived(page(10, QStringLiteral("p1 ")), 1, 3);
  table().layoutIfNeeded();
  const size_t asked = table().cellRequestCount();

  dragPastTheEnd();
  // Page 1 of 3 is current, so the drag asks for page 2 only.
  ASSERT_EQ(screen->requestedPages, std::vector<long>{2});
  screen->records.nextPageArrived(page(10, QStringLiteral("p2 ")), 2, 3);
  table().layoutIfNeeded();
  EXPECT_EQ(screen->records.count(), 20);
  EXPECT_EQ(screen->records.at(10), QStringLiteral("p2 0"));
  EXPECT_EQ(table().numberOfRows(0), 20);
  // Only the new rows that come into view were asked for: no reload of the whole list.
  EXPECT_LT(table().cellRequestCount() - asked, 16u);
  EXPECT_TRUE(hasFooter());
  EXPECT_FALSE(table().refreshFooter()->isRefreshing());

  // An empty page records its numbers and adds nothing.
  driver->settle();
  dragPastTheEnd();
  ASSERT_EQ(screen->requestedPages, (std::vector<long>{2, 3}));
  // An empty page 3 of 3 leaves 20 rows. It still moves the current page to 3, which is the last
  // page, so the footer is removed.
  screen->records.nextPageArrived({}, 3, 3);
  EXPECT_EQ(screen->records.count(), 20);
  EXPECT_EQ(table().curentPage(), 3);
  EXPECT_FALSE(hasFooter()) << "the last page takes the footer away";
}

// secondFirstPageSent is true when a second beginFirstPage, made while one is out, is accepted
// rather than refused.
struct GuardCase {
  const char* name;
  PagedRecordList<QString>::FirstPageGuard guard;
  bool secondFirstPageSent;
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class Guards : public PagedRecordListTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(Guards, OneRequestOfEachKindAtATimeAndBothCallbacksFreeTheGuard) {
  show(GetParam().guard);
  screen->requestFirstPage();
  screen->requestFirstPage();
  // Guarded gives 1, Unguarded gives 2. After the failure one more request goes through in each
  // case, giving 2 or 3.
  EXPECT_EQ(screen->firstPageRequests, GetParam().secondFirstPageSent ? 2 : 1);
  screen->records.firstPageFailed();
  screen->requestFirstPage();
  EXPECT_EQ(screen->firstPageRequests, GetParam().secondFirstPageSent ? 3 : 2) << "a failure frees the guard";
  // Page 1 of 4 holds 12 records, so a drag past the end has a page 2 to ask for.
  screen->records.firstPageArrived(page(12, QStringLiteral("r ")), 1, 4);

  dragPastTheEnd();
  ASSERT_EQ(screen->requestedPages, std::vector<long>{2});
  EXPECT_TRUE(screen->records.isLoadingNextPage());
  // The footer is still loading; a second ask while the reply is out sends nothing.
  screen->DragTableViewrequestNextPage(table(), 2);
  EXPECT_EQ(screen->requestedPages.size(), 1u);

  // Failing frees the list's guard but leaves the footer spinning, so the test ends it with
  // endPushRefresh before dragging again. The current page is still 1, so page 2 is asked for
  // again.
  screen->records.nextPageFailed();
  EXPECT_FALSE(screen->records.isLoadingNextPage());
  EXPECT_TRUE(table().refreshFooter()->isRefreshing()) << "a failure does not end the footer's loading";
  table().endPushRefresh();
  driver->settle();
  dragPastTheEnd();
  EXPECT_EQ(screen->requestedPages, (std::vector<long>{2, 2})) << "the same page is asked for again";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Guards,
    ::testing::Values(GuardCase{"Guarded", PagedRecordList<QString>::FirstPageGuard::Guarded, false},
                      GuardCase{"Unguarded", PagedRecordList<QString>::FirstPageGuard::Unguarded, true}),
    [](const auto& info) { return std::string(info.param.name); });

// firstPageArrived is taken here without a prior beginFirstPage. Page 1 of 1 removes the footer at
// once, and restart resets the table to page 0 with no rows and puts the footer back.
TEST_F(PagedRecordListTest, StartingOverEmptiesTheListAndBringsTheFooterBack) {
  screen->records.firstPageArrived(page(4, QStringLiteral("a ")), 1, 1);
  EXPECT_FALSE(hasFooter());
  screen->records.restart();
  EXPECT_TRUE(screen->records.isEmpty());
  EXPECT_EQ(table().curentPage(), 0);
  EXPECT_EQ(table().numberOfRows(0), 0);
  EXPECT_TRUE(hasFooter());
  screen->records.firstPageArrived(page(2, QStringLiteral("b ")), 1, 2);
  table().layoutIfNeeded();
  EXPECT_TRUE(driver->isShowing(QStringLiteral("b 1")));
}

// The table's only shared_ptr dies at the end of the block, and table() then returns null, so the
// list does not keep its table alive. Records still arrive without a table: 3 + 2 = 5.
TEST_F(PagedRecordListTest, RecordsAreKeptWhenTheTableHasGoneAndClearLetsItGo) {
  PagedRecordList<QString> list;
  {
    auto shortLived = std::make_shared<ProDragTableView>(kit::Rect(0, 0, 375, 600));
    list.attach(shortLived);
  }
  EXPECT_EQ(list.table(), nullptr);
  list.firstPageArrived(page(3, QStringLiteral("x ")), 1, 2);
  list.nextPageArrived(page(2, QStringLiteral("y ")), 2, 2);
  EXPECT_EQ(list.count(), 5);
  list.restart();
  EXPECT_TRUE(list.isEmpty());

  // clear detaches the list from the screen's table: it drops the table, unsets the table's data
  // source and removes the footer.
  screen->records.clear();
  EXPECT_EQ(screen->records.table(), nullptr);
  EXPECT_EQ(table().dataSource(), nullptr);
  EXPECT_FALSE(hasFooter());
}

}  // namespace

namespace {

// A list whose records do not start at the table's first row: a fixed first row above them, or a
// section of totals before theirs.
class PlacedRecordsScreen : public kit::ViewController,
                            public ProDragTableViewDataSource,
                            public ProDragTableViewDelegate {
public:
  // section is where the records live, and firstRow is the row in that section that holds record
  // 0.
  PlacedRecordsScreen(long section, long firstRow) : section(section), firstRow(firstRow) {}

  void viewDidLoad() override {
    table = std::make_shared<ProDragTableView>(view()->bounds());
    table->registerCell(QStringLiteral("row"), [] {
      return std::make_shared<kit::TableViewCell>(kit::TableViewCell::Style::Default, QStringLiteral("row"));
    });
    view()->addSubview(table);
    auto self = std::static_pointer_cast<PlacedRecordsScreen>(shared_from_this());
    table->setDragDataSource(self);
    table->setDragDelegate(self);
    // Passing section and firstRow places the list's row insertions after the rows above the
    // records.
    records.attach(table, section, firstRow);
  }
  // Sections 0 through section exist. Every section other than the records' section has one fixed
  // row.
  long numberOfSectionsInDragTableView(ProDragTableView&) override { return section + 1; }
  long DragTableViewnumberOfRowsInSection(ProDragTableView&, long s) override {
    // For example, with section 0, firstRow 1 and 5 records, section 0 has 6 rows.
    return s == section ? firstRow + records.count() : 1;
  }
  // Fixed 20-point rows keep the largest table, one fixed row plus 8 records (9 rows), at 180
  // points.
  double DragTableViewheightForRowAtIndexPath(ProDragTableView&, const kit::IndexPath&) override { return 20; }
  std::shared_ptr<kit::TableViewCell> DragTableViewcellForRowAtIndexPath(ProDragTableView& t,
                                                                         const kit::IndexPath& ip) override {
    auto cell = t.dequeueReusableCell(QStringLiteral("row"), ip);
    // Record rows are offset by firstRow. With firstRow 1, row 5 shows record 4.
    const bool record = ip.section == section && ip.row >= firstRow;
    cell->textLabel()->setText(record ? records.at(ip.row - firstRow) : QStringLiteral("fixed"));
    return cell;
  }

  long section;
  long firstRow;
  PagedRecordList<QString> records;
  std::shared_ptr<ProDragTableView> table;
};

class PlacedRecords : public flowtest::VirtualClockTest {};

// The three cases put the records below one fixed row, in section 1 after a one-row section, or at
// row 0 of section 0.
TEST_F(PlacedRecords, LaterPagesAreInsertedAfterTheRowsAboveTheRecords) {
  const struct {
    const char* what;
    long section;
    long firstRow;
  } cases[] = {{"a fixed first row", 0, 1}, {"a section of totals before", 1, 0}, {"records first", 0, 0}};
  for (const auto& c : cases) {
    // Each case gets its own driver and screen, so no state carries over between cases.
    kit::testing::Driver driver;
    auto screen = std::make_shared<PlacedRecordsScreen>(c.section, c.firstRow);
    driver.setRootViewController(screen);
    driver.idle();
    ASSERT_TRUE(screen->records.beginFirstPage());
    screen->records.firstPageArrived(page(5, QStringLiteral("a")), 1, 2);
    screen->table->layoutIfNeeded();
    // The last record of page 1 keeps its row (and its cell) when page 2 comes in below it.
    const kit::IndexPath lastOfPageOne(c.section, c.firstRow + 4);
    const auto before = screen->table->cellForRow(lastOfPageOne);
    ASSERT_NE(before, nullptr) << c.what;
    ASSERT_TRUE(screen->records.beginNextPage());
    screen->records.nextPageArrived(page(3, QStringLiteral("b")), 2, 2);
    screen->table->layoutIfNeeded();
    // 5 records plus 3 records plus the firstRow rows above them.
    EXPECT_EQ(screen->table->numberOfRows(c.section), c.firstRow + 8) << c.what;
    // The same cell object means the row was not reloaded.
    EXPECT_EQ(screen->table->cellForRow(lastOfPageOne), before) << c.what << ": only the new rows came in";
    // The first record of page 2 lands right after "a4", at row firstRow + 5.
    EXPECT_EQ(screen->table->cellForRow(kit::IndexPath(c.section, c.firstRow + 5))->textLabel()->text(),
              QStringLiteral("b0"))
        << c.what;
  }
}

}  // namespace
