/*
 * Adds a 0.5-point coloured layer for each side flag set, sized from the bounds at call time.
 */
#include "ui/LineView.h"

#include <memory>

#include "Categories/UIColor_Common.h"

void LineView::addLineWithLineType(long lineType) {
  const double w = bounds().width();
  const double h = bounds().height();
  // For example, bounds 100×40 with lineType 5 (Top and Bottom) give layers at (0,0,100,0.5) and
  // (0,40,100,0.5).
  const struct {
    long flag;
    kit::Rect frame;
  } sides[] = {{Top, kit::Rect(0, 0, w, 0.5)},
               {Left, kit::Rect(0, 0, 0.5, h)},
               {Bottom, kit::Rect(0, h, w, 0.5)},
               {Right, kit::Rect(w, 0, 0.5, h)}};
  for (const auto& side : sides) {
    if ((lineType & side.flag) == 0) continue;
    // A new layer is made on every call, so repeating a flag stacks another line.
    auto line = std::make_shared<kit::Layer>();
    line->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#FC8A04")));
    line->setFrame(side.frame);
    layer()->addSublayer(line);
  }
}
