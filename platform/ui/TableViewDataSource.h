#pragma once

#include <QString>

#include <memory>

#include "platform/ui/IndexPath.h"

namespace kit {

class TableView;
class TableViewCell;

// What a table asks for its rows. The row count and the cell are required; the rest have the
// platform's answers (one section, no titles, no editing).
class TableViewDataSource {
public:
  enum class EditingStyle { None = 0, Delete = 1, Insert = 2 };

  virtual ~TableViewDataSource() = default;

  virtual long numberOfSections(TableView& tableView) { return 1; }
  virtual long numberOfRows(TableView& tableView, long section) = 0;
  // Asked when the row comes into view; a cell from dequeueReusableCell is the cheap answer.
  virtual std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) = 0;
  virtual QString titleForHeader(TableView& tableView, long section) { return {}; }
  virtual QString titleForFooter(TableView& tableView, long section) { return {}; }
  // Whether the row can be swiped to show its delete button.
  virtual bool canEditRow(TableView& tableView, const IndexPath& indexPath) { return false; }
  // The user confirmed the edit (tapped the delete button).
  virtual void commitEditingStyle(TableView& tableView, EditingStyle style, const IndexPath& indexPath) {}
};

}  // namespace kit
