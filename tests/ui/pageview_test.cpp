// The paging strip of views: two views a page on the screen's width, taps reported by index,
// image views a page each.

#include <gtest/gtest.h>

#include "platform/host/Driver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "ui/ScrollPageView.h"

namespace {

// Records every index the pager reports, in call order, so a test can compare the whole sequence
// at once.
class Taps : public ScrollPageViewDelegate {
public:
  std::vector<long> indexes;
  void ScrollPageViewTapWithIndex(ScrollPageView&, long index) override { indexes.push_back(index); }
};

// Builds count fresh views with default frames; the pager sets their frames, tags and colours, and
// count 0 yields an empty vector.
std::vector<std::shared_ptr<kit::View>> views(int count) {
  std::vector<std::shared_ptr<kit::View>> made;
  for (int i = 0; i < count; ++i) made.push_back(std::make_shared<kit::View>());
  return made;
}

// A 320-point-wide screen, as the worked examples use.
struct NarrowScreen {
  kit::testing::Driver driver{kit::Size(320, 568), 2};
  std::shared_ptr<kit::ViewController> screen = std::make_shared<kit::ViewController>();
  NarrowScreen() { driver.setRootViewController(screen); }
};

TEST(ScrollPageView, PutsTwoViewsOnEachPage) {
  NarrowScreen narrow;
  struct Case {
    int count;
    std::vector<double> xs;
    long pages;
  };
  // The pages are laid out on the 320-point screen width, not on the pager's 300. Each view is
  // (320 - 3·10) / 2 = 145 wide, and on page p it sits at x = 320·p + 10 + k·155 for k = 0 or 1.
  // That gives 10 and 165, then 330 and 485. The page count is the view count divided by two and
  // rounded up, so 0 views give 0 pages.
  const Case cases[] = {
      {3, {10, 165, 330}, 2},
      {4, {10, 165, 330, 485}, 2},
      {1, {10}, 1},
      {0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    auto pager = ScrollPageView::make(kit::Rect(0, 0, 300, 120));
    const auto given = views(c.count);
    pager->ScrollPageViewWithViewArray(given, 10, 10, 100);
    EXPECT_EQ(pager->totalPageNum(), c.pages);
    // The content width counts pages at the pager's own 300-point width, even though the views
    // were placed 320 points apart, so 3 views give 600 by 120.
    EXPECT_EQ(pager->scrollView()->contentSize(), kit::Size(300.0 * double(c.pages), 120));
    ASSERT_EQ(pager->currentViewsArr().size(), size_t(c.count));
    for (int i = 0; i < c.count; ++i) {
      EXPECT_EQ(given[size_t(i)]->frame(), kit::Rect(c.xs[size_t(i)], 0, 145, 100)) << i;
      // The tag holds the index, and ReportsTapsByIndex relies on that: a tap is reported by the
      // tapped view's tag.
      EXPECT_EQ(given[size_t(i)]->tag(), i);
      EXPECT_EQ(given[size_t(i)]->backgroundColor(), kit::Color::blueColor());
      EXPECT_EQ(given[size_t(i)]->superview(), pager->scrollView());
    }
    EXPECT_TRUE(pager->scrollView()->isPagingEnabled());
    EXPECT_FALSE(pager->scrollView()->bounces());
  }
}

TEST(ScrollPageView, ReportsTapsByIndex) {
  NarrowScreen narrow;
  auto pager = ScrollPageView::make(kit::Rect(0, 100, 320, 120));
  narrow.screen->view()->addSubview(pager);
  const auto given = views(3);
  pager->ScrollPageViewWithViewArray(given, 10, 10, 100);
  // Without a delegate nothing happens.
  ASSERT_TRUE(narrow.driver.tap(*given[1]));
  auto taps = std::make_shared<Taps>();
  pager->setDelegate(taps);
  ASSERT_TRUE(narrow.driver.tap(*given[1]));
  ASSERT_TRUE(narrow.driver.tap(*given[0]));
  EXPECT_EQ(taps->indexes, (std::vector<long>{1, 0}));
  // A view whose tag no longer names an index is not reported.
  given[0]->setTag(7);
  ASSERT_TRUE(narrow.driver.tap(*given[0]));
  EXPECT_EQ(taps->indexes.size(), 2u);
}

// Only image views are paged. They count among themselves, so the second image view lands on page
// 1 (x 300) although a plain view sits between them. The plain view keeps its frame.
TEST(ScrollPageView, ImageViewsTakeAPageEachOnEveryLayout) {
  auto pager = ScrollPageView::make(kit::Rect(0, 0, 300, 120));
  auto first = std::make_shared<kit::ImageView>(kit::Rect(1, 1, 1, 1));
  auto plain = std::make_shared<kit::View>(kit::Rect(5, 5, 5, 5));
  auto second = std::make_shared<kit::ImageView>(kit::Rect(2, 2, 2, 2));
  for (const auto& v : std::vector<std::shared_ptr<kit::View>>{first, plain, second})
    pager->scrollView()->addSubview(v);
  pager->layoutIfNeeded();
  EXPECT_EQ(first->frame(), kit::Rect(0, 0, 300, 120));
  EXPECT_EQ(second->frame(), kit::Rect(300, 0, 300, 120));
  EXPECT_EQ(plain->frame(), kit::Rect(5, 5, 5, 5));
  // Resized: pages follow.
  pager->setFrame(kit::Rect(0, 0, 200, 80));
  pager->layoutIfNeeded();
  EXPECT_EQ(pager->scrollView()->frame(), kit::Rect(0, 0, 200, 80));
  EXPECT_EQ(second->frame(), kit::Rect(200, 0, 200, 80));
}

}  // namespace
