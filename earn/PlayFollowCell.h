/*
 * Declares the task-list row that PlayFollowViewController registers and dequeues under
 * kReuseIdentifier and fills from a FollowListModel. Its getters expose the icon and labels, while
 * the arrow and rule stay private.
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

// A row of the play task list: the task's icon, its name and its award line.
class PlayFollowCell : public kit::TableViewCell {
public:
  // Both the registration and the dequeue in PlayFollowViewController use this identifier. A
  // different string at either place would leave the unchecked cast there pointing at the wrong
  // cell.
  static inline const QString kReuseIdentifier = QStringLiteral("PlayFollowCell");

  PlayFollowCell();
  // Called again on every reuse; it overwrites the icon and both texts, and changes nothing else.
  void loadCell(const FollowListModel& model);

  [[nodiscard]] const std::shared_ptr<kit::ImageView>& playFollowImg() const { return playFollowImg_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& playFollowTitle() const { return playFollowTitle_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& playFollowDetail() const { return playFollowDetail_; }

  void layoutSubviews() override;

private:
  std::shared_ptr<kit::ImageView> playFollowImg_;
  std::shared_ptr<kit::Label> playFollowTitle_;
  std::shared_ptr<kit::Label> playFollowDetail_;
  std::shared_ptr<kit::ImageView> arrow_;
  std::shared_ptr<kit::View> rule_;
};
