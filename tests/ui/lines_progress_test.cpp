// The hairline and edge lines, and the progress bar: its height rule, the swapped colour names,
// the fill width and the animation's length.

#include <gtest/gtest.h>
#include <limits>

#include "platform/graphics/Screen.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/HairlineView.h"
#include "ui/LineView.h"
#include "ui/YSProgressView.h"

namespace {

// Sets the main screen's scale for one scope. The member initialiser runs before the constructor
// body, so previous holds the old scale, and the destructor puts it back for later tests.
struct ScreenScale {
  double previous = kit::Screen::main().scale();
  explicit ScreenScale(double scale) { kit::Screen::main().setScale(scale); }
  ~ScreenScale() { kit::Screen::main().setScale(previous); }
};

}  // namespace

// The border is half a device pixel, 0.5 / scale points: 0.25 at 2, about 0.167 at 3, 0.5 at 1.
TEST(Hairline, IsHalfADevicePixelInTheBackgroundColourOverAClearFill) {
  for (const auto& [scale, width] : {std::pair{2.0, 0.25}, {3.0, 0.5 / 3.0}, {1.0, 0.5}}) {
    ScreenScale screen(scale);
    HairlineView line(kit::Rect(0, 0, 100, 1));
    EXPECT_DOUBLE_EQ(line.layer()->borderWidth(), width) << scale;
  }
  HairlineView line(kit::Rect(0, 0, 100, 1));
  // A background colour is moved onto the border, and the view's own fill stays clear.
  line.setBackgroundColor(kit::Color::redColor());
  EXPECT_EQ(line.layer()->borderColor(), kit::Color::redColor());
  EXPECT_EQ(line.backgroundColor(), kit::Color::clearColor());

  // One loaded with a grey background starts with a grey border and a clear inside.
  HairlineView loaded(kit::Rect(0, 0, 100, 1), kit::Color::grayColor());
  EXPECT_EQ(loaded.layer()->borderColor(), kit::Color::grayColor());
  EXPECT_EQ(loaded.backgroundColor(), kit::Color::clearColor());

  // Coloured through a plain view, as a container that styles its subviews does.
  auto shared = std::make_shared<HairlineView>(kit::Rect(0, 0, 100, 1));
  // The call goes through a kit::View pointer. The hairline's override must still take effect
  // there, or containers that colour their subviews would fill the whole rectangle.
  std::shared_ptr<kit::View> plain = shared;
  plain->setBackgroundColor(kit::Color::blueColor());
  EXPECT_EQ(shared->layer()->borderColor(), kit::Color::blueColor());
  EXPECT_EQ(shared->backgroundColor(), kit::Color::clearColor()) << "the line, not the view, takes the colour";
}

TEST(EdgeLines, EachFlagAddsItsSideAndLinesStayAsMade) {
  LineView view(kit::Rect(0, 0, 80, 40));
  // Each flag adds a 0.5-point sublayer. The bottom line starts at y = 40, the bounds' height, so
  // it lies outside them.
  view.addLineWithLineType(LineView::Top | LineView::Bottom);
  const auto& lines = view.layer()->sublayers();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->frame(), kit::Rect(0, 0, 80, 0.5));
  EXPECT_EQ(lines[1]->frame(), kit::Rect(0, 40, 80, 0.5)) << "the bottom line lies just below the bounds";
  EXPECT_EQ(lines[0]->backgroundColor(), kit::Color::fromRGBA(0xFC / 255.0, 0x8A / 255.0, 0x04 / 255.0));

  // A new frame does not move existing lines. Each call appends new ones sized to the current
  // bounds: 2 + 1 + 2 = 5 sublayers, in the order added.
  view.setFrame(kit::Rect(0, 0, 200, 100));
  view.addLineWithLineType(LineView::Top);
  view.addLineWithLineType(LineView::Left | LineView::Right);
  ASSERT_EQ(view.layer()->sublayers().size(), 5u);
  EXPECT_EQ(view.layer()->sublayers()[0]->frame(), kit::Rect(0, 0, 80, 0.5)) << "old lines keep their frames";
  EXPECT_EQ(view.layer()->sublayers()[2]->frame(), kit::Rect(0, 0, 200, 0.5)) << "a second top line";
  EXPECT_EQ(view.layer()->sublayers()[3]->frame(), kit::Rect(0, 0, 0.5, 100));
  // The right line starts at x = 200, the bounds' width.
  EXPECT_EQ(view.layer()->sublayers()[4]->frame(), kit::Rect(200, 0, 0.5, 100));
}

class ProgressBarTest : public flowtest::VirtualClockTest {};

TEST_F(ProgressBarTest, HeightIsClampedAndRoundsBothEnds) {
  struct Case {
    double requested, height;
  };
  // Requests are clamped to 5 to 100 (2 becomes 5, 150 becomes 100). The frame's height is
  // replaced, and both the track and the fill round their ends with a radius of half the height.
  for (const Case c : {Case{2, 5}, Case{150, 100}, Case{20, 20}, Case{5, 5}, Case{100, 100}}) {
    YSProgressView bar(kit::Rect(10, 10, 200, 30));
    bar.setProgressHeight(c.requested);
    EXPECT_EQ(bar.progressHeight(), c.height) << c.requested;
    EXPECT_EQ(bar.frame(), kit::Rect(10, 10, 200, c.height));
    EXPECT_EQ(bar.layer()->cornerRadius(), c.height / 2);
    EXPECT_EQ(bar.progressView()->layer()->cornerRadius(), c.height / 2);
  }
}

TEST_F(ProgressBarTest, ValueIsALengthCappedAtTheBarAndAnimatedByHowFarItFills) {
  struct Case {
    double value, fill, seconds;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The value is a length in points, capped at the 200-point width; NaN becomes the full 200. For
  // these fresh bars the duration is 0.5 + 0.5 × fill / 200: 100 gives 0.75, 0 gives 0.5.
  for (const Case c :
       {Case{300, 200, 1.0}, Case{100, 100, 0.75}, Case{0, 0, 0.5}, Case{200, 200, 1.0}, Case{nan, 200, 1.0}}) {
    YSProgressView bar(kit::Rect(0, 0, 200, 20));
    bar.setProgressValue(c.value);
    EXPECT_EQ(bar.progressValue(), c.fill) << c.value;
    EXPECT_DOUBLE_EQ(bar.lastAnimationDuration(), c.seconds) << c.value;
    // The extra 0.05 s ensures the animation has finished before the model frame is checked.
    advance(c.seconds + 0.05);
    EXPECT_EQ(bar.progressView()->frame(), kit::Rect(0, 0, c.fill, 20)) << c.value;
  }

  // Half way through a 1.0 s fill the bar is partly filled.
  YSProgressView bar(kit::Rect(0, 0, 200, 20));
  bar.setProgressValue(200);
  advance(0.5);
  const double halfway = bar.progressView()->layer()->presentation().bounds.width();
  // The bounds are loose so the check holds whatever easing the fill uses.
  EXPECT_GT(halfway, 10);
  EXPECT_LT(halfway, 190);
}

TEST_F(ProgressBarTest, ColourNamesAreSwappedAndAHeightChangeEmptiesTheFill) {
  YSProgressView bar(kit::Rect(0, 0, 200, 20));
  // The names are swapped: the progress tint colours the track (the bar's background), and the
  // track tint colours the fill.
  bar.setProgressTintColor(kit::Color::grayColor());
  bar.setTrackTintColor(kit::Color::blueColor());
  EXPECT_EQ(bar.backgroundColor(), kit::Color::grayColor()) << "the track";
  EXPECT_EQ(bar.progressView()->backgroundColor(), kit::Color::blueColor()) << "the fill";

  bar.setProgressValue(150);
  advance(1);
  // A height change resets the fill to zero width at the new height. Setting the value again fills
  // to 150 at that height.
  bar.setProgressHeight(10);
  EXPECT_EQ(bar.progressView()->frame(), kit::Rect(0, 0, 0, 10)) << "emptied until the value is set again";
  bar.setProgressValue(150);
  advance(1);
  EXPECT_EQ(bar.progressView()->frame(), kit::Rect(0, 0, 150, 10));
}
