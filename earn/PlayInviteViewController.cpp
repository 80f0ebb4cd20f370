/*
 * Supplies PlayRecordListController with its record rows, built as PlayInviteCell.
 */
#include "earn/PlayInviteViewController.h"

#include "earn/PlayInviteCell.h"
#include "ui/ProDragTableView.h"

void PlayInviteViewController::registerRecordCell(ProDragTableView& table) {
  table.registerCell(PlayInviteCell::kReuseIdentifier, [] { return std::make_shared<PlayInviteCell>(); });
}

std::shared_ptr<kit::TableViewCell> PlayInviteViewController::recordCell(ProDragTableView& table,
                                                                         const PlayInfoModel& model) {
  // The static cast is correct only because registerRecordCell registered this identifier with a
  // factory that builds PlayInviteCell.
  auto cell = std::static_pointer_cast<PlayInviteCell>(table.dequeueReusableCell(PlayInviteCell::kReuseIdentifier));
  cell->loadCell(model);
  return cell;
}
