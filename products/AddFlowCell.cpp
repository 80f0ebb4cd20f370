/*
 * Builds one package row at a fixed 70-point height and fills it from a FlowItemModel. The
 * constructor creates every subview once at fixed positions. loadCell then sets the texts and lays
 * out the bean line from left to right: the order-reward label, its bean icon, the renewal label
 * and its bean icon each start after the measured width of the view before. The renewal pair is
 * hidden when continueScore is zero, so a reused row that showed it earlier stops showing it.
 */
#include "products/AddFlowCell.h"

#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "products/ProductViews.h"

using ProductViews::hex;

namespace {
constexpr double kHeight = 70;
// Left edge shared by the title and the order-reward label. The icon spans 15 to 65, so the text
// starts 10 points after it.
constexpr double kTextLeft = 75;
}  // namespace

AddFlowCell::AddFlowCell() : kit::TableViewCell(Style::Default, kReuseIdentifier) {
  const double width = ProductViews::screenWidth();
  setFrame(kit::Rect(0, 0, width, kHeight));
  setBackgroundColor(kit::Color::whiteColor());
  dingImage_ = std::make_shared<kit::ImageView>(kit::Rect(15, 10, 50, 50));
  dingImage_->setImage(kit::Image::named(QStringLiteral("placeHoldSqure")));
  contentView()->addSubview(dingImage_);
  // The title ends 90 points short of the right edge. The 64-point button starts at width - 79, so
  // they leave an 11-point gap between them.
  dingTitleLable_ = ProductViews::label(kit::Rect(kTextLeft, 12, width - kTextLeft - 90, 22), QString(),
                                        kit::Font::systemFont(15), hex("#464646"));
  contentView()->addSubview(dingTitleLable_);
  // The zero width here, and the x of 0 on the next three views, are placeholders. loadCell
  // measures the texts and sets the real frames.
  dingDetailLabel1_ =
      ProductViews::label(kit::Rect(kTextLeft, 40, 0, 18), QString(), kit::Font::systemFont(12), hex("#939393"));
  contentView()->addSubview(dingDetailLabel1_);
  dingDou1Img_ = std::make_shared<kit::ImageView>(kit::Rect(0, 41, 13, 16));
  dingDou1Img_->setImage(kit::Image::named(QStringLiteral("Home_dou")));
  contentView()->addSubview(dingDou1Img_);
  xuDingLabel_ = ProductViews::label(kit::Rect(0, 40, 0, 18), QString(), kit::Font::systemFont(12), hex("#939393"));
  contentView()->addSubview(xuDingLabel_);
  dingDou2Img_ = std::make_shared<kit::ImageView>(kit::Rect(0, 41, 13, 16));
  dingDou2Img_->setImage(kit::Image::named(QStringLiteral("Home_dou")));
  contentView()->addSubview(dingDou2Img_);
  DingButton_ = ProductViews::titledButton(kit::Rect(width - 15 - 64, 20, 64, 30), QStringLiteral("订购"),
                                           kit::Color::whiteColor(), kit::Font::systemFont(14), hex("#F89800"));
  DingButton_->layer()->setCornerRadius(4);
  // The row takes the tap: the button's own action does nothing.
  DingButton_->setUserInteractionEnabled(false);
  contentView()->addSubview(DingButton_);
  // A half-point separator on the bottom edge, inset 15 points on the left.
  contentView()->addSubview(ProductViews::filled(kit::Rect(15, kHeight - 0.5, width - 15, 0.5), hex("#EEEEEE")));
}

void AddFlowCell::loadCell(const FlowItemModel& model) {
  // Without an address the icon keeps what it shows.
  ProductViews::loadIcon(dingImage_, model.iconPath, QStringLiteral("placeHoldSqure"));
  dingTitleLable_->setText(model.flowName.value_or(QString()));
  dingDetailLabel1_->setText(kit::text::format(QStringLiteral("订购可得%ld"), model.score));
  dingDetailLabel1_->sizeToFit();
  // sizeToFit only supplies the text width. The frame is then reset so x, y and height stay fixed.
  // For example, a label 60 points wide ends at 135, so the first bean icon starts at 137.
  dingDetailLabel1_->setFrame(kit::Rect(kTextLeft, 40, dingDetailLabel1_->frame().width(), 18));
  dingDou1Img_->setFrame(kit::Rect(dingDetailLabel1_->frame().maxX() + 2, 41, 13, 16));
  // Zero renewal beans hides the renewal pair. Their frames are recomputed only when they will
  // show, so hidden views keep their old frames.
  const bool renews = model.continueScore != 0;
  dingDou2Img_->setHidden(!renews);
  xuDingLabel_->setHidden(!renews);
  if (renews) {
    xuDingLabel_->setText(kit::text::format(QStringLiteral("续订可得%ld"), model.continueScore));
    xuDingLabel_->sizeToFit();
    // The renewal text starts 12 points after the first bean icon.
    xuDingLabel_->setFrame(kit::Rect(dingDou1Img_->frame().maxX() + 12, 40, xuDingLabel_->frame().width(), 18));
    dingDou2Img_->setFrame(kit::Rect(xuDingLabel_->frame().maxX() + 2, 41, 13, 16));
  }
}

void AddFlowCell::clickToDing() {}
