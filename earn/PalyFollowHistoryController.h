#pragma once

#include "earn/PlayRecordListController.h"

// The records of one kind of recommendation (2 applications, 3 orders, 4 follows), with the
// totals on top; its title follows the kind. The task list's bar button opens it.
class PalyFollowHistoryController : public PlayRecordListController {
public:
  static constexpr double kRowHeight = 71;

  // "推荐应用记录", "推荐订购记录", "推荐关注记录"; none for any other kind.
  [[nodiscard]] static QString titleFor(qint64 doType);

protected:
  [[nodiscard]] QString titleForKind() const override { return titleFor(doType()); }
  [[nodiscard]] double recordRowHeight() const override { return kRowHeight; }
  // No row of these records highlights, the totals included.
  [[nodiscard]] bool totalsRowHighlights() const override { return false; }
  void registerRecordCell(ProDragTableView& table) override;
  [[nodiscard]] std::shared_ptr<kit::TableViewCell> recordCell(ProDragTableView& table,
                                                               const PlayInfoModel& model) override;
};
