// The mouse wheel and the touchpad over scroll views: the content under the pointer moves as a drag
// would move it, never past its ends; what a view cannot use goes to the views around it; paging
// views turn whole pages; the load-more footer starts at the end and the pull header never does.
#include <QStringList>

#include <gtest/gtest.h>
#include <vector>

#include "gesture_harness.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/WheelEvent.h"

using namespace kit;
using h8test::near;

namespace {

// Every offset the scroll view took and what it reported besides.
class WheelLog : public ScrollViewDelegate {
public:
  void scrollViewDidScroll(ScrollView& scroll) override { offsets.push_back(scroll.contentOffset()); }
  void scrollViewWillBeginDragging(ScrollView&) override { events << "willBeginDragging"; }
  void scrollViewDidEndDragging(ScrollView&, bool) override { events << "didEndDragging"; }
  void scrollViewDidEndDecelerating(ScrollView&) override { events << "didEndDecelerating"; }

  std::vector<Point> offsets;
  QStringList events;
};

class WheelTest : public h8test::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    scroll = std::make_shared<ScrollView>(Rect(0, 0, 375, 667));
    scroll->setContentSize(Size(375, 2000));
    log = std::make_shared<WheelLog>();
    scroll->setDelegate(log);
    window->addSubview(scroll);
  }
  // One notch or step at a window point; whether any view used some of it.
  bool wheel(Point at, Point delta, bool continuous = false) {
    WheelEvent event;
    event.location = at;
    event.delta = delta;
    event.continuous = continuous;
    const bool used = dispatchWheel(*window, event);
    RunLoop::main().runUntilIdle();
    return used;
  }
  // A touchpad run: `steps` steps of `step` points, a sixtieth of a second apart.
  bool touchpad(Point at, Point step, int steps) {
    bool used = false;
    for (int i = 0; i < steps; ++i) {
      used = wheel(at, step, true) || used;
      advance(1.0 / 60);
    }
    return used;
  }
  // None of the offsets went past the content's ends.
  static bool allWithin(const std::vector<Point>& offsets, const ScrollView& view) {
    const Point lo = view.minimumContentOffset();
    const Point hi = view.maximumContentOffset();
    for (const Point& p : offsets) {
      if (p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y) return false;
    }
    return true;
  }

  std::shared_ptr<ScrollView> scroll;
  std::shared_ptr<WheelLog> log;
};

}  // namespace

TEST_F(WheelTest, TheWheelMovesTheContentAsFarAsItTurnsAndStopsAtEitherEnd) {
  struct Step {
    double delta;
    double offset;
    bool used;
  };
  const double end = 2000 - 667;
  const Step steps[] = {
      {60, 60, true},   {-25, 35, true},       {-300, 0, true},   // up past the top stops there
      {-60, 0, false},  {1200, 1200, true},    {500, end, true},  // down past the end stops there
      {60, end, false}, {-60, end - 60, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.delta);
    EXPECT_EQ(wheel(Point(200, 300), Point(0, s.delta)), s.used);
    EXPECT_EQ(scroll->contentOffset(), Point(0, s.offset));
    // It moves at once: nothing is left to settle.
    advance(1);
    EXPECT_EQ(scroll->contentOffset(), Point(0, s.offset));
  }
  EXPECT_TRUE(allWithin(log->offsets, *scroll)) << "the content went past an end";
  EXPECT_EQ(log->offsets.size(), 6u) << "one report per move, none at an end";
  EXPECT_TRUE(log->events.isEmpty()) << "no drag: " << log->events.join(", ").toStdString();
  EXPECT_FALSE(scroll->isDragging() || scroll->isDecelerating() || scroll->isWheelScrolling());
}

TEST_F(WheelTest, TheWheelStopsAFlickAndIsHeldByAFingerOnTheContent) {
  drag(Point(200, 600), Point(200, 300), 0.1, 5);
  ASSERT_TRUE(scroll->isDecelerating());
  const double flung = scroll->contentOffset().y;
  EXPECT_TRUE(wheel(Point(200, 300), Point(0, 60)));
  EXPECT_FALSE(scroll->isDecelerating()) << "the wheel takes over from the flick";
  EXPECT_EQ(scroll->contentOffset().y, flung + 60);
  advance(2);
  EXPECT_EQ(scroll->contentOffset().y, flung + 60);

  // A finger holding the content: the wheel moves nothing, neither the content nor anything else.
  drag(Point(200, 500), Point(200, 400), 0.2, 10, false);
  ASSERT_TRUE(scroll->isDragging());
  const Point held = scroll->contentOffset();
  wheel(Point(200, 300), Point(0, 60));
  EXPECT_EQ(scroll->contentOffset(), held);
  fingers->touchEnded(0, Point(200, 400));
}

// A list inside the page held by a finger: the wheel over it moves neither the list nor the page
// around it, in either direction, at an end or not; once the finger lets go the wheel is the
// list's again.
TEST_F(WheelTest, AListHeldByAFingerKeepsTheWheelFromThePageAroundIt) {
  auto list = std::make_shared<ScrollView>(Rect(0, 100, 375, 300));
  list->setContentSize(Size(375, 900));
  scroll->addSubview(list);
  scroll->setContentOffset(Point(0, 50));
  drag(Point(200, 300), Point(200, 220), 0.2, 10, false);
  ASSERT_TRUE(list->isDragging());
  ASSERT_FALSE(scroll->isDragging());
  const Point held = list->contentOffset();
  ASSERT_GT(held.y, 0) << "the finger moved the list";
  for (const Point delta : {Point(0, 60), Point(0, -2000), Point(0, 2000), Point(40, 0)}) {
    SCOPED_TRACE(delta.y + delta.x);
    wheel(Point(200, 200), delta);
    EXPECT_EQ(list->contentOffset(), held);
    EXPECT_EQ(scroll->contentOffset(), Point(0, 50)) << "the wheel went on to the page";
  }
  fingers->touchEnded(0, Point(200, 220));
  advance(2);
  const Point rested = list->contentOffset();
  EXPECT_TRUE(wheel(Point(200, 200), Point(0, 60)));
  EXPECT_EQ(list->contentOffset(), Point(0, rested.y + 60));
  EXPECT_EQ(scroll->contentOffset(), Point(0, 50));
}

TEST_F(WheelTest, TheViewUnderThePointerTakesTheWheelAndHandsOnWhatItCannotUse) {
  // Inside the page: a short list with a row, a sideways strip and a list that does not scroll.
  auto list = std::make_shared<ScrollView>(Rect(0, 100, 375, 200));
  list->setContentSize(Size(375, 500));
  auto row = std::make_shared<View>(Rect(0, 150, 375, 50));
  list->addSubview(row);
  auto strip = std::make_shared<ScrollView>(Rect(0, 350, 375, 100));
  strip->setContentSize(Size(1500, 100));
  auto still = std::make_shared<ScrollView>(Rect(0, 480, 375, 100));
  still->setContentSize(Size(375, 800));
  still->setScrollEnabled(false);
  for (const auto& v : {list, strip, still}) scroll->addSubview(v);

  struct Step {
    const char* what;
    Point at;
    Point delta;
    bool used;
    Point list;
    Point strip;
    Point page;
  };
  const Step steps[] = {
      {"the list under the pointer", {200, 200}, {0, 100}, true, {0, 100}, {0, 0}, {0, 0}},
      {"over a row of the list", {50, 160}, {0, 100}, true, {0, 200}, {0, 0}, {0, 0}},
      // Its end takes the rest of the turn: the page moves with the next one only.
      {"the list to its end", {200, 200}, {0, 250}, true, {0, 300}, {0, 0}, {0, 0}},
      {"the list at its end", {200, 200}, {0, 40}, true, {0, 300}, {0, 0}, {0, 40}},
      {"the list up again", {200, 200}, {0, -70}, true, {0, 230}, {0, 0}, {0, 40}},
      {"sideways over the list", {200, 200}, {50, 0}, false, {0, 230}, {0, 0}, {0, 40}},
      {"sideways over the strip", {200, 360}, {50, 0}, true, {0, 230}, {50, 0}, {0, 40}},
      {"up and down over the strip", {200, 360}, {0, 30}, true, {0, 230}, {50, 0}, {0, 70}},
      {"both ways over the strip", {200, 360}, {20, 30}, true, {0, 230}, {70, 0}, {0, 100}},
      {"over the list that does not scroll", {200, 420}, {0, 30}, true, {0, 230}, {70, 0}, {0, 130}},
      {"sideways over the page", {200, 600}, {40, 0}, false, {0, 230}, {70, 0}, {0, 130}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(wheel(s.at, s.delta), s.used);
    EXPECT_EQ(list->contentOffset(), s.list);
    EXPECT_EQ(strip->contentOffset(), s.strip);
    EXPECT_EQ(scroll->contentOffset(), s.page);
    EXPECT_EQ(still->contentOffset(), Point());
  }
}

TEST_F(WheelTest, PagingViewsTurnAPagePerNotchAndHandTheOtherWayOn) {
  auto pager = std::make_shared<ScrollView>(Rect(0, 100, 375, 200));
  pager->setContentSize(Size(375 * 4, 200));
  pager->setPagingEnabled(true);
  auto pages = std::make_shared<WheelLog>();
  pager->setDelegate(pages);
  scroll->addSubview(pager);
  const Point over(200, 200);

  // A notch turns one page, moving there as a released drag would, and says when it has come.
  EXPECT_TRUE(wheel(over, Point(60, 0)));
  EXPECT_TRUE(pager->isDecelerating());
  advance(1);
  EXPECT_EQ(pager->contentOffset(), Point(375, 0));
  EXPECT_EQ(pages->events, QStringList{"didEndDecelerating"});
  // However small or large the notch, one page.
  EXPECT_TRUE(wheel(over, Point(5, 0)));
  advance(1);
  EXPECT_EQ(pager->contentOffset(), Point(750, 0));
  EXPECT_TRUE(wheel(over, Point(-2000, 0)));
  advance(1);
  EXPECT_EQ(pager->contentOffset(), Point(375, 0));
  // Notches quicker than the turn: each goes a page on from the page the last one heads for.
  EXPECT_TRUE(wheel(over, Point(60, 0)));
  advance(0.05);
  EXPECT_TRUE(wheel(over, Point(60, 0)));
  advance(1);
  EXPECT_EQ(pager->contentOffset(), Point(1125, 0));
  // At the last page the notch goes on, and nothing around takes it.
  EXPECT_FALSE(wheel(over, Point(60, 0)));
  advance(1);
  EXPECT_EQ(pager->contentOffset(), Point(1125, 0));
  EXPECT_TRUE(allWithin(pages->offsets, *pager));
  // Up and down over the pager: the page around it scrolls.
  EXPECT_TRUE(wheel(over, Point(0, 60)));
  EXPECT_EQ(scroll->contentOffset(), Point(0, 60));
  EXPECT_EQ(pager->contentOffset(), Point(1125, 0));
}

TEST_F(WheelTest, ATouchpadRunTurnsOnePageOnceItHasGoneFarEnough) {
  auto pager = std::make_shared<ScrollView>(Rect(0, 100, 375, 200));
  pager->setContentSize(Size(375 * 4, 200));
  pager->setPagingEnabled(true);
  scroll->addSubview(pager);
  const Point over(200, 200);

  // A short stroke is taken but turns nothing.
  EXPECT_TRUE(touchpad(over, Point(4, 0), 10));
  advance(1);
  EXPECT_EQ(pager->contentOffset(), Point(0, 0));
  // A long run turns one page, however long it goes on.
  EXPECT_TRUE(touchpad(over, Point(8, 0), 40));
  advance(1);
  EXPECT_EQ(pager->contentOffset(), Point(375, 0));
  // After a pause a new run turns the next page; one back turns back.
  advance(0.5);
  touchpad(over, Point(8, 0), 10);
  advance(1);
  EXPECT_EQ(pager->contentOffset(), Point(750, 0));
  advance(0.5);
  touchpad(over, Point(-8, 0), 10);
  advance(1);
  EXPECT_EQ(pager->contentOffset(), Point(375, 0));
  // A run mostly up and down, drifting sideways, scrolls the page around and turns nothing.
  advance(0.5);
  touchpad(over, Point(6, 12), 30);
  advance(1);
  EXPECT_EQ(pager->contentOffset(), Point(375, 0));
  EXPECT_EQ(scroll->contentOffset(), Point(0, 360));
}

TEST_F(WheelTest, ReachingTheEndByWheelLoadsMoreOnceAndNeverPullsTheHeader) {
  int loads = 0;
  int refreshes = 0;
  auto footer = std::make_shared<RefreshFooter>([&] { ++loads; });
  auto header = std::make_shared<RefreshHeader>([&] { ++refreshes; });
  scroll->setRefreshFooter(footer);
  scroll->setRefreshHeader(header);
  const double end = 2000 - 667;

  // Up at the top: no pull, no bounce.
  EXPECT_FALSE(wheel(Point(200, 300), Point(0, -200)));
  EXPECT_EQ(header->state(), RefreshControl::State::Idle);
  EXPECT_EQ(scroll->contentOffset(), Point(0, 0));

  // Short of the end nothing loads; reaching it starts the footer, which comes into view.
  wheel(Point(200, 300), Point(0, end - 10));
  EXPECT_EQ(loads, 0);
  EXPECT_TRUE(wheel(Point(200, 300), Point(0, 60)));
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(footer->state(), RefreshControl::State::Refreshing);
  advance(1);
  EXPECT_EQ(scroll->contentOffset(), Point(0, end + RefreshFooter::kHeight));
  // More turns while it loads ask for nothing more.
  wheel(Point(200, 300), Point(0, 60));
  wheel(Point(200, 300), Point(0, 60));
  EXPECT_EQ(loads, 1);

  // The page came: the content grew; turning on to the new end loads again.
  scroll->setContentSize(Size(375, 2600));
  footer->endRefreshing();
  advance(1);
  wheel(Point(200, 300), Point(0, 200));
  EXPECT_EQ(loads, 1) << "not at the end yet";
  wheel(Point(200, 300), Point(0, 600));
  EXPECT_EQ(loads, 2);
  scroll->setContentSize(Size(375, 2700));
  footer->endRefreshingWithNoMoreData();
  advance(1);
  // Nothing more to load: at the end the wheel goes on, and the footer stays as it is.
  wheel(Point(200, 300), Point(0, 400));
  EXPECT_FALSE(wheel(Point(200, 300), Point(0, 60)));
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(footer->state(), RefreshControl::State::NoMoreData);
  EXPECT_EQ(scroll->contentOffset(), Point(0, 2700 - 667));

  // Back to the top by wheel: the header is never pulled.
  wheel(Point(200, 300), Point(0, -5000));
  EXPECT_EQ(scroll->contentOffset(), Point(0, 0));
  EXPECT_EQ(header->state(), RefreshControl::State::Idle);
  EXPECT_EQ(header->pullingPercent(), 0);
  EXPECT_EQ(refreshes, 0);
  EXPECT_TRUE(allWithin(log->offsets, *scroll)) << "the content went past an end";
}

TEST_F(WheelTest, AShortListWithMorePagesLoadsAtTheFirstTurnDown) {
  scroll->setContentSize(Size(375, 300));
  int loads = 0;
  auto footer = std::make_shared<RefreshFooter>([&] { ++loads; });
  scroll->setRefreshFooter(footer);
  EXPECT_FALSE(wheel(Point(200, 300), Point(0, -60))) << "up: nothing to do";
  EXPECT_EQ(loads, 0);
  EXPECT_TRUE(wheel(Point(200, 300), Point(0, 60)));
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(footer->isRefreshing());
}
