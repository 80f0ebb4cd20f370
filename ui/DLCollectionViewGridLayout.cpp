/*
 * Lays out one section as a grid of equal cells, a fixed number per row, with an optional header
 * above the cells and an optional footer below them. `prepareLayout` computes every frame and
 * stores it. The other methods only read that stored list, with the cells first in item order and
 * then the header and footer when they have a size. The cell height comes from a callback that is
 * given the computed cell width.
 */
#include "ui/DLCollectionViewGridLayout.h"

#include "Categories/UIView_Common.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewDataSource.h"

void DLCollectionViewGridLayout::prepareLayout() {
  auto* view = collectionView();
  long n = 0;
  if (view) {
    // With no collection view or no data source, the count stays 0 and only the header and footer
    // are laid out.
    if (auto source = view->dataSource()) n = source->numberOfItems(*view, 0);
  }
  layoutAttribArray_.clear();
  // Room for every cell plus the header and footer.
  layoutAttribArray_.reserve(size_t(std::max(0L, n)) + 2);

  // A row count below 1 is outside what the layout supports; one cell a row keeps it finite.
  const long perRow = numberOfCellsPerRow_ < 1 ? 1 : numberOfCellsPerRow_;
  const double viewWidth = view ? view->frame().width() : 0;
  // For example, with a view width of 320, a margin width of 10, a padding width of 5 and 3 cells
  // a row: (320 − 20 − 10) / 3 ≈ 96.7 points per cell.
  const double w = (viewWidth - 2 * marginSize_.width - paddingSize_.width * double(perRow - 1)) / double(perRow);
  // Without a height callback, the cells have zero height.
  const double h = calcCellHeight_ ? calcCellHeight_(w) : 0;

  double x = marginSize_.width;
  double y = headerSize_.height + marginSize_.height;
  double lastBottom = -1;
  for (long i = 0; i < n; ++i) {
    auto cell = kit::CollectionViewLayoutAttributes::forCell(kit::IndexPath::forItem(i, 0));
    cell.frame = kit::Rect(x, y, w, h);
    lastBottom = y + h;
    layoutAttribArray_.push_back(cell);
    x += w + paddingSize_.width;
    // After every perRow-th cell, x goes back to the left margin and y moves down one row plus the
    // padding.
    if ((i + 1) % perRow == 0) {
      x = marginSize_.width;
      y += h + paddingSize_.height;
    }
  }

  headerAttrib_ = kit::CollectionViewLayoutAttributes::forSupplementaryView(kit::CollectionElementKindSectionHeader,
                                                                            kit::IndexPath::forItem(0, 0));
  headerAttrib_.frame = kit::Rect(0, 0, headerSize_.width, headerSize_.height);
  // The header is always stored for the supplementary query, but it joins the list, and so the
  // rect query, only when both its sides are positive.
  if (headerSize_.width > 0 && headerSize_.height > 0) layoutAttribArray_.push_back(headerAttrib_);

  // The footer goes one margin below the last cell. With no cells, it goes one margin below the
  // top.
  const double footerY = (n > 0 ? lastBottom : 0) + marginSize_.height;
  footerAttrib_ = kit::CollectionViewLayoutAttributes::forSupplementaryView(kit::CollectionElementKindSectionFooter,
                                                                            kit::IndexPath::forItem(0, 0));
  footerAttrib_.frame = kit::Rect(0, footerY, footerSize_.width, footerSize_.height);
  if (footerSize_.width > 0 && footerSize_.height > 0) layoutAttribArray_.push_back(footerAttrib_);

  contentSize_ = kit::Size(view ? UIView_Common::width(*view) : 0, footerY + footerSize_.height);
}

std::vector<kit::CollectionViewLayoutAttributes> DLCollectionViewGridLayout::layoutAttributesForElementsInRect(
    const kit::Rect& rect) const {
  std::vector<kit::CollectionViewLayoutAttributes> found;
  for (const auto& attributes : layoutAttribArray_) {
    // A linear scan over every stored entry; there is no spatial index.
    if (attributes.frame.intersects(rect)) found.push_back(attributes);
  }
  return found;
}

std::optional<kit::CollectionViewLayoutAttributes> DLCollectionViewGridLayout::layoutAttributesForItemAtIndexPath(
    const kit::IndexPath& indexPath) const {
  // The cells lead the list; an index past them (or a header or footer entry) is no cell.
  const long item = indexPath.item();
  // This works because the cells were pushed first in item order, so item i sits at position i.
  // The section is not checked.
  if (item < 0 || size_t(item) >= layoutAttribArray_.size()) return std::nullopt;
  const auto& attributes = layoutAttribArray_[size_t(item)];
  if (attributes.representedElementCategory != kit::CollectionViewLayoutAttributes::Category::Cell) return std::nullopt;
  return attributes;
}

std::optional<kit::CollectionViewLayoutAttributes>
DLCollectionViewGridLayout::layoutAttributesForSupplementaryViewOfKind(const QString& kind,
                                                                       const kit::IndexPath&) const {
  // Returns the stored attributes even when the header or footer has a zero size and was left out
  // of the list.
  if (kind == kit::CollectionElementKindSectionHeader) return headerAttrib_;
  if (kind == kit::CollectionElementKindSectionFooter) return footerAttrib_;
  return std::nullopt;
}
