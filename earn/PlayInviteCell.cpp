/*
 * Builds and lays out one row of the invitation records. The constructor makes the labels, the
 * done mark and a 1-point rule once and adds them all to the content view. loadCell only sets
 * their text and visibility. layoutSubviews then places them from the row's current width, so
 * nothing has to be rebuilt when the row is reused or resized.
 */
#include "earn/PlayInviteCell.h"

#include "earn/EarnCellParts.h"
#include "platform/graphics/Image.h"

using EarnCellParts::hex;
using EarnCellParts::label;

PlayInviteCell::PlayInviteCell() : kit::TableViewCell(Style::Default, kReuseIdentifier) {
  moblieLabel_ = label(15, "#464646");
  timeLabel_ = label(12, "#939393");
  douLabel_ = label(14, "#F89800", false, kit::TextAlignment::Right);
  selImg_ = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("play_done")));
  rule_ = std::make_shared<kit::View>();
  rule_->setBackgroundColor(hex("#EEEEEE"));
  for (const auto& part :
       std::initializer_list<std::shared_ptr<kit::View>>{moblieLabel_, timeLabel_, douLabel_, selImg_, rule_}) {
    contentView()->addSubview(part);
  }
}

void PlayInviteCell::loadCell(const PlayInfoModel& model) {
  moblieLabel_->setText(model.toMobile.value_or(QString()));
  douLabel_->setText(model.awardDesc.value_or(QString()));
  timeLabel_->setText(model.createTime.value_or(QString()));
  // The tick is hidden only when status is 0; any other status shows it.
  selImg_->setHidden(model.status == 0);
}

void PlayInviteCell::layoutSubviews() {
  kit::TableViewCell::layoutSubviews();
  const double width = bounds().width();
  // The number and the date need 36% of the row; the award takes the rest up to the tick.
  moblieLabel_->setFrame(kit::Rect(15, 9, width * 0.36, 20));
  timeLabel_->setFrame(kit::Rect(15, 31, width * 0.36, 16));
  selImg_->setFrame(kit::Rect(width - 15 - 22, 17, 22, 22));
  douLabel_->setFrame(kit::Rect(15 + width * 0.36, 18, width * 0.64 - 15 - 15 - 22 - 8, 20));
  // The rule runs along the bottom pixel row, inset 15 on each side.
  rule_->setFrame(kit::Rect(15, bounds().height() - 1, width - 30, 1));
}
