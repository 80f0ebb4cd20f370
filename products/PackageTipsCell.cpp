/*
 * Builds the tips row: a 10-point grey strip at the top, the "温馨提示" heading, and the tip line at y
 * 38. addTips hands the tips to BulletedTips, which lays them out in the content view below that
 * line.
 */
#include "products/PackageTipsCell.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "products/ProductViews.h"
#include "ui/BulletedTips.h"

using ProductViews::hex;

PackageTipsCell::PackageTipsCell() {
  const double width = ProductViews::screenWidth();
  setFrame(kit::Rect(0, 0, width, 120));
  setBackgroundColor(kit::Color::whiteColor());
  setSelectionStyle(SelectionStyle::None);
  // A row without tips is 15 points high: the heading is cut off with it.
  setClipsToBounds(true);
  contentView()->addSubview(ProductViews::filled(kit::Rect(0, 0, width, 10), hex("#FBFBFB")));
  contentView()->addSubview(ProductViews::label(kit::Rect(15, 14, width - 30, 20), QStringLiteral("温馨提示"),
                                                kit::Font::systemFont(15), hex("#464646")));
  tipLine_ = std::make_shared<kit::ImageView>(kit::Rect(15, 38, width - 30, 1));
  tipLine_->setImage(kit::Image::named(QStringLiteral("line")));
  contentView()->addSubview(tipLine_);
}

double PackageTipsCell::addTips(const QStringList& tips, double bulletX, double labelX) {
  BulletedTips::Geometry geometry;
  geometry.bulletX = bulletX;
  geometry.labelX = labelX;
  // The label width ignores labelX and is always the screen width minus 60, for example 315 on a
  // 375-point screen.
  geometry.labelWidth = ProductViews::screenWidth() - 60;
  // Tips start 6 points below the tip line's bottom, at 38 + 1 + 6 = 45.
  return BulletedTips::addTips(*contentView(), tips, tipLine_->frame().maxY() + 6, geometry);
}
