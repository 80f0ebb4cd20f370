/*
 * Declares the invitation-record row cell: its reuse identifier, the loadCell entry point,
 * read-only access to the labels and tick, and a width-driven layout.
 */
#pragma once

#include <QString>

#include <memory>

#include "core/model/EarnModels.h"
#include "platform/ui/TableViewCell.h"

namespace kit {
class ImageView;
class Label;
}  // namespace kit

// A row of the invitation records: the friend's number, when, the award and the done mark.
class PlayInviteCell : public kit::TableViewCell {
public:
  // The same identifier is used by PlayInviteViewController to register this cell and to dequeue
  // it.
  static inline const QString kReuseIdentifier = QStringLiteral("PlayInviteCell");

  PlayInviteCell();
  void loadCell(const PlayInfoModel& model);

  [[nodiscard]] const std::shared_ptr<kit::Label>& moblieLabel() const { return moblieLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& timeLabel() const { return timeLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& douLabel() const { return douLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& selImg() const { return selImg_; }

  // Frames are recomputed on each layout from the current bounds, using 36% of the width for the
  // number and date column.
  void layoutSubviews() override;

private:
  std::shared_ptr<kit::Label> moblieLabel_;
  std::shared_ptr<kit::Label> timeLabel_;
  std::shared_ptr<kit::Label> douLabel_;
  std::shared_ptr<kit::ImageView> selImg_;
  // The bottom separator line; unlike the other parts, it has no accessor.
  std::shared_ptr<kit::View> rule_;
};
