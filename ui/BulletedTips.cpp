/*
 * Splits a server text on "##" into tips, then stacks each tip in a view as a bullet beside a grey
 * label. It returns the y where the next content can start.
 */
#include "ui/BulletedTips.h"

#include <memory>

#include "Categories/UIColor_Common.h"
#include "core/util/CommonUtil.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace BulletedTips {

QStringList partsOfServerText(const QString& text) {
  const QStringList parts = text.split(QStringLiteral("##"));
  // When the first part counts as empty, no tips are returned, even if later parts hold text.
  if (parts.isEmpty() || CommonUtil::stringIsEmpty(parts.first())) return {};
  QStringList tips;
  for (const QString& part : parts) {
    if (!CommonUtil::stringIsEmpty(part)) tips << part;
  }
  return tips;
}

double addTips(kit::View& contentView, const QStringList& tips, double top, const Geometry& geometry) {
  double bottom = top;
  for (const QString& tip : tips) {
    auto bullet = std::make_shared<kit::ImageView>(kit::Rect(geometry.bulletX, bottom, 5, 5));
    bullet->setImage(kit::Image::named(QStringLiteral("AddFlow_Tip1.png")));
    bullet->setTag(kTag);
    contentView.addSubview(bullet);

    auto label = std::make_shared<kit::Label>(kit::Rect(geometry.labelX, bottom, geometry.labelWidth, 17));
    label->setBackgroundColor(kit::Color::clearColor());
    label->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#939393")));
    label->setNumberOfLines(0);
    label->setFont(kit::Font::systemFont(13));
    // Sizes the label to its text in 16-point rows, so its bottom follows the line count.
    CommonUtil::reSizeLabelWithTextRowHeight(*label, tip, kRowHeight);
    label->setTag(kTag);
    contentView.addSubview(label);

    // Centred after sizing, halfway down the first 16-point row.
    bullet->setCenter(kit::Point(bullet->center().x, bottom + 8));
    // The next row starts 5 points under this label's bottom.
    bottom = label->frame().maxY() + 5;
  }
  return bottom;
}

}  // namespace BulletedTips
