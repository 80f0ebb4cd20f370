/*
 * A scrolling table that asks its data source and delegate for counts, heights and cells, and
 * keeps the geometry in a TableLayout. On each layout pass it builds only the cells, headers and
 * footers that overlap the visible bounds, and sends the other cells back to pools by identifier.
 * Setters that change geometry clear loaded_, so the next layout or query reloads. Selection lives
 * in selected_ by index path and is pushed to whichever cells exist. Touches reaching the table
 * drive highlight and tap selection. A RowDrag pan and frame-linked animations slide a row open to
 * its delete button, whose action ends in commitDelete.
 */
#include "platform/ui/TableView.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TableHeaderFooterView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDelegate.h"

namespace kit {

namespace {
constexpr double kSwipeDuration = 0.25;
// A touch that moves further than this is a drag, not a tap.
constexpr double kTapSlop = 10;
// A row let go moving left faster than this (points a second) opens, one moving right closes,
// wherever it stands.
constexpr double kRowFlickSpeed = 300;
// How much of a drag past the open delete button the row still follows.
constexpr double kRowOverdragResistance = 0.25;
Color defaultSeparatorColor() { return Color::fromRGBA(200 / 255.0, 199 / 255.0, 204 / 255.0); }
}  // namespace

// The drag that slides a row open: it begins only where the table lets it (see
// rowDragShouldBegin), so vertical drags stay with the scrolling.
class RowDrag : public PanGestureRecognizer {
protected:
  // The start point is the current location minus the translation, so the row tested is the one
  // the finger first touched.
  bool shouldBegin() override {
    auto* table = dynamic_cast<TableView*>(view());
    if (!table) return false;
    const Point moved = translationInView(table);
    return table->rowDragShouldBegin(locationInView(table) - moved, moved);
  }
};

// The default header and footer heights depend on the style: 22/22 for plain, 28/18 for grouped.
TableView::TableView(const Rect& frame, Style style)
    : ScrollView(frame),
      style_(style),
      sectionHeaderHeight_(style == Style::Plain ? 22 : 28),
      sectionFooterHeight_(style == Style::Plain ? 22 : 18),
      separatorColor_(defaultSeparatorColor()) {
  setBackgroundColor(style == Style::Plain ? Color::whiteColor()
                                           : Color::fromRGBA(239 / 255.0, 239 / 255.0, 244 / 255.0));
  setAlwaysBounceVertical(true);
  rowDrag_ = std::make_shared<RowDrag>();
  // The target finds the table through the recognizer's view, so the closure itself holds no
  // reference to the table.
  rowDrag_->addTarget([](GestureRecognizer& g) {
    if (auto* table = dynamic_cast<TableView*>(g.view())) table->rowDragged();
  });
  addGestureRecognizer(rowDrag_);
}

TableView::~TableView() {
  // Stops any row animation so its callback does not run after the table is gone.
  if (swipeLink_) swipeLink_->invalidate();
}

// --- Data source and delegate ---

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
  dataSource_ = std::move(dataSource);
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  std::weak_ptr<ScrollViewDelegate> scrollDelegate;
  // A delegate that has already gone leaves the scroll view with no delegate.
  if (const auto strong = delegate.lock()) scrollDelegate = std::static_pointer_cast<ScrollViewDelegate>(strong);
  delegate_ = std::move(delegate);
  ScrollView::setDelegate(scrollDelegate);
  loaded_ = false;
  setNeedsLayout();
}

// --- Look ---

void TableView::setRowHeight(double height) {
  rowHeight_ = std::max(0.0, height);
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double height) {
  sectionHeaderHeight_ = std::max(0.0, height);
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setSectionFooterHeight(double height) {
  sectionFooterHeight_ = std::max(0.0, height);
  loaded_ = false;
  setNeedsLayout();
}

void TableView::setSeparatorStyle(SeparatorStyle style) {
  separatorStyle_ = style;
  // Only cells on screen are updated here; later cells get the setting in configure.
  for (const auto& [ip, cell] : cells_) cell->setShowsSeparator(style != SeparatorStyle::None);
  setNeedsDisplay();
}

void TableView::setSeparatorColor(const Color& color) {
  separatorColor_ = color;
  for (const auto& [ip, cell] : cells_) cell->setSeparatorColor(color);
  // The empty-row separators come from paint, so the layer must redraw.
  layer()->setNeedsRedraw();  // the empty rows' separators
}

void TableView::setSeparatorInset(const EdgeInsets& inset) {
  separatorInset_ = inset;
  for (const auto& [ip, cell] : cells_) cell->setSeparatorInset(inset);
  layer()->setNeedsRedraw();  // the empty rows' separators
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
  if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
  tableHeaderView_ = std::move(view);
  if (tableHeaderView_) addSubview(tableHeaderView_);
  // Only a loaded table is re-measured now; otherwise the next load reads the new height.
  if (loaded_) rebuildLayout();
  setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
  if (tableFooterView_) tableFooterView_->removeFromSuperview();
  tableFooterView_ = std::move(view);
  if (tableFooterView_) addSubview(tableFooterView_);
  if (loaded_) rebuildLayout();
  setNeedsLayout();
  setNeedsDisplay();
}

// --- Cells ---

void TableView::registerCell(const QString& identifier, CellFactory factory) {
  if (factory) {
    factories_[identifier] = std::move(factory);
  } else {
    factories_.erase(identifier);
  }
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const QString& identifier) {
  // operator[] makes an empty pool for an identifier not seen before.
  auto& pool = pool_[identifier];
  if (!pool.empty()) {
    auto cell = pool.back();
    pool.pop_back();
    // Pooled cells are reset before they are handed out again; new ones come straight from the
    // factory.
    cell->prepareForReuse();
    return cell;
  }
  const auto it = factories_.find(identifier);
  // nullptr when the pool is empty and no factory is registered.
  if (it == factories_.end()) return nullptr;
  return it->second();
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const QString& identifier, const IndexPath&) {
  // This overload never returns null: it makes a plain cell and warns.
  if (auto cell = dequeueReusableCell(identifier)) return cell;
  qWarning() << "no cell is registered for the reuse identifier" << identifier << "- a plain cell stands in";
  return std::make_shared<TableViewCell>(TableViewCell::Style::Default, identifier);
}

size_t TableView::reusableCellCount() const {
  size_t n = 0;
  for (const auto& [id, cells] : pool_) n += cells.size();
  return n;
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
  if (!cell) return;
  // A cell leaving the screen with its delete button open closes it, and swipedCell_ is cleared so
  // later touches do not treat a row as open.
  if (swipedCell_.lock() == cell) {
    swipedCell_.reset();
    cell->hideDeleteConfirmation();
  }
  cell->setHighlighted(false, false);
  cell->removeFromSuperview();
  pool_[cell->reuseIdentifier()].push_back(cell);
}

void TableView::recycleAll() {
  // cells_ is emptied before its cells are enqueued, and headers, footers and the highlight go
  // with them.
  animator_.finishAll();
  const auto cells = cells_;
  cells_.clear();
  for (const auto& [ip, cell] : cells) enqueue(cell);
  for (auto& [s, v] : headers_) v->removeFromSuperview();
  for (auto& [s, v] : footers_) v->removeFromSuperview();
  headers_.clear();
  footers_.clear();
  highlighted_.reset();
}

std::shared_ptr<TableViewCell> TableView::makeCell(const IndexPath& ip) {
  const auto ds = dataSource();
  std::shared_ptr<TableViewCell> cell;
  if (ds) {
    ++cellRequests_;
    // cellRequests_ counts each call made to the data source for a cell.
    cell = ds->cellForRow(*this, ip);
  }
  if (!cell) {
    // The data source owes a cell for every row it reports; an empty row keeps the table whole.
    qWarning() << "the table's data source gave no cell for row" << ip.row << "of section" << ip.section;
    cell = std::make_shared<TableViewCell>();
  }
  configure(*cell, ip);
  return cell;
}

void TableView::configure(TableViewCell& cell, const IndexPath& ip) {
  cell.setShowsSeparator(separatorStyle_ != SeparatorStyle::None);
  cell.setSeparatorColor(separatorColor_);
  cell.setSeparatorInset(separatorInset_);
  cell.setSelected(selected_.count(ip) > 0, false);
  // The frame comes from the layout at the current width; the autoresizing mask is off so the
  // table alone sizes cells.
  cell.setFrame(layout_.rectForRow(ip, bounds().width()));
  cell.setAutoresizingMask(AutoresizingNone);
}

// --- Loading and geometry ---

void TableView::ensureLoaded() {
  if (!loaded_) reloadData();
}

// Order of choice: the delegate's height, then the fixed height for grouped tables, then for plain
// tables the fixed height only if the section has a title. A plain section with no title gets 0.
double TableView::headerHeightFor(long section, TableViewDataSource* ds, TableViewDelegate* dl) {
  if (dl) {
    if (const auto h = dl->heightForHeader(*this, section)) return *h;
  }
  if (style_ == Style::Grouped) return sectionHeaderHeight_;
  const bool hasTitle = ds && !ds->titleForHeader(*this, section).isEmpty();
  return hasTitle ? sectionHeaderHeight_ : 0;
}

double TableView::footerHeightFor(long section, TableViewDataSource* ds, TableViewDelegate* dl) {
  if (dl) {
    if (const auto h = dl->heightForFooter(*this, section)) return *h;
  }
  if (style_ == Style::Grouped) return sectionFooterHeight_;
  const bool hasTitle = ds && !ds->titleForFooter(*this, section).isEmpty();
  return hasTitle ? sectionFooterHeight_ : 0;
}

void TableView::rebuildLayout() {
  const auto ds = dataSource();
  const auto dl = tableDelegate();
  // Header and footer heights are set before clear, which uses them for the empty content height.
  layout_.setTableHeaderHeight(tableHeaderView_ ? tableHeaderView_->frame().height() : 0);
  layout_.setTableFooterHeight(tableFooterView_ ? tableFooterView_->frame().height() : 0);
  layout_.clear();
  // Negative counts from the data source are treated as zero.
  const long sections = ds ? std::max(0L, ds->numberOfSections(*this)) : 0;
  std::vector<double> heights;
  for (long s = 0; s < sections; ++s) {
    const long rows = std::max(0L, ds->numberOfRows(*this, s));
    // Every row starts at the table's rowHeight; the delegate may override it row by row.
    heights.assign(size_t(rows), rowHeight_);
    if (dl) {
      for (long r = 0; r < rows; ++r) {
        if (const auto h = dl->heightForRow(*this, IndexPath(s, r))) heights[size_t(r)] = *h;
      }
    }
    layout_.addSection(headerHeightFor(s, ds.get(), dl.get()), heights, footerHeightFor(s, ds.get(), dl.get()));
  }
  layout_.finish();
  updateContentSize();
}

void TableView::updateContentSize() {
  const double before = contentSize().height;
  setContentSize(Size(bounds().width(), layout_.contentHeight()));
  // The separators of the empty rows below the last row follow its end.
  if (paintsContent() && contentSize().height != before) layer()->setNeedsRedraw();
}

void TableView::reloadData() {
  // Holds a strong reference to the table for the whole reload, through the calls out to the data
  // source and delegate.
  const auto keep = sharedView();
  // The delete button is closed at once, before its cell goes back to a pool.
  hideDeleteConfirmation(false);
  recycleAll();
  // A reload forgets every selection.
  selected_.clear();
  loaded_ = true;
  rebuildLayout();
  // Less content than the table had scrolled past (a list reloaded shorter): the end of what is
  // left comes into view, as on a phone, instead of an empty stretch past it. A drag or a
  // deceleration under way settles by itself.
  if (!isDragging() && !isDecelerating() && !isScrollingAnimated()) {
    const double maxY = maximumContentOffset().y;
    if (contentOffset().y > maxY) setContentOffset(Point(contentOffset().x, maxY));
  }
  setNeedsLayout();
  setNeedsDisplay();
}

long TableView::numberOfSections() {
  ensureLoaded();
  return layout_.numberOfSections();
}

long TableView::numberOfRows(long section) {
  ensureLoaded();
  return layout_.numberOfRows(section);
}

Rect TableView::rectForRow(const IndexPath& ip) {
  ensureLoaded();
  return layout_.rectForRow(ip, bounds().width());
}

Rect TableView::rectForSection(long section) {
  ensureLoaded();
  return layout_.rectForSection(section, bounds().width());
}

Rect TableView::rectForHeader(long section) {
  ensureLoaded();
  return layout_.rectForHeader(section, bounds().width());
}

Rect TableView::rectForFooter(long section) {
  ensureLoaded();
  return layout_.rectForFooter(section, bounds().width());
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) {
  ensureLoaded();
  // Points left or right of the table's width hit no row.
  if (point.x < 0 || point.x >= bounds().width()) return std::nullopt;
  return layout_.rowAt(point.y);
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
  for (const auto& [ip, c] : cells_) {
    if (c.get() == cell) return ip;
  }
  return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRow(const IndexPath& ip) {
  // Lays out first so cells_ matches the current scroll position.
  layoutIfNeeded();
  const auto it = cells_.find(ip);
  return it == cells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
  layoutIfNeeded();
  std::vector<std::shared_ptr<TableViewCell>> result;
  const Rect visible = bounds();
  for (const auto& [ip, cell] : cells_) {
    // Cells that only touch the visible edge are not counted.
    if (cell->frame().intersects(visible) && !cell->frame().intersection(visible).isEmpty()) result.push_back(cell);
  }
  return result;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  layoutIfNeeded();
  const Rect visible = bounds();
  return layout_.rowsIn(visible.minY(), visible.maxY());
}

std::shared_ptr<View> TableView::headerViewForSection(long section) {
  layoutIfNeeded();
  const auto it = headers_.find(section);
  return it == headers_.end() ? nullptr : it->second;
}

void TableView::scrollToRow(const IndexPath& ip, ScrollPosition position, bool animated) {
  ensureLoaded();
  if (!layout_.contains(ip)) return;
  const Rect row = layout_.rectForRow(ip, bounds().width());
  const EdgeInsets in = adjustedContentInset();
  const double visible = bounds().height() - in.top - in.bottom;
  double y = contentOffset().y;
  switch (position) {
    // None scrolls only as far as needed. For the others, a row at y 500 and 44 high has midY 522,
    // so with a 600-point visible height and no inset, Middle aims at y = 222.
    case ScrollPosition::None: scrollRectToVisible(row, animated); return;
    case ScrollPosition::Top: y = row.y() - in.top; break;
    case ScrollPosition::Middle: y = row.midY() - in.top - visible / 2; break;
    case ScrollPosition::Bottom: y = row.maxY() - in.top - visible; break;
  }
  // Clamped so the table never scrolls past its content.
  y = std::clamp(y, minimumContentOffset().y, maximumContentOffset().y);
  setContentOffset(Point(contentOffset().x, y), animated);
}

// --- Tiling ---

void TableView::contentOffsetDidChange() {
  // Only user scrolling closes an open delete button; a scroll set from code leaves it.
  if (isDragging() || isWheelScrolling()) hideDeleteConfirmation(true);
  setNeedsLayout();
}

void TableView::layoutSubviews() {
  ScrollView::layoutSubviews();
  ensureLoaded();
  // A change of width updates the content size, keeping its width in step with the bounds.
  if (std::abs(contentSize().width - bounds().width()) > 1e-9) updateContentSize();
  placeTableHeaderAndFooter();
  tileCells();
  tileSections();
}

void TableView::placeTableHeaderAndFooter() {
  const double width = bounds().width();
  if (tableHeaderView_) tableHeaderView_->setFrame(Rect(0, 0, width, tableHeaderView_->frame().height()));
  if (tableFooterView_) {
    tableFooterView_->setFrame(Rect(0, layout_.tableFooterTop(), width, tableFooterView_->frame().height()));
  }
}

void TableView::tileCells() {
  const Rect visible = bounds();
  const auto wanted = layout_.rowsIn(visible.minY(), visible.maxY());
  // Rows that left the view go back to the pool (unless an animation still moves them).
  for (auto it = cells_.begin(); it != cells_.end();) {
    // binary_search relies on rowsIn returning rows in IndexPath order.
    const bool keep = std::binary_search(wanted.begin(), wanted.end(), it->first);
    // A cell that an animation still moves stays even off-screen.
    if (keep || animator_.isAnimating(it->second.get())) {
      ++it;
      continue;
    }
    const auto cell = it->second;
    it = cells_.erase(it);
    enqueue(cell);
  }
  const auto dl = tableDelegate();
  const double width = visible.width();
  for (const auto& ip : wanted) {
    const auto it = cells_.find(ip);
    if (it != cells_.end()) {
      // Kept cells take the layout's frame again, unless an animation owns it.
      if (!animator_.isAnimating(it->second.get())) it->second->setFrame(layout_.rectForRow(ip, width));
      continue;
    }
    auto cell = makeCell(ip);
    cells_[ip] = cell;
    // Inserted at the back, so section views and other subviews stay above the rows.
    insertSubview(cell, 0);
    // willDisplayCell is sent only for newly made cells.
    if (dl) dl->willDisplayCell(*this, *cell, ip);
  }
}

std::shared_ptr<View> TableView::makeSectionView(long section, bool header) {
  const auto ds = dataSource();
  const auto dl = tableDelegate();
  std::shared_ptr<View> view;
  // The delegate's view comes first; otherwise a title view is built from the data source's title.
  if (dl) view = header ? dl->viewForHeader(*this, section) : dl->viewForFooter(*this, section);
  if (!view && ds) {
    const QString title = header ? ds->titleForHeader(*this, section) : ds->titleForFooter(*this, section);
    if (!title.isEmpty() || style_ == Style::Grouped) {
      using Kind = TableHeaderFooterView::Kind;
      const Kind kind = style_ == Style::Plain ? (header ? Kind::PlainHeader : Kind::PlainFooter)
                                               : (header ? Kind::GroupedHeader : Kind::GroupedFooter);
      // Only a non-empty title yields a view.
      if (!title.isEmpty()) view = std::make_shared<TableHeaderFooterView>(kind, title);
    }
  }
  return view;
}

Rect TableView::floatingHeaderFrame(long section) const {
  Rect frame = layout_.rectForHeader(section, bounds().width());
  // Grouped headers and headers of zero height scroll with their section.
  if (style_ != Style::Plain || frame.height() <= 0) return frame;
  // Plain headers stay at the top while their section scrolls under them.
  const double top = contentOffset().y + adjustedContentInset().top;
  const Rect sectionRect = layout_.rectForSection(section, bounds().width());
  // Example: a 22-point header at y 100, a section ending at 400 and a visible top of 250. That
  // pins the header at min(max(100, 250), 378) = 250, and it is pushed up once the section's end
  // comes within 22 points.
  const double pinned = std::min(std::max(frame.y(), top), sectionRect.maxY() - frame.height());
  frame.origin.y = std::max(frame.y(), pinned);
  return frame;
}

void TableView::tileSections() {
  const Rect visible = bounds();
  const auto sections = layout_.sectionsIn(visible.minY(), visible.maxY());
  auto tile = [&](std::map<long, std::shared_ptr<View>>& views, bool header) {
    for (auto it = views.begin(); it != views.end();) {
      // Views of sections that left the band are removed.
      if (std::find(sections.begin(), sections.end(), it->first) == sections.end()) {
        it->second->removeFromSuperview();
        it = views.erase(it);
      } else {
        ++it;
      }
    }
    for (long s : sections) {
      const Rect frame = header ? floatingHeaderFrame(s) : layout_.rectForFooter(s, visible.width());
      // Sections with a zero-height header or footer get no view.
      if (frame.height() <= 0) continue;
      auto it = views.find(s);
      if (it == views.end()) {
        auto view = makeSectionView(s, header);
        if (!view) continue;
        it = views.emplace(s, view).first;
        addSubview(view);
      }
      it->second->setFrame(frame);
      // Section views float over the rows.
      bringSubviewToFront(it->second.get());
    }
  };
  // Footers first, then headers, so headers end up in front where they overlap.
  tile(footers_, false);
  tile(headers_, true);
}

// --- Drawing: separators of the empty rows below a short plain list ---

bool TableView::paintsContent() const {
  // Only a plain single-line table with no footer view and a positive row height draws empty-row
  // separators.
  return style_ == Style::Plain && separatorStyle_ == SeparatorStyle::SingleLine && !tableFooterView_ && rowHeight_ > 0;
}

void TableView::paint(DrawingContext& context) const {
  if (!paintsContent()) return;
  const Rect visible = bounds();
  const double line = 0.5;
  // The first line falls one row past the content end: with content 220 and rows 44, lines go at
  // 264, 308 and so on, each 0.5 point above that y.
  double y = layout_.contentHeight() + rowHeight_;
  // Nothing is drawn before the first load.
  if (layout_.numberOfSections() == 0 && !loaded_) return;
  for (; y - line < visible.maxY(); y += rowHeight_) {
    if (y < visible.minY()) continue;
    context.fillRect(Rect(separatorInset_.left, y - line,
                          std::max(0.0, visible.width() - separatorInset_.left - separatorInset_.right), line),
                     separatorColor_);
  }
}

// --- Selection ---

void TableView::selectRow(const std::optional<IndexPath>& ip, bool animated, ScrollPosition position) {
  ensureLoaded();
  if (!ip) {
    // nullopt deselects everything. The set is copied because deselectRow erases from selected_.
    for (const auto& s : std::set<IndexPath>(selected_)) deselectRow(s, animated);
    return;
  }
  if (!layout_.contains(*ip)) return;
  if (!allowsMultipleSelection_) {
    for (const auto& s : std::set<IndexPath>(selected_)) {
      if (s != *ip) deselectRow(s, animated);
    }
  }
  // Selection made from code sends no delegate callbacks.
  selected_.insert(*ip);
  if (const auto it = cells_.find(*ip); it != cells_.end()) it->second->setSelected(true, animated);
  if (position != ScrollPosition::None) scrollToRow(*ip, position, animated);
}

void TableView::deselectRow(const IndexPath& ip, bool animated) {
  selected_.erase(ip);
  if (const auto it = cells_.find(ip); it != cells_.end()) it->second->setSelected(false, animated);
}

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
  if (selected_.empty()) return std::nullopt;
  // With several selected, the first in IndexPath order.
  return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const {
  return std::vector<IndexPath>(selected_.begin(), selected_.end());
}

void TableView::setRowHighlighted(const std::optional<IndexPath>& ip) {
  // The old row loses its highlight before the new one gains it; rows off screen only change
  // highlighted_.
  if (highlighted_) {
    if (const auto it = cells_.find(*highlighted_); it != cells_.end()) it->second->setHighlighted(false, false);
  }
  highlighted_ = ip;
  if (highlighted_) {
    if (const auto it = cells_.find(*highlighted_); it != cells_.end()) it->second->setHighlighted(true, false);
  }
}

void TableView::userTapped(const IndexPath& tapped) {
  const auto keep = sharedView();
  const auto dl = tableDelegate();
  std::optional<IndexPath> ip = tapped;
  // willSelectRow may redirect the tap to another row or cancel it with nullopt.
  if (dl) ip = dl->willSelectRow(*this, tapped);
  if (!ip || !layout_.contains(*ip)) return;
  // With multiple selection allowed, tapping a selected row deselects it.
  if (allowsMultipleSelection_ && selected_.count(*ip)) {
    deselectRow(*ip, false);
    if (dl) dl->didDeselectRow(*this, *ip);
    return;
  }
  if (!allowsMultipleSelection_) {
    // With single selection, every other selected row is deselected and reported before the new
    // one is selected.
    for (const auto& s : std::set<IndexPath>(selected_)) {
      if (s == *ip) continue;
      deselectRow(s, false);
      if (dl) dl->didDeselectRow(*this, s);
    }
  }
  selected_.insert(*ip);
  if (const auto it = cells_.find(*ip); it != cells_.end()) it->second->setSelected(true, false);
  if (dl) dl->didSelectRow(*this, *ip);
}

// --- Touches that reach the table (through its cells) ---

void TableView::touchesBegan(const TouchSet& touches, const Event& event) {
  // Each touch starts unconsumed.
  touchConsumed_ = false;
  if (touches.empty()) return;
  touchStart_ = touches.front()->locationInView(nullptr);
  // While a delete button is open, a touch anywhere closes it and does nothing else.
  if (!swipedCell_.expired()) {
    // A touch anywhere closes an open delete button and does nothing else.
    hideDeleteConfirmation(true);
    touchConsumed_ = true;
    return;
  }
  const auto ip = indexPathForRowAtPoint(touches.front()->locationInView(this));
  if (!ip || !allowsSelection_) return;
  const auto dl = tableDelegate();
  // The delegate may refuse the highlight, and with it the tap.
  if (dl && !dl->shouldHighlightRow(*this, *ip)) return;
  setRowHighlighted(ip);
}

void TableView::touchesMoved(const TouchSet& touches, const Event&) {
  // A finger that moved on is no tap (a sideways drag on a row that does not open, say).
  if (touches.empty() || touchConsumed_) return;
  const Point moved = touches.front()->locationInView(nullptr) - touchStart_;
  // Within 10 points the touch still counts as a tap.
  if (std::hypot(moved.x, moved.y) <= kTapSlop) return;
  setRowHighlighted(std::nullopt);
  touchConsumed_ = true;
}

void TableView::touchesEnded(const TouchSet& touches, const Event&) {
  // The highlight is remembered before it is cleared; a tap needs it.
  const auto highlighted = highlighted_;
  setRowHighlighted(std::nullopt);
  if (touchConsumed_ || touches.empty()) {
    touchConsumed_ = false;
    return;
  }
  const auto ip = indexPathForRowAtPoint(touches.front()->locationInView(this));
  // Selects only if the finger lifts on the same row it highlighted.
  if (ip && allowsSelection_ && ip == highlighted) userTapped(*ip);
}

void TableView::touchesCancelled(const TouchSet&, const Event&) {
  setRowHighlighted(std::nullopt);
  touchConsumed_ = false;
}

// --- Swipe to delete ---

std::optional<IndexPath> TableView::rowShowingDeleteConfirmation() const {
  const auto cell = swipedCell_.lock();
  return cell ? indexPathForCell(cell.get()) : std::nullopt;
}

bool TableView::rowDragShouldBegin(Point start, Point translation) {
  // Begins only for a mostly leftward drag: (-20, 5) passes, while (-5, 8) and (10, 0) do not.
  if (translation.x >= 0 || std::abs(translation.x) <= std::abs(translation.y)) return false;
  const auto ip = indexPathForRowAtPoint(start);
  if (!ip || !layout_.contains(*ip)) return false;
  const auto ds = dataSource();
  if (!ds || !ds->canEditRow(*this, *ip)) return false;
  const auto dl = tableDelegate();
  return !dl || dl->editingStyleForRow(*this, *ip) == TableViewDataSource::EditingStyle::Delete;
}

void TableView::rowDragged() {
  const auto keep = sharedView();
  const auto state = rowDrag_->state();
  if (state == GestureRecognizer::State::Began) {
    const Point start = rowDrag_->locationInView(this) - rowDrag_->translationInView(this);
    const auto ip = indexPathForRowAtPoint(start);
    // prepareDeleteConfirmation checks editability and closes any other open row.
    const auto cell = ip ? prepareDeleteConfirmation(*ip) : nullptr;
    draggedCell_ = cell;
    if (!cell) return;
    // A row closing (the touch that began this drag closes an open one) is taken where it stands.
    stopSwipeFrames(cell.get());
    swipedCell_ = cell;
    rowDragStartOffset_ = cell->swipeOffset();
    return;
  }
  const auto cell = draggedCell_.lock();
  // After Ended, Cancelled or Failed the drag forgets its cell.
  if (state != GestureRecognizer::State::Changed) draggedCell_.reset();
  // The row may have gone or been closed meanwhile (a reload, a delete).
  if (!cell || cell != swipedCell_.lock() || !cell->deleteConfirmationButton()) return;
  const double width = cell->deleteConfirmationButton()->bounds().width();
  const double wanted = rowDragStartOffset_ - rowDrag_->translationInView(this).x;
  if (state == GestureRecognizer::State::Changed) {
    // Past the button the row follows at a quarter: with an 80-point button and 120 wanted, the
    // offset is 80 + 40 × 0.25 = 90.
    const double offset = wanted > width ? width + (wanted - width) * kRowOverdragResistance : wanted;
    cell->setSwipeOffset(std::max(0.0, offset));
    return;
  }
  // A drag that did not end normally is given +300, which makes the choice fall to the row's
  // position.
  const double speed = state == GestureRecognizer::State::Ended ? rowDrag_->velocityInView(this).x : kRowFlickSpeed;
  // Faster than 300 to the left opens and faster than 300 to the right closes. Otherwise the row
  // opens if at least half the button shows.
  const bool open = speed < -kRowFlickSpeed || (speed <= kRowFlickSpeed && cell->swipeOffset() >= width / 2);
  if (open) {
    animateSwipe(cell, width, true);
  } else {
    hideDeleteConfirmation(true);
  }
}

std::shared_ptr<TableViewCell> TableView::prepareDeleteConfirmation(const IndexPath& ip) {
  const auto ds = dataSource();
  if (!ds || !layout_.contains(ip) || !ds->canEditRow(*this, ip)) return nullptr;
  const auto dl = tableDelegate();
  if (dl && dl->editingStyleForRow(*this, ip) != TableViewDataSource::EditingStyle::Delete) return nullptr;
  const auto cell = cellForRow(ip);
  if (!cell) return nullptr;
  // A different open row is closed first.
  if (swipedCell_.lock() != cell) hideDeleteConfirmation(true);
  // With no delegate the button takes a fixed default title.
  const QString title = dl ? dl->titleForDeleteConfirmationButton(*this, ip) : QStringLiteral("删除");
  std::weak_ptr<TableViewCell> weakCell = cell;
  const std::weak_ptr<View> weakTable = sharedView();
  // Weak references: the button's callback keeps neither the table nor the cell alive.
  cell->showDeleteConfirmation(title, [weakTable, weakCell] {
    if (const auto table = std::static_pointer_cast<TableView>(weakTable.lock())) table->commitDelete(weakCell);
  });
  return cell;
}

bool TableView::showDeleteConfirmation(const IndexPath& ip, bool animated) {
  // An open delete button on a different row is closed first.
  if (const auto open = swipedCell_.lock(); open && indexPathForCell(open.get()) != ip)
    hideDeleteConfirmation(animated);
  const auto cell = prepareDeleteConfirmation(ip);
  if (!cell) return false;
  swipedCell_ = cell;
  animateSwipe(cell, cell->deleteConfirmationButton()->bounds().width(), animated);
  return true;
}

void TableView::hideDeleteConfirmation(bool animated) {
  const auto cell = swipedCell_.lock();
  // Cleared before animating, so the table counts as closed at once while the row slides shut.
  swipedCell_.reset();
  if (!cell) return;
  if (!animated) {
    stopSwipeFrames();
    cell->hideDeleteConfirmation();
    return;
  }
  animateSwipe(cell, 0, true);
}

void TableView::stopSwipeFrames(const TableViewCell* next) {
  if (swipeLink_) swipeLink_->invalidate();
  swipeLink_.reset();
  // Another row still sliding (one closing while the next opens) is put where it was going.
  const auto moving = swipeLinkCell_.lock();
  swipeLinkCell_.reset();
  // A row that is not sliding, or that is the row about to move again, is left as it is.
  if (!moving || moving.get() == next) return;
  moving->setSwipeOffset(swipeLinkTarget_);
  if (swipeLinkTarget_ == 0) moving->hideDeleteConfirmation();
}

void TableView::animateSwipe(const std::shared_ptr<TableViewCell>& cell, double to, bool animated) {
  stopSwipeFrames(cell.get());
  if (!animated) {
    cell->setSwipeOffset(to);
    if (to == 0) cell->hideDeleteConfirmation();
    return;
  }
  const double from = cell->swipeOffset();
  const double start = RunLoop::main().now();
  const std::weak_ptr<TableViewCell> weak = cell;
  // The link is held by the table; the callback reaches it weakly so it can end itself.
  auto link = std::make_shared<std::weak_ptr<FrameLink>>();
  swipeLink_ = AnimationEngine::shared().addFrameLink([weak, from, to, start, link](double now) {
    const auto c = weak.lock();
    const double p = AnimationEngine::timedProgress(start, kSwipeDuration, now);
    // Same ease-out as the switch: at half time the row has covered three quarters of the
    // distance.
    if (c) c->setSwipeOffset(from + (to - from) * (1 - (1 - p) * (1 - p)));
    // Keeps running until the end, unless the cell has gone.
    if (c && p < 1) return;
    if (const auto self = link->lock()) self->invalidate();
    if (c && to == 0) c->hideDeleteConfirmation();
  });
  *link = swipeLink_;
  swipeLinkCell_ = cell;
  swipeLinkTarget_ = to;
  AnimationEngine::shared().requestFrameAfter(kSwipeDuration);
}

void TableView::commitDelete(const std::weak_ptr<TableViewCell>& weakCell) {
  const auto keep = sharedView();
  const auto cell = weakCell.lock();
  if (!cell) return;
  // The index path is looked up before the row closes, while the cell is still in cells_.
  const auto ip = indexPathForCell(cell.get());
  hideDeleteConfirmation(false);
  const auto ds = dataSource();
  // The data source does the removal; the table itself changes nothing else here.
  if (ip && ds) ds->commitEditingStyle(*this, TableViewDataSource::EditingStyle::Delete, *ip);
}

}  // namespace kit
