#pragma once

#include <QString>

#include <memory>

#include "core/model/EarnModels.h"
#include "platform/ui/TableViewCell.h"

namespace kit {
class ImageView;
class Label;
}  // namespace kit

// A task row of the play home: the task's icon, name and award, and its call ("邀请" for an
// invitation, "推荐" for every other kind).
class PalyEarnCell : public kit::TableViewCell {
public:
  static inline const QString kReuseIdentifier = QStringLiteral("PalyEarnCell");

  PalyEarnCell();
  void loadCell(const FollowListModel& model);

  [[nodiscard]] const std::shared_ptr<kit::ImageView>& playEarnImg() const { return playEarnImg_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& playEarnTitle() const { return playEarnTitle_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& playEarnDetail() const { return playEarnDetail_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& playEarnBtnLabel() const { return playEarnBtnLabel_; }

  void layoutSubviews() override;

private:
  std::shared_ptr<kit::ImageView> playEarnImg_;
  std::shared_ptr<kit::Label> playEarnTitle_;
  std::shared_ptr<kit::Label> playEarnDetail_;
  std::shared_ptr<kit::Label> playEarnBtnLabel_;
  std::shared_ptr<kit::View> rule_;
};
