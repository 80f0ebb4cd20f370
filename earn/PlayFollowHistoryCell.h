#pragma once

#include <QString>

#include <memory>

#include "core/model/EarnModels.h"
#include "platform/ui/TableViewCell.h"

namespace kit {
class ImageView;
class Label;
}  // namespace kit

// A row of the recommendation records: the task's icon and name, the award, the friend's number,
// when, and the done mark.
class PlayFollowHistoryCell : public kit::TableViewCell {
public:
  static inline const QString kReuseIdentifier = QStringLiteral("PlayFollowHistoryCell");

  PlayFollowHistoryCell();
  void loadCell(const PlayInfoModel& model);

  [[nodiscard]] const std::shared_ptr<kit::ImageView>& FollowImg() const { return FollowImg_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& FollowTitle() const { return FollowTitle_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& FollowReward() const { return FollowReward_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& FollowDetail() const { return FollowDetail_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& FollowTime() const { return FollowTime_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& FollowSelImg() const { return FollowSelImg_; }
  // The right margins of the time and the award (fixed).
  [[nodiscard]] double ConstancetimeRight() const { return 15; }
  [[nodiscard]] double ConstanceJiangRight() const { return 45; }

  void layoutSubviews() override;

private:
  std::shared_ptr<kit::ImageView> FollowImg_;
  std::shared_ptr<kit::Label> FollowTitle_;
  std::shared_ptr<kit::Label> FollowReward_;
  std::shared_ptr<kit::Label> FollowDetail_;
  std::shared_ptr<kit::Label> FollowTime_;
  std::shared_ptr<kit::ImageView> FollowSelImg_;
  std::shared_ptr<kit::View> rule_;
};
