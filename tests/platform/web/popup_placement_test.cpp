// Where a page's pop-up shows in its web view: by the engine's rule, with the view for the screen.
#include <gtest/gtest.h>

#include "platform/web/PopupPlacement.h"

namespace {

using kit::Rect;
using kit::Size;

const Size kView(375, 603);

TEST(PopupPlacementTest, ThePopupBordersItsFieldAndStaysInsideTheView) {
  struct Case {
    const char* what;
    Rect engine;
    std::optional<Rect> field;
    Rect placed;
  };
  const Case cases[] = {
      {"fits below, where the engine put it", Rect(10, 120, 218, 281), Rect(10, 80, 200, 40), Rect(10, 120, 218, 281)},
      // The desktop's screen had no room below; the view has.
      {"put above by the engine, fits below", Rect(10, -161, 218, 281), Rect(10, 120, 200, 40),
       Rect(10, 160, 218, 281)},
      // Below the view's bottom on the desktop's taller screen: above, where there is room.
      {"no room below: above", Rect(10, 560, 218, 281), Rect(10, 520, 200, 40), Rect(10, 239, 218, 281)},
      {"more room below than above, though not enough: below, moved up to end inside", Rect(10, 280, 218, 400),
       Rect(10, 250, 200, 30), Rect(10, 203, 218, 400)},
      {"more room above than below, though not enough: above, its top inside", Rect(10, 330, 218, 400),
       Rect(10, 300, 200, 30), Rect(10, 0, 218, 400)},
      {"taller than the view: at the top", Rect(10, 120, 218, 700), Rect(10, 80, 200, 40), Rect(10, 0, 218, 700)},
      // The engine's left edge is off by where it takes its hidden view to be: the field's counts.
      {"at the field's left edge", Rect(77, 120, 240, 100), Rect(20, 80, 300, 40), Rect(20, 120, 240, 100)},
      {"past the right edge: moved left", Rect(250, 120, 218, 281), Rect(250, 80, 100, 40), Rect(157, 120, 218, 281)},
      {"wider than the view: at the left edge", Rect(30, 120, 400, 100), Rect(30, 80, 100, 40), Rect(0, 120, 400, 100)},
      // Another frame's field, which the page reports for the frame: the engine's place, inside.
      {"a field that does not border it", Rect(10, 620, 200, 60), Rect(0, 300, 375, 100), Rect(10, 543, 200, 60)},
      {"no field known", Rect(-20, -30, 200, 60), std::nullopt, Rect(0, 0, 200, 60)},
      // The engine's whole pixels against the page's fractional points.
      {"edges a pixel apart still border", Rect(10, 561, 218, 281), Rect(10, 520.4, 200, 40),
       Rect(10, 239.4, 218, 281)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Rect placed = kit::placePopup(c.engine, c.field, kView);
    EXPECT_DOUBLE_EQ(placed.x(), c.placed.x());
    EXPECT_DOUBLE_EQ(placed.y(), c.placed.y());
    EXPECT_DOUBLE_EQ(placed.width(), c.placed.width());
    EXPECT_DOUBLE_EQ(placed.height(), c.placed.height());
  }
}

}  // namespace
