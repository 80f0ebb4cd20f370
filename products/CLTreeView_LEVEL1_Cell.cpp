/*
 * Lays out the tree kit's middle row, 50 points tall, with an arrow, a name and a right-aligned
 * child count. layoutSubviews indents the arrow and name by the node's depth, so the node field
 * must be set before layout. A row without a node lays out as depth 0.
 */
#include "products/CLTreeView_LEVEL1_Cell.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "products/CLTreeViewNode.h"
#include "products/ProductViews.h"

using ProductViews::hex;

CLTreeView_LEVEL1_Cell::CLTreeView_LEVEL1_Cell() : kit::TableViewCell(Style::Default, kReuseIdentifier) {
  const double width = ProductViews::screenWidth();
  setFrame(kit::Rect(0, 0, width, 50));
  setBackgroundColor(kit::Color::whiteColor());
  arrowView_ = std::make_shared<kit::ImageView>(kit::Rect(14, 17, 16, 16));
  arrowView_->setImage(kit::Image::named(QStringLiteral("flow_arrow")));
  contentView()->addSubview(arrowView_);
  name_ = ProductViews::label(kit::Rect(40, 15, width * 0.5, 20), QString(), kit::Font::systemFont(15), hex("#464646"));
  contentView()->addSubview(name_);
  sonCount_ = ProductViews::label(kit::Rect(width * 0.5, 15, width * 0.5 - 15, 20), QString(),
                                  kit::Font::systemFont(13), hex("#939393"), kit::TextAlignment::Right);
  contentView()->addSubview(sonCount_);
}

void CLTreeView_LEVEL1_Cell::layoutSubviews() {
  kit::TableViewCell::layoutSubviews();
  const int level = node ? node->nodeLevel : 0;
  kit::Rect frame = arrowView_->frame();
  // Each level adds 25 points: at depth 1 the arrow moves to x 39 and the name to x 65.
  frame.origin.x = 25 * level + 14;
  arrowView_->setFrame(frame);
  frame = name_->frame();
  frame.origin.x = 25 * level + 40;
  name_->setFrame(frame);
}
