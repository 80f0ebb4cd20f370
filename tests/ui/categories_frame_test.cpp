// Frame accessors of views and the descendant search.

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

#include "Categories/UIView_Common.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

using namespace UIView_Common;

namespace {

// A frame at (10, 20) sized 30 x 40 gives right 10 + 30 = 40, bottom 20 + 40 = 60, and centres 10
// + 15 = 25 and 20 + 20 = 40.
TEST(FrameAccessors, ReadTheEdgesAndCentres) {
  kit::View view(kit::Rect(10, 20, 30, 40));
  EXPECT_EQ(left(view), 10);
  EXPECT_EQ(top(view), 20);
  EXPECT_EQ(width(view), 30);
  EXPECT_EQ(height(view), 40);
  EXPECT_EQ(right(view), 40);
  EXPECT_EQ(bottom(view), 60);
  EXPECT_EQ(centerX(view), 25);
  EXPECT_EQ(centerY(view), 40);
  EXPECT_EQ(origin(view), kit::Point(10, 20));
  EXPECT_EQ(size(view), kit::Size(30, 40));
}

struct SetCase {
  const char* name;
  // Applies one setter to the view; the table below supplies a lambda per case.
  std::function<void(kit::View&)> set;
  kit::Rect expected;
};

// Names a failing case after its setter.
void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

class FrameSetter : public ::testing::TestWithParam<SetCase> {};

// Every case starts from the same 30 x 40 frame at (10, 20), so each expected rect shows what one
// setter changed.
TEST_P(FrameSetter, ChangesOnePartAndKeepsTheRest) {
  kit::View view(kit::Rect(10, 20, 30, 40));
  GetParam().set(view);
  EXPECT_EQ(view.frame(), GetParam().expected);
}

// Position setters keep the size: right 100 puts the left edge at 100 - 30 = 70, and centre x 50
// puts it at 50 - 15 = 35. Size setters keep the origin, so width and height grow from the
// top-left corner.
INSTANTIATE_TEST_SUITE_P(
    Table, FrameSetter,
    ::testing::Values(
        SetCase{"Right", [](kit::View& v) { setRight(v, 100); }, kit::Rect(70, 20, 30, 40)},
        SetCase{"Bottom", [](kit::View& v) { setBottom(v, 100); }, kit::Rect(10, 60, 30, 40)},
        SetCase{"CenterX", [](kit::View& v) { setCenterX(v, 50); }, kit::Rect(35, 20, 30, 40)},
        SetCase{"CenterY", [](kit::View& v) { setCenterY(v, 50); }, kit::Rect(10, 30, 30, 40)},
        SetCase{"WidthGrowsToTheRight", [](kit::View& v) { setWidth(v, 80); }, kit::Rect(10, 20, 80, 40)},
        SetCase{"HeightGrowsDownwards", [](kit::View& v) { setHeight(v, 5); }, kit::Rect(10, 20, 30, 5)},
        SetCase{"Left", [](kit::View& v) { setLeft(v, -4); }, kit::Rect(-4, 20, 30, 40)},
        SetCase{"Top", [](kit::View& v) { setTop(v, 0.5); }, kit::Rect(10, 0.5, 30, 40)},
        SetCase{"Origin", [](kit::View& v) { setOrigin(v, kit::Point(1, 2)); }, kit::Rect(1, 2, 30, 40)},
        SetCase{"Size", [](kit::View& v) { setSize(v, kit::Size(7, 8)); }, kit::Rect(10, 20, 7, 8)},
        SetCase{"RightAfterWidth",
                [](kit::View& v) {
                  // The order matters: the right setter uses the width current at that moment, so
                  // width 50 and then right 60 gives left 60 - 50 = 10.
                  setWidth(v, 50);
                  setRight(v, 60);
                },
                kit::Rect(10, 20, 50, 40)}),
    [](const ::testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

TEST(FrameAccessors, SettersMoveSubviewsWithTheView) {
  auto parent = std::make_shared<kit::View>(kit::Rect(0, 0, 100, 100));
  auto child = std::make_shared<kit::View>(kit::Rect(5, 5, 10, 10));
  parent->addSubview(child);
  // Bottom 300 with height 100 puts the top at 200 and leaves left and size unchanged.
  setBottom(*parent, 300);
  EXPECT_EQ(parent->frame(), kit::Rect(0, 200, 100, 100));
  // The child stays where it was inside its parent, and moved on screen with it.
  EXPECT_EQ(child->frame(), kit::Rect(5, 5, 10, 10));
  // Converting the child's origin with no target view adds the parent's new offset: (0 + 5, 200 +
  // 5).
  EXPECT_EQ(child->convertPoint(kit::Point(0, 0), nullptr), kit::Point(5, 205));
}

TEST(DescendantSearch, FindsSelfFirstThenDepthFirst) {
  auto root = std::make_shared<kit::View>();
  auto first = std::make_shared<kit::View>();
  auto second = std::make_shared<kit::Label>();
  auto deep = std::make_shared<kit::ImageView>();
  auto later = std::make_shared<kit::ImageView>();
  root->addSubview(first);
  root->addSubview(second);
  root->addSubview(later);
  first->addSubview(deep);

  // Asked for its own class, a view answers itself even with subviews of that class.
  EXPECT_EQ(descendantOrSelfWithClass<kit::View>(root), root);
  // The first image view in depth-first order is the grandchild, not the later child.
  EXPECT_EQ(descendantOrSelfWithClass<kit::ImageView>(root), deep);
  EXPECT_EQ(descendantOrSelfWithClass<kit::Label>(root), second);
  EXPECT_EQ(descendantOrSelfWithClass<kit::Button>(root), nullptr);
  // A null root gives null rather than searching.
  EXPECT_EQ(descendantOrSelfWithClass<kit::Label>(nullptr), nullptr);
}

TEST(OwningController, IsTheNearestControllerOnTheResponderChain) {
  auto outer = std::make_shared<kit::ViewController>();
  auto inner = std::make_shared<kit::ViewController>();
  outer->addChildViewController(inner);
  outer->view()->addSubview(inner->view());
  auto leaf = std::make_shared<kit::Label>();
  auto middle = std::make_shared<kit::View>();
  inner->view()->addSubview(middle);
  middle->addSubview(leaf);
  auto outerLeaf = std::make_shared<kit::View>();
  outer->view()->addSubview(outerLeaf);

  // A controller's root view answers that controller, not the one around it.
  EXPECT_EQ(viewController(*inner->view()), inner);
  // The leaf reaches the inner controller through middle and inner's root view; outerLeaf sits
  // directly in outer's view, so it finds outer.
  EXPECT_EQ(viewController(*leaf), inner);
  EXPECT_EQ(viewController(*outerLeaf), outer);
  EXPECT_EQ(viewController(*outer->view()), outer);
}

TEST(OwningController, ViewOutsideEveryControllerHasNone) {
  auto lone = std::make_shared<kit::View>();
  auto child = std::make_shared<kit::View>();
  lone->addSubview(child);
  // With no controller anywhere up the chain, both the child and its parent give null.
  EXPECT_EQ(viewController(*child), nullptr);
  EXPECT_EQ(viewController(*lone), nullptr);
}

}  // namespace
