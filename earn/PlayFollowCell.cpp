/*
 * Builds a row of the play task list: an icon, the task name, the award in orange, a disclosure
 * arrow and a bottom rule. All the views are created once. loadCell swaps only the icon and texts
 * for each FollowListModel, and layoutSubviews places them at fixed offsets from the left and
 * right edges.
 */
#include "earn/PlayFollowCell.h"

#include "earn/EarnCellParts.h"
#include "platform/graphics/Image.h"

using EarnCellParts::hex;
using EarnCellParts::label;

PlayFollowCell::PlayFollowCell() : kit::TableViewCell(Style::Default, kReuseIdentifier) {
  // The placeholder shows until EarnCellParts::loadIcon puts the task's icon in.
  playFollowImg_ = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("placeHoldSqure")));
  playFollowTitle_ = label(15, "#464646");
  playFollowDetail_ = label(13, "#F89800");
  arrow_ = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("about_arrow")));
  rule_ = std::make_shared<kit::View>();
  rule_->setBackgroundColor(hex("#EEEEEE"));
  for (const auto& part : std::initializer_list<std::shared_ptr<kit::View>>{playFollowImg_, playFollowTitle_,
                                                                            playFollowDetail_, arrow_, rule_}) {
    contentView()->addSubview(part);
  }
}

void PlayFollowCell::loadCell(const FollowListModel& model) {
  EarnCellParts::loadIcon(playFollowImg_, model.targetIcon);
  // A missing name or award clears the label instead of leaving a reused row's text.
  playFollowTitle_->setText(model.targetName.value_or(QString()));
  playFollowDetail_->setText(model.awardTitle.value_or(QString()));
}

void PlayFollowCell::layoutSubviews() {
  kit::TableViewCell::layoutSubviews();
  const double width = bounds().width();
  playFollowImg_->setFrame(kit::Rect(15, 10, 50, 50));
  // The labels leave 40 on the right for the 8-wide arrow at 15 from the edge; at width 375 they
  // are 260 wide.
  playFollowTitle_->setFrame(kit::Rect(75, 14, width - 75 - 40, 20));
  playFollowDetail_->setFrame(kit::Rect(75, 39, width - 75 - 40, 18));
  // y 28 with height 14 centres the arrow on 35, the middle of the 50-high icon placed at y 10.
  arrow_->setFrame(kit::Rect(width - 15 - 8, 28, 8, 14));
  rule_->setFrame(kit::Rect(15, bounds().height() - 1, width - 30, 1));
}
