/*
 * Lays out a 70-point row of the exchange list. It holds an icon, the name, a cost line followed
 * by a bean picture, and a "兑换" button, with a rule running from x 15. loadCell fills the row from
 * a FlowItemModel and measures the cost text, so the bean picture sits right after it. The button
 * takes the item's state look whenever ExchangeState gives one.
 */
#include "products/DuiFlowCell.h"

#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "products/ExchangeState.h"
#include "products/ProductViews.h"

using ProductViews::hex;

namespace {
constexpr double kHeight = 70;
constexpr double kTextLeft = 75;
}  // namespace

DuiFlowCell::DuiFlowCell() : kit::TableViewCell(Style::Default, kReuseIdentifier) {
  const double width = ProductViews::screenWidth();
  setFrame(kit::Rect(0, 0, width, kHeight));
  setBackgroundColor(kit::Color::whiteColor());
  duiImage_ = std::make_shared<kit::ImageView>(kit::Rect(15, 10, 50, 50));
  duiImage_->setImage(kit::Image::named(QStringLiteral("placeHoldSqure")));
  contentView()->addSubview(duiImage_);
  // The name stops 90 points short of the right edge, which clears the 64-wide button placed at
  // width - 79.
  duiTitle_ = ProductViews::label(kit::Rect(kTextLeft, 12, width - kTextLeft - 90, 22), QString(),
                                  kit::Font::systemFont(15), hex("#464646"));
  contentView()->addSubview(duiTitle_);
  duiDetail_ =
      ProductViews::label(kit::Rect(kTextLeft, 40, 0, 18), QString(), kit::Font::systemFont(12), hex("#939393"));
  contentView()->addSubview(duiDetail_);
  bean_ = std::make_shared<kit::ImageView>(kit::Rect(0, 41, 13, 16));
  bean_->setImage(kit::Image::named(QStringLiteral("Home_dou")));
  contentView()->addSubview(bean_);
  duiButton_ = ProductViews::titledButton(kit::Rect(width - 15 - 64, 20, 64, 30), QStringLiteral("兑换"),
                                          kit::Color::whiteColor(), kit::Font::systemFont(14), hex("#12B7F5"));
  duiButton_->layer()->setCornerRadius(4);
  // No action of its own: the row opens the detail.
  duiButton_->setUserInteractionEnabled(false);
  contentView()->addSubview(duiButton_);
  contentView()->addSubview(ProductViews::filled(kit::Rect(15, kHeight - 0.5, width - 15, 0.5), hex("#EEEEEE")));
}

void DuiFlowCell::loadCell(const FlowItemModel& model) {
  ProductViews::loadIcon(duiImage_, model.iconPath, QStringLiteral("placeHoldSqure"));
  duiTitle_->setText(model.flowName.value_or(QString()));
  // The cost text ends in a space ahead of the bean picture.
  duiDetail_->setText(kit::text::format(QStringLiteral("兑换需 %ld "), model.score));
  duiDetail_->sizeToFit();
  // sizeToFit supplies the width; x, y and height are then restored, so only the width follows the
  // text.
  duiDetail_->setFrame(kit::Rect(kTextLeft, 40, duiDetail_->frame().width(), 18));
  // The bean sits 1 point past the text: text 60 wide ends at 135, so the bean goes at x 136.
  bean_->setFrame(kit::Rect(duiDetail_->frame().maxX() + 1, 41, 13, 16));
  // With no look, the button keeps whatever title and colour it already has.
  if (const auto look = ExchangeState::listButton(model.isChange)) {
    duiButton_->setTitle(look->title, kit::Normal);
    duiButton_->setBackgroundColor(ProductViews::hex(look->color));
  }
}
