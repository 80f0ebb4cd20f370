/*
 * Builds one row of the recommendation records. The row carries the task's icon and name, the
 * award at the right, the friend's number, the time, and a done mark. The constructor turns off
 * selection highlighting and adds the seven views once. loadCell refills them from a PlayInfoModel
 * and shows or hides the mark from its status. layoutSubviews derives the right-hand positions
 * from the two fixed margins that the header declares.
 */
#include "earn/PlayFollowHistoryCell.h"

#include "earn/EarnCellParts.h"
#include "platform/graphics/Image.h"

using EarnCellParts::hex;
using EarnCellParts::label;

PlayFollowHistoryCell::PlayFollowHistoryCell() : kit::TableViewCell(Style::Default, kReuseIdentifier) {
  // Rows of these records never show a selection highlight.
  setSelectionStyle(SelectionStyle::None);
  FollowImg_ = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("placeHoldSqure")));
  FollowTitle_ = label(15, "#464646");
  FollowReward_ = label(12, "#F89800", false, kit::TextAlignment::Right);
  FollowDetail_ = label(12, "#939393");
  FollowTime_ = label(11, "#BEBEBE", false, kit::TextAlignment::Right);
  FollowSelImg_ = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("play_done")));
  rule_ = std::make_shared<kit::View>();
  rule_->setBackgroundColor(hex("#EEEEEE"));
  for (const auto& part : std::initializer_list<std::shared_ptr<kit::View>>{
           FollowImg_, FollowTitle_, FollowReward_, FollowDetail_, FollowTime_, FollowSelImg_, rule_}) {
    contentView()->addSubview(part);
  }
}

void PlayFollowHistoryCell::loadCell(const PlayInfoModel& model) {
  EarnCellParts::loadIcon(FollowImg_, model.targetIcon);
  FollowTitle_->setText(model.targetName.value_or(QString()));
  FollowReward_->setText(model.awardDesc.value_or(QString()));
  FollowDetail_->setText(model.toMobile.value_or(QString()));
  FollowTime_->setText(model.createTime.value_or(QString()));
  // Status 0 hides the done mark; any other status shows it.
  FollowSelImg_->setHidden(model.status == 0);
}

void PlayFollowHistoryCell::layoutSubviews() {
  kit::TableViewCell::layoutSubviews();
  const double width = bounds().width();
  FollowImg_->setFrame(kit::Rect(15, 10, 50, 50));
  // The title ends where the award begins: at width 375 it runs from 75 for 135 points, and the
  // award is 120 wide from x 210 to 330.
  FollowTitle_->setFrame(kit::Rect(75, 12, width - 75 - ConstanceJiangRight() - 120, 20));
  // The 45-point right margin of the award leaves room for the 22-wide done mark, which is placed
  // at width − 37 on the same top line.
  FollowReward_->setFrame(kit::Rect(width - ConstanceJiangRight() - 120, 12, 120, 20));
  // The number's width scales with the row: 168.75 at width 375.
  FollowDetail_->setFrame(kit::Rect(75, 40, width * 0.45, 18));
  // The time is right-aligned in the last 150 points before a 15 margin, which at width 375 is x
  // 210 to 360.
  FollowTime_->setFrame(kit::Rect(width - ConstancetimeRight() - 150, 40, 150, 18));
  FollowSelImg_->setFrame(kit::Rect(width - 15 - 22, 11, 22, 22));
  rule_->setFrame(kit::Rect(15, bounds().height() - 1, width - 30, 1));
}
