#pragma once

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <vector>

#include "base/PagedRecordPaging.h"

// The records of a list screen on the paged table, page by page: a first page with records
// replaces the list (an empty one keeps what was there), each further page is appended with a
// row insertion, the table is told every reply's pages (so its load-more footer goes at the last
// page), and one request of each kind is under way at a time. The screen stays the table's
// data source and delegate, sends the requests and shows overlays, empty and error views with
// its own texts; it calls this from its callbacks on the main thread:
//
//   viewDidLoad:       records_.attach(tableView);
//   requestFirstPage:  if (!records_.beginFirstPage()) return;  ...send page 1...
//     success:         records_.firstPageArrived(elements, pageNo, totalPages); empty view or not
//     failure:         records_.firstPageFailed(); toast, network-error view
//   requestNextPage:   if (!records_.beginNextPage()) return;   ...send `page`...
//     success:         records_.nextPageArrived(elements, pageNo, totalPages);
//     failure:         records_.nextPageFailed(); toast (the footer keeps loading unless the
//                      screen ends it with endPushRefresh)
//   numberOfRows:      records_.count();   cell: records_.at(row)
//   teardown:          records_.clear();
template <typename Record>
class PagedRecordList {
public:
  using FirstPageGuard = PagedRecordPaging::FirstPageGuard;

  explicit PagedRecordList(FirstPageGuard guard = FirstPageGuard::Guarded) : paging_(guard) {}

  // Paging (load more) on, pull-to-refresh off; the table is held weakly. The records' rows are in
  // the section from `firstRow` on (a fixed first row or a section of totals comes before them).
  void attach(const std::shared_ptr<ProDragTableView>& table, long section = 0, long firstRow = 0) {
    paging_.attach(table, section, firstRow);
  }

  // --- Records ---
  [[nodiscard]] const std::vector<Record>& records() const { return records_; }
  [[nodiscard]] long count() const { return long(records_.size()); }
  [[nodiscard]] bool isEmpty() const { return records_.empty(); }
  [[nodiscard]] const Record& at(long row) const { return records_.at(std::size_t(row)); }

  // --- Requests ---
  [[nodiscard]] bool isLoadingFirstPage() const { return paging_.isLoadingFirstPage(); }
  [[nodiscard]] bool isLoadingNextPage() const { return paging_.isLoadingNextPage(); }
  // False: do not send (a guarded first page, or a next page, is under way).
  [[nodiscard]] bool beginFirstPage() { return paging_.beginFirstPage(); }
  [[nodiscard]] bool beginNextPage() { return paging_.beginNextPage(); }

  // --- Replies ---
  void firstPageArrived(const std::vector<Record>& elements, qint64 pageNo, qint64 totalPages) {
    paging_.endFirstPage();
    if (!elements.empty()) records_ = elements;
    paging_.recordPage(pageNo, totalPages, count());
    paging_.reloadTable();
  }
  void firstPageFailed() { paging_.endFirstPage(); }
  void nextPageArrived(const std::vector<Record>& elements, qint64 pageNo, qint64 totalPages) {
    paging_.endNextPage();
    paging_.recordPage(pageNo, totalPages, count());
    if (elements.empty()) return;
    const long from = count();
    records_.insert(records_.end(), elements.begin(), elements.end());
    paging_.insertRows(from, count());
  }
  void nextPageFailed() { paging_.endNextPage(); }

  // --- Starting over and teardown ---
  // Before asking for page 1 again (a pull): the table's pages to 0, the records dropped, the
  // table reloaded.
  void restart() {
    paging_.resetTable();
    records_.clear();
    paging_.reloadTable();
  }
  // The screen's teardown: the table is cleared and let go.
  void clear() { paging_.clearTable(); }

  [[nodiscard]] std::shared_ptr<ProDragTableView> table() const { return paging_.table(); }

private:
  PagedRecordPaging paging_;
  std::vector<Record> records_;
};
