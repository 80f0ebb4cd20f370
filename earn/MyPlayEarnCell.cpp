/*
 * Builds a fixed-layout row for a task the user took up. The parts are made once in the
 * constructor, loadCell fills them from one PlayToListModel, and layoutSubviews places them by
 * absolute frames from the row's width.
 */
#include "earn/MyPlayEarnCell.h"

#include "earn/EarnCellParts.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"

using EarnCellParts::hex;
using EarnCellParts::label;

MyPlayEarnCell::MyPlayEarnCell() : kit::TableViewCell(Style::Default, kReuseIdentifier) {
  // The placeholder shows until loadCell loads the task's icon.
  MyPlayImg_ = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("placeHoldSqure")));
  MyPlayTitle_ = label(15, "#464646");
  MyPlayDetail_ = label(12, "#939393");
  MyPlayBtn_ = kit::Button::make(kit::Button::Type::Custom);
  MyPlayBtn_->setFont(kit::Font::systemFont(14));
  // It shows the task's state; the row takes the tap.
  MyPlayBtn_->setUserInteractionEnabled(false);
  rule_ = std::make_shared<kit::View>();
  rule_->setBackgroundColor(hex("#EEEEEE"));
  for (const auto& part :
       std::initializer_list<std::shared_ptr<kit::View>>{MyPlayImg_, MyPlayTitle_, MyPlayDetail_, MyPlayBtn_, rule_}) {
    contentView()->addSubview(part);
  }
}

void MyPlayEarnCell::loadCell(const PlayToListModel& model) {
  EarnCellParts::loadIcon(MyPlayImg_, model.targetIcon);
  MyPlayTitle_->setText(model.targetName.value_or(QString()));
  MyPlayDetail_->setText(model.awardDesc.value_or(QString()));
  // Status 0 styles the button as open, with the title chosen by doType: 3 gives "订购" and 4 gives
  // "关注". Status 1 greys it and shows "完成".
  if (model.status == 0) {
    MyPlayBtn_->setBackgroundImage(kit::Image::named(QStringLiteral("playEarn_btnBg")), kit::Normal);
    MyPlayBtn_->setTitleColor(hex("#12B7F5"), kit::Normal);
    if (model.doType == 3) MyPlayBtn_->setTitle(QStringLiteral("订购"), kit::Normal);
    if (model.doType == 4) MyPlayBtn_->setTitle(QStringLiteral("关注"), kit::Normal);
  } else if (model.status == 1) {
    MyPlayBtn_->setBackgroundImage(kit::Image::named(QStringLiteral("payEarn_BtnBg")), kit::Normal);
    MyPlayBtn_->setTitle(QStringLiteral("完成"), kit::Normal);
    MyPlayBtn_->setTitleColor(hex("#BEBEBE"), kit::Normal);
  }
}

void MyPlayEarnCell::layoutSubviews() {
  kit::TableViewCell::layoutSubviews();
  const double width = bounds().width();
  MyPlayImg_->setFrame(kit::Rect(15, 10, 50, 50));
  // Title and detail start right of the 50-point icon and stop 90 points before the edge to clear
  // the button, so on a 375-point row they are 210 wide.
  MyPlayTitle_->setFrame(kit::Rect(75, 13, width - 75 - 90, 20));
  MyPlayDetail_->setFrame(kit::Rect(75, 38, width - 75 - 90, 18));
  // The 64-point button sits 15 points from the right edge (x 296 on a 375-point row) and is
  // centred at y 21 in a 70-point row.
  MyPlayBtn_->setFrame(kit::Rect(width - 15 - 64, 21, 64, 28));
  // A 1-point rule runs along the bottom, inset 15 points on each side.
  rule_->setFrame(kit::Rect(15, bounds().height() - 1, width - 30, 1));
}
