#pragma once

#include <memory>

#include "platform/ui/IndexPath.h"

namespace kit {
class View;
}

class ProDragTableView;

// What the paged table asks its owner about layout and tells it of taps and edits; every
// answer has the table's default.
class ProDragTableViewDelegate {
public:
  virtual ~ProDragTableViewDelegate() = default;

  virtual double DragTableViewheightForRowAtIndexPath(ProDragTableView& table, const kit::IndexPath& indexPath) {
    return 44.0;
  }
  // The row has already been deselected when this is called.
  virtual void DragTableViewdidSelectRowAtIndexPath(ProDragTableView& table, const kit::IndexPath& indexPath) {}
  virtual std::shared_ptr<kit::View> DragTableViewviewForHeaderInSection(ProDragTableView& table, long section) {
    return nullptr;
  }
  virtual double DragTableViewheightForHeaderInSection(ProDragTableView& table, long section) { return 0.0; }
  // Asked only for rows below the data source's row count.
  virtual bool DragTableViewcanEditRowAtIndexPath(ProDragTableView& table, const kit::IndexPath& indexPath) {
    return false;
  }
  virtual void DragTableViewcommitEditingStyleforRowAtIndexPath(ProDragTableView& table, long editingStyle,
                                                                const kit::IndexPath& indexPath) {}
};
