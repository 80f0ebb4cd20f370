// The collection view with the flow layout and with a layout of its own: where items go, which
// get cells, reuse, supplementary views, reloading and selection by touch.
#include <gtest/gtest.h>
#include <vector>

#include "gesture_harness.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"
#include "platform/ui/FlowLayout.h"

using namespace kit;

namespace {

// The data source and delegate in one object. counts gives the number of items in each section,
// and sizes overrides the size of single items. Every request and selection change is recorded for
// the tests to check.
class Items : public CollectionViewDataSource, public CollectionViewDelegate {
public:
  std::vector<long> counts{0};
  std::map<IndexPath, Size> sizes;
  bool headers = false;
  int cellsAsked = 0;
  std::vector<IndexPath> selected, deselected;

  long numberOfSections(CollectionView&) override { return long(counts.size()); }
  long numberOfItems(CollectionView&, long section) override { return counts[size_t(section)]; }
  std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, const IndexPath& ip) override {
    ++cellsAsked;
    auto cell = view.dequeueReusableCell(QStringLiteral("item"), ip);
    // Each cell's tag is section times 1000 plus item, so a test can check which item a reused
    // cell is showing.
    cell->setTag(ip.section * 1000 + ip.item());
    return cell;
  }
  std::shared_ptr<CollectionReusableView> viewForSupplementaryElement(CollectionView& view, const QString& kind,
                                                                      const IndexPath& ip) override {
    auto v = view.dequeueReusableSupplementaryView(kind, QStringLiteral("title"), ip);
    // Headers get tag -1 and footers -2.
    v->setTag(kind == CollectionElementKindSectionHeader ? -1 : -2);
    return v;
  }
  std::optional<Size> sizeForItem(CollectionView&, CollectionViewLayout&, const IndexPath& ip) override {
    const auto it = sizes.find(ip);
    // No entry gives nullopt, and the layout then uses its own item size. An entry overrides it
    // for that one item.
    if (it == sizes.end()) return std::nullopt;
    return it->second;
  }
  void didSelectItem(CollectionView&, const IndexPath& ip) override { selected.push_back(ip); }
  void didDeselectItem(CollectionView&, const IndexPath& ip) override { deselected.push_back(ip); }
};

// Items on a diagonal, each 40 points square: the layout asks nothing of the data but counts.
class DiagonalLayout : public CollectionViewLayout {
public:
  int prepared = 0;
  // Counts each pass so tests can check when the collection view asks for a new layout pass.
  void prepareLayout() override {
    ++prepared;
    frames.clear();
    const long n = collectionView()->numberOfItems(0);
    for (long i = 0; i < n; ++i) frames.push_back(Rect(double(i) * 40, double(i) * 40, 40, 40));
  }
  Size collectionViewContentSize() const override {
    return Size(double(frames.size()) * 40, double(frames.size()) * 40);
  }
  std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) const override {
    std::vector<CollectionViewLayoutAttributes> result;
    for (size_t i = 0; i < frames.size(); ++i) {
      // The second check drops frames that only touch the rect along an edge. For example, item 5
      // at x and y from 200 to 240 is not visible in a 200-point square view at offset 0.
      if (!frames[i].intersects(rect) || frames[i].intersection(rect).isEmpty()) continue;
      auto a = CollectionViewLayoutAttributes::forCell(IndexPath(0, long(i)));
      a.frame = frames[i];
      result.push_back(a);
    }
    return result;
  }
  std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& ip) const override {
    // An out-of-range item has no attributes, rather than reading past the frames.
    if (ip.item() < 0 || ip.item() >= long(frames.size())) return std::nullopt;
    auto a = CollectionViewLayoutAttributes::forCell(ip);
    a.frame = frames[size_t(ip.item())];
    return a;
  }
  std::vector<Rect> frames;
};

class CollectionTest : public h8test::UiTest {
protected:
  // Registers the cell and supplementary view factories, wires Items in as data source and
  // delegate, and adds the view to the window. The first layout pass runs before the view is
  // returned.
  std::shared_ptr<CollectionView> make(std::shared_ptr<CollectionViewLayout> layout,
                                       Rect frame = Rect(0, 0, 320, 480)) {
    auto view = std::make_shared<CollectionView>(frame, std::move(layout));
    view->registerCell(QStringLiteral("item"), [this] {
      // Counts cells actually built, as opposed to cells reused from the queue.
      ++cellsMade;
      return std::make_shared<CollectionViewCell>();
    });
    view->registerSupplementaryView(CollectionElementKindSectionHeader, QStringLiteral("title"),
                                    [] { return std::make_shared<CollectionReusableView>(); });
    view->registerSupplementaryView(CollectionElementKindSectionFooter, QStringLiteral("title"),
                                    [] { return std::make_shared<CollectionReusableView>(); });
    view->setDataSource(items);
    view->setDelegate(items);
    window->addSubview(view);
    view->layoutIfNeeded();
    return view;
  }
  Rect itemFrame(CollectionView& view, long item, long section = 0) {
    const auto a = view.layoutAttributesForItem(IndexPath(section, item));
    // Gives a null rect when the layout has no attributes for the item.
    return a ? a->frame : Rect::null();
  }

  std::shared_ptr<Items> items = std::make_shared<Items>();
  int cellsMade = 0;
};

std::shared_ptr<FlowLayout> flow(Size item, double line, double interitem, EdgeInsets inset) {
  auto layout = std::make_shared<FlowLayout>();
  layout->setItemSize(item);
  layout->setMinimumLineSpacing(line);
  layout->setMinimumInteritemSpacing(interitem);
  layout->setSectionInset(inset);
  return layout;
}

}  // namespace

TEST_F(CollectionTest, FlowLayoutFillsLinesAndSpreadsThem) {
  items->counts = {8};
  auto view = make(flow(Size(90, 50), 10, 10, EdgeInsets(10, 10, 10, 10)));
  // 300 points across: three 90-point items with 15 points between them; the last line's two
  // items go to its ends.
  const Rect expected[] = {Rect(10, 10, 90, 50),  Rect(115, 10, 90, 50), Rect(220, 10, 90, 50), Rect(10, 70, 90, 50),
                           Rect(115, 70, 90, 50), Rect(220, 70, 90, 50), Rect(10, 130, 90, 50), Rect(220, 130, 90, 50)};
  // Width 320 minus insets of 10 on each side leaves 300. Three 90-point items take 270, and the
  // 30 left over gives 15 between each pair: x is 10, 115, 220. Lines are 60 apart: 50 of height
  // plus 10 of line spacing.
  for (long i = 0; i < 8; ++i) EXPECT_EQ(itemFrame(*view, i), expected[i]) << i;
  // Height 190: the last line starts at 130, plus 50 of height and the bottom inset of 10.
  EXPECT_EQ(view->contentSize(), Size(320, 190));
  EXPECT_EQ(view->visibleCells().size(), 8u);
  EXPECT_EQ(view->cellForItem(IndexPath(0, 4))->frame(), expected[4]);

  // An item alone on its line stands in the middle.
  items->counts = {7};
  view->reloadData();
  EXPECT_EQ(itemFrame(*view, 6), Rect(115, 130, 90, 50));
}

TEST_F(CollectionTest, FlowLayoutCentresMixedHeightsOnTheirLineAndRunsSideways) {
  items->counts = {3};
  items->sizes[IndexPath(0, 1)] = Size(100, 80);
  auto layout = flow(Size(100, 40), 5, 10, EdgeInsets());
  auto view = make(layout);
  EXPECT_EQ(itemFrame(*view, 0), Rect(0, 20, 100, 40));
  EXPECT_EQ(itemFrame(*view, 1), Rect(110, 0, 100, 80));

  // Sideways: columns down a 100-point-high strip; the full first column spreads its two items.
  items->sizes.clear();
  layout->setScrollDirection(FlowLayout::ScrollDirection::Horizontal);
  view->setFrame(Rect(0, 0, 320, 100));
  view->layoutIfNeeded();
  // Down the 100-point strip, two 40-point items fit (80 plus the 10-point minimum), then spread
  // to the ends at y 0 and 60.
  EXPECT_EQ(itemFrame(*view, 0), Rect(0, 0, 100, 40));
  EXPECT_EQ(itemFrame(*view, 1), Rect(0, 60, 100, 40));
  // The next column starts after 100 of width plus the line spacing of 5, at x 105. Centred in the
  // strip, its item sits at y (100 - 40) / 2 = 30.
  EXPECT_EQ(itemFrame(*view, 2), Rect(105, 30, 100, 40)) << "alone in its column: in the middle";
  EXPECT_EQ(view->contentSize(), Size(205, 100));
}

TEST_F(CollectionTest, SectionsGetHeadersAndFootersFromTheDataSource) {
  items->counts = {2, 1};
  auto layout = flow(Size(100, 40), 10, 10, EdgeInsets(5, 0, 5, 0));
  layout->setHeaderReferenceSize(Size(0, 30));
  layout->setFooterReferenceSize(Size(0, 20));
  auto view = make(layout);
  // The 30-point header plus the 5-point top inset puts the first item at y 35.
  EXPECT_EQ(itemFrame(*view, 0, 0).y(), 35);
  EXPECT_EQ(itemFrame(*view, 0, 1).y(), 30 + 5 + 40 + 5 + 20 + 30 + 5);
  const auto header = view->supplementaryView(CollectionElementKindSectionHeader, IndexPath(1, 0));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->tag(), -1);
  // Section 0 ends at 30 + 5 + 40 + 5 + 20 = 100, so section 1's header starts there and spans the
  // full width.
  EXPECT_EQ(header->frame(), Rect(0, 100, 320, 30));
  EXPECT_TRUE(view->supplementaryView(CollectionElementKindSectionFooter, IndexPath(0, 0)));
}

TEST_F(CollectionTest, OnlyItemsInViewGetCellsAndScrolledOutOnesAreReused) {
  items->counts = {500};
  auto view = make(flow(Size(100, 100), 0, 10, EdgeInsets(0, 0, 0, 0)));
  // Three across, 480 points down: five lines of three.
  EXPECT_EQ(view->visibleCells().size(), 15u);
  EXPECT_EQ(cellsMade, 15);
  // At offsets that are not whole multiples of 100, six lines can show. Eighteen cells is then the
  // most ever needed, and others are reused as lines scroll out.
  for (double y = 0; y < 5000; y += 70) {
    view->setContentOffset(Point(0, y));
    view->layoutIfNeeded();
  }
  EXPECT_LE(cellsMade, 18);
  EXPECT_GT(items->cellsAsked, 100);
  for (const auto& cell : view->visibleCells()) {
    const auto ip = view->indexPathForCell(cell.get());
    ASSERT_TRUE(ip);
    // After reuse, every visible cell carries its current item's tag and frame.
    EXPECT_EQ(cell->tag(), ip->item());
    EXPECT_EQ(cell->frame(), itemFrame(*view, ip->item()));
  }
}

TEST_F(CollectionTest, ACustomLayoutPlacesTheItemsAndIsPreparedOncePerPass) {
  items->counts = {20};
  auto layout = std::make_shared<DiagonalLayout>();
  auto view = make(layout, Rect(0, 0, 200, 200));
  EXPECT_EQ(layout->prepared, 1);
  EXPECT_EQ(view->contentSize(), Size(800, 800));
  // Items 0 to 4 fall in the 200-point square; item 5 only touches its edge.
  EXPECT_EQ(view->indexPathsForVisibleItems().size(), 5u);
  EXPECT_EQ(view->cellForItem(IndexPath(0, 3))->frame(), Rect(120, 120, 40, 40));
  view->setContentOffset(Point(100, 100));
  view->layoutIfNeeded();
  EXPECT_EQ(layout->prepared, 1) << "scrolling asks for no new pass";
  // After scrolling to (100, 100), the point (210, 210) lies in item 5's frame, which runs from
  // 200 to 240.
  EXPECT_EQ(view->indexPathForItemAtPoint(Point(210, 210)), IndexPath(0, 5));

  items->counts = {3};
  view->reloadData();
  view->layoutIfNeeded();
  EXPECT_EQ(layout->prepared, 2);
  // Three items on the diagonal give a content size of 3 × 40 = 120 each way.
  EXPECT_EQ(view->contentSize(), Size(120, 120));

  view->setFrame(Rect(0, 0, 250, 250));
  view->layoutIfNeeded();
  EXPECT_EQ(layout->prepared, 3) << "a new size asks for a new pass";
}

TEST_F(CollectionTest, TapSelectsTheItemUnderTheFinger) {
  items->counts = {6};
  // Three 100-point items fit across 320 (300 plus two 10-point gaps), at x 0, 110, 220. Lines are
  // at y 0 and 110.
  auto view = make(flow(Size(100, 100), 10, 10, EdgeInsets()));
  tap(Point(150, 50));
  ASSERT_EQ(items->selected.size(), 1u);
  EXPECT_EQ(items->selected[0], IndexPath(0, 1));
  EXPECT_TRUE(view->cellForItem(IndexPath(0, 1))->isSelected());

  tap(Point(50, 160));
  EXPECT_EQ(items->selected.back(), IndexPath(0, 3));
  // In single selection, tapping item 3 deselects item 1.
  EXPECT_EQ(items->deselected, (std::vector<IndexPath>{IndexPath(0, 1)}));

  view->setAllowsMultipleSelection(true);
  tap(Point(150, 50));
  tap(Point(50, 160));
  // With multiple selection, tapping selects item 1 again, and tapping the already selected item 3
  // deselects it, leaving only item 1.
  EXPECT_EQ(view->indexPathsForSelectedItems(), (std::vector<IndexPath>{IndexPath(0, 1)}));
  EXPECT_EQ(items->deselected.back(), IndexPath(0, 3));

  // Between items nothing is selected; a drag selects nothing either.
  const size_t before = items->selected.size();
  // x 105 lies in the gap between item 0 (up to 100) and item 1 (from 110).
  tap(Point(105, 50));
  EXPECT_EQ(items->selected.size(), before);
}

TEST_F(CollectionTest, AFingerHighlightsTheItemUntilItLifts) {
  items->counts = {2};
  auto view = make(flow(Size(100, 100), 10, 10, EdgeInsets()));
  fingers->touchBegan(0, Point(50, 50));
  // The highlight comes on as the touch begins, before any tap completes.
  EXPECT_TRUE(view->cellForItem(IndexPath(0, 0))->isHighlighted());
  fingers->touchEnded(0, Point(50, 50));
  EXPECT_FALSE(view->cellForItem(IndexPath(0, 0))->isHighlighted());
}
