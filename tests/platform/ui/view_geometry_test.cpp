/*
 * Checks how kit::View derives frame, bounds and center from one another and from its transform.
 * It also covers converting points and rectangles between views in a tree, how a bounds origin
 * shifts what subviews show, and how autoresizing masks share a superview's size change. Each test
 * builds views directly, changes one value and compares the derived values, using expectNear where
 * the result passes through trigonometry or division.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "platform/ui/View.h"
#include "tests/platform/ui/GeometryExpect.h"

using geometrytest::expectNear;
using kit::AffineTransform;
using kit::Point;
using kit::Rect;
using kit::Size;
using kit::View;

// Frame (10, 20, 30, 40) puts the centre at (10 + 30/2, 20 + 40/2) = (25, 40); moving the centre
// to (50, 50) shifts the origin to (50 − 15, 50 − 20).
TEST(ViewGeometry, FrameBoundsAndCenterAgree) {
  auto v = std::make_shared<View>(Rect(10, 20, 30, 40));
  EXPECT_EQ(v->frame(), Rect(10, 20, 30, 40));
  EXPECT_EQ(v->bounds(), Rect(0, 0, 30, 40));
  EXPECT_EQ(v->center(), Point(25, 40));
  v->setCenter(Point(50, 50));
  EXPECT_EQ(v->frame(), Rect(35, 30, 30, 40));
  // Changing the bounds' size grows the view around its centre.
  v->setBounds(Rect(0, 0, 50, 60));
  // The centre (50, 50) stays fixed while the size becomes 50 x 60, so the origin is (50 − 25, 50
  // − 30) = (25, 20).
  EXPECT_EQ(v->frame(), Rect(25, 20, 50, 60));
  EXPECT_EQ(v->center(), Point(50, 50));
  // Non-finite values do not poison the geometry.
  v->setFrame(Rect(std::nan(""), 1, 2, std::numeric_limits<double>::infinity()));
  // A NaN origin coordinate and an infinite size both come back as zero, while the finite parts
  // are kept.
  EXPECT_EQ(v->frame(), Rect(0, 1, 2, 0));
}

TEST(ViewGeometry, TransformChangesTheFrameButNotBoundsOrCenter) {
  auto v = std::make_shared<View>(Rect(0, 0, 100, 50));
  v->setTransform(AffineTransform::makeScale(2, 2));
  EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
  EXPECT_EQ(v->center(), Point(50, 25));
  // Scale 2 about the centre (50, 25) turns 100 x 50 into 200 x 100 around the same centre, so the
  // origin is (50 − 100, 25 − 50).
  expectNear(v->frame(), Rect(-50, -25, 200, 100));
  v->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
  // The rotation replaces the scale rather than adding to it: a quarter turn swaps the extents to
  // 50 x 100 around (50, 25), giving origin (25, −25).
  expectNear(v->frame(), Rect(25, -25, 50, 100));
  // A scaled view given a frame keeps the scale: its bounds shrink to fit.
  v->setTransform(AffineTransform::makeScale(2, 2));
  v->setFrame(Rect(0, 0, 40, 20));
  // The 40 x 20 frame divided by the scale of 2 leaves bounds of 20 x 10.
  expectNear(v->bounds(), Rect(0, 0, 20, 10));
  expectNear(v->frame(), Rect(0, 0, 40, 20));
}

TEST(ViewGeometry, ConvertPointThroughNestedTransformedViews) {
  auto root = std::make_shared<View>(Rect(0, 0, 375, 667));
  auto a = std::make_shared<View>(Rect(100, 100, 100, 100));
  auto b = std::make_shared<View>(Rect(10, 10, 20, 20));
  root->addSubview(a);
  a->addSubview(b);
  expectNear(b->convertPoint(Point(0, 0), root.get()), Point(110, 110));
  expectNear(b->convertPoint(Point(0, 0), nullptr), Point(110, 110));

  // Turn a a quarter clockwise about its centre (150, 150): a's top-left (100, 100) lands at (200, 100).
  a->setTransform(AffineTransform::makeRotation(std::numbers::pi / 2));
  expectNear(a->convertPoint(Point(0, 0), root.get()), Point(200, 100));
  // b's origin is (10, 10) in a, an offset of (−40, −40) from a's centre; the quarter turn maps an
  // offset (x, y) to (−y, x), giving (40, −40) and so (190, 110).
  expectNear(b->convertPoint(Point(0, 0), root.get()), Point(190, 110));
  expectNear(root->convertPoint(Point(190, 110), b.get()), Point(0, 0));
  // Between siblings in different branches.
  auto c = std::make_shared<View>(Rect(0, 0, 10, 10));
  c->setTransform(AffineTransform::makeScale(2, 2));  // frame (-5, -5, 20, 20)
  root->addSubview(c);
  const Point inC = b->convertPoint(Point(5, 5), c.get());
  expectNear(c->convertPoint(inC, b.get()), Point(5, 5), 1e-9);
  // b's (5, 5) lies at (185, 115) in root; c undoes its scale about its centre (5, 5), giving
  // ((185 − 5)/2 + 5, (115 − 5)/2 + 5) = (95, 60).
  expectNear(inC, Point((185 + 5) / 2.0, (115 + 5) / 2.0));
  // Rectangles come back as their bounding box.
  expectNear(b->convertRect(Rect(0, 0, 20, 10), root.get()), Rect(180, 110, 10, 20));
}

TEST(ViewGeometry, BoundsOriginShiftsWhatSubviewsShow) {
  auto scroller = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto content = std::make_shared<View>(Rect(0, 300, 100, 50));
  scroller->addSubview(content);
  scroller->setBounds(Rect(0, 280, 100, 100));  // scrolled down by 280
  // The bounds origin y = 280 is subtracted from the content's y = 300, so the content's top shows
  // at 20; going back, (10, 30) gains 280 and then loses the content's 300.
  expectNear(content->convertPoint(Point(0, 0), nullptr), Point(0, 20));
  expectNear(content->convertPointFrom(Point(10, 30), nullptr), Point(10, 10));
  EXPECT_EQ(scroller->frame(), Rect(0, 0, 100, 100));
}

TEST(ViewGeometry, AutoresizingSharesTheChangeAmongFlexibleParts) {
  struct Case {
    unsigned mask;
    Rect expected;  // child of (10, 10, 80, 30) in a 100 x 50 parent that becomes 200 x 100
  };
  // The parent grows by 100 across and 50 down; each flexible part takes a share in proportion to
  // its current size, and fixed parts keep theirs. Top and bottom margins of 10 each split the 50
  // evenly, so the child moves down 25.
  const Case cases[] = {
      {kit::AutoresizingNone, Rect(10, 10, 80, 30)},
      {kit::FlexibleWidth, Rect(10, 10, 180, 30)},
      {kit::FlexibleLeftMargin, Rect(110, 10, 80, 30)},
      {kit::FlexibleRightMargin, Rect(10, 10, 80, 30)},
      {kit::FlexibleWidth | kit::FlexibleHeight, Rect(10, 10, 180, 80)},
      {kit::FlexibleTopMargin | kit::FlexibleBottomMargin, Rect(10, 35, 80, 30)},
      // Left margin 10, width 80, right margin 10: the extra 100 goes 10 : 80 : 10.
      {kit::FlexibleLeftMargin | kit::FlexibleWidth | kit::FlexibleRightMargin, Rect(20, 10, 160, 30)},
  };
  for (const Case& c : cases) {
    auto parent = std::make_shared<View>(Rect(0, 0, 100, 50));
    auto child = std::make_shared<View>(Rect(10, 10, 80, 30));
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    parent->setFrame(Rect(0, 0, 200, 100));
    expectNear(child->frame(), c.expected);
  }
  // Switched off on the parent, nothing moves.
  auto parent = std::make_shared<View>(Rect(0, 0, 100, 50));
  auto child = std::make_shared<View>(Rect(10, 10, 80, 30));
  child->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  // The child's mask alone is not enough: the parent's own setting decides whether any child is
  // resized.
  parent->setAutoresizesSubviews(false);
  parent->addSubview(child);
  parent->setFrame(Rect(0, 0, 200, 100));
  EXPECT_EQ(child->frame(), Rect(10, 10, 80, 30));
}

TEST(ViewGeometry, ZeroSizedFlexiblePartsShareEqually) {
  auto parent = std::make_shared<View>(Rect(0, 0, 0, 0));
  auto child = std::make_shared<View>(Rect(0, 0, 0, 0));
  child->setAutoresizingMask(kit::FlexibleLeftMargin | kit::FlexibleRightMargin);
  parent->addSubview(child);
  parent->setFrame(Rect(0, 0, 100, 0));
  // Both flexible margins are zero, so there is no size to share by; the extra 100 is halved
  // between them.
  EXPECT_EQ(child->frame(), Rect(50, 0, 0, 0));
}
