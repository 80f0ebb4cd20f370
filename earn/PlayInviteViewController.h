#pragma once

#include "earn/PlayRecordListController.h"

// "邀请好友记录": the friends the user invited (task kind 1), with the totals on top. The new-user
// gift's bar button opens it.
class PlayInviteViewController : public PlayRecordListController {
public:
  static inline const QString kTitle = QStringLiteral("邀请好友记录");
  static constexpr double kRowHeight = 56;

protected:
  [[nodiscard]] QString titleForKind() const override { return kTitle; }
  [[nodiscard]] double recordRowHeight() const override { return kRowHeight; }
  void registerRecordCell(ProDragTableView& table) override;
  [[nodiscard]] std::shared_ptr<kit::TableViewCell> recordCell(ProDragTableView& table,
                                                               const PlayInfoModel& model) override;
};
