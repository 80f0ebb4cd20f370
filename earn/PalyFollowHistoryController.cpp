/*
 * Fills in the kind-specific hooks of the recommendation record list. It supplies the title for
 * the kind and the height and cell of a record row, which it takes from PlayFollowHistoryCell.
 */
#include "earn/PalyFollowHistoryController.h"

#include "earn/PlayFollowHistoryCell.h"
#include "ui/ProDragTableView.h"

QString PalyFollowHistoryController::titleFor(qint64 doType) {
  switch (doType) {
    case 2: return QStringLiteral("推荐应用记录");
    case 3: return QStringLiteral("推荐订购记录");
    case 4: return QStringLiteral("推荐关注记录");
    default: return {};
  }
}

void PalyFollowHistoryController::registerRecordCell(ProDragTableView& table) {
  // This registration must happen before recordCell runs. That method casts the dequeued cell
  // without checking its type.
  table.registerCell(PlayFollowHistoryCell::kReuseIdentifier, [] { return std::make_shared<PlayFollowHistoryCell>(); });
}

std::shared_ptr<kit::TableViewCell> PalyFollowHistoryController::recordCell(ProDragTableView& table,
                                                                            const PlayInfoModel& model) {
  // The identifier matches the registration above, so the cast yields the registered
  // PlayFollowHistoryCell.
  auto cell = std::static_pointer_cast<PlayFollowHistoryCell>(
      table.dequeueReusableCell(PlayFollowHistoryCell::kReuseIdentifier));
  cell->loadCell(model);
  return cell;
}
