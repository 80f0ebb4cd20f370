/*
 * Builds the fixed first row of the share list: a white card on a grey ground holding the gift
 * picture, a bold title, a grey detail line and a blue button, all with set text. The constructor
 * makes and adds the parts, then calls awakeFromNib for the button's colour. layoutContent then
 * places every part by fixed offsets from the width it is given.
 */
#include "earn/ShareContentShareSelfTableViewCell.h"

#include "Categories/UIColor_Common.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

kit::Color hex(const char* text) { return UIColor_Common::colorFromHexString(QString::fromLatin1(text)); }

}  // namespace

ShareContentShareSelfTableViewCell::ShareContentShareSelfTableViewCell() : BaseCell(Style::Default, kReuseIdentifier) {
  setBackgroundColor(hex("#EEEEEE"));
  contentView()->setBackgroundColor(hex("#EEEEEE"));
  setSelectionStyle(SelectionStyle::None);
  card_ = std::make_shared<kit::View>();
  card_->setBackgroundColor(kit::Color::whiteColor());
  mossnutImageView_ = std::make_shared<kit::ImageView>(kit::Image::named(QStringLiteral("share_gift")));
  mossnutLabel_ = std::make_shared<kit::Label>();
  mossnutLabel_->setFont(kit::Font::boldSystemFont(15));
  mossnutLabel_->setTextColor(hex("#464646"));
  mossnutLabel_->setText(QStringLiteral("邀请好友,分享赚智慧豆"));
  detailLabel_ = std::make_shared<kit::Label>();
  detailLabel_->setFont(kit::Font::systemFont(12));
  detailLabel_->setTextColor(hex("#939393"));
  detailLabel_->setText(QStringLiteral("好友注册成功,你们都有奖励"));
  shareBtn_ = kit::Button::make(kit::Button::Type::Custom);
  shareBtn_->layer()->setCornerRadius(5);
  shareBtn_->setFont(kit::Font::systemFont(14));
  shareBtn_->setTitle(QStringLiteral("去邀请"));
  shareBtn_->setTitleColor(kit::Color::whiteColor());
  // The whole row is the tap target.
  shareBtn_->setUserInteractionEnabled(false);
  for (const auto& part : std::initializer_list<std::shared_ptr<kit::View>>{card_, mossnutImageView_, mossnutLabel_,
                                                                            detailLabel_, shareBtn_}) {
    contentView()->addSubview(part);
  }
  // The constructor calls awakeFromNib itself, so the button gets its blue background here;
  // calling it again only sets the same colour.
  awakeFromNib();
}

void ShareContentShareSelfTableViewCell::awakeFromNib() { shareBtn_->setBackgroundColor(hex("#12B7F5")); }

void ShareContentShareSelfTableViewCell::layoutContent(double width) {
  // The card is inset 10 from the left, top and right, and its height of kHeight - 10 = 63 makes
  // it end exactly at the row's bottom, so the gap between cards comes from the next row's top
  // inset.
  card_->setFrame(kit::Rect(10, 10, width - 20, kHeight - 10));
  mossnutImageView_->setFrame(kit::Rect(22, 22, 40, 40));
  // The labels start at 72, right of the picture (22 + 40 + 10), and width - 170 keeps them clear
  // of the button: at width 375 they are 205 wide and end at 277, before the button at 290.
  mossnutLabel_->setFrame(kit::Rect(72, 20, width - 170, 22));
  detailLabel_->setFrame(kit::Rect(72, 44, width - 170, 18));
  // The button's right edge sits at width - 20, 10 inside the card's right edge at width - 10.
  shareBtn_->setFrame(kit::Rect(width - 20 - 65, 28, 65, 28));
}
