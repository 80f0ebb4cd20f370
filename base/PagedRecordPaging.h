#pragma once

#include <QtGlobal>

#include <memory>

class ProDragTableView;

// The request side of a paged record list: the one-request-at-a-time flags of the first and the
// next page and what the paged table is told when a page arrives. PagedRecordList adds the
// records; this part knows nothing of their type. Main thread.
class PagedRecordPaging {
public:
  // Whether a first-page request waits for one under way (some lists ask again on every
  // appearance and guard it; others do not).
  enum class FirstPageGuard { Guarded, Unguarded };

  explicit PagedRecordPaging(FirstPageGuard guard = FirstPageGuard::Guarded) : guard_(guard) {}

  // Paging (load more) on and pull-to-refresh off; the table is held weakly. The records' rows
  // are in `section`, from row `firstRow` on (a list with a fixed first row, or with a section of
  // totals above its records).
  void attach(const std::shared_ptr<ProDragTableView>& table, long section = 0, long firstRow = 0);
  [[nodiscard]] std::shared_ptr<ProDragTableView> table() const { return table_.lock(); }

  [[nodiscard]] bool isLoadingFirstPage() const { return loadingFirst_; }
  [[nodiscard]] bool isLoadingNextPage() const { return loadingNext_; }

  // False when the request must not be sent (a guarded one is under way); else marks it sent.
  [[nodiscard]] bool beginFirstPage();
  [[nodiscard]] bool beginNextPage();
  // The flags are cleared in both callbacks.
  void endFirstPage() { loadingFirst_ = false; }
  void endNextPage() { loadingNext_ = false; }

  // The table records the reply's pages (ending its footer's loading; removing the footer at
  // the last page). `rows` is the row count at that moment, passed as the table's index path.
  void recordPage(qint64 pageNo, qint64 totalPages, long rows) const;
  void reloadTable() const;
  void insertRows(long from, long to) const;
  // Back to the first page: the table's pages to 0 and its footer back.
  void resetTable() const;
  // The owner's teardown: the table lets go of it.
  void clearTable();

private:
  FirstPageGuard guard_;
  std::weak_ptr<ProDragTableView> table_;
  bool loadingFirst_ = false;
  bool loadingNext_ = false;
  long section_ = 0;
  long firstRow_ = 0;
};
