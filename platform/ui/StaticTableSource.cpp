/*
 * Serves a fixed list of ready-made cells to a table as a single section, answers row heights from
 * the owner's function or the cells themselves, and passes taps on to the owner's callback.
 */
#include "platform/ui/StaticTableSource.h"

#include "platform/ui/FittingTableViewCell.h"
#include "platform/ui/TableView.h"

namespace kit {

double StaticTableSource::rowHeight(long row, double width) const {
  if (heightForRow_) {
    // The owner's answer wins; nullopt falls through to the cell's own measure.
    if (const auto height = heightForRow_(row)) return *height;
  }
  // Rows outside the list are given zero height.
  if (row < 0 || row >= long(cells_.size())) return 0;
  const auto& cell = cells_[size_t(row)];
  if (auto fitting = std::dynamic_pointer_cast<FittingTableViewCell>(cell)) {
    // Measured from the cell's content at the table's width, plus one point.
    return fitting->compressedFittingHeight(width) + 1;
  }
  return cell->frame().height();
}

std::shared_ptr<TableViewCell> StaticTableSource::cellForRow(TableView&, const IndexPath& indexPath) {
  if (indexPath.row < 0 || indexPath.row >= long(cells_.size())) return nullptr;
  return cells_[size_t(indexPath.row)];
}

std::optional<double> StaticTableSource::heightForRow(TableView& tableView, const IndexPath& indexPath) {
  return rowHeight(indexPath.row, tableView.bounds().width());
}

void StaticTableSource::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
  const DidSelectRow didSelect = didSelectRow_;  // a copy: the callback may set another
  if (didSelect) didSelect(indexPath.row);
}

}  // namespace kit
