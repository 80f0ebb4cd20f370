/*
 * Builds the avatar row: ProfileRowLook gives the titled panel and fills titleLab_, and a 44-point
 * avatar image is placed near the right edge.
 */
#include "shell/headImage_TableViewCell.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/ProfileRowLook.h"

headImage_TableViewCell::headImage_TableViewCell(Style style, const QString& reuseIdentifier)
    : kit::TableViewCell(style, reuseIdentifier) {
  const double width = kit::Screen::main().size().width;
  auto panel = ProfileRowLook::addPanel(*this, QStringLiteral("头像"), &titleLab_);
  // Example: width 375 puts the avatar at x 316 to 360, 15 points from the right edge.
  HeadImage_ = std::make_shared<kit::ImageView>(kit::Rect(width - 59, 2, 44, 44));
  HeadImage_->setImage(kit::Image::named(QStringLiteral("MyInfo_head")));
  // Half of 44, so with clipping the square image is cut to a circle.
  HeadImage_->layer()->setCornerRadius(22);
  HeadImage_->setClipsToBounds(true);
  panel->addSubview(HeadImage_);
}
