// Image and title placement by edge insets, and the button factory.

#include <gtest/gtest.h>
#include <ostream>

#include "Categories/UIButton_SSEdgeInsets.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/TextMeasure.h"

using namespace UIButton_SSEdgeInsets;

namespace {

// Fills a side x side square red, so the button gets an image whose size the inset arithmetic
// below works from.
kit::Image square(double side) {
  kit::ImageContext context(kit::Size(side, side), false, 2);
  context.context().fillRect(kit::Rect(0, 0, side, side), kit::Color::redColor());
  return context.image();
}

// A side of zero leaves the image unset and a null title leaves the title unset, so a test can
// build a button with either part missing. The 12-point system font fixes the title sizes that the
// expected insets are computed from.
std::shared_ptr<kit::Button> button(kit::Rect frame, double imageSide, const QString& title) {
  auto b = std::make_shared<kit::Button>(frame);
  if (imageSide > 0) b->setImage(square(imageSide));
  if (!title.isNull()) b->setTitle(title);
  b->setFont(kit::Font::systemFont(12));
  return b;
}

TEST(ButtonInsets, ImageUpTitleDownUsesImageAndTitleSizes) {
  auto b = button(kit::Rect(0, 0, 80, 80), 24, QStringLiteral("首页"));
  // With spacing 6, the title moves left by the image width 24 and down by image height plus
  // spacing, 24 + 6 = 30. The image moves up by title height plus spacing, 15 + 6 = 21, and pulls
  // its right edge in by the title width 24.
  setImageUpTitleDownWithSpacing(*b, 6);
  // The 24-point picture; the title "首页" measures 24 x 15 in the 12-point system font.
  EXPECT_EQ(b->titleEdgeInsets(), kit::EdgeInsets(0, -24, -30, 0));
  EXPECT_EQ(b->imageEdgeInsets(), kit::EdgeInsets(-21, 0, 0, -24));

  // What the insets are for: the picture sits above the title, both centred on the button.
  b->layoutIfNeeded();
  const kit::Rect image = b->imageRect();
  const kit::Rect text = b->titleRect();
  // The half-point slack allows for rounding in layout; the image may touch the title but not
  // overlap it.
  EXPECT_LE(image.maxY(), text.minY() + 0.5);
  EXPECT_NEAR(image.midX(), 40, 1.0);
  EXPECT_NEAR(text.midX(), 40, 1.0);
}

TEST(ButtonInsets, NothingToPlaceLeavesOnlyTheSpacing) {
  auto b = button(kit::Rect(0, 0, 60, 60), 0, QString());
  // With no image and no title both sizes are zero, so each inset reduces to the spacing alone.
  setImageUpTitleDownWithSpacing(*b, 6);
  EXPECT_EQ(b->titleEdgeInsets(), kit::EdgeInsets(0, 0, -6, 0));
  EXPECT_EQ(b->imageEdgeInsets(), kit::EdgeInsets(-6, 0, 0, 0));
  // An empty title measures as none.
  b->setTitle(QString(""));
  // Spacing 4 with nothing to place: the title moves left by 0 + 4, and the image's right edge
  // moves by the same amount.
  setImageRightTitleLeftWithSpacing(*b, 4);
  EXPECT_EQ(b->titleEdgeInsets(), kit::EdgeInsets(0, -4, 0, 0));
  EXPECT_EQ(b->imageEdgeInsets(), kit::EdgeInsets(0, 0, 0, -4));
}

TEST(ButtonInsets, ImageRightTitleLeftSwapsThem) {
  auto b = button(kit::Rect(0, 0, 160, 40), 20, QStringLiteral("更多"));
  // The title shifts left by image width plus spacing, 20 + 8 = 28, and gives up 20 on the right.
  // The image shifts right by the title width 24 and gives up 24 + 8 = 32 on its right.
  setImageRightTitleLeftWithSpacing(*b, 8);
  // The 20-point picture; the title "更多" is 24 points wide.
  EXPECT_EQ(b->titleEdgeInsets(), kit::EdgeInsets(0, -28, 0, 20));
  EXPECT_EQ(b->imageEdgeInsets(), kit::EdgeInsets(0, 24, 0, -32));
  b->layoutIfNeeded();
  // After layout, the image must start at or after the point where the title ends.
  EXPECT_GE(b->imageRect().minX(), b->titleRect().maxX() - 0.5);
}

TEST(ButtonInsets, DefaultStyleSplitsTheGap) {
  auto b = button(kit::Rect(0, 0, 100, 40), 20, QStringLiteral("分享"));
  // The spacing 10 is split in half: the image moves 5 left and the title 5 right, opening a
  // 10-point gap between them.
  setDefaultImageTitleStyleWithSpacing(*b, 10);
  EXPECT_EQ(b->imageEdgeInsets(), kit::EdgeInsets(0, -5, 0, 5));
  EXPECT_EQ(b->titleEdgeInsets(), kit::EdgeInsets(0, 5, 0, -5));
}

// One row of the pinning table: a margin type and the image origin it must produce.
struct PinCase {
  int marginType;
  kit::Point imageOrigin;  // of a 20 x 20 image on a 100 x 40 button with margin 4
};

// Lets gtest name a failing parameter by its margin type instead of printing raw bytes.
void PrintTo(const PinCase& c, std::ostream* os) { *os << "margin type " << c.marginType; }

class ButtonPinning : public ::testing::TestWithParam<PinCase> {};

TEST_P(ButtonPinning, PutsTheImageMarginPointsFromItsEdges) {
  auto b = button(kit::Rect(0, 0, 100, 40), 20, QString());
  // The first argument 1 moves the image, so the title insets must stay empty.
  setEdgeInsetsWithType(*b, 1, GetParam().marginType, 4);
  b->layoutIfNeeded();
  EXPECT_EQ(b->imageRect().origin, GetParam().imageOrigin);
  EXPECT_EQ(b->titleEdgeInsets(), kit::EdgeInsets());
}

// On a 100 x 40 button, a 20 x 20 image centres at (40, 10). Types 1 to 4 pin it to the top, left,
// bottom and right edge, and types 5 to 8 to a corner, 4 points in: right is 100 - 20 - 4 = 76 and
// bottom is 40 - 20 - 4 = 16. Type 8 and each listed value outside 1 to 8 (0, -3 and 99) land at
// the bottom right.
INSTANTIATE_TEST_SUITE_P(Table, ButtonPinning,
                         ::testing::Values(PinCase{1, {40, 4}}, PinCase{2, {4, 10}}, PinCase{3, {40, 16}},
                                           PinCase{4, {76, 10}}, PinCase{5, {4, 4}}, PinCase{6, {4, 16}},
                                           PinCase{7, {76, 4}}, PinCase{8, {76, 16}}, PinCase{0, {76, 16}},
                                           PinCase{-3, {76, 16}}, PinCase{99, {76, 16}}));

TEST(ButtonPinning, TopEdgeInsetsAreTheDistanceToTheEdge) {
  auto b = button(kit::Rect(0, 0, 100, 40), 20, QString());
  // The centred image's top is (40 - 20) / 2 = 10. Pinning it 4 from the top shifts it by -6,
  // which top and bottom insets of -6 and 6 express.
  setEdgeInsetsWithType(*b, 1, 1, 4);
  EXPECT_EQ(b->imageEdgeInsets(), kit::EdgeInsets(-6, 0, 6, 0));
}

TEST(ButtonPinning, TypeZeroMovesTheTitle) {
  auto b = button(kit::Rect(0, 0, 100, 40), 20, QStringLiteral("OK"));
  // The title width is measured rather than written in, so the expectation follows the font.
  const kit::Size title = kit::text::sizeWithFont(QStringLiteral("OK"), kit::Font::systemFont(12));
  // First argument 0 targets the title. Type 2 pins it 3 points from the left, so it shifts left
  // by half the free width less the margin, and the image insets stay empty.
  setEdgeInsetsWithType(*b, 0, 2, 3);
  const double dx = (100 - title.width) * 0.5 - 3;
  EXPECT_EQ(b->titleEdgeInsets(), kit::EdgeInsets(0, -dx, 0, dx));
  EXPECT_EQ(b->imageEdgeInsets(), kit::EdgeInsets());
}

TEST(ButtonFactory, BuildsACustomButtonFromOneCall) {
  // Past the title, the arguments are line count 2, font shrinking on, background index 13, normal
  // and highlighted title colour indexes 3 and 5, point size 15 and clipping on. The indexes go
  // through the colour table checked below: 13 is clear, 3 white and 5 red.
  auto b = createButtonWithRect(kit::Rect(1, 2, 120, 44), QStringLiteral("立即兑换"), 2, true, 13, 3, 5, 15, true);
  EXPECT_EQ(b->buttonType(), kit::Button::Type::Custom);
  EXPECT_EQ(b->frame(), kit::Rect(1, 2, 120, 44));
  EXPECT_TRUE(b->clipsToBounds());
  EXPECT_EQ(b->titleForState(kit::Normal), QStringLiteral("立即兑换"));
  EXPECT_EQ(b->titleLabel()->numberOfLines(), 2);
  EXPECT_TRUE(b->titleLabel()->adjustsFontSizeToFitWidth());
  EXPECT_EQ(b->titleLabel()->font().pointSize(), 15);
  ASSERT_TRUE(b->backgroundColor());
  EXPECT_EQ(*b->backgroundColor(), kit::Color::clearColor());
  EXPECT_EQ(b->titleColorForState(kit::Normal), kit::Color::whiteColor());
  EXPECT_EQ(b->titleColorForState(kit::Highlighted), kit::Color::redColor());
}

TEST(ButtonFactory, IndexesOutsideTheTableLeaveColoursUnset) {
  // Background index 16 and title indexes -1 and 100 lie outside the table, so no colour is set
  // from them.
  auto b = createButtonWithRect(kit::Rect(0, 0, 10, 10), QStringLiteral("x"), 1, false, 16, -1, 100, 12, false);
  EXPECT_FALSE(b->backgroundColor());
  EXPECT_FALSE(b->clipsToBounds());
  // Only the defaults remain: nothing was stored for either state.
  auto plain = std::make_shared<kit::Button>();
  // A fresh button supplies the defaults, so the test needs no knowledge of which colours they
  // are.
  EXPECT_EQ(b->titleColorForState(kit::Highlighted), plain->titleColorForState(kit::Highlighted));
  EXPECT_EQ(b->titleColorForState(kit::Normal), plain->titleColorForState(kit::Normal));
}

TEST(ButtonFactory, ColourTableMatchesTheNamedColours) {
  const std::vector<kit::Color> expected = {
      kit::Color::lightGrayColor(), kit::Color::blackColor(),   kit::Color::darkGrayColor(),
      kit::Color::whiteColor(),     kit::Color::grayColor(),    kit::Color::redColor(),
      kit::Color::greenColor(),     kit::Color::blueColor(),    kit::Color::cyanColor(),
      kit::Color::yellowColor(),    kit::Color::magentaColor(), kit::Color::orangeColor(),
      kit::Color::purpleColor(),    kit::Color::clearColor(),   kit::Color::lightTextColor(),
      kit::Color::darkTextColor()};
  // Indexes 0 to 15 map to these named colours in order; 16 and -1 give an empty result.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(colorForIndex(i), expected[size_t(i)]) << i;
  EXPECT_FALSE(colorForIndex(16));
  EXPECT_FALSE(colorForIndex(-1));
}

}  // namespace
