// The grid collection layout: cell, header and footer frames for a pass, the rectangle, item and
// supplementary queries over them, and the layout driving a real collection view.

#include <gtest/gtest.h>

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "tests/support/VirtualClockTest.h"
#include "ui/DLCollectionViewGridLayout.h"

namespace {

// Items in section 0 and, to show they are ignored, in section 1.
class Items : public kit::CollectionViewDataSource {
public:
  // count_ items go to section 0; a positive otherSection adds a second section with that many
  // items, which the layout should ignore.
  explicit Items(long count, long otherSection = 0) : count_(count), other_(otherSection) {}
  long numberOfSections(kit::CollectionView&) override { return other_ > 0 ? 2 : 1; }
  // Any section other than 0 answers other_.
  long numberOfItems(kit::CollectionView&, long section) override { return section == 0 ? count_ : other_; }
  std::shared_ptr<kit::CollectionViewCell> cellForItem(kit::CollectionView& view, const kit::IndexPath& path) override {
    // Every cell comes from the "cell" identifier that Grid registers.
    return view.dequeueReusableCell(QStringLiteral("cell"), path);
  }

private:
  long count_;
  long other_;
};

// A layout, its data source and a collection view wired together. The layout is built by its
// member initializer before the constructor body passes it to the view.
struct Grid {
  std::shared_ptr<Items> items;
  std::shared_ptr<DLCollectionViewGridLayout> layout = std::make_shared<DLCollectionViewGridLayout>();
  std::shared_ptr<kit::CollectionView> view;

  // The view is 480 tall by default; only its width matters to the layout's frames.
  explicit Grid(long count, double width = 320, long otherSection = 0)
      : items(std::make_shared<Items>(count, otherSection)) {
    view = std::make_shared<kit::CollectionView>(kit::Rect(0, 0, width, 480), layout);
    view->registerCell(QStringLiteral("cell"), [] { return std::make_shared<kit::CollectionViewCell>(); });
    view->setDataSource(items);
  }
};

// Two cells per row on a 320-point view: the cell width is (320 - 2 * 10 - 6) / 2 = 147, and
// square cells make each row 147 tall.
void configureExample(DLCollectionViewGridLayout& layout) {
  layout.setNumberOfCellsPerRow(2);
  layout.setMarginSize(kit::Size(10, 8));
  layout.setPaddingSize(kit::Size(6, 4));
  layout.setHeaderSize(kit::Size(320, 40));
  layout.setFooterSize(kit::Size(320, 30));
  layout.setCalcCellHeight([](double width) { return width; });
}

TEST(GridLayout, PlacesCellsHeaderAndFooterForEachCase) {
  struct Case {
    const char* name;
    long items;
    long perRow;
    kit::Size margin, padding, header, footer;
    double width;
    std::vector<kit::Rect> cells;
    kit::Rect footerFrame;
    kit::Size content;
  };
  // For the first case: the header ends at 40 and the first row starts one margin height (8) below
  // it, at 48. The next rows start at 48 + 147 + 4 = 199 and 350, and the last row ends at 497.
  // The footer comes 8 lower at 505, and 505 + 30 = 535 is the content height. Columns sit at x 10
  // and 10 + 147 + 6 = 163.
  const Case cases[] = {
      {"five in rows of two",
       5,
       2,
       {10, 8},
       {6, 4},
       {320, 40},
       {320, 30},
       320,
       {{10, 48, 147, 147}, {163, 48, 147, 147}, {10, 199, 147, 147}, {163, 199, 147, 147}, {10, 350, 147, 147}},
       {0, 505, 320, 30},
       {320, 535}},
      {"no items: the footer sits one margin down",
       0,
       3,
       {5, 12},
       {2, 2},
       {320, 40},
       {320, 30},
       320,
       {},
       {0, 12, 320, 30},
       {320, 42}},
      {"a full last row starts no empty row",
       4,
       2,
       {0, 0},
       {0, 0},
       {0, 0},
       {0, 0},
       200,
       {{0, 0, 100, 100}, {100, 0, 100, 100}, {0, 100, 100, 100}, {100, 100, 100, 100}},
       {0, 200, 0, 0},
       {200, 200}},
      {"one a row is a column",
       3,
       1,
       {20, 0},
       {0, 10},
       {0, 0},
       {100, 20},
       140,
       {{20, 0, 100, 100}, {20, 110, 100, 100}, {20, 220, 100, 100}},
       {0, 320, 100, 20},
       {140, 340}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid grid(c.items, c.width);
    grid.layout->setNumberOfCellsPerRow(c.perRow);
    grid.layout->setMarginSize(c.margin);
    grid.layout->setPaddingSize(c.padding);
    grid.layout->setHeaderSize(c.header);
    grid.layout->setFooterSize(c.footer);
    grid.layout->setCalcCellHeight([](double width) { return width; });
    // A pass is run directly, without a reload, and reads the item count from the view's data
    // source.
    grid.layout->prepareLayout();
    for (size_t i = 0; i < c.cells.size(); ++i) {
      const auto cell = grid.layout->layoutAttributesForItemAtIndexPath(kit::IndexPath::forItem(long(i), 0));
      ASSERT_TRUE(cell.has_value()) << i;
      EXPECT_EQ(cell->frame, c.cells[i]) << i;
      EXPECT_EQ(cell->indexPath, kit::IndexPath::forItem(long(i), 0));
    }
    // An arbitrary index path (item 7, section 3) still finds the single footer, which shows the
    // path does not pick among footers.
    const auto footer = grid.layout->layoutAttributesForSupplementaryViewOfKind(kit::CollectionElementKindSectionFooter,
                                                                                kit::IndexPath::forItem(7, 3));
    ASSERT_TRUE(footer.has_value());
    EXPECT_EQ(footer->frame, c.footerFrame);
    // The content width equals the view's width (320, 320, 200 and 140 in the four cases); the
    // height ends at the footer's bottom.
    EXPECT_EQ(grid.layout->collectionViewContentSize(), c.content);
  }
}

TEST(GridLayout, AskesTheHeightOncePerPassWithTheCellWidth) {
  // Nine items still give one height request, so the height is computed once per pass, not once
  // per cell.
  Grid grid(9);
  configureExample(*grid.layout);
  std::vector<double> asked;
  grid.layout->setCalcCellHeight([&asked](double width) {
    asked.push_back(width);
    return 20.0;
  });
  grid.layout->prepareLayout();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_DOUBLE_EQ(asked.front(), 147);
  // A new pass starts from scratch: no attributes of the last one stay behind.
  grid.items = std::make_shared<Items>(1);
  grid.view->setDataSource(grid.items);
  grid.layout->prepareLayout();
  EXPECT_EQ(grid.layout->layoutAttribArray().size(), 3u);  // one cell, the header, the footer
}

TEST(GridLayout, ZeroSizedHeaderOrFooterIsLeftOutOfRectangleQueriesOnly) {
  struct Case {
    kit::Size header, footer;
    bool headerListed, footerListed;
  };
  const Case cases[] = {
      {{320, 40}, {320, 30}, true, true},
      {{0, 40}, {320, 0}, false, false},
      {{320, 0}, {320, 30}, false, true},
  };
  for (const Case& c : cases) {
    Grid grid(2);
    configureExample(*grid.layout);
    grid.layout->setHeaderSize(c.header);
    grid.layout->setFooterSize(c.footer);
    grid.layout->prepareLayout();
    // A rectangle large enough to meet every element, so only the zero-size rule can leave one
    // out.
    const auto all = grid.layout->layoutAttributesForElementsInRect(kit::Rect(-1000, -1000, 5000, 5000));
    int headers = 0, footers = 0;
    for (const auto& a : all) {
      headers += a.representedElementKind == kit::CollectionElementKindSectionHeader;
      footers += a.representedElementKind == kit::CollectionElementKindSectionFooter;
    }
    EXPECT_EQ(headers, c.headerListed ? 1 : 0);
    EXPECT_EQ(footers, c.footerListed ? 1 : 0);
    // The supplementary query answers in every case, with the stored frame.
    const auto header = grid.layout->layoutAttributesForSupplementaryViewOfKind(kit::CollectionElementKindSectionHeader,
                                                                                kit::IndexPath());
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->frame.size, c.header);
    // An unknown kind gets no attributes from either the supplementary or the decoration query.
    EXPECT_FALSE(grid.layout->layoutAttributesForSupplementaryViewOfKind(QStringLiteral("badge"), kit::IndexPath()));
    EXPECT_FALSE(grid.layout->layoutAttributesForDecorationViewOfKind(QStringLiteral("badge"), kit::IndexPath()));
  }
}

TEST(GridLayout, RectangleQueriesKeepStoredOrderAndOnlyWhatIntersects) {
  Grid grid(5);
  configureExample(*grid.layout);
  grid.layout->prepareLayout();
  // The band of the second row (y 199 to 346) meets cells 2 and 3 only.
  const auto band = grid.layout->layoutAttributesForElementsInRect(kit::Rect(0, 250, 320, 20));
  ASSERT_EQ(band.size(), 2u);
  EXPECT_EQ(band[0].indexPath.item(), 2);
  EXPECT_EQ(band[1].indexPath.item(), 3);
  // The margin between the header and the first row meets the header alone.
  const auto gap = grid.layout->layoutAttributesForElementsInRect(kit::Rect(0, 41, 320, 5));
  EXPECT_TRUE(gap.empty());
  // The header spans y 0 to 40 and the first row starts at 48, so the rectangle from 0 to 45 meets
  // only the header.
  const auto top = grid.layout->layoutAttributesForElementsInRect(kit::Rect(0, 0, 320, 45));
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].representedElementKind, kit::CollectionElementKindSectionHeader);
}

TEST(GridLayout, OnlySectionZeroIsLaidOutAndItemQueriesPastTheCellsFindNothing) {
  // Three items in section 0 and four in section 1; every attribute returned must belong to
  // section 0.
  Grid grid(3, 320, 4);
  configureExample(*grid.layout);
  grid.layout->prepareLayout();
  const auto all = grid.layout->layoutAttributesForElementsInRect(kit::Rect(0, 0, 320, 5000));
  for (const auto& a : all) EXPECT_EQ(a.indexPath.section, 0);
  // Entry 3 is the header: it is not a cell.
  EXPECT_FALSE(grid.layout->layoutAttributesForItemAtIndexPath(kit::IndexPath::forItem(3, 0)));
  // A negative item finds nothing, just as the header entry does.
  EXPECT_FALSE(grid.layout->layoutAttributesForItemAtIndexPath(kit::IndexPath::forItem(-1, 0)));
  // The section of the index path is ignored: item 1 of any section is entry 1.
  EXPECT_EQ(grid.layout->layoutAttributesForItemAtIndexPath(kit::IndexPath::forItem(1, 1))->frame,
            kit::Rect(163, 48, 147, 147));
}

class GridLayoutInView : public flowtest::VirtualClockTest {};

TEST_F(GridLayoutInView, TheCollectionViewShowsTheCellsWhereTheLayoutPutsThem) {
  Grid grid(5);
  configureExample(*grid.layout);
  // Reloading and laying out drives the layout through the view itself rather than by direct
  // calls.
  grid.view->reloadData();
  grid.view->layoutIfNeeded();
  // The same 320 by 535 that the direct pass gives with this configuration.
  EXPECT_EQ(grid.view->contentSize(), kit::Size(320, 535));
  const auto cell = grid.view->cellForItem(kit::IndexPath::forItem(4, 0));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->frame(), kit::Rect(10, 350, 147, 147));
  // (170, 210) lies in cell 3's frame, x 163 to 310 and y 199 to 346.
  EXPECT_EQ(grid.view->indexPathForItemAtPoint(kit::Point(170, 210)), kit::IndexPath::forItem(3, 0));
}

}  // namespace
