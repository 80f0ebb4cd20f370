/*
 * Checks when layout passes run: Columns splits its bounds into two halves and counts its passes,
 * and Counting only counts passes and reports a fixed fitting size. The tests show that
 * layoutIfNeeded runs a pass only after a request or a size change, reaches down the whole
 * subtree, and that sizeToFit resizes without moving the origin.
 */
#include <gtest/gtest.h>

#include "platform/ui/View.h"

using kit::Rect;
using kit::Size;
using kit::View;

namespace {

// Lays out two columns and counts its passes.
class Columns : public View {
public:
  using View::View;
  int passes = 0;
  std::shared_ptr<View> left = std::make_shared<View>();
  std::shared_ptr<View> right = std::make_shared<View>();
  void layoutSubviews() override {
    ++passes;
    const Rect b = bounds();
    left->setFrame(Rect(0, 0, b.width() / 2, b.height()));
    // A width of 100 gives left (0, 0, 50, 50) and right (50, 0, 50, 50); a width of 300 puts
    // right at (150, 0, 150, 50).
    right->setFrame(Rect(b.width() / 2, 0, b.width() / 2, b.height()));
  }
};

class Counting : public View {
public:
  using View::View;
  int passes = 0;
  void layoutSubviews() override { ++passes; }
  // The size ignores the proposal, so sizeToFit has a known result of 42 × 17.
  Size sizeThatFits(Size) const override { return Size(42, 17); }
};

}  // namespace

TEST(ViewLayout, LayoutRunsOncePerRequestAndOnSizeChanges) {
  auto columns = std::make_shared<Columns>(Rect(0, 0, 100, 50));
  columns->addSubview(columns->left);
  columns->addSubview(columns->right);
  columns->layoutIfNeeded();
  EXPECT_EQ(columns->passes, 1);
  EXPECT_EQ(columns->right->frame(), Rect(50, 0, 50, 50));
  columns->layoutIfNeeded();
  EXPECT_EQ(columns->passes, 1);  // nothing asked for another
  // Moving does not lay out again; resizing does.
  columns->setFrame(Rect(10, 10, 100, 50));
  columns->layoutIfNeeded();
  EXPECT_EQ(columns->passes, 1);
  // The width changes from 100 to 300, so a layout is requested.
  columns->setFrame(Rect(10, 10, 300, 50));
  EXPECT_TRUE(columns->needsLayout());
  columns->layoutIfNeeded();
  EXPECT_EQ(columns->passes, 2);
  EXPECT_EQ(columns->right->frame(), Rect(150, 0, 150, 50));
  // Several requests before a pass make one pass.
  columns->setNeedsLayout();
  columns->setNeedsLayout();
  columns->layoutIfNeeded();
  EXPECT_EQ(columns->passes, 3);
}

TEST(ViewLayout, LayoutIfNeededReachesTheWholeSubtree) {
  auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
  auto middle = std::make_shared<View>(Rect(0, 0, 50, 50));
  auto leaf = std::make_shared<Counting>(Rect(0, 0, 10, 10));
  root->addSubview(middle);
  middle->addSubview(leaf);
  root->layoutIfNeeded();
  EXPECT_EQ(leaf->passes, 1);
  // Adding a subview asks its new superview for layout.
  auto other = std::make_shared<Counting>(Rect(0, 0, 10, 10));
  other->layoutIfNeeded();
  EXPECT_EQ(other->passes, 1);
  // leaf gains a subview, so leaf, as the new superview, is the view marked as needing layout.
  leaf->addSubview(std::make_shared<View>());
  EXPECT_TRUE(leaf->needsLayout());
  root->layoutIfNeeded();
  EXPECT_EQ(leaf->passes, 2);
}

TEST(ViewLayout, SizeToFitKeepsTheOrigin) {
  auto v = std::make_shared<Counting>(Rect(5, 6, 100, 100));
  v->sizeToFit();
  EXPECT_EQ(v->frame(), Rect(5, 6, 42, 17));
  // A plain view fits its current size.
  auto plain = std::make_shared<View>(Rect(1, 2, 3, 4));
  // A plain view answers with its current size whatever size is proposed.
  EXPECT_EQ(plain->sizeThatFits(Size(100, 100)), Size(3, 4));
  plain->sizeToFit();
  EXPECT_EQ(plain->frame(), Rect(1, 2, 3, 4));
}
