#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <memory>
#include <optional>

#include "platform/ui/TableView.h"
#include "ui/ProDragTableViewDataSource.h"
#include "ui/ProDragTableViewDelegate.h"

// The app's paged list: a plain table that answers for itself and forwards every question to
// its owner's data source and delegate (both held weakly), keeps the page state of a paged
// server list (current page, total pages), offers a load-more footer while pages remain and
// optionally a pull-to-refresh header, and adds a later page by inserting only its rows.
// It shows no rows until the first page has been recorded. Main thread only.
class ProDragTableView : public kit::TableView {
public:
  explicit ProDragTableView(const kit::Rect& frame = kit::Rect());
  ~ProDragTableView() override;
  // A list that fills the host and follows its size, on the given ground, without separators and
  // with an empty table footer, so that no filler rows show under the last record. Not yet added.
  [[nodiscard]] static std::shared_ptr<ProDragTableView> makeFilling(const kit::View& host, const kit::Color& ground);

  // --- Owner ---
  [[nodiscard]] std::shared_ptr<ProDragTableViewDataSource> DragDataSource() const { return dragDataSource_.lock(); }
  void setDragDataSource(std::weak_ptr<ProDragTableViewDataSource> dataSource);
  [[nodiscard]] std::shared_ptr<ProDragTableViewDelegate> DragDelegate() const { return dragDelegate_.lock(); }
  void setDragDelegate(std::weak_ptr<ProDragTableViewDelegate> delegate);
  // Detaches the table from itself as data source and delegate, removes header and footer and
  // forgets the pages. Owners call it when they go away; the table's own teardown does too.
  void clear();

  // --- Switches ---
  [[nodiscard]] bool pagedEnable() const { return pagedEnable_; }
  // On: a load-more footer (kept until the last page is recorded). Off: the footer goes.
  void setPagedEnable(bool on);
  [[nodiscard]] bool isPermitPull() const { return permitPull_; }
  // On: a pull-to-refresh header. Off: the header goes.
  void setPermitPull(bool on);
  [[nodiscard]] bool isPullToNextPage() const { return pullToNextPage_; }
  // On: no footer, and a header whose release asks for the next page.
  void setPullToNextPage(bool on);
  // Before loading the list again from page 1: the switches are applied again (so a footer the
  // last page removed comes back) and the pages go to 0, so no rows show until the next page.
  void reset();
  void resetForFeedBack();

  // --- Controls ---
  void initPullTofresh();
  void initPushToRefresh();
  void endPullRefresh();
  void hidePullRefresh();
  void endPushRefresh();
  void noMoreDataRefresh();
  void resetNoMoreDataRefresh();

  // --- Paging ---
  [[nodiscard]] qint64 curentPage() const { return curentPage_; }
  void setCurentPage(qint64 page) { curentPage_ = page; }
  // Records the pages of a reply that has just arrived: ends a running pull or load-more and,
  // once the current page reaches the total, removes the footer for good. The index path is
  // accepted for the callers' sake and not used.
  void adaptWithCurrentPage(qint64 currentPage, qint64 totalPage,
                            const kit::IndexPath& loadIndexPath = kit::IndexPath());
  // Inserts rows from..totalCount-1 of the section with a fade; the data source must already
  // report the new count. Nothing when totalCount <= from.
  void insertRowsFromIndex(qint64 from, qint64 totalCount, qint64 section);
  void insertRowsFromIndex(qint64 from, qint64 totalCount, qint64 section, bool firstTime);
  void insertRowsFromIndex(qint64 from, qint64 totalCount, qint64 section, bool firstTime,
                           kit::TableView::RowAnimation annimation);

  // A date owners may keep on the table; the table neither sets nor reads it.
  [[nodiscard]] const std::optional<QDateTime>& pullLastRefreshDate() const { return pullLastRefreshDate_; }
  void setPullLastRefreshDate(std::optional<QDateTime> date) { pullLastRefreshDate_ = std::move(date); }

  // --- For tests ---
  [[nodiscard]] qint64 totalPagesForTesting() const { return totalPages_; }
  // The footer is not wanted or the last page has been reached.
  [[nodiscard]] bool isAtBottomForTesting() const { return bottom_; }
  // The table's own answers (what kit::TableView asks of it).
  [[nodiscard]] long rowsInSectionForTesting(long section) { return tableViewNumberOfRows(section); }

private:
  class Forwarder;
  friend class Forwarder;

  void initData();
  void initView();
  void pullAction();
  void loadMoreAction();
  [[nodiscard]] std::weak_ptr<ProDragTableView> weakSelf();

  // The table's own answers to kit::TableView, forwarded to the owner.
  [[nodiscard]] long tableViewNumberOfSections();
  [[nodiscard]] long tableViewNumberOfRows(long section);
  [[nodiscard]] std::shared_ptr<kit::TableViewCell> tableViewCellForRow(const kit::IndexPath& indexPath);
  [[nodiscard]] double tableViewHeightForRow(const kit::IndexPath& indexPath);
  [[nodiscard]] std::shared_ptr<kit::View> tableViewViewForHeader(long section);
  [[nodiscard]] double tableViewHeightForHeader(long section);
  void tableViewDidSelectRow(const kit::IndexPath& indexPath);
  [[nodiscard]] bool tableViewCanEditRow(const kit::IndexPath& indexPath);
  void tableViewCommitEditing(long editingStyle, const kit::IndexPath& indexPath);
  [[nodiscard]] bool rowIsBelowDataSourceCount(const kit::IndexPath& indexPath);

  std::shared_ptr<Forwarder> forwarder_;
  bool bottom_ = true;
  qint64 curentPage_ = 0;
  qint64 totalPages_ = 0;
  bool permitPull_ = false;
  bool pagedEnable_ = false;
  bool pullToNextPage_ = false;
  std::weak_ptr<ProDragTableViewDataSource> dragDataSource_;
  std::weak_ptr<ProDragTableViewDelegate> dragDelegate_;
  std::optional<QDateTime> pullLastRefreshDate_;
};
