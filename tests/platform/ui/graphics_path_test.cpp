/*
 * Checks Path building and measuring: which way arcs run on a y-down screen, joining an arc to the
 * current point, radius limits and chosen corners in rounded rectangles, trimming by fractions of
 * length, fill rules, and that non-finite input adds nothing. Lengths and bounds are compared with
 * tolerances.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "platform/graphics/Path.h"

using kit::Path;
using kit::Point;
using kit::Rect;

constexpr double kPi = std::numbers::pi;

TEST(GraphicsPath, ClockwiseArcRunsTowardsGrowingAnglesOnScreen) {
  // A quarter turn to a full turn, clockwise: from the bottom through the left and the top to
  // the right, leaving the lower right quarter open.
  const Path arc = Path::arc(Point(100, 100), 50, kPi / 2, 2 * kPi, true);
  // Angle pi/2 starts at (100, 150) and 2pi ends at (150, 100); three quarters of the circle is
  // 0.75 × 2π × 50 ≈ 235.6.
  EXPECT_NEAR(arc.currentPoint().x, 150, 1e-6);
  EXPECT_NEAR(arc.currentPoint().y, 100, 1e-6);
  const Rect b = arc.bounds();
  EXPECT_NEAR(b.minX(), 50, 0.01);
  EXPECT_NEAR(b.minY(), 50, 0.01);
  EXPECT_NEAR(b.maxX(), 150, 0.01);
  EXPECT_NEAR(b.maxY(), 150, 0.01);
  EXPECT_NEAR(arc.length(), 0.75 * 2 * kPi * 50, 0.5);

  // The same ends counter-clockwise take the short way: only the lower right quarter.
  const Path shortWay = Path::arc(Point(100, 100), 50, kPi / 2, 2 * kPi, false);
  // A quarter, ≈ 78.5, lying where x and y are at least 100.
  EXPECT_NEAR(shortWay.length(), 0.25 * 2 * kPi * 50, 0.5);
  EXPECT_GE(shortWay.bounds().minX(), 99.9);
  EXPECT_GE(shortWay.bounds().minY(), 99.9);
}

TEST(GraphicsPath, ArcJoinsTheCurrentPointWithALine) {
  Path p;
  p.moveTo(Point(0, 0));
  p.addArc(Point(100, 0), 10, kPi, 0, true);  // starts at (90, 0): a line of 90 comes first
  // 90 for the line plus half a circle of radius 10, π × 10 ≈ 31.4.
  EXPECT_NEAR(p.length(), 90 + kPi * 10, 0.2);
}

TEST(GraphicsPath, RoundedRectRadiusIsLimitedToHalfTheShortSide) {
  // The radius 50 is cut to 10, half the 20-point short side.
  const Path capsule = Path::roundedRect(Rect(0, 0, 100, 20), 50);
  // A capsule: two half circles of radius 10 and two straight sides of 80.
  EXPECT_NEAR(capsule.length(), 2 * 80 + 2 * kPi * 10, 0.5);
  // (0.5, 0.5) lies in the corner cut away by the quarter circle.
  EXPECT_FALSE(capsule.contains(Point(0.5, 0.5)));
  EXPECT_TRUE(capsule.contains(Point(50, 10)));
  // Only the chosen corners round.
  const Path top = Path::roundedRect(Rect(0, 0, 40, 40), Path::TopLeft | Path::TopRight, kit::Size(10, 10));
  // Only the top corners round, so (1, 1) is outside while (1, 39) and (39, 39) in the square
  // bottom corners are inside.
  EXPECT_FALSE(top.contains(Point(1, 1)));
  EXPECT_TRUE(top.contains(Point(1, 39)));
  EXPECT_TRUE(top.contains(Point(39, 39)));
}

TEST(GraphicsPath, TrimmedKeepsTheFractionOfTheLength) {
  Path line;
  line.moveTo(Point(0, 0));
  line.addLineTo(Point(100, 0));
  line.addLineTo(Point(100, 100));
  struct Case {
    double start, end, length;
    Point from, to;
  };
  // The path is 200 long: 0.25–0.75 is 50 to 150, starting 50 along the first leg and ending 50
  // down the second.
  const Case cases[] = {
      {0.0, 0.25, 50, Point(0, 0), Point(50, 0)},
      {0.25, 0.75, 100, Point(50, 0), Point(100, 50)},
      {0.5, 1.0, 100, Point(100, 0), Point(100, 100)},
  };
  for (const Case& c : cases) {
    const Path t = line.trimmed(c.start, c.end);
    EXPECT_NEAR(t.length(), c.length, 0.01) << c.start << "-" << c.end;
    EXPECT_NEAR(t.currentPoint().x, c.to.x, 0.01);
    EXPECT_NEAR(t.currentPoint().y, c.to.y, 0.01);
    const QPointF first = t.qpath().elementAt(0);
    EXPECT_NEAR(first.x(), c.from.x, 0.01);
    EXPECT_NEAR(first.y(), c.from.y, 0.01);
  }
  // Equal or reversed fractions give an empty path.
  EXPECT_TRUE(line.trimmed(0.6, 0.6).isEmpty());
  EXPECT_TRUE(line.trimmed(0.8, 0.2).isEmpty());
  // A NaN start still yields a piece longer than 49 rather than an empty path.
  EXPECT_TRUE(line.trimmed(std::nan(""), 0.5).length() > 49);
}

TEST(GraphicsPath, FillRuleDecidesTheHole) {
  Path ring;
  ring.addEllipseInRect(Rect(0, 0, 100, 100));
  ring.addEllipseInRect(Rect(25, 25, 50, 50));
  ring.setUsesEvenOddFillRule(true);
  // Even-odd: the centre lies inside both ellipses and is a hole; (10, 50) lies only inside the
  // outer one.
  EXPECT_FALSE(ring.contains(Point(50, 50)));
  EXPECT_TRUE(ring.contains(Point(10, 50)));
  ring.setUsesEvenOddFillRule(false);
  // Nonzero: as this check expects, the two ellipses wind the same way, so the centre stays
  // filled.
  EXPECT_TRUE(ring.contains(Point(50, 50)));
}

TEST(GraphicsPath, BadNumbersAddNothing) {
  Path p;
  p.addArc(Point(0, 0), std::nan(""), 0, 1, true);
  p.addArc(Point(std::numeric_limits<double>::infinity(), 0), 5, 0, 1, true);
  // A NaN radius and an infinite centre are both dropped, leaving null bounds.
  EXPECT_TRUE(p.isEmpty());
  EXPECT_TRUE(p.bounds().isNull());
}
