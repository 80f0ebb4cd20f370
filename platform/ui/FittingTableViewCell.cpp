/*
 * Lays the content out through layoutContent, both when measuring at a requested width and in
 * layoutSubviews at the content view's current width; the height is the lowest visible subview's
 * bottom plus the margin.
 */
#include "platform/ui/FittingTableViewCell.h"

#include <algorithm>

namespace kit {

double FittingTableViewCell::compressedFittingHeight(double width) {
  const Rect content = contentView()->frame();
  contentView()->setFrame(Rect(content.x(), content.y(), width, content.height()));
  layoutContent(width);
  double bottom = 0;
  for (const auto& subview : contentView()->subviews()) {
    // Hidden subviews don't count; with none visible the height is just the bottom margin.
    if (subview->isHidden()) continue;
    bottom = std::max(bottom, subview->frame().maxY());
  }
  return bottom + bottomMargin_;
}

void FittingTableViewCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  layoutContent(contentView()->bounds().width());
}

}  // namespace kit
