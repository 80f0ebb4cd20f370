#pragma once

#include <QString>

#include <memory>

#include "core/model/EarnModels.h"
#include "platform/ui/TableViewCell.h"

namespace kit {
class Button;
class ImageView;
class Label;
}  // namespace kit

// A row of "我的玩赚": the task's icon, name and award, and its state as a button ("订购" or
// "关注" while unfinished, "完成" once done); the button only shows the state.
class MyPlayEarnCell : public kit::TableViewCell {
public:
  static inline const QString kReuseIdentifier = QStringLiteral("MyPlayEarnCell");

  MyPlayEarnCell();
  void loadCell(const PlayToListModel& model);

  [[nodiscard]] const std::shared_ptr<kit::ImageView>& MyPlayImg() const { return MyPlayImg_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& MyPlayTitle() const { return MyPlayTitle_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& MyPlayDetail() const { return MyPlayDetail_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& MyPlayBtn() const { return MyPlayBtn_; }

  void layoutSubviews() override;

private:
  std::shared_ptr<kit::ImageView> MyPlayImg_;
  std::shared_ptr<kit::Label> MyPlayTitle_;
  std::shared_ptr<kit::Label> MyPlayDetail_;
  std::shared_ptr<kit::Button> MyPlayBtn_;
  std::shared_ptr<kit::View> rule_;
};
