/*
 * Builds one task row of the play home, then fills it and places its parts. The constructor
 * creates the icon, the name and award labels, the bordered call label and the bottom rule once.
 * loadCell only replaces their text and icon, so a reused cell shows the new task, and
 * layoutSubviews sets each frame from the cell's current width.
 */
#include "earn/PalyEarnCell.h"

#include "earn/EarnCellParts.h"
#include "platform/graphics/Image.h"

using EarnCellParts::hex;
using EarnCellParts::label;

PalyEarnCell::PalyEarnCell() : kit::TableViewCell(Style::Default, kReuseIdentifier) {
  contentView()->setBackgroundColor(kit::Color::whiteColor());
  playEarnImg_ = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("placeHoldSqure")));
  playEarnTitle_ = label(15, "#464646");
  playEarnDetail_ = label(13, "#F89800");
  playEarnBtnLabel_ = label(14, "#12B7F5", false, kit::TextAlignment::Center);
  playEarnBtnLabel_->layer()->setBorderWidth(1);
  playEarnBtnLabel_->layer()->setBorderColor(hex("#12B7F5"));
  playEarnBtnLabel_->layer()->setCornerRadius(4);
  rule_ = std::make_shared<kit::View>();
  rule_->setBackgroundColor(hex("#EEEEEE"));
  for (const auto& part : std::initializer_list<std::shared_ptr<kit::View>>{
           playEarnImg_, playEarnTitle_, playEarnDetail_, playEarnBtnLabel_, rule_}) {
    contentView()->addSubview(part);
  }
}

void PalyEarnCell::loadCell(const FollowListModel& model) {
  EarnCellParts::loadIcon(playEarnImg_, model.targetIcon);
  // value_or clears a label when its field is missing, so a reused cell keeps none of the previous
  // row's text.
  playEarnTitle_->setText(model.targetName.value_or(QString()));
  playEarnDetail_->setText(model.awardTitle.value_or(QString()));
  playEarnBtnLabel_->setText(model.doType == 1 ? QStringLiteral("邀请") : QStringLiteral("推荐"));
}

void PalyEarnCell::layoutSubviews() {
  kit::TableViewCell::layoutSubviews();
  const double width = bounds().width();
  playEarnImg_->setFrame(kit::Rect(15, 10, 50, 50));
  // Text starts at 75 (15 margin, 50 icon, 10 gap) and keeps 85 clear on the right for the 56-wide
  // call label and its margins; a 375-wide cell gives 215-wide labels.
  playEarnTitle_->setFrame(kit::Rect(75, 13, width - 75 - 85, 20));
  playEarnDetail_->setFrame(kit::Rect(75, 38, width - 75 - 85, 18));
  playEarnBtnLabel_->setFrame(kit::Rect(width - 15 - 56, 21, 56, 28));
  // The rule fills the cell's last point of height, inset 15 on both sides.
  rule_->setFrame(kit::Rect(15, bounds().height() - 1, width - 30, 1));
}
