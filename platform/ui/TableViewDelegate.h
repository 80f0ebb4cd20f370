#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableViewDataSource.h"

namespace kit {

class TableView;
class TableViewCell;
class View;

// What a table asks of and tells its delegate, besides the scroll view's messages. A height left
// unanswered (none) falls back to the table's own setting.
class TableViewDelegate : public ScrollViewDelegate {
public:
  virtual std::optional<double> heightForRow(TableView& tableView, const IndexPath& indexPath) { return std::nullopt; }
  virtual std::optional<double> heightForHeader(TableView& tableView, long section) { return std::nullopt; }
  virtual std::optional<double> heightForFooter(TableView& tableView, long section) { return std::nullopt; }
  // A view for the section's header or footer; none: the title (if any) in the standard look.
  virtual std::shared_ptr<View> viewForHeader(TableView& tableView, long section) { return nullptr; }
  virtual std::shared_ptr<View> viewForFooter(TableView& tableView, long section) { return nullptr; }
  virtual void willDisplayCell(TableView& tableView, TableViewCell& cell, const IndexPath& indexPath) {}

  virtual bool shouldHighlightRow(TableView& tableView, const IndexPath& indexPath) { return true; }
  // The row to select instead (none: select nothing).
  virtual std::optional<IndexPath> willSelectRow(TableView& tableView, const IndexPath& indexPath) { return indexPath; }
  virtual void didSelectRow(TableView& tableView, const IndexPath& indexPath) {}
  virtual void didDeselectRow(TableView& tableView, const IndexPath& indexPath) {}

  virtual TableViewDataSource::EditingStyle editingStyleForRow(TableView& tableView, const IndexPath& indexPath) {
    return TableViewDataSource::EditingStyle::Delete;
  }
  virtual QString titleForDeleteConfirmationButton(TableView& tableView, const IndexPath& indexPath) {
    return QStringLiteral("删除");
  }
};

}  // namespace kit
