/*
 * Builds the 90-point head row with a 60-point placeholder icon at the left and the title and
 * detail labels from x 90, each 105 points narrower than the screen (270 on a 375-point screen). A
 * third, smaller number label is made only when withNumber is true, so otherwise cell0NumberLabel
 * stays null.
 */
#include "products/PackageHeadCell.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "products/ProductViews.h"

using ProductViews::hex;

PackageHeadCell::PackageHeadCell(bool withNumber) {
  const double width = ProductViews::screenWidth();
  setFrame(kit::Rect(0, 0, width, 90));
  setBackgroundColor(kit::Color::whiteColor());
  setSelectionStyle(SelectionStyle::None);
  cell0Img_ = std::make_shared<kit::ImageView>(kit::Rect(15, 15, 60, 60));
  cell0Img_->setImage(kit::Image::named(QStringLiteral("placeHoldSqure")));
  contentView()->addSubview(cell0Img_);
  cell0Title_ =
      ProductViews::label(kit::Rect(90, 17, width - 105, 22), QString(), kit::Font::boldSystemFont(16), hex("#464646"));
  contentView()->addSubview(cell0Title_);
  cell0Detail_ =
      ProductViews::label(kit::Rect(90, 44, width - 105, 18), QString(), kit::Font::systemFont(14), hex("#F89800"));
  contentView()->addSubview(cell0Detail_);
  if (withNumber) {
    cell0NumberLabel_ =
        ProductViews::label(kit::Rect(90, 64, width - 105, 16), QString(), kit::Font::systemFont(12), hex("#939393"));
    contentView()->addSubview(cell0NumberLabel_);
  }
}
