/*
 * Provides a table with an optional pull-down refresh header and a load-more footer, answering the
 * table's questions through a Forwarder that asks the weakly held drag data source and delegate.
 * The permitPull_, pagedEnable_ and pullToNextPage_ switches install the header or footer, or end
 * and detach them. Pulling or reaching the footer asks the data source for page curentPage_ + 1.
 * adaptWithCurrentPage records the page the caller loaded, stops the refreshing animations and
 * removes the footer once the last page arrives. Rows stay at zero until a page has been recorded.
 */
#include "ui/ProDragTableView.h"

#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/TableViewDelegate.h"

namespace {

// How long a released header waits when nobody answers the pull.
constexpr double kUnansweredPullSeconds = 3.0;
// One frame set, named with a two-digit suffix from 01 to 08, serves all three header states.
constexpr int kHeaderFrames = 8;

}  // namespace

// The table's own data source and delegate towards kit::TableView. A separate object only
// because a view cannot hand out a weak pointer to itself while it is being made; it lives
// exactly as long as the table and asks the table for every answer.
class ProDragTableView::Forwarder : public kit::TableViewDataSource, public kit::TableViewDelegate {
public:
  // Keeps a plain reference; the table owns this object and detaches it in clear().
  explicit Forwarder(ProDragTableView& table) : table_(table) {}

  long numberOfSections(kit::TableView&) override { return table_.tableViewNumberOfSections(); }
  long numberOfRows(kit::TableView&, long section) override { return table_.tableViewNumberOfRows(section); }
  std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView&, const kit::IndexPath& indexPath) override {
    return table_.tableViewCellForRow(indexPath);
  }
  bool canEditRow(kit::TableView&, const kit::IndexPath& indexPath) override {
    return table_.tableViewCanEditRow(indexPath);
  }
  void commitEditingStyle(kit::TableView&, EditingStyle style, const kit::IndexPath& indexPath) override {
    table_.tableViewCommitEditing(long(style), indexPath);
  }
  std::optional<double> heightForRow(kit::TableView&, const kit::IndexPath& indexPath) override {
    return table_.tableViewHeightForRow(indexPath);
  }
  std::optional<double> heightForHeader(kit::TableView&, long section) override {
    return table_.tableViewHeightForHeader(section);
  }
  std::shared_ptr<kit::View> viewForHeader(kit::TableView&, long section) override {
    return table_.tableViewViewForHeader(section);
  }
  void didSelectRow(kit::TableView&, const kit::IndexPath& indexPath) override {
    table_.tableViewDidSelectRow(indexPath);
  }

private:
  ProDragTableView& table_;
};

// Makes a table that fills the host and resizes with it, with no separators and an empty clear
// footer view.
std::shared_ptr<ProDragTableView> ProDragTableView::makeFilling(const kit::View& host, const kit::Color& ground) {
  auto table = std::make_shared<ProDragTableView>(host.bounds());
  table->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  table->setBackgroundColor(ground);
  table->setSeparatorStyle(SeparatorStyle::None);
  auto footer = std::make_shared<kit::View>(kit::Rect());
  footer->setBackgroundColor(kit::Color::clearColor());
  table->setTableFooterView(footer);
  return table;
}

ProDragTableView::ProDragTableView(const kit::Rect& frame) : kit::TableView(frame, Style::Plain) {
  // The forwarder must exist before initData installs it as data source and delegate.
  forwarder_ = std::make_shared<Forwarder>(*this);
  initData();
  initView();
}

// Detaches the forwarder and turns the header and footer off before the table goes.
ProDragTableView::~ProDragTableView() { clear(); }

void ProDragTableView::initData() {
  setDataSource(forwarder_);
  setDelegate(forwarder_);
  permitPull_ = false;
  pullToNextPage_ = false;
  pagedEnable_ = false;
  // With paging off there is no more to load, so the table counts as at the bottom;
  // setPagedEnable(true) clears this.
  bottom_ = true;
  curentPage_ = 0;
  totalPages_ = 0;
}

void ProDragTableView::initView() { setBackgroundColor(kit::Color::clearColor()); }

void ProDragTableView::setDragDataSource(std::weak_ptr<ProDragTableViewDataSource> dataSource) {
  dragDataSource_ = std::move(dataSource);
}

void ProDragTableView::setDragDelegate(std::weak_ptr<ProDragTableViewDelegate> delegate) {
  dragDelegate_ = std::move(delegate);
}

void ProDragTableView::clear() {
  // Empty weak pointers detach the forwarder, so the table asks nothing more.
  setDataSource(std::weak_ptr<kit::TableViewDataSource>());
  setDelegate(std::weak_ptr<kit::TableViewDelegate>());
  setPermitPull(false);
  setPagedEnable(false);
  pullToNextPage_ = false;
  curentPage_ = 0;
  totalPages_ = 0;
}

// --- Switches ---

void ProDragTableView::setPagedEnable(bool on) {
  pagedEnable_ = on;
  // While paging is on, bottom_ starts false so adaptWithCurrentPage removes the footer once, at
  // the last page.
  bottom_ = !on;
  if (on) {
    initPushToRefresh();
    return;
  }
  // Turning paging off stops any running load and takes the footer off the table.
  if (refreshFooter()) {
    endPushRefresh();
    noMoreDataRefresh();
  }
}

void ProDragTableView::setPermitPull(bool on) {
  permitPull_ = on;
  if (on) {
    initPullTofresh();
    return;
  }
  if (refreshHeader()) {
    endPullRefresh();
    hidePullRefresh();
  }
}

void ProDragTableView::setPullToNextPage(bool on) {
  pullToNextPage_ = on;
  if (!on) return;
  // Pull-to-next-page excludes the other two modes, so both are switched off first and the header
  // is then requested again.
  setPagedEnable(false);
  setPermitPull(false);
  initPullTofresh();
}

// Re-applies the current switches, then zeroes the pages, which empties the rows until the next
// page is recorded.
void ProDragTableView::reset() {
  setPagedEnable(pagedEnable_);
  setPullToNextPage(pullToNextPage_);
  curentPage_ = 0;
  totalPages_ = 0;
}

void ProDragTableView::resetForFeedBack() {
  // Only the header is taken off; the switches stay as they are.
  hidePullRefresh();
  curentPage_ = 0;
  totalPages_ = 0;
}

// --- Controls ---

std::weak_ptr<ProDragTableView> ProDragTableView::weakSelf() {
  // Needs the table to be held by a shared pointer already, so it is not used in the constructor.
  return std::static_pointer_cast<ProDragTableView>(sharedView());
}

void ProDragTableView::initPullTofresh() {
  // Returns at once when a header is already installed, so each table gets one header.
  if (refreshHeader()) return;
  std::weak_ptr<ProDragTableView> weak = weakSelf();
  auto header = std::make_shared<kit::RefreshHeader>([weak] {
    if (auto table = weak.lock()) table->pullAction();
  });
  std::vector<kit::Image> frames;
  frames.reserve(kHeaderFrames);
  for (int i = 1; i <= kHeaderFrames; ++i) {
    frames.push_back(kit::Image::named(QStringLiteral("refresh_mt_refreshing_0%1").arg(i)));
  }
  header->setImages(frames, kit::RefreshControl::State::Idle);
  header->setImages(frames, kit::RefreshControl::State::Pulling);
  header->setImages(frames, kit::RefreshControl::State::Refreshing);
  header->stateLabel()->setHidden(true);
  header->lastUpdatedTimeLabel()->setHidden(true);
  header->setLastUpdatedTimeKey(QString(""));
  setRefreshHeader(header);
}

void ProDragTableView::initPushToRefresh() {
  if (refreshFooter()) return;
  std::weak_ptr<ProDragTableView> weak = weakSelf();
  // The refresh callbacks hold the table weakly and do nothing once it is gone.
  auto footer = std::make_shared<kit::RefreshFooter>([weak] {
    if (auto table = weak.lock()) table->loadMoreAction();
  });
  footer->setTitle(QStringLiteral("上拉可以加载更多"), kit::RefreshControl::State::Idle);
  footer->setTitle(QStringLiteral("松开立即加载更多"), kit::RefreshControl::State::Pulling);
  footer->setTitle(QStringLiteral("正在加载更多的数据..."), kit::RefreshControl::State::Refreshing);
  setRefreshFooter(footer);
}

void ProDragTableView::endPullRefresh() {
  if (auto header = refreshHeader()) header->endRefreshing();
}

void ProDragTableView::hidePullRefresh() {
  if (auto header = refreshHeader()) header->removeFromSuperview();
}

void ProDragTableView::endPushRefresh() {
  if (auto footer = refreshFooter()) footer->endRefreshing();
}

void ProDragTableView::noMoreDataRefresh() {
  if (auto footer = refreshFooter()) footer->removeFromSuperview();
}

void ProDragTableView::resetNoMoreDataRefresh() {
  if (auto footer = refreshFooter()) footer->resetNoMoreData();
}

void ProDragTableView::pullAction() {
  if (auto dataSource = DragDataSource()) {
    // The plain refresh is asked first, then the next page, for example page 2 after page 1. If
    // neither answers true, or there is no data source, the header ends itself after 3 seconds.
    if (dataSource->pullRefreshDragTableView()) return;
    if (dataSource->pullRefreshDragTableViewToNextPage(long(curentPage_ + 1))) return;
  }
  std::weak_ptr<ProDragTableView> weak = weakSelf();
  kit::after(kUnansweredPullSeconds, [weak] {
    if (auto table = weak.lock()) table->endPullRefresh();
  });
}

void ProDragTableView::loadMoreAction() {
  // There is no timeout here: the footer keeps refreshing until adaptWithCurrentPage or
  // endPushRefresh stops it.
  if (auto dataSource = DragDataSource()) dataSource->DragTableViewrequestNextPage(*this, long(curentPage_ + 1));
}

// --- Paging ---

void ProDragTableView::adaptWithCurrentPage(qint64 currentPage, qint64 totalPage, const kit::IndexPath&) {
  // Recorded first, because a non-zero curentPage_ is what lets tableViewNumberOfRows report rows.
  curentPage_ = currentPage;
  totalPages_ = totalPage;
  // In pull-to-next-page mode only the header needs stopping; there is no footer.
  if (pullToNextPage_) {
    endPullRefresh();
    return;
  }
  if (permitPull_) endPullRefresh();
  if (pagedEnable_) endPushRefresh();
  // For example, page 3 of 3 with paging on sets bottom_ and removes the footer. Later calls skip
  // this until setPagedEnable(true) clears bottom_ again.
  if (currentPage >= totalPage && !bottom_) {
    bottom_ = true;
    noMoreDataRefresh();
  }
}

void ProDragTableView::insertRowsFromIndex(qint64 from, qint64 totalCount, qint64 section) {
  // Uses the defaults: not the first time, and the fade animation.
  insertRowsFromIndex(from, totalCount, section, false);
}

void ProDragTableView::insertRowsFromIndex(qint64 from, qint64 totalCount, qint64 section, bool firstTime) {
  insertRowsFromIndex(from, totalCount, section, firstTime, RowAnimation::Fade);
}

void ProDragTableView::insertRowsFromIndex(qint64 from, qint64 totalCount, qint64 section, bool,
                                           kit::TableView::RowAnimation annimation) {
  std::vector<kit::IndexPath> rows;
  if (totalCount > from) rows.reserve(size_t(totalCount - from));
  // Inserts rows from up to totalCount - 1. For example, from 20 with a total of 30 inserts rows
  // 20 to 29; when totalCount is at most from, nothing is inserted, and the reserve above is
  // skipped so it never gets a negative size.
  for (qint64 row = from; row < totalCount; ++row) rows.emplace_back(long(section), long(row));
  insertRows(rows, annimation);
}

// --- The table's own answers ---

long ProDragTableView::tableViewNumberOfSections() {
  if (auto dataSource = DragDataSource()) return dataSource->numberOfSectionsInDragTableView(*this);
  // Without a data source the table has one section.
  return 1;
}

long ProDragTableView::tableViewNumberOfRows(long section) {
  // Zero rows until a page has been recorded, whatever the data source holds.
  if (curentPage_ == 0) return 0;
  auto dataSource = DragDataSource();
  return dataSource ? dataSource->DragTableViewnumberOfRowsInSection(*this, section) : 0;
}

std::shared_ptr<kit::TableViewCell> ProDragTableView::tableViewCellForRow(const kit::IndexPath& indexPath) {
  auto dataSource = DragDataSource();
  return dataSource ? dataSource->DragTableViewcellForRowAtIndexPath(*this, indexPath) : nullptr;
}

double ProDragTableView::tableViewHeightForRow(const kit::IndexPath& indexPath) {
  if (auto delegate = DragDelegate()) return delegate->DragTableViewheightForRowAtIndexPath(*this, indexPath);
  // Without a delegate every row is 44 high; header heights fall back to 0 and header views to
  // none.
  return 44.0;
}

std::shared_ptr<kit::View> ProDragTableView::tableViewViewForHeader(long section) {
  if (auto delegate = DragDelegate()) return delegate->DragTableViewviewForHeaderInSection(*this, section);
  return nullptr;
}

double ProDragTableView::tableViewHeightForHeader(long section) {
  if (auto delegate = DragDelegate()) return delegate->DragTableViewheightForHeaderInSection(*this, section);
  return 0.0;
}

void ProDragTableView::tableViewDidSelectRow(const kit::IndexPath& indexPath) {
  // The highlight is cleared, animated, before the delegate hears of the selection.
  deselectRow(indexPath, true);
  if (auto delegate = DragDelegate()) delegate->DragTableViewdidSelectRowAtIndexPath(*this, indexPath);
}

bool ProDragTableView::rowIsBelowDataSourceCount(const kit::IndexPath& indexPath) {
  auto dataSource = DragDataSource();
  // False when there is no data source or when the row is not below the data source's row count
  // for that section.
  return dataSource && indexPath.row < dataSource->DragTableViewnumberOfRowsInSection(*this, indexPath.section);
}

bool ProDragTableView::tableViewCanEditRow(const kit::IndexPath& indexPath) {
  // Editing is offered and committed only for rows the data source still has, and only when a
  // delegate agrees.
  if (!rowIsBelowDataSourceCount(indexPath)) return false;
  auto delegate = DragDelegate();
  return delegate && delegate->DragTableViewcanEditRowAtIndexPath(*this, indexPath);
}

void ProDragTableView::tableViewCommitEditing(long editingStyle, const kit::IndexPath& indexPath) {
  if (!rowIsBelowDataSourceCount(indexPath)) return;
  if (auto delegate = DragDelegate())
    delegate->DragTableViewcommitEditingStyleforRowAtIndexPath(*this, editingStyle, indexPath);
}
