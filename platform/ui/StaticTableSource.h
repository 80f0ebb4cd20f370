#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace kit {

class TableViewCell;

// The data source and delegate of a table whose rows are a fixed list of cells made once (a
// detail page's head row and tips row): one section, the cells in order, and row heights that
// follow the content: the compressed fitting height + 1 for a FittingTableViewCell, else the
// cell's own height, unless the owner's height function answers for the row.
class StaticTableSource : public TableViewDataSource, public TableViewDelegate {
public:
  using HeightForRow = std::function<std::optional<double>(long row)>;
  using DidSelectRow = std::function<void(long row)>;

  void setCells(std::vector<std::shared_ptr<TableViewCell>> cells) { cells_ = std::move(cells); }
  [[nodiscard]] const std::vector<std::shared_ptr<TableViewCell>>& cells() const { return cells_; }
  void setHeightForRow(HeightForRow height) { heightForRow_ = std::move(height); }
  void setDidSelectRow(DidSelectRow didSelect) { didSelectRow_ = std::move(didSelect); }

  // The height the row takes at the width, as the table will ask for it.
  [[nodiscard]] double rowHeight(long row, double width) const;

  long numberOfRows(TableView& tableView, long section) override { return long(cells_.size()); }
  std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
  std::optional<double> heightForRow(TableView& tableView, const IndexPath& indexPath) override;
  void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

private:
  std::vector<std::shared_ptr<TableViewCell>> cells_;
  HeightForRow heightForRow_;
  DidSelectRow didSelectRow_;
};

}  // namespace kit
