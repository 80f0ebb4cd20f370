// Views laid out through installed constraints: solved frames of small trees, frames that
// translate into constraints, views several levels apart, intrinsic sizes with their
// priorities, fitting sizes, and relayout after a change.

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

namespace {

using kit::LayoutAttribute;
using kit::LayoutConstraint;
using kit::LayoutRelation;
using kit::Rect;
using kit::Size;
using kit::View;
using A = LayoutAttribute;

std::shared_ptr<View> makeView(Rect frame = Rect()) { return std::make_shared<View>(frame); }

// A view the constraints place, added to the parent.
std::shared_ptr<View> placed(const std::shared_ptr<View>& parent) {
  auto view = makeView(Rect(1, 2, 3, 4));  // a frame the constraints must replace
  view->setTranslatesAutoresizingMaskIntoConstraints(false);
  parent->addSubview(view);
  return view;
}

std::shared_ptr<LayoutConstraint> eq(const std::shared_ptr<View>& a, A attribute, const std::shared_ptr<View>& b,
                                     A other, double multiplier = 1, double constant = 0) {
  return LayoutConstraint::make(a, attribute, LayoutRelation::Equal, b, other, multiplier, constant);
}

std::shared_ptr<LayoutConstraint> size(const std::shared_ptr<View>& a, A attribute, double constant) {
  return LayoutConstraint::make(a, attribute, LayoutRelation::Equal, nullptr, A::NotAnAttribute, 1, constant);
}

// Pins the view's four edges inside the other with a margin.
void pin(const std::shared_ptr<View>& holder, const std::shared_ptr<View>& view, const std::shared_ptr<View>& to,
         double margin) {
  holder->addConstraints({eq(view, A::Top, to, A::Top, 1, margin), eq(view, A::Left, to, A::Left, 1, margin),
                          eq(view, A::Bottom, to, A::Bottom, 1, -margin),
                          eq(view, A::Right, to, A::Right, 1, -margin)});
}

TEST(LayoutEngine, SolvesSmallTrees) {
  struct Case {
    const char* name;
    std::function<std::vector<std::pair<std::shared_ptr<View>, Rect>>(const std::shared_ptr<View>& root)> build;
  };
  const Case cases[] = {
      {"pinned inside the parent with a margin",
       [](const std::shared_ptr<View>& root) {
         auto child = placed(root);
         pin(root, child, root, 10);
         return std::vector<std::pair<std::shared_ptr<View>, Rect>>{{child, Rect(10, 10, 300, 460)}};
       }},
      {"placed below a sibling, half its width, centred",
       [](const std::shared_ptr<View>& root) {
         auto a = placed(root);
         auto b = placed(root);
         root->addConstraints({eq(a, A::Top, root, A::Top, 1, 20), eq(a, A::Left, root, A::Left, 1, 0),
                               eq(a, A::Right, root, A::Right, 1, 0), size(a, A::Height, 44),
                               eq(b, A::Top, a, A::Bottom, 1, 8), eq(b, A::Width, a, A::Width, 0.5, 0),
                               eq(b, A::CenterX, root, A::CenterX, 1, 0)});
         b->addConstraint(size(b, A::Height, 30));
         return std::vector<std::pair<std::shared_ptr<View>, Rect>>{{a, Rect(0, 20, 320, 44)},
                                                                    {b, Rect(80, 72, 160, 30)}};
       }},
      {"a chain of views inside views",
       [](const std::shared_ptr<View>& root) {
         auto outer = placed(root);
         pin(root, outer, root, 20);
         auto inner = placed(outer);
         outer->addConstraints({eq(inner, A::Left, outer, A::Left, 1, 5), eq(inner, A::Top, outer, A::Top, 1, 5),
                                eq(inner, A::Width, outer, A::Width, 0.5, 0),
                                eq(inner, A::Height, inner, A::Width, 1, 0)});
         return std::vector<std::pair<std::shared_ptr<View>, Rect>>{{outer, Rect(20, 20, 280, 440)},
                                                                    {inner, Rect(5, 5, 140, 140)}};
       }},
      {"cousins through a container that keeps its frame",
       [](const std::shared_ptr<View>& root) {
         auto box = makeView(Rect(50, 60, 200, 100));  // translates its frame
         root->addSubview(box);
         auto inBox = placed(box);
         auto outside = placed(root);
         // The view in the box lines up with a view outside it: the box's position counts.
         root->addConstraints({eq(outside, A::Left, root, A::Left, 1, 100), eq(outside, A::Top, root, A::Top, 1, 300),
                               size(outside, A::Width, 40), size(outside, A::Height, 40),
                               eq(inBox, A::Left, outside, A::Left, 1, 0), eq(inBox, A::Bottom, box, A::Bottom, 1, 0),
                               eq(inBox, A::Width, outside, A::Width, 1, 10),
                               eq(inBox, A::Height, box, A::Height, 0.25, 0)});
         return std::vector<std::pair<std::shared_ptr<View>, Rect>>{{outside, Rect(100, 300, 40, 40)},
                                                                    {inBox, Rect(50, 75, 50, 25)}};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = makeView(Rect(0, 0, 320, 480));
    const auto expected = c.build(root);
    root->layoutIfNeeded();
    for (const auto& [view, frame] : expected) EXPECT_EQ(view->frame(), frame);
  }
}

TEST(LayoutEngine, FollowsChangedConstantsAndResizedParents) {
  auto root = makeView(Rect(0, 0, 320, 480));
  auto bar = placed(root);
  auto body = placed(root);
  auto top = eq(bar, A::Top, root, A::Top, 1, 64);
  root->addConstraints({top, eq(bar, A::Left, root, A::Left), eq(bar, A::Right, root, A::Right)});
  auto height = size(bar, A::Height, 3);
  bar->addConstraint(height);
  pin(root, body, root, 0);
  root->removeConstraint(root->constraints()[3].get());  // body's top follows the bar instead
  root->addConstraint(eq(body, A::Top, bar, A::Bottom));
  root->layoutIfNeeded();
  EXPECT_EQ(bar->frame(), Rect(0, 64, 320, 3));
  EXPECT_EQ(body->frame(), Rect(0, 67, 320, 413));

  top->setConstant(100);
  height->setConstant(10);
  EXPECT_TRUE(root->needsLayout());
  root->layoutIfNeeded();
  EXPECT_EQ(bar->frame(), Rect(0, 100, 320, 10));
  EXPECT_EQ(body->frame(), Rect(0, 110, 320, 370));

  // The root keeps its frame as constraints: resizing it moves what hangs on it.
  root->setFrame(Rect(0, 0, 568, 320));
  root->layoutIfNeeded();
  EXPECT_EQ(bar->frame(), Rect(0, 100, 568, 10));
  EXPECT_EQ(body->frame(), Rect(0, 110, 568, 210));

  // A removed constraint stops counting.
  root->removeConstraint(top.get());
  root->addConstraint(eq(bar, A::Bottom, root, A::Bottom, 1, -20));
  root->layoutIfNeeded();
  EXPECT_EQ(bar->frame(), Rect(0, 290, 568, 10));
  EXPECT_EQ(top->holder(), nullptr);
}

TEST(LayoutEngine, AConstraintThatReplacesARemovedOneTakesOverAfterALayout) {
  // Once laid out with a height of 0, the line swaps it for a height of 3: both required, so the
  // new one must not meet the old one in the solver.
  auto root = makeView(Rect(0, 0, 320, 480));
  auto line = placed(root);
  root->addConstraints({eq(line, A::Top, root, A::Top, 1, 20), eq(line, A::Left, root, A::Left)});
  line->addConstraint(size(line, A::Width, 300));
  auto closed = size(line, A::Height, 0);
  line->addConstraint(closed);
  root->layoutIfNeeded();
  EXPECT_EQ(line->frame(), Rect(0, 20, 300, 0));
  line->removeConstraint(closed.get());
  auto open = size(line, A::Height, 3);
  line->addConstraint(open);
  root->setNeedsLayout();
  root->layoutIfNeeded();
  EXPECT_EQ(line->frame(), Rect(0, 20, 300, 3));
  // And back again.
  line->removeConstraint(open.get());
  line->addConstraint(closed);
  root->setNeedsLayout();
  root->layoutIfNeeded();
  EXPECT_EQ(line->frame(), Rect(0, 20, 300, 0));
}

TEST(LayoutEngine, IntrinsicSizesTakePartByTheirPriorities) {
  auto root = makeView(Rect(0, 0, 300, 100));
  auto label = std::make_shared<kit::Label>();
  label->setText(QStringLiteral("智慧豆 2680"));
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  root->addSubview(label);
  root->addConstraints({eq(label, A::Left, root, A::Left, 1, 10), eq(label, A::Top, root, A::Top, 1, 10)});
  root->layoutIfNeeded();
  const Size natural = label->intrinsicContentSize();
  ASSERT_GT(natural.width, 20);
  EXPECT_EQ(label->frame(), Rect(10, 10, natural.width, natural.height));

  // New text: the label grows with it on the next layout.
  label->setText(QStringLiteral("智慧豆 2680 个,可兑换 1G 流量"));
  root->layoutIfNeeded();
  EXPECT_EQ(label->frame().size, label->intrinsicContentSize());
  EXPECT_GT(label->frame().width(), natural.width);

  // Required edges beat hugging: pinned on both sides it spans the parent.
  root->addConstraint(eq(label, A::Right, root, A::Right, 1, -10));
  root->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(label->frame().width(), 280);

  // Two labels in too little room: the one that resists compression less gives way.
  auto row = makeView(Rect(0, 0, 100, 40));
  auto left = std::make_shared<kit::Label>();
  auto right = std::make_shared<kit::Label>();
  for (const auto& l : {left, right}) {
    l->setText(QStringLiteral("流量券兑换"));
    l->setTranslatesAutoresizingMaskIntoConstraints(false);
    row->addSubview(l);
  }
  right->setContentCompressionResistancePriority(700, kit::LayoutAxis::Horizontal);
  row->addConstraints({eq(left, A::Left, row, A::Left), eq(right, A::Left, left, A::Right),
                       eq(right, A::Right, row, A::Right), eq(left, A::Top, row, A::Top),
                       eq(right, A::Top, row, A::Top)});
  row->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(left->frame().width(), left->intrinsicContentSize().width);
  EXPECT_DOUBLE_EQ(right->frame().width(), 100 - left->intrinsicContentSize().width);
}

TEST(LayoutEngine, FittingSizeFollowsTheContent) {
  auto cell = makeView(Rect(0, 0, 10, 10));
  auto title = std::make_shared<kit::Label>();
  title->setText(QStringLiteral("1G"));
  title->setTranslatesAutoresizingMaskIntoConstraints(false);
  cell->addSubview(title);
  cell->addConstraints({eq(title, A::Left, cell, A::Left, 1, 12), eq(title, A::Right, cell, A::Right, 1, -12),
                        eq(title, A::Top, cell, A::Top, 1, 6), eq(title, A::Bottom, cell, A::Bottom, 1, -6)});
  const Size text = title->intrinsicContentSize();
  EXPECT_EQ(cell->systemLayoutSizeFittingSize(Size()), Size(text.width + 24, text.height + 12));
  // Asking does not move anything.
  EXPECT_EQ(cell->frame(), Rect(0, 0, 10, 10));
  // A fixed width inside wins over the content.
  title->addConstraint(size(title, A::Width, 80));
  EXPECT_EQ(cell->systemLayoutSizeFittingSize(Size()), Size(104, text.height + 12));
  // Without constraints the target comes back.
  auto bare = makeView(Rect(0, 0, 10, 10));
  EXPECT_EQ(bare->systemLayoutSizeFittingSize(Size(30, 40)), Size(30, 40));
}

TEST(LayoutEngine, KeepsTransformsAndLeavesTranslatingViewsAlone) {
  auto root = makeView(Rect(0, 0, 200, 200));
  auto card = placed(root);
  card->setTransform(kit::AffineTransform::makeScale(0.5, 0.5));
  auto fixed = makeView(Rect(7, 8, 9, 10));
  root->addSubview(fixed);
  root->addConstraints({eq(card, A::Left, root, A::Left, 1, 20), eq(card, A::Top, fixed, A::Bottom, 1, 2),
                        eq(card, A::Width, root, A::Width, 0.5), eq(card, A::Height, card, A::Width)});
  root->layoutIfNeeded();
  // The layout frame is set through bounds and centre, so the scale stays.
  EXPECT_EQ(card->bounds().size, Size(100, 100));
  EXPECT_EQ(card->center(), kit::Point(70, 70));
  EXPECT_EQ(card->frame(), Rect(45, 45, 50, 50));
  EXPECT_EQ(fixed->frame(), Rect(7, 8, 9, 10));
}

TEST(LayoutEngine, ConstraintsMoveWithTheirViewsBetweenTrees) {
  // A popup built and laid out on its own, then shown in a window-sized root.
  auto popup = makeView(Rect(0, 0, 100, 100));
  auto content = placed(popup);
  pin(popup, content, popup, 10);
  popup->layoutIfNeeded();
  EXPECT_EQ(content->frame(), Rect(10, 10, 80, 80));

  auto screen = makeView(Rect(0, 0, 375, 667));
  popup->setTranslatesAutoresizingMaskIntoConstraints(false);
  screen->addSubview(popup);
  pin(screen, popup, screen, 0);
  screen->layoutIfNeeded();
  EXPECT_EQ(popup->frame(), Rect(0, 0, 375, 667));
  EXPECT_EQ(content->frame(), Rect(10, 10, 355, 647));

  // Taken out again, its own constraints still work; the screen's no longer apply.
  popup->removeFromSuperview();
  popup->setFrame(Rect(0, 0, 50, 60));
  popup->layoutIfNeeded();
  EXPECT_EQ(content->frame(), Rect(10, 10, 30, 40));
}

TEST(LayoutEngine, LeavesOutConstraintsItCannotUse) {
  QStringList lines;
  const auto previous = kit::setLogSinkForTesting([&](const QString& line) { lines << line; });
  auto root = makeView(Rect(0, 0, 100, 100));
  auto a = placed(root);
  auto b = placed(root);
  // Held by a view that does not contain both items: left out.
  a->addConstraint(eq(a, A::Left, b, A::Left, 1, 0));
  root->addConstraints({eq(a, A::Left, root, A::Left, 1, 5), size(a, A::Width, 10),
                        eq(b, A::Left, root, A::Left, 1, 50), size(b, A::Width, 10)});
  // A required conflict: one of the two is left out, the layout goes on.
  root->addConstraint(eq(a, A::Left, root, A::Left, 1, 7));
  root->layoutIfNeeded();
  kit::setLogSinkForTesting(previous);
  EXPECT_EQ(a->frame().x(), 5);
  EXPECT_EQ(b->frame().x(), 50);
  EXPECT_EQ(lines.filter(QStringLiteral("outside the view that holds it")).size(), 1);
  EXPECT_EQ(lines.filter(QStringLiteral("conflicts with others")).size(), 1);
}

TEST(LayoutEngine, AConstraintHasOneHolder) {
  auto root = makeView(Rect(0, 0, 100, 100));
  auto child = placed(root);
  auto width = size(child, A::Width, 40);
  root->addConstraint(width);
  EXPECT_EQ(width->holder(), root);
  child->addConstraint(width);
  EXPECT_EQ(width->holder(), child);
  EXPECT_TRUE(root->constraints().empty());
  ASSERT_EQ(child->constraints().size(), 1u);
  root->layoutIfNeeded();
  EXPECT_EQ(child->frame().width(), 40);
}

}  // namespace
