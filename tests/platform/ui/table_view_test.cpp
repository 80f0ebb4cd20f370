// The table view: cells only for the rows in view and their reuse, geometry of sections and
// rows, selection by touch, row insertion and deletion (valid and not), swipe to delete, and
// what it draws.
#include <gtest/gtest.h>

#include "gesture_harness.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableHeaderFooterView.h"
#include "table_harness.h"

using namespace kit;
using h8test::near;
using h8test::TableFixture;

namespace {

class TableTest : public h8test::UiTest {
protected:
  void show(TableFixture& f) {
    // Adding the table to the window and laying it out creates the cells before any test looks at
    // them.
    window->addSubview(f.table);
    f.table->layoutIfNeeded();
  }
};

}  // namespace

TEST_F(TableTest, MakesCellsOnlyForTheRowsInViewAndReusesThem) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(1000)};
  show(f);
  // 667 points of 44-point rows: rows 0 to 15.
  EXPECT_EQ(f.table->indexPathsForVisibleRows().size(), 16u);
  // One cell is made and one is asked for per visible row, with no spares.
  EXPECT_EQ(f.cellsMade, 16);
  EXPECT_EQ(f.table->cellRequestCount(), 16u);
  // 1000 rows × 44 = 44000.
  EXPECT_EQ(f.table->contentSize(), Size(375, 44000));
  EXPECT_EQ(f.visibleTexts().front(), QStringLiteral("row 0"));

  // Walk the whole list a little at a time: the pool keeps the cell count at a screenful.
  for (double y = 0; y <= 44000 - 667; y += 97) {
    f.table->setContentOffset(Point(0, y));
    f.table->layoutIfNeeded();
  }
  // The last offset, 44000 − 667 = 43333, puts row floor(43333 / 44) = 984 at the top and row 999
  // at the bottom.
  f.table->setContentOffset(Point(0, 44000 - 667));
  const QStringList texts = f.visibleTexts();
  EXPECT_EQ(texts.back(), QStringLiteral("row 999"));
  EXPECT_EQ(texts.front(), QStringLiteral("row 984"));
  // From a mid-row offset up to 17 rows can show at once, since 667 / 44 ≈ 15.2. The bound allows
  // that plus one more, not a cell per row walked past.
  EXPECT_LE(f.cellsMade, 18);
  // Cells in view and cells in the reuse pool together come to no more than the cells made, so no
  // cell is counted in both.
  EXPECT_LE(f.table->visibleCells().size() + f.table->reusableCellCount(), size_t(f.cellsMade));
  // Every cell in view sits at its row and says its row.
  for (const auto& ip : f.table->indexPathsForVisibleRows()) {
    const auto cell = f.table->cellForRow(ip);
    ASSERT_TRUE(cell);
    // Plain style with no headers puts row r at y 44r.
    EXPECT_EQ(cell->frame(), Rect(0, 44.0 * double(ip.row), 375, 44));
    EXPECT_EQ(cell->textLabel()->text(), QStringLiteral("row %1").arg(ip.row));
  }
}

TEST_F(TableTest, FlickThroughALongListShowsTheRightRowsWhereItStops) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(1000)};
  show(f);
  // A drag of 500 points upward in 0.1 s is fast enough that the table keeps moving after the
  // finger lifts.
  drag(Point(200, 600), Point(200, 100), 0.1, 10);
  // Six seconds lets the deceleration come to rest before the offset is read.
  advance(6);
  ASSERT_FALSE(f.table->isDecelerating());
  const double y = f.table->contentOffset().y;
  EXPECT_GT(y, 2000);
  const auto rows = f.table->indexPathsForVisibleRows();
  ASSERT_FALSE(rows.empty());
  // The first visible row is the one whose 44-point slot holds the offset.
  EXPECT_EQ(rows.front().row, long(std::floor(y / 44)));
  EXPECT_EQ(f.visibleTexts().front(), QStringLiteral("row %1").arg(rows.front().row));
  EXPECT_LE(f.cellsMade, 18);
}

TEST_F(TableTest, RowAndSectionGeometryFollowsHeightsAndTitles) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(3), h8test::ListSource::rows(2)};
  f.source->headerTitles = {QStringLiteral("第一组"), QStringLiteral("第二组")};
  f.source->heights[IndexPath(0, 1)] = 80;
  // The header is 10 wide, but the table stretches it to its own width, as the frame check below
  // shows.
  auto header = std::make_shared<View>(Rect(0, 0, 10, 100));
  f.table->setTableHeaderView(header);
  show(f);
  struct Case {
    IndexPath ip;
    Rect rect;
  };
  // Table header 100, section header 22, rows 44 / 80 / 44, then the next section.
  const Case cases[] = {
      {{0, 0}, Rect(0, 122, 375, 44)}, {{0, 1}, Rect(0, 166, 375, 80)}, {{0, 2}, Rect(0, 246, 375, 44)},
      {{1, 0}, Rect(0, 312, 375, 44)}, {{1, 1}, Rect(0, 356, 375, 44)},
  };
  for (const auto& c : cases) EXPECT_EQ(f.table->rectForRow(c.ip), c.rect) << c.ip.section << "/" << c.ip.row;
  // Section 1's header begins where section 0's last row ends: 246 + 44 = 290.
  EXPECT_EQ(f.table->rectForHeader(1), Rect(0, 290, 375, 22));
  // A section's rect includes its header: 22 + 44 + 80 + 44 = 190, starting below the 100-point
  // table header.
  EXPECT_EQ(f.table->rectForSection(0), Rect(0, 100, 375, 190));
  EXPECT_EQ(header->frame(), Rect(0, 0, 375, 100));
  EXPECT_EQ(f.table->contentSize().height, 400);
  // y 200 lies in row 1's span, 166 to 246.
  EXPECT_EQ(f.table->indexPathForRowAtPoint(Point(10, 200)), IndexPath(0, 1));
  // y 300 lies in section 1's header, 290 to 312.
  EXPECT_EQ(f.table->indexPathForRowAtPoint(Point(10, 300)), std::nullopt) << "a header is no row";
  auto title = std::dynamic_pointer_cast<TableHeaderFooterView>(f.table->headerViewForSection(1));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->textLabel()->text(), QStringLiteral("第二组"));
}

TEST_F(TableTest, PlainSectionHeadersStayOnTopWhileTheirSectionScrollsUnder) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(30), h8test::ListSource::rows(30)};
  f.source->headerTitles = {QStringLiteral("A"), QStringLiteral("B")};
  show(f);
  f.table->setContentOffset(Point(0, 500));
  f.table->layoutIfNeeded();
  // At offset 500 section 0's header is pinned to the top of the visible area.
  EXPECT_EQ(f.table->headerViewForSection(0)->frame().y(), 500);
  // Near the end of section 0 its header is pushed up by section 1's.
  const double sectionEnd = f.table->rectForSection(0).maxY();
  f.table->setContentOffset(Point(0, sectionEnd - 10));
  f.table->layoutIfNeeded();
  EXPECT_EQ(f.table->headerViewForSection(0)->frame().maxY(), sectionEnd);
}

TEST_F(TableTest, SectionHeaderViewsComeFromTheDelegateAtTheirHeight) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(2), h8test::ListSource::rows(2)};
  // Explicit header heights replace the default 22.
  f.source->headerHeights = {{0, 26}, {1, 30}};
  int made = 0;
  f.source->headerView = [&](long section) {
    ++made;
    auto view = std::make_shared<View>();
    view->setTag(100 + section);
    return view;
  };
  show(f);
  const auto header = f.table->headerViewForSection(1);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->tag(), 101);
  // Section 1's header sits below section 0's 26-point header and two 44-point rows: 26 + 88 =
  // 114.
  EXPECT_EQ(header->frame(), Rect(0, 26 + 88, 375, 30));
  EXPECT_EQ(f.table->rectForRow(IndexPath(1, 0)).y(), 26 + 88 + 30);
  f.table->setContentOffset(Point(0, 1));
  f.table->layoutIfNeeded();
  EXPECT_EQ(made, 2) << "a header in view is asked for once, not every frame";

  // Reloading asks again and clears the selection.
  f.table->selectRow(IndexPath(0, 1), false, TableView::ScrollPosition::None);
  f.table->reloadData();
  f.table->layoutIfNeeded();
  // The reload asks for both headers again, which brings the count from 2 to 4.
  EXPECT_EQ(made, 4);
  EXPECT_EQ(f.table->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(TableTest, GroupedStyleGivesEverySectionItsHeaderAndFooterRoom) {
  TableFixture f(TableView::Style::Grouped);
  f.source->sections = {h8test::ListSource::rows(2), h8test::ListSource::rows(2)};
  show(f);
  // Without delegate heights, grouped style gives headers 28 and footers 18.
  EXPECT_EQ(f.table->rectForHeader(0).height(), 28);
  EXPECT_EQ(f.table->rectForFooter(0).height(), 18);
  // Section 1's first row comes after header 28, two rows (88), footer 18 and the next header 28,
  // which is 162.
  EXPECT_EQ(f.table->rectForRow(IndexPath(1, 0)).y(), 28 + 88 + 18 + 28);
  EXPECT_NE(f.table->backgroundColor(), Color::whiteColor());
}

TEST_F(TableTest, TapSelectsTheRowUnderTheFingerAndReportsIt) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(20)};
  show(f);
  // y 152 lies in row 3, 132 to 176.
  tap(Point(100, 44 * 3 + 20));
  ASSERT_EQ(f.source->selectedRows.size(), 1u);
  EXPECT_EQ(f.source->selectedRows[0], IndexPath(0, 3));
  EXPECT_TRUE(f.table->cellForRow(IndexPath(0, 3))->isSelected());
  EXPECT_EQ(f.table->indexPathForSelectedRow(), IndexPath(0, 3));

  // Tapping another row deselects the first and reports both changes.
  tap(Point(100, 44 * 5 + 20));
  EXPECT_EQ(f.source->selectedRows.back(), IndexPath(0, 5));
  ASSERT_EQ(f.source->deselectedRows.size(), 1u);
  EXPECT_EQ(f.source->deselectedRows[0], IndexPath(0, 3));
  EXPECT_FALSE(f.table->cellForRow(IndexPath(0, 3))->isSelected());

  f.table->deselectRow(IndexPath(0, 5), true);
  EXPECT_EQ(f.table->indexPathForSelectedRow(), std::nullopt);
  EXPECT_EQ(f.source->deselectedRows.size(), 1u) << "deselecting in code tells no one";
}

TEST_F(TableTest, SelectionCanBeRedirectedRefusedOrSwitchedOff) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(20)};
  show(f);
  // A tap on row 0 is turned into a selection of row 7.
  f.source->redirectSelection = [](const IndexPath&) { return std::optional<IndexPath>(IndexPath(0, 7)); };
  tap(Point(100, 20));
  ASSERT_EQ(f.source->selectedRows.size(), 1u);
  EXPECT_EQ(f.source->selectedRows[0], IndexPath(0, 7));

  f.source->redirectSelection = [](const IndexPath&) { return std::optional<IndexPath>(); };
  // nullopt refuses the selection, so nothing is recorded.
  tap(Point(100, 64));
  EXPECT_EQ(f.source->selectedRows.size(), 1u);

  f.source->redirectSelection = nullptr;
  // With selection switched off, taps select nothing even without a redirect.
  f.table->setAllowsSelection(false);
  tap(Point(100, 64));
  EXPECT_EQ(f.source->selectedRows.size(), 1u);
}

TEST_F(TableTest, DraggingOverARowScrollsWithoutSelecting) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(100)};
  show(f);
  // The touch lands in row 6 (264 to 308), which highlights at once.
  fingers->touchBegan(0, Point(100, 300));
  EXPECT_TRUE(f.table->cellForRow(IndexPath(0, 6))->isHighlighted());
  // Five moves of 30 points, 0.05 s apart, take the finger 150 points up; that counts as a scroll,
  // which drops the highlight.
  for (int i = 1; i <= 5; ++i) {
    advance(0.05);
    fingers->touchMoved(0, Point(100, 300 - 30 * i));
  }
  EXPECT_FALSE(f.table->cellForRow(IndexPath(0, 6))->isHighlighted());
  fingers->touchEnded(0, Point(100, 150));
  // The wait lets the scroll decelerate and stop before the checks.
  advance(3);
  EXPECT_TRUE(f.source->selectedRows.empty());
  EXPECT_GT(f.table->contentOffset().y, 100);
}

TEST_F(TableTest, InsertingAPageOfRowsKeepsThePlaceAndFadesTheNewRowsIn) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(10)};
  show(f);
  // 10 rows × 44 = 440.
  EXPECT_EQ(f.table->contentSize().height, 440);
  const auto firstCell = f.table->cellForRow(IndexPath(0, 0));
  // The request count is saved so that only the cells asked for by the insertion are counted
  // below.
  const size_t asked = f.table->cellRequestCount();

  f.source->sections[0] << h8test::ListSource::rows(10, QStringLiteral("page 2 row "));
  std::vector<IndexPath> page;
  for (long r = 10; r < 20; ++r) page.emplace_back(0, r);
  f.table->insertRows(page, TableView::RowAnimation::Fade);
  EXPECT_EQ(f.table->numberOfRows(0), 20);
  EXPECT_EQ(f.table->contentSize().height, 880);
  // The offset stays at 0, so the user's place in the list does not move.
  EXPECT_EQ(f.table->contentOffset().y, 0);
  EXPECT_EQ(f.table->cellForRow(IndexPath(0, 0)), firstCell) << "rows in view stay as they were";
  // Rows 10 to 15 are in view (440 to 704): they come in faded out and fade in.
  const auto incoming = f.table->cellForRow(IndexPath(0, 12));
  ASSERT_TRUE(incoming);
  EXPECT_EQ(incoming->textLabel()->text(), QStringLiteral("page 2 row 2"));
  // The new cell starts almost transparent, is part way in after 0.15 s and fully opaque by 0.35
  // s.
  EXPECT_LT(incoming->alpha(), 0.1);
  advance(0.15);
  EXPECT_GT(incoming->alpha(), 0.1);
  EXPECT_LT(incoming->alpha(), 0.9);
  advance(0.2);
  EXPECT_EQ(incoming->alpha(), 1);
  // Only rows 10 to 15 reach into the 667-point view (row 15 spans 660 to 704), so six cells are
  // asked for; rows 16 to 19 wait until they scroll in.
  EXPECT_EQ(f.table->cellRequestCount(), asked + 6);

  // 880 − 667 = 213 scrolls to the end of the list.
  f.table->setContentOffset(Point(0, 880 - 667));
  EXPECT_EQ(f.visibleTexts().back(), QStringLiteral("page 2 row 9"));
}

TEST_F(TableTest, InsertingAboveSlidesTheRowsInViewDown) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(5)};
  show(f);
  const auto old0 = f.table->cellForRow(IndexPath(0, 0));
  f.source->sections[0].insert(0, QStringLiteral("new top"));
  // The existing cell keeps its identity and is moved to index 1; the Top animation slides it from
  // its old place.
  f.table->insertRows({IndexPath(0, 0)}, TableView::RowAnimation::Top);
  EXPECT_EQ(f.table->cellForRow(IndexPath(0, 1)), old0);
  EXPECT_EQ(old0->frame().y(), 0) << "starts from where it was";
  advance(0.4);
  // After the animation the old first row sits one row lower, at 44.
  EXPECT_EQ(old0->frame(), Rect(0, 44, 375, 44));
  EXPECT_EQ(f.table->cellForRow(IndexPath(0, 0))->textLabel()->text(), QStringLiteral("new top"));
  EXPECT_EQ(f.table->cellForRow(IndexPath(0, 0))->frame(), Rect(0, 0, 375, 44));
}

TEST_F(TableTest, AChangeThatDoesNotMatchTheDataSourceReloadsInsteadOfBreaking) {
  struct Case {
    const char* name;
    std::function<void(TableFixture&)> change;
    long rowsAfter;
  };
  // Each change disagrees with the model, and the table ends with the model's row count: 5 when no
  // rows were added, 4 after the model lost one, 6 and 7 after the model gained one or two.
  const Case cases[] = {
      {"insert without new rows in the data",
       [](TableFixture& f) { f.table->insertRows({IndexPath(0, 5)}, TableView::RowAnimation::Fade); }, 5},
      {"delete of a row past the end",
       [](TableFixture& f) {
         f.source->sections[0].removeLast();
         f.table->deleteRows({IndexPath(0, 9)}, TableView::RowAnimation::Fade);
       },
       4},
      {"insert into a section that does not exist",
       [](TableFixture& f) {
         f.source->sections[0] << "x";
         f.table->insertRows({IndexPath(3, 0)}, TableView::RowAnimation::Fade);
       },
       6},
      {"the same row twice",
       [](TableFixture& f) {
         f.source->sections[0] << "x"
                               << "y";
         f.table->insertRows({IndexPath(0, 5), IndexPath(0, 5)}, TableView::RowAnimation::None);
       },
       7},
  };
  for (const auto& c : cases) {
    TableFixture f;
    f.source->sections = {h8test::ListSource::rows(5)};
    show(f);
    c.change(f);
    EXPECT_EQ(f.table->numberOfRows(0), c.rowsAfter) << c.name;
    // Seven rows or fewer all fit in 667 points, so every row must also have a cell in view.
    EXPECT_EQ(long(f.visibleTexts().size()), c.rowsAfter) << c.name;
    // Each case removes its table so the next one works in an empty window.
    f.table->removeFromSuperview();
  }
}

TEST_F(TableTest, DeletedRowFadesOutAndTheRowsBelowMoveUp) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(5)};
  show(f);
  const auto doomed = f.table->cellForRow(IndexPath(0, 1));
  const auto below = f.table->cellForRow(IndexPath(0, 2));
  f.source->sections[0].removeAt(1);
  f.table->deleteRows({IndexPath(0, 1)}, TableView::RowAnimation::Fade);
  // The row below takes index 1 at once, even while the deleted cell is still on screen.
  EXPECT_EQ(f.table->cellForRow(IndexPath(0, 1)), below);
  EXPECT_EQ(doomed->superview(), f.table) << "still fading out";
  advance(0.4);
  EXPECT_EQ(doomed->superview(), nullptr);
  // Once the fade ends, the row below has moved up to y 44.
  EXPECT_EQ(below->frame().y(), 44);
  EXPECT_EQ(f.visibleTexts(), (QStringList{"row 0", "row 2", "row 3", "row 4"}));
  // The deleted cell goes back to the reuse pool.
  EXPECT_GE(f.table->reusableCellCount(), 1u);
}

// A reload that leaves less content than the table had scrolled past shows the end of what is
// left, never an empty stretch; a shorter list than the view goes back to the top.
TEST_F(TableTest, AReloadThatShortensTheListBringsItsEndIntoView) {
  struct Case {
    const char* name;
    int rowsAfter;
    double offsetAfter;
  };
  const Case cases[] = {
      {"still longer than the view", 20, 20 * 44 - 667},
      {"shorter than the view", 5, 0},
      {"empty", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableFixture f;
    f.source->sections = {h8test::ListSource::rows(100)};
    show(f);
    // The maximum offset for 100 rows is 4400 − 667 = 3733.
    f.table->setContentOffset(f.table->maximumContentOffset());
    f.table->layoutIfNeeded();
    ASSERT_EQ(f.visibleTexts().back(), QStringLiteral("row 99"));
    f.source->sections = {h8test::ListSource::rows(c.rowsAfter)};
    f.table->reloadData();
    f.table->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(f.table->contentOffset().y, c.offsetAfter);
    const QStringList shown = f.visibleTexts();
    // Sixteen rows is a screenful here. For 20 rows at offset 213, rows 4 to 19 show, which is 16.
    EXPECT_EQ(shown.size(), std::min(c.rowsAfter, 16));
    if (c.rowsAfter > 0 && !shown.isEmpty()) EXPECT_EQ(shown.back(), QStringLiteral("row %1").arg(c.rowsAfter - 1));
  }
  // Within the new content the offset stays where it was.
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(100)};
  show(f);
  // Offset 440 still lies within the 90-row list (whose maximum is 3960 − 667 = 3293), so it is
  // kept.
  f.table->setContentOffset(Point(0, 440));
  f.source->sections = {h8test::ListSource::rows(90)};
  f.table->reloadData();
  EXPECT_DOUBLE_EQ(f.table->contentOffset().y, 440);
}

TEST_F(TableTest, ReloadingARowAsksForItAgain) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(5)};
  show(f);
  f.source->sections[0][2] = QStringLiteral("changed");
  f.table->reloadRows({IndexPath(0, 2)}, TableView::RowAnimation::None);
  EXPECT_EQ(f.table->cellForRow(IndexPath(0, 2))->textLabel()->text(), QStringLiteral("changed"));
  EXPECT_EQ(f.visibleTexts().size(), 5);
}

TEST_F(TableTest, SwipeLeftOnAnEditableRowUncoversDeleteWhichReportsTheRow) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(8)};
  // Every row except row 5 can be edited.
  f.source->editable = [](const IndexPath& ip) { return ip.row != 5; };
  show(f);

  // A row that cannot be edited does not open.
  drag(Point(300, 44 * 5 + 20), Point(150, 44 * 5 + 22), 0.15, 6);
  EXPECT_EQ(f.table->rowShowingDeleteConfirmation(), std::nullopt);

  drag(Point(300, 44 * 3 + 20), Point(150, 44 * 3 + 22), 0.15, 6);
  EXPECT_EQ(f.table->rowShowingDeleteConfirmation(), IndexPath(0, 3));
  advance(0.3);
  const auto cell = f.table->cellForRow(IndexPath(0, 3));
  const auto button = cell->deleteConfirmationButton();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->currentTitle(), QStringLiteral("删除"));
  // The content view slides left by exactly the button's width.
  EXPECT_TRUE(near(cell->contentView()->frame().x(), -button->frame().width(), 0.01));
  EXPECT_TRUE(f.source->selectedRows.empty());

  const Rect inWindow = button->convertRect(button->bounds(), nullptr);
  // The button's centre is tapped in window coordinates, which commits row 3 instead of selecting
  // it.
  tap(inWindow.center());
  ASSERT_EQ(f.source->committedRows.size(), 1u);
  EXPECT_EQ(f.source->committedRows[0], IndexPath(0, 3));
  // The source removes the row from its model on commit, so after the animation 7 rows remain.
  advance(0.4);
  EXPECT_EQ(f.table->numberOfRows(0), 7);
  EXPECT_EQ(f.visibleTexts(), (QStringList{"row 0", "row 1", "row 2", "row 4", "row 5", "row 6", "row 7"}));
  EXPECT_EQ(f.table->rowShowingDeleteConfirmation(), std::nullopt);
}

TEST_F(TableTest, ASlowDragOpensTheRowAsItFollows) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(8)};
  f.source->editable = [](const IndexPath&) { return true; };
  show(f);
  const double y = 44 * 2 + 20;
  // A mouse held down and moved slowly (60 points in a second and a half): the row follows it.
  drag(Point(300, y), Point(240, y), 1.5, 30, false);
  const auto cell = f.table->cellForRow(IndexPath(0, 2));
  ASSERT_TRUE(cell && cell->deleteConfirmationButton());
  EXPECT_EQ(f.table->rowShowingDeleteConfirmation(), IndexPath(0, 2));
  // During the drag the swipe offset follows the pointer's 60 points one to one.
  EXPECT_TRUE(near(cell->swipeOffset(), 60, 0.01)) << "as far as the mouse moved";
  advance(0.5);
  fingers->touchEnded(0, Point(240, y));
  // Pending events are processed before time moves on, so the release is handled before the
  // settling animation runs.
  kit::RunLoop::main().runUntilIdle();
  advance(0.3);
  const auto button = cell->deleteConfirmationButton();
  ASSERT_TRUE(button);
  const double width = button->bounds().width();
  // Because 60 is more than half the button, the button must be narrower than 120.
  EXPECT_EQ(cell->swipeOffset(), width) << "let go past half the button: it opens";
  EXPECT_TRUE(near(cell->contentView()->frame().x(), -width, 0.01));
  const Rect inWindow = button->convertRect(button->bounds(), nullptr);
  // When open, the button's right edge meets the window's edge at 375.
  EXPECT_TRUE(near(inWindow.maxX(), 375, 0.01));
  // The hit test must land on the button itself, not on the cell behind it, for the tap to commit.
  EXPECT_EQ(window->hitTest(inWindow.center()).get(), button.get());
  tap(inWindow.center());
  ASSERT_EQ(f.source->committedRows.size(), 1u);
  EXPECT_EQ(f.source->committedRows[0], IndexPath(0, 2));
}

TEST_F(TableTest, ARowLetGoBeforeHalfTheButtonClosesAndAVerticalDragScrolls) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(40)};
  f.source->editable = [](const IndexPath&) { return true; };
  show(f);
  const double y = 44 * 2 + 20;
  // A 30-point drag over a full second is slow and short of half the button, so the row closes
  // again.
  drag(Point(300, y), Point(270, y), 1.0, 20);
  advance(0.5);
  EXPECT_EQ(f.table->rowShowingDeleteConfirmation(), std::nullopt);
  const auto cell = f.table->cellForRow(IndexPath(0, 2));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->swipeOffset(), 0);
  EXPECT_EQ(cell->deleteConfirmationButton(), nullptr);
  EXPECT_EQ(cell->contentView()->frame().x(), 0);
  // A flick opens however short it is.
  drag(Point(300, y), Point(260, y), 0.05, 4);
  advance(0.5);
  EXPECT_EQ(f.table->rowShowingDeleteConfirmation(), IndexPath(0, 2));
  // The button is hidden unanimated so the vertical drag starts from a closed row.
  f.table->hideDeleteConfirmation(false);
  // Mostly downwards: the list scrolls, no row opens.
  drag(Point(300, 400), Point(280, 200), 0.5, 10);
  advance(1);
  EXPECT_EQ(f.table->rowShowingDeleteConfirmation(), std::nullopt);
  EXPECT_GT(f.table->contentOffset().y, 100);
}

TEST_F(TableTest, OpeningAnotherRowClosesTheOpenOneAllTheWay) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(8)};
  f.source->editable = [](const IndexPath&) { return true; };
  show(f);
  // This open is animated, so the wait lets it finish before the button is checked.
  ASSERT_TRUE(f.table->showDeleteConfirmation(IndexPath(0, 1), true));
  advance(0.3);
  const auto first = f.table->cellForRow(IndexPath(0, 1));
  ASSERT_TRUE(first->deleteConfirmationButton());
  // A quick drag on another row: the first row closes while the second opens.
  drag(Point(300, 44 * 4 + 20), Point(200, 44 * 4 + 20), 0.1, 5);
  advance(0.5);
  EXPECT_EQ(f.table->rowShowingDeleteConfirmation(), IndexPath(0, 4));
  EXPECT_EQ(first->swipeOffset(), 0);
  EXPECT_EQ(first->deleteConfirmationButton(), nullptr);
  EXPECT_EQ(first->contentView()->frame().x(), 0);
}

TEST_F(TableTest, ATapElsewhereClosesTheDeleteButtonWithoutSelecting) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(8)};
  f.source->editable = [](const IndexPath&) { return true; };
  show(f);
  ASSERT_TRUE(f.table->showDeleteConfirmation(IndexPath(0, 2), false));
  // The tap at y 274 lies in row 6; it only closes row 2's button and reports no selection.
  tap(Point(100, 44 * 6 + 10));
  advance(0.5);
  EXPECT_EQ(f.table->rowShowingDeleteConfirmation(), std::nullopt);
  EXPECT_TRUE(f.source->selectedRows.empty());
  EXPECT_TRUE(f.source->committedRows.empty());
  EXPECT_EQ(f.table->cellForRow(IndexPath(0, 2))->contentView()->frame().x(), 0);
}

TEST_F(TableTest, MissingCellsAndAGoneDataSourceLeaveAnEmptyButWholeTable) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(3)};
  // The "row" factory is cleared before the first layout.
  f.table->registerCell(QStringLiteral("row"), nullptr);
  show(f);
  EXPECT_EQ(f.table->visibleCells().size(), 3u) << "an unregistered identifier still gives cells";

  // Once the fixture's pointer is dropped, the test expects no sections at all, so the table must
  // not be keeping the source alive by itself.
  f.source.reset();
  f.table->reloadData();
  EXPECT_EQ(f.table->numberOfSections(), 0);
  EXPECT_TRUE(f.table->visibleCells().empty());
}

TEST_F(TableTest, ShortPlainListDrawsSeparatorsDownToTheBottomUnlessAFooterIsSet) {
  TableFixture f;
  f.source->sections = {h8test::ListSource::rows(3)};
  show(f);
  // Samples picture pixel x 400, the middle of the width at 2x, and counts mid-grey between 150
  // and 240 as a line.
  auto lineAt = [](const QImage& image, int y) {
    // Separator rows are grey across the middle of the width.
    return qGray(image.pixel(400, y)) < 240 && qGray(image.pixel(400, y)) > 150;
  };
  // The 6th row's separator at 6 x 44 - 0.5 points: pixels 527.
  QImage image = render("table_fillers");
  // Row 0's separator, at 44 points, falls on picture pixel 87.
  EXPECT_TRUE(lineAt(image, 44 * 2 - 1));
  EXPECT_TRUE(lineAt(image, 44 * 2 * 6 - 1)) << "a filler separator below the last row";
  // Once a footer view is set, filler separators are no longer drawn below the last row.
  f.table->setTableFooterView(std::make_shared<View>());
  // The picture is taken again with the footer in place.
  image = render();
  EXPECT_TRUE(lineAt(image, 44 * 2 - 1));
  EXPECT_FALSE(lineAt(image, 44 * 2 * 6 - 1));
}
