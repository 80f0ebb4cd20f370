// Row insertion, deletion and reloading of TableView, with their animations.
#include <QtDebug>

#include <algorithm>
#include <map>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDelegate.h"

namespace kit {

namespace {

// Length in seconds of every slide and fade; a None animation uses zero instead.
constexpr double kRowAnimationDuration = 0.3;

// Rows of one section by their old and new numbers: deletions count in the old numbering,
// insertions in the new one.
struct SectionChange {
  // Kept sorted before use: isDeleted's binary search and newRow's lower_bound and ascending loop
  // depend on it.
  std::vector<long> deleted;
  std::vector<long> inserted;

  [[nodiscard]] bool isDeleted(long row) const { return std::binary_search(deleted.begin(), deleted.end(), row); }
  // Subtracts the deleted rows below oldRow, then adds one for each ascending insertion at or
  // before the running number. Example: deleted {1}, inserted {0, 3}, old row 4: 4 - 1 = 3, 0 <= 3
  // gives 4, 3 <= 4 gives 5.
  [[nodiscard]] long newRow(long oldRow) const {
    long n = oldRow - long(std::lower_bound(deleted.begin(), deleted.end(), oldRow) - deleted.begin());
    for (long i : inserted) {
      if (i <= n) ++n;
    }
    return n;
  }
};

// Sorts its own by-value copy, so the caller's order is untouched.
bool hasDuplicates(std::vector<IndexPath> paths) {
  std::sort(paths.begin(), paths.end());
  return std::adjacent_find(paths.begin(), paths.end()) != paths.end();
}

}  // namespace

// The three public entry points each fill one list and share the checks and animations of
// applyRowChange.
void TableView::insertRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation) {
  applyRowChange(indexPaths, {}, {}, animation);
}

void TableView::deleteRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation) {
  applyRowChange({}, indexPaths, {}, animation);
}

void TableView::reloadRows(const std::vector<IndexPath>& indexPaths, RowAnimation animation) {
  applyRowChange({}, {}, indexPaths, animation);
}

// A row enters from, or leaves to, one row height or width away in the named direction; any other
// animation keeps the target, so only the alpha changes.
Rect TableView::animationStartFrame(const Rect& target, RowAnimation animation) const {
  switch (animation) {
    case RowAnimation::Top: return target.offsetBy(0, -target.height());
    case RowAnimation::Bottom: return target.offsetBy(0, target.height());
    case RowAnimation::Left: return target.offsetBy(-target.width(), 0);
    case RowAnimation::Right: return target.offsetBy(target.width(), 0);
    default: return target;
  }
}

// Checks the change against the data source and reloads on any mismatch; otherwise it rebuilds the
// layout, renumbers selection and visible cells, and animates kept, leaving and incoming cells.
void TableView::applyRowChange(const std::vector<IndexPath>& inserted, const std::vector<IndexPath>& deleted,
                               const std::vector<IndexPath>& reloaded, RowAnimation animation) {
  // Keeps the table alive until the method returns, even if a data source or delegate call drops
  // its owner.
  const auto keep = sharedView();
  if (!loaded_) {
    // Nothing is shown yet: the next layout loads what the data source has.
    setNeedsLayout();
    return;
  }
  const auto ds = dataSource();
  if (!ds) {
    reloadData();
    return;
  }
  // Empty lists do nothing at all, not even a reload.
  if (inserted.empty() && deleted.empty() && reloaded.empty()) return;

  // The change must lead from the counts shown to the counts the data source reports now.
  const long sections = layout_.numberOfSections();
  const long newSections = std::max(0L, ds->numberOfSections(*this));
  std::map<long, SectionChange> changes;
  // The section count cannot change here, and a path repeated within one list makes the change
  // invalid.
  bool valid =
      newSections == sections && !hasDuplicates(inserted) && !hasDuplicates(deleted) && !hasDuplicates(reloaded);
  for (const auto& ip : deleted) {
    valid = valid && layout_.contains(ip);
    changes[ip.section].deleted.push_back(ip.row);
  }
  for (const auto& ip : reloaded) valid = valid && layout_.contains(ip);
  for (const auto& ip : inserted) {
    valid = valid && ip.section >= 0 && ip.section < sections && ip.row >= 0;
    changes[ip.section].inserted.push_back(ip.row);
  }
  std::vector<long> newCounts;
  for (long s = 0; valid && s < sections; ++s) {
    auto& c = changes[s];
    std::sort(c.deleted.begin(), c.deleted.end());
    std::sort(c.inserted.begin(), c.inserted.end());
    // Example: 5 rows shown, 2 deleted, 1 inserted, so the data source must now report 4.
    const long expected = layout_.numberOfRows(s) - long(c.deleted.size()) + long(c.inserted.size());
    const long reported = std::max(0L, ds->numberOfRows(*this, s));
    if (expected != reported) {
      qWarning() << "the table's row change does not match its data source in section" << s << ": expected" << expected
                 << "rows, the data source has" << reported << "- reloading instead";
      valid = false;
    }
    // After sorting, back() is the highest inserted row, and it must be below the new count.
    if (!c.inserted.empty() && c.inserted.back() >= reported) valid = false;
  }
  if (!valid) {
    qWarning() << "an invalid row change was asked of a table; it reloads instead";
    reloadData();
    return;
  }

  // The swipe button and highlight belong to the old numbering, so they are cleared first.
  hideDeleteConfirmation(false);
  setRowHighlighted(std::nullopt);
  std::vector<IndexPath> reloadedSorted = reloaded;
  std::sort(reloadedSorted.begin(), reloadedSorted.end());
  // Maps an old path to its new one, or none for a deleted row.
  auto remap = [&](const IndexPath& ip) -> std::optional<IndexPath> {
    const auto& c = changes[ip.section];
    if (c.isDeleted(ip.row)) return std::nullopt;
    return IndexPath(ip.section, c.newRow(ip.row));
  };

  // Must run after validation and before any rectForRow below, so the frames use the new counts.
  rebuildLayout();
  const double width = bounds().width();
  const bool animated = animation != RowAnimation::None;
  const double duration = animated ? kRowAnimationDuration : 0;

  // Selection follows its rows.
  std::set<IndexPath> selection;
  // Deleted and reloaded rows lose their selection; the rest keep it under their new path.
  for (const auto& ip : selected_) {
    const auto moved = remap(ip);
    if (moved && !std::binary_search(reloadedSorted.begin(), reloadedSorted.end(), ip)) selection.insert(*moved);
  }
  selected_ = std::move(selection);

  // Cells in view move to their new rows, leave, or are replaced.
  std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
  std::vector<std::shared_ptr<TableViewCell>> leaving;
  std::vector<IndexPath> refill;
  // Deleted rows leave; reloaded rows leave and get a fresh cell at their new path; every other
  // cell is kept under its new path.
  for (const auto& [ip, cell] : cells_) {
    const auto moved = remap(ip);
    if (!moved) {
      leaving.push_back(cell);
    } else if (std::binary_search(reloadedSorted.begin(), reloadedSorted.end(), ip)) {
      leaving.push_back(cell);
      refill.push_back(*moved);
    } else {
      kept[*moved] = cell;
    }
  }
  cells_ = std::move(kept);
  for (const auto& [ip, cell] : cells_) {
    const Rect target = layout_.rectForRow(ip, width);
    if (animated) {
      animator_.animate(cell, target, 1, duration);
    } else {
      cell->setFrame(target);
    }
  }
  // Weak, so a running exit animation does not keep the table alive.
  const std::weak_ptr<View> weakTable = sharedView();
  for (const auto& cell : leaving) {
    if (!animated) {
      enqueue(cell);
      continue;
    }
    const Rect end = animationStartFrame(cell->frame(), animation);
    // If the table is gone or the view is not a cell, the view is only removed from its superview.
    animator_.animate(cell, end, 0, duration, [weakTable](View& v) {
      const auto table = std::static_pointer_cast<TableView>(weakTable.lock());
      auto* cell = dynamic_cast<TableViewCell*>(&v);
      if (!table || !cell) {
        v.removeFromSuperview();
        return;
      }
      // Only a cell no row took back returns to the pool.
      if (table->indexPathForCell(cell)) return;
      table->enqueue(std::static_pointer_cast<TableViewCell>(cell->sharedView()));
    });
  }

  // New rows that land in view come in.
  const Rect visible = bounds();
  // Insertions are already in the new numbering, so they need no remapping.
  for (const auto& ip : inserted) refill.push_back(ip);
  const auto dl = tableDelegate();
  for (const auto& ip : refill) {
    const Rect target = layout_.rectForRow(ip, width);
    // Only rows overlapping the bounds with some area and still without a cell get one here.
    if (!target.intersects(visible) || target.intersection(visible).isEmpty() || cells_.count(ip)) continue;
    auto cell = makeCell(ip);
    cells_[ip] = cell;
    insertSubview(cell, 0);
    if (dl) dl->willDisplayCell(*this, *cell, ip);
    if (animated) {
      // Starts offset and transparent, then slides in to full opacity.
      cell->setFrame(animationStartFrame(target, animation));
      cell->setAlpha(0);
      animator_.animate(cell, target, 1, duration);
    }
  }
  setNeedsLayout();
  setNeedsDisplay();
}

}  // namespace kit
