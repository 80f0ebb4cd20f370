/*
 * Checks Rect, Point, Size and AffineTransform against worked numbers: rectangle edges and
 * half-open containment, intersection, union and insets, the order in which transforms combine,
 * inversion, bounding boxes of transformed rectangles, and compose/decompose round trips.
 * expectNear absorbs floating error from sine and cosine.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"
#include "tests/platform/ui/GeometryExpect.h"

using geometrytest::expectNear;
using kit::AffineTransform;
using kit::Point;
using kit::Rect;
using kit::Size;

TEST(GraphicsGeometry, RectEdgesAndContainment) {
  const Rect r(10, 20, 30, 40);
  EXPECT_EQ(r.maxX(), 40);
  EXPECT_EQ(r.maxY(), 60);
  // maxX is x plus width (10 + 30 = 40) and midX the halfway point (10 + 15 = 25); the same holds
  // vertically.
  EXPECT_EQ(r.midX(), 25);
  EXPECT_EQ(r.midY(), 40);
  // Minimum edges belong to the rectangle, maximum edges do not.
  EXPECT_TRUE(r.contains(Point(10, 20)));
  EXPECT_FALSE(r.contains(Point(40, 30)));
  EXPECT_FALSE(r.contains(Point(20, 60)));
  EXPECT_TRUE(r.contains(Point(39.999, 59.999)));
  // A negative size is the same rectangle once standardized.
  const Rect flipped(40, 60, -30, -40);
  EXPECT_EQ(flipped.standardized(), r);
  EXPECT_TRUE(flipped.contains(Point(15, 25)));
}

TEST(GraphicsGeometry, IntersectionUnionAndInsets) {
  const Rect a(0, 0, 100, 50);
  const Rect b(50, 25, 100, 50);
  // The overlap runs x 50 to 100 and y 25 to 50, giving origin (50, 25) and size 50 x 25; the
  // union spans (0, 0) to (150, 75).
  EXPECT_EQ(a.intersection(b), Rect(50, 25, 50, 25));
  EXPECT_EQ(a.united(b), Rect(0, 0, 150, 75));
  // Disjoint rectangles meet in the null rectangle, which unites as nothing.
  const Rect none = a.intersection(Rect(200, 200, 10, 10));
  EXPECT_TRUE(none.isNull());
  EXPECT_TRUE(none.isEmpty());
  EXPECT_FALSE(a.intersects(Rect(200, 200, 10, 10)));
  EXPECT_EQ(none.united(b), b);
  EXPECT_EQ(a.insetBy(10, 5), Rect(10, 5, 80, 40));
  // Insetting 60 from each side of a 100-wide rectangle would leave width -20, which gives the
  // null rectangle instead.
  EXPECT_TRUE(a.insetBy(60, 0).isNull());
  // EdgeInsets run top, left, bottom, right: x = 0 + 2, y = 0 + 1, width = 100 - 2 - 4 = 94,
  // height = 50 - 1 - 3 = 46.
  EXPECT_EQ(a.inset(kit::EdgeInsets(1, 2, 3, 4)), Rect(2, 1, 94, 46));
  // Minimum edges round down and maximum edges up: maxX 10.7 becomes 11, maxY 3.3 becomes 4.
  EXPECT_EQ(Rect(0.5, 0.2, 10.2, 3.1).integral(), Rect(0, 0, 11, 4));
}

TEST(GraphicsGeometry, TransformsApplyInThePlatformsOrder) {
  const Point p(10, 0);
  // A quarter turn clockwise on the y-down screen takes the x axis onto the y axis.
  expectNear(AffineTransform::makeRotation(std::numbers::pi / 2).apply(p), Point(0, 10));
  // translatedBy puts the translation before the existing transform: it is scaled too.
  const AffineTransform scaleThenMove = AffineTransform::makeScale(2, 2).translatedBy(5, 0);
  expectNear(scaleThenMove.apply(Point(0, 0)), Point(10, 0));
  // concat applies the left one first.
  const AffineTransform moveThenScale = AffineTransform::makeTranslation(5, 0).concat(AffineTransform::makeScale(2, 2));
  // (1, 1) moves to (6, 1), then doubles to (12, 2); reversed below, (1, 1) doubles to (2, 2),
  // then moves to (7, 2).
  expectNear(moveThenScale.apply(Point(1, 1)), Point(12, 2));
  const AffineTransform scaleFirst = AffineTransform::makeScale(2, 2).concat(AffineTransform::makeTranslation(5, 0));
  expectNear(scaleFirst.apply(Point(1, 1)), Point(7, 2));
  // Sizes ignore translation.
  const Size s = AffineTransform::makeTranslation(100, 100).apply(Size(3, 4));
  EXPECT_EQ(s, Size(3, 4));
}

TEST(GraphicsGeometry, InverseUndoesAndSingularHasNone) {
  const AffineTransform t = AffineTransform::makeRotation(0.3).scaledBy(2, 3).translatedBy(7, -4);
  const auto inverse = t.inverted();
  ASSERT_TRUE(inverse.has_value());
  for (const Point p : {Point(0, 0), Point(13, -2), Point(-5.5, 99)}) {
    expectNear(inverse->apply(t.apply(p)), p, 1e-9);
  }
  // A zero x scale has determinant zero, so inverted returns an empty optional.
  EXPECT_FALSE(AffineTransform::makeScale(0, 1).inverted().has_value());
  EXPECT_TRUE(AffineTransform().isIdentity());
  EXPECT_FALSE(t.isIdentity());
}

TEST(GraphicsGeometry, RectThroughTransformIsItsBoundingBox) {
  const Rect r(0, 0, 20, 10);
  // Corners (0,0), (20,0), (0,10), (20,10) turn to (0,0), (0,20), (-10,0), (-10,20), whose box is
  // x -10 to 0 and y 0 to 20.
  expectNear(AffineTransform::makeRotation(std::numbers::pi / 2).apply(r), Rect(-10, 0, 10, 20));
  // The square's corners land on the axes sqrt(2) from the origin, so the box grows to side
  // 2·sqrt(2).
  expectNear(AffineTransform::makeRotation(std::numbers::pi / 4).apply(Rect(-1, -1, 2, 2)),
             Rect(-std::sqrt(2.0), -std::sqrt(2.0), 2 * std::sqrt(2.0), 2 * std::sqrt(2.0)));
  EXPECT_TRUE(AffineTransform::makeScale(2, 2).apply(Rect::null()).isNull());
}

TEST(GraphicsGeometry, DecomposeAndComposeRoundTrip) {
  struct Case {
    double sx, sy, angle, tx, ty;
  };
  for (const Case c : {Case{1, 1, 0, 0, 0}, Case{2, 0.5, 0.7, 3, -9}, Case{0.95, 0.95, -2.5, 0, 10}}) {
    AffineTransform::Parts parts{c.sx, c.sy, c.angle, c.tx, c.ty};
    const AffineTransform t = AffineTransform::compose(parts);
    const auto back = t.decompose();
    EXPECT_NEAR(back.scaleX, c.sx, 1e-12);
    EXPECT_NEAR(back.scaleY, c.sy, 1e-12);
    EXPECT_NEAR(back.rotation, c.angle, 1e-12);
    EXPECT_NEAR(back.translateX, c.tx, 1e-12);
    EXPECT_NEAR(back.translateY, c.ty, 1e-12);
  }
}
