#pragma once

#include <memory>

#include "platform/ui/IndexPath.h"

namespace kit {
class TableViewCell;
}

class ProDragTableView;

// What the paged table asks its owner for its rows and tells it of refresh requests. The row
// count and the cell are required; the rest have the table's defaults.
class ProDragTableViewDataSource {
public:
  virtual ~ProDragTableViewDataSource() = default;

  // Asked once a page has arrived (the table shows no rows before), and as the bound of editing.
  virtual long DragTableViewnumberOfRowsInSection(ProDragTableView& table, long section) = 0;
  virtual std::shared_ptr<kit::TableViewCell> DragTableViewcellForRowAtIndexPath(ProDragTableView& table,
                                                                                 const kit::IndexPath& indexPath) = 0;
  virtual long numberOfSectionsInDragTableView(ProDragTableView& table) { return 1; }

  // The pull-to-refresh header was released. Answer true when the pull is taken (the owner
  // reloads and reports the page through adaptWithCurrentPage); false means "not answered".
  virtual bool pullRefreshDragTableView() { return false; }
  // Asked when pullRefreshDragTableView is not answered, with the current page + 1. The same
  // true/false meaning. When neither is answered the header ends by itself 3.0 s later.
  virtual bool pullRefreshDragTableViewToNextPage(long page) { return false; }
  // The load-more footer was released: the page to load is the current page + 1.
  virtual void DragTableViewrequestNextPage(ProDragTableView& table, long page) {}
};
