/*
 * Shows a collection by asking a layout where each item and supplementary view goes, and a data
 * source for the views themselves. Only elements the layout places within the bounds are kept on
 * screen. Item counts are read once into counts_ and reused until reloadData or a new data source.
 * layoutSubviews prepares the layout when it is invalid or the size has changed, then tile pools
 * views that left the bounds by reuse identifier and asks the data source for those that came in.
 * Selection is kept in selected_ by index path and copied onto cells as they appear; touches
 * highlight an item and then select it through the delegate.
 */
#include "platform/ui/CollectionView.h"

#include <QtDebug>

#include <algorithm>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/CollectionViewDelegate.h"

namespace kit {

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewLayout> layout) : ScrollView(frame) {
  setBackgroundColor(Color::blackColor());
  setCollectionViewLayout(std::move(layout));
}

CollectionView::~CollectionView() {
  // The layout keeps a raw back pointer, which is cleared only if it still points here, since the
  // layout may have moved to another view.
  if (layout_ && layout_->collectionView_ == this) layout_->collectionView_ = nullptr;
}

void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout) {
  if (layout_ && layout_->collectionView_ == this) layout_->collectionView_ = nullptr;
  layout_ = std::move(layout);
  if (layout_) {
    // A layout serves one view at a time. Taking it detaches it from the old view, which loses its
    // layout and retiles to empty.
    if (layout_->collectionView_ && layout_->collectionView_ != this) {
      qWarning() << "a collection view layout moves from one collection view to another";
      layout_->collectionView_->layout_.reset();
      layout_->collectionView_->layoutInvalidated();
    }
    layout_->collectionView_ = this;
  }
  layoutInvalidated();
}

void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  // Counts are re-read lazily, on the next query or layout, not now.
  loaded_ = false;
  setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
  std::weak_ptr<ScrollViewDelegate> scrollDelegate;
  // The same object also serves as the scroll view's delegate; an expired pointer clears that
  // delegate.
  if (const auto strong = delegate.lock()) scrollDelegate = std::static_pointer_cast<ScrollViewDelegate>(strong);
  delegate_ = std::move(delegate);
  ScrollView::setDelegate(scrollDelegate);
  layoutInvalidated();
}

void CollectionView::layoutInvalidated() {
  layoutValid_ = false;
  setNeedsLayout();
}

// --- Reuse ---

void CollectionView::registerCell(const QString& identifier, CellFactory factory) {
  // An empty factory removes the registration for that identifier.
  if (factory) {
    cellFactories_[identifier] = std::move(factory);
  } else {
    cellFactories_.erase(identifier);
  }
}

void CollectionView::registerSupplementaryView(const QString& kind, const QString& identifier,
                                               SupplementaryFactory factory) {
  if (factory) {
    supplementaryFactories_[{kind, identifier}] = std::move(factory);
  } else {
    supplementaryFactories_.erase({kind, identifier});
  }
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const QString& identifier, const IndexPath&) {
  auto& pool = cellPool_[identifier];
  // Pools are last in, first out. Only pooled views get prepareForReuse; fresh ones come straight
  // from the factory.
  if (!pool.empty()) {
    auto cell = pool.back();
    pool.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  std::shared_ptr<CollectionViewCell> cell;
  if (const auto it = cellFactories_.find(identifier); it != cellFactories_.end()) cell = it->second();
  if (!cell) {
    qWarning() << "no cell is registered for the reuse identifier" << identifier << "- a plain cell stands in";
    cell = std::make_shared<CollectionViewCell>();
  }
  // Stamping the identifier files the cell back into this same pool when enqueueCell recycles it.
  cell->setReuseIdentifier(identifier);
  return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryView(const QString& kind,
                                                                                         const QString& identifier,
                                                                                         const IndexPath&) {
  auto& pool = supplementaryPool_[{kind, identifier}];
  if (!pool.empty()) {
    auto view = pool.back();
    pool.pop_back();
    view->prepareForReuse();
    return view;
  }
  std::shared_ptr<CollectionReusableView> view;
  if (const auto it = supplementaryFactories_.find({kind, identifier}); it != supplementaryFactories_.end()) {
    view = it->second();
  }
  if (!view) {
    qWarning() << "no supplementary view is registered for" << kind << identifier << "- a plain one stands in";
    view = std::make_shared<CollectionReusableView>();
  }
  view->setReuseIdentifier(identifier);
  return view;
}

size_t CollectionView::reusableViewCount() const {
  size_t n = 0;
  for (const auto& [id, cells] : cellPool_) n += cells.size();
  for (const auto& [key, views] : supplementaryPool_) n += views.size();
  return n;
}

void CollectionView::enqueueCell(const std::shared_ptr<CollectionViewCell>& cell) {
  // A recycled cell must not come back pressed. Its selection is not cleared here; tile sets it
  // from selected_ when the cell is shown again.
  if (cell->isHighlighted()) cell->setHighlighted(false);
  cell->removeFromSuperview();
  cellPool_[cell->reuseIdentifier()].push_back(cell);
}

void CollectionView::enqueueSupplementary(const QString& kind, const std::shared_ptr<CollectionReusableView>& view) {
  view->removeFromSuperview();
  supplementaryPool_[{kind, view->reuseIdentifier()}].push_back(view);
}

void CollectionView::recycleAll() {
  // The maps are copied and emptied before recycling, so cells_ and supplementaries_ are already
  // empty while the views are removed.
  const auto cells = cells_;
  cells_.clear();
  for (const auto& [ip, cell] : cells) enqueueCell(cell);
  const auto views = supplementaries_;
  supplementaries_.clear();
  for (const auto& [key, view] : views) enqueueSupplementary(key.first, view);
  // No visible cell remains to carry the highlight.
  highlighted_.reset();
}

// --- Data ---

void CollectionView::ensureLoaded() {
  if (loaded_) return;
  loaded_ = true;
  counts_.clear();
  const auto ds = dataSource();
  // No data source means no sections, and negative counts become zero, so -2 items gives 0.
  const long sections = ds ? std::max(0L, ds->numberOfSections(*this)) : 0;
  for (long s = 0; s < sections; ++s) counts_.push_back(std::max(0L, ds->numberOfItems(*this, s)));
}

void CollectionView::reloadData() {
  const auto keep = sharedView();
  recycleAll();
  // After a reload, index paths may name other items, so the selection is dropped along with every
  // visible view.
  selected_.clear();
  loaded_ = false;
  ensureLoaded();
  layoutInvalidated();
}

void CollectionView::reloadItems(const std::vector<IndexPath>& indexPaths) {
  ensureLoaded();
  for (const auto& ip : indexPaths) {
    const auto it = cells_.find(ip);
    // Only visible cells are dropped, and tile asks the data source for them again on the next
    // layout. Counts are not re-read.
    if (it == cells_.end()) continue;
    enqueueCell(it->second);
    cells_.erase(it);
  }
  layoutInvalidated();
}

long CollectionView::numberOfSections() {
  ensureLoaded();
  return long(counts_.size());
}

long CollectionView::numberOfItems(long section) {
  ensureLoaded();
  // A section out of range has no items.
  return section >= 0 && section < long(counts_.size()) ? counts_[size_t(section)] : 0;
}

// --- Layout and tiling ---

void CollectionView::prepareIfNeeded() {
  ensureLoaded();
  if (!layout_) return;
  const Size size = bounds().size;
  // A layout that is still valid is redone only when the bounds size differs from the one it was
  // prepared for and the layout asks for it, as when 320x480 turns to 480x320.
  if (layoutValid_ && !(size == preparedSize_) && layout_->shouldInvalidateLayoutForBoundsChange(bounds())) {
    layoutValid_ = false;
  }
  if (layoutValid_) return;
  layoutValid_ = true;
  preparedSize_ = size;
  layout_->prepareLayout();
  // The layout decides how far the view can scroll.
  setContentSize(layout_->collectionViewContentSize());
}

// Each scroll step retiles, so the views follow the visible area.
void CollectionView::contentOffsetDidChange() { setNeedsLayout(); }

void CollectionView::layoutSubviews() {
  // The scroll view lays out first, then the layout is prepared, so tile reads current attributes.
  ScrollView::layoutSubviews();
  prepareIfNeeded();
  tile();
}

void CollectionView::tile() {
  // Without a layout nothing can be placed, so every view goes back to the pools.
  if (!layout_) {
    recycleAll();
    return;
  }
  const auto ds = dataSource();
  const auto dl = collectionDelegate();
  const auto elements = layout_->layoutAttributesForElementsInRect(bounds());
  std::set<IndexPath> wantedCells;
  std::set<std::pair<QString, IndexPath>> wantedViews;
  for (const auto& a : elements) {
    if (a.representedElementCategory == CollectionViewLayoutAttributes::Category::Cell) {
      wantedCells.insert(a.indexPath);
    } else if (a.representedElementCategory == CollectionViewLayoutAttributes::Category::SupplementaryView) {
      wantedViews.insert({a.representedElementKind, a.indexPath});
    }
  }
  // Views leaving the bounds are pooled before new ones are requested, so the data source can
  // reuse them for the ones coming in.
  for (auto it = cells_.begin(); it != cells_.end();) {
    if (wantedCells.count(it->first)) {
      ++it;
      continue;
    }
    const auto cell = it->second;
    it = cells_.erase(it);
    enqueueCell(cell);
  }
  for (auto it = supplementaries_.begin(); it != supplementaries_.end();) {
    if (wantedViews.count(it->first)) {
      ++it;
      continue;
    }
    const auto key = it->first;
    const auto view = it->second;
    it = supplementaries_.erase(it);
    enqueueSupplementary(key.first, view);
  }
  for (const auto& a : elements) {
    if (a.representedElementCategory == CollectionViewLayoutAttributes::Category::Cell) {
      // Items the layout places beyond the loaded counts are skipped.
      if (a.indexPath.section >= long(counts_.size()) || a.indexPath.item() >= counts_[size_t(a.indexPath.section)]) {
        continue;  // the layout placed an item the data source does not have
      }
      auto it = cells_.find(a.indexPath);
      if (it == cells_.end()) {
        std::shared_ptr<CollectionViewCell> cell = ds ? ds->cellForItem(*this, a.indexPath) : nullptr;
        if (!cell) {
          qWarning() << "the collection's data source gave no cell for item" << a.indexPath.item() << "of section"
                     << a.indexPath.section;
          cell = std::make_shared<CollectionViewCell>();
        }
        // A reused cell takes its selection from selected_, not from its last use.
        cell->setSelected(selected_.count(a.indexPath) > 0);
        it = cells_.emplace(a.indexPath, cell).first;
        addSubview(cell);
        cell->applyLayoutAttributes(a);
        // willDisplayCell runs only for newly shown cells, after each is in place with its
        // attributes.
        if (dl) dl->willDisplayCell(*this, *cell, a.indexPath);
      } else {
        it->second->applyLayoutAttributes(a);
      }
    } else if (a.representedElementCategory == CollectionViewLayoutAttributes::Category::SupplementaryView) {
      const std::pair<QString, IndexPath> key{a.representedElementKind, a.indexPath};
      auto it = supplementaries_.find(key);
      if (it == supplementaries_.end()) {
        auto view = ds ? ds->viewForSupplementaryElement(*this, a.representedElementKind, a.indexPath) : nullptr;
        // A missing supplementary view is simply left out, whereas a missing cell is replaced by a
        // plain cell.
        if (!view) continue;
        it = supplementaries_.emplace(key, view).first;
        addSubview(view);
      }
      it->second->applyLayoutAttributes(a);
    }
  }
}

// --- Finding items ---

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(const IndexPath& ip) {
  // Any pending layout runs first, so the answer matches the current bounds; only visible cells
  // are found.
  layoutIfNeeded();
  const auto it = cells_.find(ip);
  return it == cells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
  layoutIfNeeded();
  std::vector<std::shared_ptr<CollectionViewCell>> result;
  for (const auto& [ip, cell] : cells_) result.push_back(cell);
  return result;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
  layoutIfNeeded();
  std::vector<IndexPath> result;
  for (const auto& [ip, cell] : cells_) result.push_back(ip);
  return result;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point point) {
  layoutIfNeeded();
  if (!layout_) return std::nullopt;
  // A 1x1 rect around the point asks the layout only for elements that may lie under it.
  const auto elements = layout_->layoutAttributesForElementsInRect(Rect(point.x - 0.5, point.y - 0.5, 1, 1));
  // The front-most item under the point.
  std::optional<CollectionViewLayoutAttributes> best;
  for (const auto& a : elements) {
    if (a.representedElementCategory != CollectionViewLayoutAttributes::Category::Cell || a.hidden) continue;
    if (!a.frame.contains(point)) continue;
    // The highest zIndex wins, and on a tie the later element does.
    if (!best || a.zIndex >= best->zIndex) best = a;
  }
  if (!best) return std::nullopt;
  return best->indexPath;
}

// Compares pointers against the visible cells only, without laying out.
std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) const {
  for (const auto& [ip, c] : cells_) {
    if (c.get() == cell) return ip;
  }
  return std::nullopt;
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryView(const QString& kind, const IndexPath& ip) {
  layoutIfNeeded();
  const auto it = supplementaries_.find({kind, ip});
  return it == supplementaries_.end() ? nullptr : it->second;
}

std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItem(const IndexPath& ip) {
  // Prepares the layout without tiling, so items that are off screen can be asked about too.
  prepareIfNeeded();
  return layout_ ? layout_->layoutAttributesForItemAtIndexPath(ip) : std::nullopt;
}

void CollectionView::scrollToItem(const IndexPath& ip, ScrollPosition position, bool animated) {
  const auto a = layoutAttributesForItem(ip);
  if (!a) return;
  const Rect b = bounds();
  const EdgeInsets in = adjustedContentInset();
  Point offset = contentOffset();
  switch (position) {
    case ScrollPosition::None: scrollRectToVisible(a->frame, animated); return;
    // An item at y 300 with a top inset of 64 scrolls to offset 236.
    case ScrollPosition::Top: offset.y = a->frame.y() - in.top; break;
    // Centres the item within the height the insets leave.
    case ScrollPosition::CenteredVertically: offset.y = a->frame.midY() - (b.height() - in.bottom + in.top) / 2; break;
    case ScrollPosition::Bottom: offset.y = a->frame.maxY() - b.height() + in.bottom; break;
    case ScrollPosition::Left: offset.x = a->frame.x() - in.left; break;
    case ScrollPosition::CenteredHorizontally: offset.x = a->frame.midX() - (b.width() - in.right + in.left) / 2; break;
    case ScrollPosition::Right: offset.x = a->frame.maxX() - b.width() + in.right; break;
  }
  const Point min = minimumContentOffset();
  const Point max = maximumContentOffset();
  // The offset is clamped, so an item near the end scrolls only as far as the content allows.
  offset = Point(std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y));
  setContentOffset(offset, animated);
}

// --- Selection ---

void CollectionView::selectItem(const std::optional<IndexPath>& ip, bool animated, ScrollPosition position) {
  // None deselects everything. The loop runs over a copy because deselectItem erases from
  // selected_.
  if (!ip) {
    for (const auto& s : std::set<IndexPath>(selected_)) deselectItem(s, animated);
    return;
  }
  // Paths outside the loaded counts are ignored.
  if (ip->section < 0 || ip->item() < 0 || ip->item() >= numberOfItems(ip->section)) return;
  // Unlike a tap, selecting from code calls no delegate methods.
  if (!allowsMultipleSelection_) {
    for (const auto& s : std::set<IndexPath>(selected_)) {
      if (s != *ip) deselectItem(s, animated);
    }
  }
  selected_.insert(*ip);
  if (const auto it = cells_.find(*ip); it != cells_.end()) it->second->setSelected(true);
  if (position != ScrollPosition::None) scrollToItem(*ip, position, animated);
}

void CollectionView::deselectItem(const IndexPath& ip, bool) {
  selected_.erase(ip);
  if (const auto it = cells_.find(ip); it != cells_.end()) it->second->setSelected(false);
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
  return std::vector<IndexPath>(selected_.begin(), selected_.end());
}

void CollectionView::setItemHighlighted(const std::optional<IndexPath>& ip) {
  // Only a visible cell shows the highlight, but the highlighted path is remembered even when its
  // cell is off screen.
  if (highlighted_) {
    if (const auto it = cells_.find(*highlighted_); it != cells_.end()) it->second->setHighlighted(false);
  }
  highlighted_ = ip;
  if (highlighted_) {
    if (const auto it = cells_.find(*highlighted_); it != cells_.end()) it->second->setHighlighted(true);
  }
}

void CollectionView::userTapped(const IndexPath& ip) {
  const auto keep = sharedView();
  const auto dl = collectionDelegate();
  // With multiple selection, a tap on a selected item deselects it without asking
  // shouldSelectItem.
  if (allowsMultipleSelection_ && selected_.count(ip)) {
    deselectItem(ip, false);
    if (dl) dl->didDeselectItem(*this, ip);
    return;
  }
  // The delegate can veto the selection, and then nothing changes.
  if (dl && !dl->shouldSelectItem(*this, ip)) return;
  if (!allowsMultipleSelection_) {
    for (const auto& s : std::set<IndexPath>(selected_)) {
      if (s == ip) continue;
      deselectItem(s, false);
      if (dl) dl->didDeselectItem(*this, s);
    }
  }
  // In single selection, a tap on the item already selected selects it again and calls
  // didSelectItem again.
  selected_.insert(ip);
  if (const auto it = cells_.find(ip); it != cells_.end()) it->second->setSelected(true);
  if (dl) dl->didSelectItem(*this, ip);
}

// --- Touches that reach the collection (through its cells) ---

void CollectionView::touchesBegan(const TouchSet& touches, const Event&) {
  // Only the first touch counts, and only while selection is allowed.
  if (touches.empty() || !allowsSelection_) return;
  const auto ip = indexPathForItemAtPoint(touches.front()->locationInView(this));
  if (!ip) return;
  const auto dl = collectionDelegate();
  if (dl && !dl->shouldHighlightItem(*this, *ip)) return;
  setItemHighlighted(ip);
}

// Moving keeps the highlight; whether it was a tap is settled when the touch ends.
void CollectionView::touchesMoved(const TouchSet&, const Event&) {}

void CollectionView::touchesEnded(const TouchSet& touches, const Event&) {
  // The highlight is read before it is cleared. A tap counts only if the touch ends over the same
  // item it began on.
  const auto highlighted = highlighted_;
  setItemHighlighted(std::nullopt);
  if (touches.empty() || !highlighted) return;
  const auto ip = indexPathForItemAtPoint(touches.front()->locationInView(this));
  if (ip == highlighted) userTapped(*ip);
}

void CollectionView::touchesCancelled(const TouchSet&, const Event&) { setItemHighlighted(std::nullopt); }

}  // namespace kit
