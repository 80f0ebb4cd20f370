/*
 * Builds the single invitation row of the play home: the app logo, a line naming what a friend
 * brings, and an orange "邀请" button. The views are made once in the constructor; loadCell sets the
 * logo and the line for the current award, and layoutSubviews centres all three parts vertically
 * in whatever height the row gets.
 */
#include "earn/PalyEarnOneCell.h"

#include "core/util/CommonHelper.h"
#include "earn/EarnCellParts.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"

using EarnCellParts::hex;
using EarnCellParts::label;

PalyEarnOneCell::PalyEarnOneCell() : kit::TableViewCell(Style::Default, kReuseIdentifier) {
  contentView()->setBackgroundColor(kit::Color::whiteColor());
  PalyOneImg_ = std::make_shared<kit::ImageView>();
  PalyOneTitle_ = label(15, "#464646");
  palyOneBtn_ = kit::Button::make(kit::Button::Type::Custom);
  palyOneBtn_->setTitle(QStringLiteral("邀请"));
  palyOneBtn_->setTitleColor(kit::Color::whiteColor());
  palyOneBtn_->setFont(kit::Font::systemFont(14));
  palyOneBtn_->setBackgroundColor(hex("#F89800"));
  palyOneBtn_->layer()->setCornerRadius(4);
  // The button only shows the call; with interaction off it takes no touches of its own.
  palyOneBtn_->setUserInteractionEnabled(false);
  for (const auto& part : std::initializer_list<std::shared_ptr<kit::View>>{PalyOneImg_, PalyOneTitle_, palyOneBtn_}) {
    contentView()->addSubview(part);
  }
}

void PalyEarnOneCell::loadCell(const std::optional<QString>& award) {
  PalyOneImg_->setImage(kit::Image::named(QStringLiteral("AboutUs_Logo")));
  // An award of "5元" gives "邀请好友，成功后可得5元"; an absent award, or one that
  // CommonHelper::stringIsEmpty calls empty, puts the number 0 in its place.
  PalyOneTitle_->setText(!award || CommonHelper::stringIsEmpty(*award)
                             ? QStringLiteral("邀请好友，成功后可得%1").arg(0)
                             : QStringLiteral("邀请好友，成功后可得%1").arg(*award));
}

void PalyEarnOneCell::layoutSubviews() {
  kit::TableViewCell::layoutSubviews();
  const double width = bounds().width();
  const double height = bounds().height();
  // Each part is centred by (height − its height) / 2; in a 70-high row the logo sits at y 12.5.
  PalyOneImg_->setFrame(kit::Rect(15, (height - 45) / 2, 45, 45));
  PalyOneTitle_->setFrame(kit::Rect(70, (height - 20) / 2, width - 70 - 85, 20));
  palyOneBtn_->setFrame(kit::Rect(width - 15 - 56, (height - 28) / 2, 56, 28));
}
