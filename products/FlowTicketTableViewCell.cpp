/*
 * Draws a data coupon as a rounded, bordered card inside a table cell, and fills the card from a
 * ticket model. The constructor builds every view once. loadCell is called for each row: it picks
 * the pictures through lookFor, sets the texts, and then re-centres the amount and its unit with
 * placeAmount. This lets one cell be reused for any coupon.
 */
#include "products/FlowTicketTableViewCell.h"

#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "products/ProductViews.h"

using ProductViews::hex;

namespace {
// The head picture's width. The texts start 10 to its right, and the amount is centred within it.
constexpr double kHeadWidth = 100;
constexpr double kCardHeight = 87;
}  // namespace

FlowTicketTableViewCell::Look FlowTicketTableViewCell::lookFor(qint64 ticketType, qint64 status) {
  // Only ticketType 2 selects the "guonei" pictures; any other value selects "shengnei".
  const QString region = ticketType == 2 ? QStringLiteral("guonei") : QStringLiteral("shengnei");
  // Statuses 0 and 1 share the first background and carry no stamp.
  if (status == 0 || status == 1) return {QStringLiteral("ticket_bg_1"), QStringLiteral("ticket_%1_1").arg(region), {}};
  // Any other status uses the second set of pictures. Status 2 gets "ticket_yishiyong" and every
  // other value gets "ticket_weishiyong". For example, type 1 with status 3 gives ticket_bg_2,
  // ticket_shengnei_2 and ticket_weishiyong.
  return {QStringLiteral("ticket_bg_2"), QStringLiteral("ticket_%1_2").arg(region),
          status == 2 ? QStringLiteral("ticket_yishiyong") : QStringLiteral("ticket_weishiyong")};
}

FlowTicketTableViewCell::FlowTicketTableViewCell(Style style, const QString& reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier) {
  const double width = ProductViews::screenWidth();
  // The cell is 101 high with a 100-high background. The card sits 10 below the cell's top, is 87
  // high, and is inset 15 on each side.
  setFrame(kit::Rect(0, 0, width, 101));
  setBackgroundView(ProductViews::filled(kit::Rect(0, 0, width, 100), hex("#FBFBFB")));

  auto card = ProductViews::filled(kit::Rect(15, 10, width - 30, kCardHeight), hex("#FFFFFF"));
  card->layer()->setCornerRadius(5);
  card->setClipsToBounds(true);
  card->layer()->setBorderWidth(1);
  card->layer()->setBorderColor(hex("#EEEEEE"));
  contentView()->addSubview(card);
  const double cardWidth = card->frame().width();

  HeadImage_ = std::make_shared<kit::ImageView>(kit::Rect(0, 0, kHeadWidth, kCardHeight));
  card->addSubview(HeadImage_);
  const double textLeft = kHeadWidth + 10;
  // On a 320-wide screen the card is 290 wide, so the texts start at x 110 and are 170 wide.
  const double textWidth = cardWidth - textLeft - 10;
  titleLab_ = ProductViews::label(kit::Rect(textLeft, 10, textWidth, 20), QString(), kit::Font::boldSystemFont(16),
                                  hex("#464646"));
  card->addSubview(titleLab_);
  secretNumLab_ =
      ProductViews::label(kit::Rect(textLeft, 35, textWidth, 20), QString(), kit::Font::systemFont(14), hex("#939393"));
  card->addSubview(secretNumLab_);
  card->addSubview(ProductViews::filled(kit::Rect(kHeadWidth, 55, cardWidth - kHeadWidth, 1), hex("#EEEEEE")));
  dataLab_ = ProductViews::label(kit::Rect(textLeft, kCardHeight - 5 - 20, textWidth, 20), QString(),
                                 kit::Font::systemFont(14), hex("#939393"), kit::TextAlignment::Right);
  card->addSubview(dataLab_);
  // The 77×77 stamp sits at the card's right edge, over the texts.
  usedImage_ = std::make_shared<kit::ImageView>(kit::Rect(cardWidth - 10 - 77, 5, 77, 77));
  card->addSubview(usedImage_);

  angleImage_ = std::make_shared<kit::ImageView>(kit::Rect(0, 0, 40, 35));
  HeadImage_->addSubview(angleImage_);
  // The width is zero here because placeAmount sizes the label to its text.
  bigNumLab_ =
      ProductViews::label(kit::Rect(0, 20, 0, 25), QString(), kit::Font::systemFont(32), kit::Color::whiteColor());
  HeadImage_->addSubview(bigNumLab_);
  unitLab_ = ProductViews::label(kit::Rect(0, 15, 0, 30), QStringLiteral("M"), kit::Font::systemFont(18),
                                 kit::Color::whiteColor());
  HeadImage_->addSubview(unitLab_);
  HeadImage_->addSubview(ProductViews::filled(kit::Rect(10, 45, kHeadWidth - 20, 1), hex("#EEEEEE")));
  HeadImage_->addSubview(ProductViews::label(kit::Rect(0, 46, kHeadWidth, 20), QStringLiteral("流量券"),
                                             kit::Font::systemFont(12), kit::Color::whiteColor(),
                                             kit::TextAlignment::Center));
}

void FlowTicketTableViewCell::placeAmount() {
  bigNumLab_->sizeToFit();
  const double amountWidth = bigNumLab_->frame().width();
  // The amount is centred in the head. A 40-wide amount runs from x 30 to x 70, so the unit starts
  // at x 70 with its top at 45 − 30 = 15.
  bigNumLab_->setFrame(kit::Rect((kHeadWidth - amountWidth) / 2, 20, amountWidth, 25));
  unitLab_->sizeToFit();
  const double unitWidth = unitLab_->frame().width();
  // Directly right of the amount, bottoms aligned.
  unitLab_->setFrame(kit::Rect(bigNumLab_->frame().maxX(), bigNumLab_->frame().maxY() - 30, unitWidth, 30));
}

void FlowTicketTableViewCell::loadCell(const ticketListModel& model) {
  const Look look = lookFor(model.ticketType, model.status);
  HeadImage_->setImage(kit::Image::named(look.head));
  angleImage_->setImage(kit::Image::named(look.angle));
  // An empty image clears any stamp left from the coupon that the reused cell showed before.
  usedImage_->setImage(look.stamp.isEmpty() ? kit::Image() : kit::Image::named(look.stamp));
  bigNumLab_->setText(kit::text::format(QStringLiteral("%ld"), model.size));
  // This must follow setText, because the amount's width comes from the new text.
  placeAmount();
  titleLab_->setText(model.remark);
  secretNumLab_->setText(kit::text::format(QStringLiteral("券密:%@"), model.ticket));
  dataLab_->setText(kit::text::format(QStringLiteral("有效期至%@"), model.overDate));
}
