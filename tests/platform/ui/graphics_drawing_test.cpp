/*
 * Drawing through an ImageContext into an offscreen image, then reading pixels back to check the
 * result. Sizes and drawing coordinates are in points, while pixels are read by index, so at scale
 * 2 point p is pixel 2p. The helpers below classify a pixel as near-pure opaque red or fully
 * transparent. The tests cover fills, saved state, strokes, clipping fills, gradients, images,
 * text and the current transform.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageContext.h"

using kit::Color;
using kit::Image;
using kit::ImageContext;
using kit::Point;
using kit::Rect;
using kit::Size;

namespace {

// Coordinates here are pixel indices in the image, not points.
QRgb rgb(const Image& image, int x, int y) { return image.pixelAt(x, y); }
// The margins allow for small rounding away from exact 255 and 0.
bool isRed(QRgb c) { return qRed(c) > 240 && qGreen(c) < 15 && qBlue(c) < 15 && qAlpha(c) > 240; }
// Untouched pixels are expected to read alpha 0, so any ink at all fails this check.
bool isClear(QRgb c) { return qAlpha(c) == 0; }

}  // namespace

// The 10 x 10 point image at scale 2 is 20 x 20 pixels. The rect spans points 2 to 5, which is
// pixels 4 through 9, so pixel 9 is red and pixels 10 and 3 are clear.
TEST(GraphicsDrawing, FillsAreInPointsAtTheContextScale) {
  ImageContext ic(Size(10, 10), false, 2);
  auto& c = ic.context();
  c.setFillColor(Color::redColor());
  c.fillRect(Rect(2, 2, 3, 3));
  const Image img = ic.image();
  EXPECT_TRUE(isRed(rgb(img, 4, 4)));  // point (2, 2) is pixel (4, 4)
  EXPECT_TRUE(isRed(rgb(img, 9, 9)));
  EXPECT_TRUE(isClear(rgb(img, 10, 10)));
  EXPECT_TRUE(isClear(rgb(img, 3, 3)));
}

// The blue fill is moved to x 10 and clipped to 5 wide, so it covers x 10 to 15 only: pixel 12 is
// blue and pixel 17 is clear. The red fill after restore covers x 0 to 5, leaving pixel 7 clear.
TEST(GraphicsDrawing, SaveRestoreBringsBackColoursTransformAndClip) {
  ImageContext ic(Size(20, 10), false, 1);
  auto& c = ic.context();
  c.setFillColor(Color::redColor());
  c.save();
  c.setFillColor(Color::blueColor());
  c.translate(10, 0);
  c.clipToRect(Rect(0, 0, 5, 10));
  c.fillRect(Rect(0, 0, 10, 10));  // blue, moved right, clipped to 5 wide
  c.restore();
  c.fillRect(Rect(0, 0, 5, 10));  // red again, at the origin, no clip
  const Image img = ic.image();
  EXPECT_TRUE(isRed(rgb(img, 2, 5)));
  EXPECT_EQ(rgb(img, 12, 5), qRgba(0, 0, 255, 255));
  EXPECT_TRUE(isClear(rgb(img, 17, 5)));
  EXPECT_TRUE(isClear(rgb(img, 7, 5)));
  // An extra restore is ignored.
  c.restore();
  c.fillRect(Rect(7, 0, 1, 1));
  EXPECT_TRUE(isRed(rgb(ic.image(), 7, 0)));
}

// The dash pattern starts at phase 0 with 10 on and 10 off. A 4-wide line centred on y 10 covers
// rows 8 to 11.
TEST(GraphicsDrawing, StrokesFollowWidthCapAndDash) {
  ImageContext ic(Size(100, 20), false, 1);
  auto& c = ic.context();
  c.setStrokeColor(Color::redColor());
  c.setLineWidth(4);
  c.setLineDash(0, {10, 10});
  c.moveTo(Point(0, 10));
  c.addLineTo(Point(100, 10));
  c.strokePath();
  const Image img = ic.image();
  EXPECT_TRUE(isRed(rgb(img, 5, 10)));     // first dash: 0-10
  EXPECT_TRUE(isClear(rgb(img, 15, 10)));  // gap: 10-20
  EXPECT_TRUE(isRed(rgb(img, 25, 10)));    // second dash
  EXPECT_TRUE(isRed(rgb(img, 5, 8)));      // 4 wide: rows 8 to 11
  EXPECT_TRUE(isClear(rgb(img, 5, 6)));
  EXPECT_TRUE(c.currentPath().isEmpty());  // stroking uses the path up

  ImageContext capped(Size(30, 10), false, 1);
  auto& k = capped.context();
  k.setStrokeColor(Color::redColor());
  k.setLineWidth(6);
  k.setLineCap(kit::LineCap::Square);
  k.moveTo(Point(10, 5));
  k.addLineTo(Point(20, 5));
  k.strokePath();
  // A square cap adds half the width, 3 points, past each end, so ink runs from x 7 to 23: pixel 8
  // is red and pixel 5 is clear.
  EXPECT_TRUE(isRed(rgb(capped.image(), 8, 5)));  // the square cap reaches 3 beyond the end
  EXPECT_TRUE(isClear(rgb(capped.image(), 5, 5)));
}

TEST(GraphicsDrawing, ClipToPathAndEvenOddFill) {
  ImageContext ic(Size(40, 40), false, 1);
  auto& c = ic.context();
  c.addEllipseInRect(Rect(0, 0, 40, 40));
  c.addEllipseInRect(Rect(10, 10, 20, 20));
  c.setFillColor(Color::redColor());
  // With true, the fill uses the even-odd rule. The inner ellipse lies inside the outer one, so
  // its points are crossed twice and left as a hole. Pixel (1, 1) is about 26.9 from the centre,
  // past the radius of 20.
  c.fillPath(true);
  const Image img = ic.image();
  EXPECT_TRUE(isRed(rgb(img, 5, 20)));
  EXPECT_TRUE(isClear(rgb(img, 20, 20)));  // the hole
  EXPECT_TRUE(isClear(rgb(img, 1, 1)));    // outside the circle
}

// The gradient runs from x 20 to 80, and x 50 sits halfway, so red and blue each come out near
// 127. Without the flags, nothing is drawn before 20 or after 80. With both flags, the end colours
// carry on to the image edges.
TEST(GraphicsDrawing, LinearGradientStopsAtItsEndsUnlessExtended) {
  const kit::Gradient redToBlue({Color::redColor(), Color::blueColor()});
  for (const unsigned options :
       {0u, unsigned(kit::Gradient::DrawsBeforeStartLocation | kit::Gradient::DrawsAfterEndLocation)}) {
    ImageContext ic(Size(100, 4), false, 1);
    ic.context().drawLinearGradient(redToBlue, Point(20, 0), Point(80, 0), options);
    const Image img = ic.image();
    EXPECT_NEAR(qRed(rgb(img, 21, 2)), 255, 10);
    EXPECT_NEAR(qBlue(rgb(img, 79, 2)), 255, 10);
    const QRgb middle = rgb(img, 50, 2);
    EXPECT_NEAR(qRed(middle), 127, 12);
    EXPECT_NEAR(qBlue(middle), 127, 12);
    if (options == 0) {
      EXPECT_TRUE(isClear(rgb(img, 10, 2)));
      EXPECT_TRUE(isClear(rgb(img, 90, 2)));
    } else {
      EXPECT_TRUE(isRed(rgb(img, 5, 2)));
      EXPECT_EQ(rgb(img, 95, 2), qRgba(0, 0, 255, 255));
    }
  }
}

TEST(GraphicsDrawing, RadialGradientFromCentreToEdge) {
  // Two colours from the centre out to the shorter side, extended past the end.
  ImageContext ic(Size(100, 40), false, 1);
  ic.context().drawRadialGradient(kit::Gradient({Color::whiteColor(), Color::redColor()}), Point(50, 20), 0,
                                  Point(50, 20), 20, kit::Gradient::DrawsAfterEndLocation);
  const Image img = ic.image();
  // Pixel 60 is 10 points from the centre, half of radius 20. White has full green and red has
  // none, so green comes out near 127.
  EXPECT_GT(qGreen(rgb(img, 50, 20)), 240);
  EXPECT_TRUE(isRed(rgb(img, 95, 20)));  // past the end: the end colour
  EXPECT_NEAR(qGreen(rgb(img, 60, 20)), 127, 15);
}

TEST(GraphicsDrawing, RadialGradientRunningInwardsFillsTheBandBetweenItsCircles) {
  // From the circle of radius 18 in to the one of radius 10: a ring, clear inside and outside.
  ImageContext ic(Size(40, 40), false, 1);
  ic.context().drawRadialGradient(kit::Gradient({Color::redColor(), Color::redColor()}), Point(20, 20), 18,
                                  Point(20, 20), 10);
  const Image img = ic.image();
  // (20, 6) and (34, 20) both lie 14 points from the centre, inside the band from 10 to 18. The
  // centre is at distance 0, and (1, 1) is about 26.9 away, past 18.
  EXPECT_TRUE(isRed(rgb(img, 20, 6)));  // radius 14: in the band
  EXPECT_TRUE(isRed(rgb(img, 34, 20)));
  EXPECT_TRUE(isClear(rgb(img, 20, 20)));  // the middle
  EXPECT_TRUE(isClear(rgb(img, 1, 1)));    // outside
  // Extended past its end it fills the middle too.
  ImageContext filled(Size(40, 40), false, 1);
  filled.context().drawRadialGradient(kit::Gradient({Color::redColor(), Color::redColor()}), Point(20, 20), 18,
                                      Point(20, 20), 10, kit::Gradient::DrawsAfterEndLocation);
  // Extending past the end circle of radius 10 fills everything inside it. Past 18 still stays
  // clear.
  EXPECT_TRUE(isRed(rgb(filled.image(), 20, 20)));
  EXPECT_TRUE(isClear(rgb(filled.image(), 1, 1)));
}

TEST(GraphicsDrawing, ImagesDrawUprightOrFlipped) {
  // Top half red, bottom half blue.
  ImageContext source(Size(4, 4), false, 1);
  source.context().fillRect(Rect(0, 0, 4, 2), Color::redColor());
  source.context().fillRect(Rect(0, 2, 4, 2), Color::blueColor());
  const Image picture = source.image();

  ImageContext upright(Size(8, 8), false, 1);
  upright.context().drawImage(picture, Rect(0, 0, 8, 8));
  // Scaled 4 to 8, the red top half covers rows 0 to 3.
  EXPECT_TRUE(isRed(rgb(upright.image(), 4, 1)));

  ImageContext flipped(Size(8, 8), false, 1);
  flipped.context().drawImageFlipped(picture, Rect(0, 0, 8, 8));
  // Flipped, the red half moves to rows 4 to 7 and blue takes the top.
  EXPECT_TRUE(isRed(rgb(flipped.image(), 4, 6)));
  EXPECT_EQ(rgb(flipped.image(), 4, 1), qRgba(0, 0, 255, 255));

  // Code that flips the context itself (y up) and then draws flipped gets the picture upright.
  ImageContext both(Size(8, 8), false, 1);
  both.context().translate(0, 8);
  both.context().scale(1, -1);
  both.context().drawImageFlipped(picture, Rect(0, 0, 8, 8));
  // translate(0, 8) then scale(1, -1) turns y upward, and the flip in drawImageFlipped undoes it.
  EXPECT_TRUE(isRed(rgb(both.image(), 4, 1)));

  // Half alpha halves the coverage.
  ImageContext faded(Size(4, 4), false, 1);
  faded.context().drawImage(picture, Rect(0, 0, 4, 4), 0.5);
  EXPECT_NEAR(qAlpha(rgb(faded.image(), 1, 1)), 128, 2);
}

TEST(GraphicsDrawing, TextDrawsInsideItsRectangle) {
  kit::TextAttributes attrs;
  attrs.font = kit::Font::systemFont(20);
  attrs.foregroundColor = Color::blackColor();
  ImageContext ic(Size(100, 60), false, 1);
  ic.context().drawText(QStringLiteral("智慧豆"), Rect(10, 10, 80, 30), attrs);
  const Image img = ic.image();
  int inked = 0, outside = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 100; ++x) {
      // Alpha over 100 counts as ink. The counted region stops at x 72, short of the rect's right
      // edge at 90, so the three characters at size 20 are also expected to start at the left edge
      // and end before x 72.
      if (qAlpha(rgb(img, x, y)) > 100) {
        const bool in = x >= 10 && x < 72 && y >= 10 && y < 40;
        (in ? inked : outside)++;
      }
    }
  }
  EXPECT_GT(inked, 100);
  EXPECT_EQ(outside, 0);
}

TEST(GraphicsDrawing, UnderlineIsDrawnBelowTheBaselineAtAnyScale) {
  kit::TextAttributes attrs;
  attrs.font = kit::Font::systemFont(20);
  attrs.underline = true;
  for (const double scale : {1.0, 2.0}) {
    ImageContext ic(Size(100, 40), false, scale);
    ic.context().drawText(QStringLiteral("MB ab"), Point(0, 0), attrs);
    const Image img = ic.image();
    // The baseline sits at the font's ascender; below it only the underline has ink.
    const int below = int(std::ceil((attrs.font->ascender() + 1) * scale));
    int inked = 0;
    for (int y = below; y < int(30 * scale); ++y) {
      for (int x = 0; x < int(50 * scale); ++x) inked += qAlpha(rgb(img, x, y)) > 128 ? 1 : 0;
    }
    // More than 40 * scale inked pixels means a line at least about 40 points long, which glyph
    // tails alone are not expected to produce.
    EXPECT_GT(inked, 40 * scale) << scale;
  }
  // Stroking after text uses the stroke settings, not the text's pen.
  ImageContext ic(Size(20, 20), false, 1);
  auto& c = ic.context();
  c.setStrokeColor(Color::redColor());
  c.setLineWidth(4);
  kit::TextAttributes blue;
  blue.foregroundColor = Color::blueColor();
  c.drawText(QStringLiteral("x"), Point(0, 0), blue);
  c.moveTo(Point(0, 18));
  c.addLineTo(Point(20, 18));
  c.strokePath();
  EXPECT_TRUE(isRed(rgb(ic.image(), 10, 18)));
}

TEST(GraphicsDrawing, CurrentTransformIncludesTheDeviceScale) {
  ImageContext ic(Size(10, 10), false, 2);
  auto& c = ic.context();
  EXPECT_EQ(c.ctm(), kit::AffineTransform::makeScale(2, 2));
  c.translate(3, 4);
  c.rotate(std::numbers::pi / 2);
  // The transform starts as scale 2. Point (1, 0) is rotated a quarter turn to (0, 1), translated
  // to (3, 5), then scaled by the device scale to (6, 10).
  const Point p = c.ctm().apply(Point(1, 0));
  EXPECT_NEAR(p.x, 6, 1e-9);
  EXPECT_NEAR(p.y, 10, 1e-9);
}
