/*
 * Lays out the usage tree's type row at a fixed 50-point height. The name fills the left half. The
 * remaining amount is right-aligned in the right half and stops 40 points short of the edge, which
 * leaves room for the arrow. A hairline rule runs along the bottom. layoutSubviews puts the name
 * and arrow back at fixed x positions after the base layout.
 */
#include "products/CLTreeView_LEVEL0_Cell.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "products/ProductViews.h"

using ProductViews::hex;

namespace {
constexpr double kHeight = 50;
}

CLTreeView_LEVEL0_Cell::CLTreeView_LEVEL0_Cell() : kit::TableViewCell(Style::Default, kReuseIdentifier) {
  const double width = ProductViews::screenWidth();
  setFrame(kit::Rect(0, 0, width, kHeight));
  setBackgroundColor(kit::Color::whiteColor());
  name_ = ProductViews::label(kit::Rect(15, 15, width * 0.5, 20), QString(), kit::Font::systemFont(16), hex("#464646"));
  contentView()->addSubview(name_);
  zongShengyu_ = ProductViews::label(kit::Rect(width * 0.5, 15, width * 0.5 - 40, 20), QString(),
                                     kit::Font::systemFont(14), hex("#12B7F5"), kit::TextAlignment::Right);
  contentView()->addSubview(zongShengyu_);
  arrowView_ = std::make_shared<kit::ImageView>(kit::Rect(width - 30, 17, 16, 16));
  arrowView_->setImage(kit::Image::named(QStringLiteral("flow_arrow")));
  contentView()->addSubview(arrowView_);
  // The half-point rule sits at y 49.5; its mask keeps it full width and pinned to the bottom if
  // the cell is resized.
  auto rule = ProductViews::filled(kit::Rect(0, kHeight - 0.5, width, 0.5), hex("#EEEEEE"));
  rule->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleTopMargin);
  contentView()->addSubview(rule);
}

void CLTreeView_LEVEL0_Cell::layoutSubviews() {
  kit::TableViewCell::layoutSubviews();
  const double width = ProductViews::screenWidth();
  kit::Rect frame = name_->frame();
  frame.origin.x = 15;
  name_->setFrame(frame);
  frame = arrowView_->frame();
  // The arrow is pinned 30 points from the screen's right edge, for example x 345 on a 375-wide
  // screen.
  frame.origin.x = width - 30;
  arrowView_->setFrame(frame);
}
