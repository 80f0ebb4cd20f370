/*
 * Forwards the paging steps of a record list to a weakly held table. Each table call locks the
 * pointer first and does nothing once the table is gone, and record row numbers are offset by the
 * first row before they reach the table.
 */
#include "base/PagedRecordPaging.h"

#include "ui/ProDragTableView.h"

void PagedRecordPaging::attach(const std::shared_ptr<ProDragTableView>& table, long section, long firstRow) {
  table_ = table;
  section_ = section;
  firstRow_ = firstRow;
  if (!table) return;
  table->setPagedEnable(true);
  table->setPermitPull(false);
}

bool PagedRecordPaging::beginFirstPage() {
  if (guard_ == FirstPageGuard::Guarded && loadingFirst_) return false;
  loadingFirst_ = true;
  return true;
}

bool PagedRecordPaging::beginNextPage() {
  if (loadingNext_) return false;
  loadingNext_ = true;
  return true;
}

void PagedRecordPaging::recordPage(qint64 pageNo, qint64 totalPages, long rows) const {
  // The index path points just past the last record: firstRow 1 with 20 records gives row 21.
  if (auto t = table()) t->adaptWithCurrentPage(pageNo, totalPages, kit::IndexPath(section_, firstRow_ + rows));
}

void PagedRecordPaging::reloadTable() const {
  if (auto t = table()) t->reloadData();
}

void PagedRecordPaging::insertRows(long from, long to) const {
  if (auto t = table()) t->insertRowsFromIndex(firstRow_ + from, firstRow_ + to, section_);
}

void PagedRecordPaging::resetTable() const {
  if (auto t = table()) t->reset();
}

void PagedRecordPaging::clearTable() {
  if (auto t = table()) t->clear();
  table_.reset();
}
