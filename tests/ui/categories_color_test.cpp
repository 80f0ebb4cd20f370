// Colours from hex text, gradient pattern colours and colour mixing.

#include <QColor>

#include <gtest/gtest.h>
#include <ostream>

#include "Categories/UIColor_Between.h"
#include "Categories/UIColor_Common.h"

namespace {

// One hex input and the channels expected from it.
struct HexCase {
  const char* name;
  QString text;
  int red, green, blue;  // 0-255
};

// Prints the case name in failures instead of the raw struct.
void PrintTo(const HexCase& c, std::ostream* os) { *os << c.name; }

class ColorFromHex : public ::testing::TestWithParam<HexCase> {};

TEST_P(ColorFromHex, ReadsTheChannelsTheScannerFinds) {
  const HexCase& c = GetParam();
  // The scanned number is read as 0xRRGGBB: blue is the low byte, green the next, red the third,
  // and bits above 24 are dropped, as with "#80FF0000".
  const kit::Color color = UIColor_Common::colorFromHexString(c.text);
  EXPECT_DOUBLE_EQ(color.red(), c.red / 255.0);
  EXPECT_DOUBLE_EQ(color.green(), c.green / 255.0);
  EXPECT_DOUBLE_EQ(color.blue(), c.blue / 255.0);
  // Alpha is 1 for every input, including those the scanner reads as zero, and the result is never
  // a pattern colour.
  EXPECT_DOUBLE_EQ(color.alpha(), 1.0);
  EXPECT_FALSE(color.isPattern());
}

// "#FFF" scans as 0xFFF, giving green 0x0F and blue 0xFF. "#12 B7F5" stops at the space with 0x12,
// all of it in blue, and "#12B7Z5" stops at Z with 0x12B7. "#1FFFFFFFF" saturates to 0xFFFFFFFF
// and keeps its low 24 bits, while leading zeros add nothing. Input with no hex digit after
// whitespace, '#' or a 0x prefix gives black.
INSTANTIATE_TEST_SUITE_P(
    Table, ColorFromHex,
    ::testing::Values(HexCase{"Accent", QStringLiteral("#12B7F5"), 18, 183, 245},
                      HexCase{"LowerCaseWithoutHash", QStringLiteral("12b7f5"), 18, 183, 245},
                      HexCase{"Background", QStringLiteral("#FBFBFB"), 251, 251, 251},
                      HexCase{"MixedCaseLiteral", QStringLiteral("#3a3a3a"), 58, 58, 58},
                      HexCase{"ThreeDigitsAreNotExpanded", QStringLiteral("#FFF"), 0, 15, 255},
                      HexCase{"EightDigitsDropTheTopByte", QStringLiteral("#80FF0000"), 255, 0, 0},
                      HexCase{"BeyondThirtyTwoBitsSaturates", QStringLiteral("#1FFFFFFFF"), 255, 255, 255},
                      HexCase{"LeadingZerosDoNotOverflow", QStringLiteral("#000000000001"), 0, 0, 1},
                      HexCase{"Empty", QString(), 0, 0, 0}, HexCase{"LoneHash", QStringLiteral("#"), 0, 0, 0},
                      HexCase{"LettersBeyondF", QStringLiteral("#GHIJKL"), 0, 0, 0},
                      HexCase{"HashInTheMiddle", QStringLiteral("#12B#7F5"), 18, 183, 245},
                      HexCase{"LeadingSpaceSkipped", QStringLiteral(" #12B7F5"), 18, 183, 245},
                      HexCase{"LeadingLineBreakSkipped", QStringLiteral("\n\t12B7F5"), 18, 183, 245},
                      HexCase{"SpaceStopsTheScan", QStringLiteral("#12 B7F5"), 0, 0, 18},
                      HexCase{"BadDigitStopsTheScan", QStringLiteral("#12B7Z5"), 0, 0x12, 0xB7},
                      HexCase{"HexPrefix", QStringLiteral("0x12B7F5"), 18, 183, 245},
                      HexCase{"UpperHexPrefixAfterHash", QStringLiteral("#0X12B7F5"), 18, 183, 245},
                      HexCase{"PrefixWithoutDigits", QStringLiteral("0xZZ"), 0, 0, 0},
                      HexCase{"FullWidthDigitsAreNotHex", QStringLiteral("#１２３４５６"), 0, 0, 0}),
    [](const ::testing::TestParamInfo<HexCase>& info) { return std::string(info.param.name); });

TEST(ColorScan, SaturatesAtTheLargest32BitValue) {
  // Once the value would pass 0xFFFFFFFF it stays there, whether the excess comes from many digits
  // or one digit too many. A leading minus is not a digit, so it gives 0.
  EXPECT_EQ(UIColor_Common::scanHexValue(QStringLiteral("FFFFFFFFFFFFFFFFFFFFFFFF")), 0xFFFFFFFFu);
  EXPECT_EQ(UIColor_Common::scanHexValue(QStringLiteral("FFFFFFFF")), 0xFFFFFFFFu);
  EXPECT_EQ(UIColor_Common::scanHexValue(QStringLiteral("100000000")), 0xFFFFFFFFu);
  EXPECT_EQ(UIColor_Common::scanHexValue(QStringLiteral("0FFFFFFFF")), 0xFFFFFFFFu);
  EXPECT_EQ(UIColor_Common::scanHexValue(QStringLiteral("-12")), 0u);
}

// Reads a pixel's packed ARGB value into a QColor so channels can be compared in 0-255 steps.
QColor pixel(const kit::Image& image, int x, int y) { return QColor::fromRgba(image.pixelAt(x, y)); }

// The largest absolute difference over the four channels, so one tolerance bounds every channel at
// once.
int distance(const QColor& a, const QColor& b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()),
                   std::abs(a.alpha() - b.alpha())});
}

TEST(GradientColor, LeftToRightTileHasTheFrameSizeAndEndColours) {
  // Style 0 runs left to right over a tile the size of the frame; the frame's origin (10, 20)
  // plays no part in the tile.
  const kit::Color pattern = UIColor_Common::colorWithGradientStyle(0, kit::Rect(10, 20, 100, 40),
                                                                    {kit::Color::redColor(), kit::Color::whiteColor()});
  ASSERT_TRUE(pattern.isPattern());
  const kit::Image& tile = *pattern.patternImage();
  EXPECT_EQ(tile.size(), kit::Size(100, 40));
  EXPECT_EQ(tile.pixelWidth(), 100);  // one pixel per point whatever the device scale
  // A few steps of tolerance allow the end pixels to fall just short of the end colours.
  EXPECT_LE(distance(pixel(tile, 0, 20), QColor(255, 0, 0)), 6);
  EXPECT_LE(distance(pixel(tile, 99, 20), QColor(255, 255, 255)), 6);
  // Left to right: a column is one colour.
  EXPECT_LE(distance(pixel(tile, 50, 0), pixel(tile, 50, 39)), 1);
  // The last tile drawn is kept in a shared slot, so this holds only if nothing else draws in
  // between.
  EXPECT_TRUE(UIColor_Common::gradientImage().isSameAs(tile));
}

TEST(GradientColor, OtherStylesRunTopToBottom) {
  // Style 7 is neither 0 nor 1 and takes the top-to-bottom case: the colours change down the tile
  // while each row stays one colour.
  const kit::Color pattern = UIColor_Common::colorWithGradientStyle(
      7, kit::Rect(0, 0, 30, 60), {kit::Color::blueColor(), kit::Color::whiteColor()});
  const kit::Image& tile = *pattern.patternImage();
  EXPECT_LE(distance(pixel(tile, 15, 0), QColor(0, 0, 255)), 8);
  EXPECT_LE(distance(pixel(tile, 15, 59), QColor(255, 255, 255)), 8);
  EXPECT_LE(distance(pixel(tile, 0, 30), pixel(tile, 29, 30)), 1);
}

TEST(GradientColor, RadialRunsFromTheCentreAndExtendsPastItsEnd) {
  const kit::Color pattern = UIColor_Common::colorWithGradientStyle(1, kit::Rect(0, 0, 100, 40),
                                                                    {kit::Color::redColor(), kit::Color::blueColor()});
  const kit::Image& tile = *pattern.patternImage();
  ASSERT_EQ(tile.size(), kit::Size(100, 40));
  // The centre pixel carries the first colour of a radial gradient.
  EXPECT_LE(distance(pixel(tile, 50, 20), QColor(255, 0, 0)), 10);
  // The corner lies beyond the radius (the smaller side, 40): the last colour carries on.
  EXPECT_LE(distance(pixel(tile, 0, 0), QColor(0, 0, 255)), 4);
  EXPECT_TRUE(UIColor_Common::gradientImage().isSameAs(tile));
}

TEST(GradientColor, EmptyFrameOrNoColoursDoNotFail) {
  // An empty frame still yields a pattern colour, yet the slot then holds a null image, so no tile
  // was kept. With no colours the tile exists but stays transparent.
  const kit::Color empty = UIColor_Common::colorWithGradientStyle(0, kit::Rect(), {kit::Color::redColor()});
  EXPECT_TRUE(empty.isPattern());
  EXPECT_TRUE(UIColor_Common::gradientImage().isNull());
  const kit::Color none = UIColor_Common::colorWithGradientStyle(1, kit::Rect(0, 0, 10, 10), {});
  EXPECT_EQ(QColor::fromRgba(none.patternImage()->pixelAt(5, 5)).alpha(), 0);
}

TEST(GradientColor, SlotKeepsWhatWasStored) {
  // The slot is shared across tests, so its tile is put back at the end.
  const kit::Image before = UIColor_Common::gradientImage();
  UIColor_Common::setGradientImage(kit::Image());
  EXPECT_TRUE(UIColor_Common::gradientImage().isNull());
  UIColor_Common::setGradientImage(before);
  EXPECT_TRUE(UIColor_Common::gradientImage().isSameAs(before));
}

TEST(FlatBlack, IsAGreyOfBrightnessPoint17) {
  // Flat black is the same 0.17 on all three colour channels, fully opaque.
  const kit::Color black = UIColor_Common::flatBlackColor();
  EXPECT_NEAR(black.red(), 0.17, 1e-9);
  EXPECT_NEAR(black.green(), 0.17, 1e-9);
  EXPECT_NEAR(black.blue(), 0.17, 1e-9);
  EXPECT_DOUBLE_EQ(black.alpha(), 1.0);
}

TEST(ColorBetween, MixesEveryChannelByTheFraction) {
  const kit::Color black = kit::Color::blackColor();
  const kit::Color white = kit::Color::whiteColor();
  // colorBetween gives first x fraction + second x (1 - fraction) per channel: 0.5 mixes black and
  // white to 0.5, a fraction of 1 gives the first colour and 0 the second.
  const kit::Color mid = UIColor_Between::colorBetween(black, white, 0.5);
  EXPECT_DOUBLE_EQ(mid.red(), 0.5);
  EXPECT_DOUBLE_EQ(mid.green(), 0.5);
  EXPECT_DOUBLE_EQ(mid.blue(), 0.5);
  EXPECT_DOUBLE_EQ(mid.alpha(), 1.0);
  EXPECT_EQ(UIColor_Between::colorBetween(black, white, 1.0), black);
  EXPECT_EQ(UIColor_Between::colorBetween(black, white, 0.0), white);
  const kit::Color faded =
      UIColor_Between::colorBetween(kit::Color::fromRGBA(1, 0, 0, 1), kit::Color::fromRGBA(0, 0, 1, 0), 0.25);
  EXPECT_DOUBLE_EQ(faded.red(), 0.25);
  EXPECT_DOUBLE_EQ(faded.blue(), 0.75);
  EXPECT_DOUBLE_EQ(faded.alpha(), 0.25);
}

TEST(ColorBetween, TheFractionIsNotClampedNorAreTheMixedChannels) {
  // Beyond 0 and 1 the mix runs past either colour; the channels are what the sums give.
  struct Case {
    double p;
    double red, green, blue, alpha;
  };
  const kit::Color white = kit::Color::whiteColor();
  const kit::Color black = kit::Color::blackColor();
  const kit::Color halfRed = kit::Color::fromRGBA(1, 0, 0, 0.5);
  // White x p plus black x (1 - p) gives p on each colour channel: 2, -1 and 1.5. Alpha is 1 x p +
  // 1 x (1 - p) = 1 whatever p, since both colours are opaque.
  const Case cases[] = {
      {2.0, 2, 2, 2, 1},
      {-1.0, -1, -1, -1, 1},
      {1.5, 1.5, 1.5, 1.5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    const kit::Color mixed = UIColor_Between::colorBetween(white, black, c.p);
    EXPECT_DOUBLE_EQ(mixed.red(), c.red);
    EXPECT_DOUBLE_EQ(mixed.green(), c.green);
    EXPECT_DOUBLE_EQ(mixed.blue(), c.blue);
    EXPECT_DOUBLE_EQ(mixed.alpha(), c.alpha);
  }
  // Alpha is the one channel the colour keeps between 0 and 1: 0.5 x 3 + 1 x -2 = -0.5 stays 0.
  const kit::Color past = UIColor_Between::colorBetween(halfRed, white, 3.0);
  EXPECT_DOUBLE_EQ(past.red(), 1.0);
  EXPECT_DOUBLE_EQ(past.green(), -2.0);
  EXPECT_DOUBLE_EQ(past.alpha(), 0.0);
}

}  // namespace
