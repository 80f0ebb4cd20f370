// The layout constraint helpers: what each builder makes, the order of the array builders, which
// view holds what the installers make, the shared ancestor, and the frames that come out.

#include <QStringList>

#include <functional>
#include <gtest/gtest.h>

#include "Categories/UIView_Lyt.h"
#include "Categories/UIView_LytConstraint.h"
#include "platform/foundation/Log.h"

using namespace UIView_LytConstraint;
using UIView_Lyt::lyt_ancestorSharedWithView;
using A = kit::LayoutAttribute;

namespace {

using ViewPtr = std::shared_ptr<kit::View>;

// Views start with an empty frame unless one is given.
ViewPtr makeView(kit::Rect frame = kit::Rect()) { return std::make_shared<kit::View>(frame); }

// A parent with two children; the first child has a child of its own.
struct Family {
  ViewPtr parent = makeView(kit::Rect(0, 0, 320, 480));
  ViewPtr view = makeView(kit::Rect(0, 0, 50, 50));
  ViewPtr sibling = makeView(kit::Rect(100, 100, 60, 40));
  ViewPtr child = makeView(kit::Rect(0, 0, 10, 10));
  // A fresh tree is built for each case, so constraints installed in one case never reach the
  // next.
  Family() {
    parent->addSubview(view);
    parent->addSubview(sibling);
    view->addSubview(child);
  }
};

// Names the view a constraint's second item should be: the first view's parent, the other view
// passed in, or none.
enum class Second { Parent, Other, None };

// Each row names a builder and the constraint it must make. Trailing edges negate the margin: a
// right or bottom margin of 7 gives constant -7, while a left or top margin gives 7. The placing
// builders relate opposite edges. For example, placing above sets the view's bottom equal to the
// other's top less 7, and placing right of sets its left equal to the other's right plus 7.
TEST(LytConstraintBuilders, MakeTheRelationTheirNameSays) {
  struct Case {
    const char* name;
    std::function<Constraint(const ViewPtr& view, const ViewPtr& other)> build;
    A attribute;
    Second second;
    A otherAttribute;
    double multiplier;
    double constant;
  };
  const Case cases[] = {
      {"top to view", [](auto& v, auto& o) { return lyt_constraintByAligningTopToViewMargin(v, o, 7); }, A::Top,
       Second::Other, A::Top, 1, 7},
      {"right to view", [](auto& v, auto& o) { return lyt_constraintByAligningRightToViewMargin(v, o, 7); }, A::Right,
       Second::Other, A::Right, 1, -7},
      {"bottom to view", [](auto& v, auto& o) { return lyt_constraintByAligningBottomToViewMargin(v, o, 7); },
       A::Bottom, Second::Other, A::Bottom, 1, -7},
      {"left to view", [](auto& v, auto& o) { return lyt_constraintByAligningLeftToViewMargin(v, o, 7); }, A::Left,
       Second::Other, A::Left, 1, 7},
      {"left to view, no margin", [](auto& v, auto& o) { return lyt_constraintByAligningLeftToView(v, o); }, A::Left,
       Second::Other, A::Left, 1, 0},
      {"top to parent", [](auto& v, auto&) { return lyt_constraintByAligningTopToParent(v); }, A::Top, Second::Parent,
       A::Top, 1, 0},
      {"bottom to parent with margin",
       [](auto& v, auto&) { return lyt_constraintByAligningBottomToParentWithMargin(v, 7); }, A::Bottom, Second::Parent,
       A::Bottom, 1, -7},
      {"right to parent with margin",
       [](auto& v, auto&) { return lyt_constraintByAligningRightToParentWithMargin(v, 7); }, A::Right, Second::Parent,
       A::Right, 1, -7},
      {"centre X with view", [](auto& v, auto& o) { return lyt_constraintByCenteringXWithViewOffset(v, o, 7); },
       A::CenterX, Second::Other, A::CenterX, 1, 7},
      {"centre Y in parent with offset",
       [](auto& v, auto&) { return lyt_constraintByCenteringYInParentWithOffset(v, -3); }, A::CenterY, Second::Parent,
       A::CenterY, 1, -3},
      {"above", [](auto& v, auto& o) { return lyt_constraintByPlacingAboveViewMargin(v, o, 7); }, A::Bottom,
       Second::Other, A::Top, 1, -7},
      {"right of", [](auto& v, auto& o) { return lyt_constraintByPlacingRightOfViewMargin(v, o, 7); }, A::Left,
       Second::Other, A::Right, 1, 7},
      {"below", [](auto& v, auto& o) { return lyt_constraintByPlacingBelowViewMargin(v, o, 7); }, A::Top, Second::Other,
       A::Bottom, 1, 7},
      {"left of", [](auto& v, auto& o) { return lyt_constraintByPlacingLeftOfViewMargin(v, o, 7); }, A::Right,
       Second::Other, A::Left, 1, -7},
      {"below, no margin", [](auto& v, auto& o) { return lyt_constraintByPlacingBelowView(v, o); }, A::Top,
       Second::Other, A::Bottom, 1, 0},
      {"width", [](auto& v, auto&) { return lyt_constraintBySettingWidth(v, 7); }, A::Width, Second::None,
       A::NotAnAttribute, 1, 7},
      {"height", [](auto& v, auto&) { return lyt_constraintBySettingHeight(v, 7); }, A::Height, Second::None,
       A::NotAnAttribute, 1, 7},
      {"x", [](auto& v, auto&) { return lyt_constraintBySettingX(v, 7); }, A::Left, Second::Parent, A::Left, 1, 7},
      {"y", [](auto& v, auto&) { return lyt_constraintBySettingY(v, 7); }, A::Top, Second::Parent, A::Top, 1, 7},
      {"match width", [](auto& v, auto& o) { return lyt_constraintByMatchingWidthToView(v, o); }, A::Width,
       Second::Other, A::Width, 1, 0},
      {"match height, half", [](auto& v, auto& o) { return lyt_constraintByMatchingHeightToViewMultiplier(v, o, 0.5); },
       A::Height, Second::Other, A::Height, 0.5, 0},
  };
  // Every builder gets the same two arguments, view and sibling; builders that need no second view
  // ignore the sibling.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Family f;
    const Constraint made = c.build(f.view, f.sibling);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->firstItem(), f.view);
    EXPECT_EQ(made->firstAttribute(), c.attribute);
    EXPECT_EQ(made->relation(), kit::LayoutRelation::Equal);
    // Maps the expected kind to a view of this Family; a width or height constraint has no second
    // item.
    const ViewPtr second = c.second == Second::Parent ? f.parent : c.second == Second::Other ? f.sibling : nullptr;
    EXPECT_EQ(made->secondItem(), second);
    EXPECT_EQ(made->secondAttribute(), c.otherAttribute);
    EXPECT_EQ(made->multiplier(), c.multiplier);
    EXPECT_EQ(made->constant(), c.constant);
    // A builder installs nothing.
    EXPECT_EQ(made->holder(), nullptr);
  }
}

// Array builders answer their constraints in a fixed order. Edges run top, right, bottom, left. A
// frame gives origin before size, as left, top, width, height.
TEST(LytConstraintBuilders, AnswerArraysInTheirOrder) {
  struct Case {
    const char* name;
    std::function<Constraints(const ViewPtr& view, const ViewPtr& other)> build;
    std::vector<A> attributes;
    std::vector<double> constants;
  };
  const Case cases[] = {
      {"sides",
       [](auto& v, auto& o) { return lyt_constraintsByAligningSidesToViewMargin(v, o, 3); },
       {A::Left, A::Right},
       {3, -3}},
      {"all edges",
       [](auto& v, auto& o) { return lyt_constraintsByAligningToViewMargin(v, o, 3); },
       {A::Top, A::Right, A::Bottom, A::Left},
       {3, -3, -3, 3}},
      {"all edges to parent",
       [](auto& v, auto&) { return lyt_constraintsByAligningToParent(v); },
       {A::Top, A::Right, A::Bottom, A::Left},
       {0, 0, 0, 0}},
      {"centring",
       [](auto& v, auto& o) { return lyt_constraintsByCenteringWithViewOffset(v, o, 4); },
       {A::CenterX, A::CenterY},
       {4, 4}},
      {"origin",
       [](auto& v, auto&) { return lyt_constraintsBySettingOrigin(v, kit::Point(5, 6)); },
       {A::Left, A::Top},
       {5, 6}},
      {"size",
       [](auto& v, auto&) { return lyt_constraintsBySettingSize(v, kit::Size(100, 40)); },
       {A::Width, A::Height},
       {100, 40}},
      {"frame",
       [](auto& v, auto&) { return lyt_constraintsBySettingFrame(v, kit::Rect(5, 6, 100, 40)); },
       {A::Left, A::Top, A::Width, A::Height},
       {5, 6, 100, 40}},
      {"matching size",
       [](auto& v, auto& o) { return lyt_constraintsByMatchingSizeToView(v, o); },
       {A::Width, A::Height},
       {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Family f;
    const Constraints made = c.build(f.view, f.sibling);
    // Checks the count first, so the index loop below never reads past either vector.
    ASSERT_EQ(made.size(), c.attributes.size());
    for (size_t i = 0; i < made.size(); ++i) {
      EXPECT_EQ(made[i]->firstAttribute(), c.attributes[i]) << i;
      EXPECT_EQ(made[i]->constant(), c.constants[i]) << i;
    }
  }
}

// Installing adds each constraint to the nearest view that contains both items. That is the parent
// for edges to the parent or to a sibling, and the view itself for an edge to its own child or for
// a size. A frame splits: its origin goes to the parent and its size to the view.
TEST(LytConstraintInstallers, AddToTheViewThatShouldHoldThem) {
  enum class Holder { Parent, View, Other };
  struct Case {
    const char* name;
    std::function<Constraints(Family& f)> install;
    std::vector<Holder> holders;
  };
  // Wraps a single installed constraint, so every case answers an array.
  auto one = [](Constraint c) { return Constraints{c}; };
  const Case cases[] = {
      {"edge to parent", [&](Family& f) { return one(lyt_alignTopToParent(f.view)); }, {Holder::Parent}},
      {"all edges to parent with margin",
       [](Family& f) { return lyt_alignToParentWithMargin(f.view, 10); },
       {Holder::Parent, Holder::Parent, Holder::Parent, Holder::Parent}},
      {"centre in parent", [](Family& f) { return lyt_centerInParent(f.view); }, {Holder::Parent, Holder::Parent}},
      {"x and y",
       [&](Family& f) {
         return Constraints{lyt_setX(f.view, 1), lyt_setY(f.view, 2)};
       },
       {Holder::Parent, Holder::Parent}},
      {"origin", [](Family& f) { return lyt_setOrigin(f.view, kit::Point(1, 2)); }, {Holder::Parent, Holder::Parent}},
      {"sibling edge",
       [&](Family& f) { return one(lyt_alignLeftToViewMargin(f.view, f.sibling, 2)); },
       {Holder::Parent}},
      {"below a sibling",
       [&](Family& f) { return one(lyt_placeBelowViewMargin(f.view, f.sibling, 8)); },
       {Holder::Parent}},
      {"match a sibling",
       [&](Family& f) { return one(lyt_matchWidthToViewMultiplier(f.view, f.sibling, 0.5)); },
       {Holder::Parent}},
      {"edge to own child", [&](Family& f) { return one(lyt_alignTopToView(f.view, f.child)); }, {Holder::View}},
      {"child to its parent, seen from the child",
       [&](Family& f) { return lyt_centerWithView(f.child, f.view); },
       {Holder::View, Holder::View}},
      {"size", [](Family& f) { return lyt_setSize(f.view, kit::Size(3, 4)); }, {Holder::View, Holder::View}},
      {"height", [&](Family& f) { return one(lyt_setHeight(f.view, 3)); }, {Holder::View}},
      {"frame",
       [](Family& f) { return lyt_setFrame(f.view, kit::Rect(5, 6, 100, 40)); },
       {Holder::Parent, Holder::Parent, Holder::View, Holder::View}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Family f;
    const Constraints made = c.install(f);
    ASSERT_EQ(made.size(), c.holders.size());
    for (size_t i = 0; i < made.size(); ++i) {
      // Any holder other than Parent is read as the first view itself.
      const ViewPtr expected = c.holders[i] == Holder::Parent ? f.parent : f.view;
      EXPECT_EQ(made[i]->holder(), expected) << i;
    }
  }
}

// The shared ancestor is the nearest view that is, or contains, both views. A view paired with
// itself answers itself, and a view paired with its own descendant answers the outer one. Views in
// different trees, or a missing other view, answer null.
TEST(LytAncestor, IsTheNearestViewHoldingBoth) {
  //        root
  //       /    \
  //      p      q
  //     / \      \
  //    r   s      t
  //        |
  //        u
  auto root = makeView(), p = makeView(), q = makeView(), r = makeView(), s = makeView(), t = makeView(),
       u = makeView(), stranger = makeView();
  // Builds the tree drawn above, plus a stranger that has no parent.
  root->addSubview(p);
  root->addSubview(q);
  p->addSubview(r);
  p->addSubview(s);
  q->addSubview(t);
  s->addSubview(u);
  struct Case {
    const char* name;
    ViewPtr view, other, expected;
  };
  const Case cases[] = {
      {"itself", r, r, r},
      {"its child", p, r, p},
      {"its parent", r, p, p},
      {"siblings", r, s, p},
      {"nephew", r, u, p},
      {"uncle", u, r, p},
      {"cousins", r, t, root},
      {"root and a grandchild", root, u, root},
      {"different trees", r, stranger, nullptr},
      {"no other view", r, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lyt_ancestorSharedWithView(c.view, c.other), c.expected);
  }
  // With no shared ancestor the constraint is still answered, held by nobody.
  const Constraint loose = lyt_alignTopToView(r, stranger);
  EXPECT_TRUE(loose);
  EXPECT_EQ(loose->holder(), nullptr);
}

// Each case installs constraints, lays out the parent and checks the frame. The sibling is
// 100,100,60,40. Ten points inside 320×480 gives 300×460. Eight below the sibling's bottom at 140
// gives 148. Centring on its centre 130,120 with offset 4 gives 134,124, so a 20×10 view starts at
// 124,119. Half its width of 60 is 30. Centred in the parent, 100×50 starts at 110,215. Margins
// 15, 64 and 49 give 290 wide and 480 − 64 − 49 = 367 high.
TEST(LytConstraintInstallers, PlaceViewsWhereTheySay) {
  struct Case {
    const char* name;
    std::function<void(Family& f)> install;
    kit::Rect expected;
  };
  const Case cases[] = {
      {"ten points inside the parent", [](Family& f) { (void)lyt_alignToParentWithMargin(f.view, 10); },
       kit::Rect(10, 10, 300, 460)},
      {"eight below a sibling",
       [](Family& f) {
         (void)lyt_placeBelowViewMargin(f.view, f.sibling, 8);
         (void)lyt_alignLeftToView(f.view, f.sibling);
         (void)lyt_setSize(f.view, kit::Size(20, 20));
       },
       kit::Rect(100, 148, 20, 20)},
      {"centred on a sibling, shifted by 4",
       [](Family& f) {
         (void)lyt_centerWithViewOffset(f.view, f.sibling, 4);
         (void)lyt_setSize(f.view, kit::Size(20, 10));
       },
       kit::Rect(124, 119, 20, 10)},
      {"half a sibling's width",
       [](Family& f) {
         (void)lyt_matchWidthToViewMultiplier(f.view, f.sibling, 0.5);
         (void)lyt_matchHeightToView(f.view, f.sibling);
         (void)lyt_setOrigin(f.view, kit::Point(0, 0));
       },
       kit::Rect(0, 0, 30, 40)},
      {"a frame", [](Family& f) { (void)lyt_setFrame(f.view, kit::Rect(5, 6, 100, 40)); }, kit::Rect(5, 6, 100, 40)},
      {"centred in the parent",
       [](Family& f) {
         (void)lyt_centerInParent(f.view);
         (void)lyt_setSize(f.view, kit::Size(100, 50));
       },
       kit::Rect(110, 215, 100, 50)},
      {"sides and top and bottom with margins",
       [](Family& f) {
         (void)lyt_alignSidesToParentWithMargin(f.view, 15);
         (void)lyt_alignTopToParentWithMargin(f.view, 64);
         (void)lyt_alignBottomToParentWithMargin(f.view, 49);
       },
       kit::Rect(15, 64, 290, 367)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Family f;
    // Lets the installed constraints alone decide the view's frame.
    f.view->setTranslatesAutoresizingMaskIntoConstraints(false);
    c.install(f);
    // Layout runs from the parent, which holds the edge and centring constraints, so all of them
    // are solved in one pass.
    f.parent->layoutIfNeeded();
    EXPECT_EQ(f.view->frame(), c.expected);
    // The sibling translates its frame, which the constraints leave alone.
    EXPECT_EQ(f.sibling->frame(), kit::Rect(100, 100, 60, 40));
  }
}

// A view with no parent still gets four edge constraints, but with no second item and no holder. A
// line saying it has no parent goes to the log.
TEST(LytConstraintInstallers, WithoutAParentInstallNothing) {
  QStringList lines;
  // The sink captures lines by reference, so it is restored before any ASSERT could leave the
  // function with the sink still pointing at the local list.
  const auto previous = kit::setLogSinkForTesting([&](const QString& line) { lines << line; });
  auto lonely = makeView(kit::Rect(1, 2, 3, 4));
  const Constraints made = lyt_alignToParent(lonely);
  kit::setLogSinkForTesting(previous);
  ASSERT_EQ(made.size(), 4u);
  for (const auto& c : made) {
    EXPECT_EQ(c->holder(), nullptr);
    EXPECT_EQ(c->secondItem(), nullptr);
  }
  EXPECT_FALSE(lines.filter(QStringLiteral("has no parent")).isEmpty());
  // Sizes need no parent.
  EXPECT_EQ(lyt_setWidth(lonely, 9)->holder(), lonely);
}

}  // namespace
