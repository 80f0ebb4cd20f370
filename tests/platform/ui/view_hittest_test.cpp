#include <gtest/gtest.h>
#include <numbers>

#include "platform/ui/View.h"

using kit::Point;
using kit::Rect;
using kit::View;

namespace {

struct Tree {
  std::shared_ptr<View> root = std::make_shared<View>(Rect(0, 0, 200, 200));
  std::shared_ptr<View> back = std::make_shared<View>(Rect(0, 0, 100, 100));
  std::shared_ptr<View> front = std::make_shared<View>(Rect(50, 50, 100, 100));
  std::shared_ptr<View> inner = std::make_shared<View>(Rect(10, 10, 20, 20));  // in front
  Tree() {
    root->addSubview(back);
    root->addSubview(front);
    front->addSubview(inner);
  }
};

}  // namespace

TEST(ViewHitTest, FrontmostDeepestViewWins) {
  Tree t;
  EXPECT_EQ(t.root->hitTest(Point(20, 20)), t.back);
  EXPECT_EQ(t.root->hitTest(Point(75, 75)), t.inner);  // front's (25, 25): inside inner
  EXPECT_EQ(t.root->hitTest(Point(90, 90)), t.front);  // overlapping: the front one
  EXPECT_EQ(t.root->hitTest(Point(190, 10)), t.root);
  EXPECT_EQ(t.root->hitTest(Point(250, 10)), nullptr);  // outside the root
  EXPECT_TRUE(t.root->pointInside(Point(0, 0)));
  EXPECT_FALSE(t.root->pointInside(Point(200, 0)));
}

TEST(ViewHitTest, ViewsThatTakeNoTouchesAreSkippedWithTheirSubtrees) {
  struct Case {
    const char* name;
    std::function<void(View&)> change;
    bool skipped;
  };
  const Case cases[] = {
      {"hidden", [](View& v) { v.setHidden(true); }, true},
      {"no interaction", [](View& v) { v.setUserInteractionEnabled(false); }, true},
      {"alpha 0", [](View& v) { v.setAlpha(0); }, true},
      {"alpha 0.009", [](View& v) { v.setAlpha(0.009); }, true},
      {"alpha 0.01", [](View& v) { v.setAlpha(0.01); }, false},
      {"clear background", [](View& v) { v.setBackgroundColor(kit::Color::clearColor()); }, false},
  };
  for (const Case& c : cases) {
    Tree t;
    c.change(*t.front);
    // A point over inner: with front skipped, the touch falls to the view behind.
    EXPECT_EQ(t.root->hitTest(Point(75, 75)), c.skipped ? t.back : t.inner) << c.name;
  }
}

TEST(ViewHitTest, SubviewOutsideItsSuperviewIsUnreachable) {
  Tree t;
  auto stray = std::make_shared<View>(Rect(120, 0, 50, 50));  // reaches past back's right edge
  t.back->addSubview(stray);
  EXPECT_EQ(t.root->hitTest(Point(130, 10)), t.root);  // back's bounds do not contain the point
  EXPECT_EQ(t.root->hitTest(Point(95, 10)), t.back);
  // Drawing may overflow, touches may not, whether or not the superview clips.
  t.back->setClipsToBounds(true);
  EXPECT_EQ(t.root->hitTest(Point(130, 10)), t.root);
}

TEST(ViewHitTest, TransformedViewsAreHitWhereTheyAreDrawn) {
  auto root = std::make_shared<View>(Rect(0, 0, 300, 300));
  auto bar = std::make_shared<View>(Rect(100, 140, 100, 20));  // a horizontal bar around (150, 150)
  root->addSubview(bar);
  EXPECT_EQ(root->hitTest(Point(110, 150)), bar);
  EXPECT_EQ(root->hitTest(Point(150, 110)), root);
  bar->setTransform(kit::AffineTransform::makeRotation(std::numbers::pi / 2));  // now vertical
  EXPECT_EQ(root->hitTest(Point(110, 150)), root);
  EXPECT_EQ(root->hitTest(Point(150, 110)), bar);
  bar->setTransform(kit::AffineTransform::makeScale(0, 1));  // collapsed: cannot be hit
  EXPECT_EQ(root->hitTest(Point(150, 150)), root);
}

TEST(ViewHitTest, UntouchableRootFindsNothing) {
  Tree t;
  t.root->setUserInteractionEnabled(false);
  EXPECT_EQ(t.root->hitTest(Point(20, 20)), nullptr);
}
