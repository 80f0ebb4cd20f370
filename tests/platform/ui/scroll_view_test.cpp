// The scroll view driven by fingers and the virtual clock: dragging, rubber band, deceleration,
// paging, animated offsets, content touches, nesting, indicators and the refresh slots.
#include <QStringList>

#include <gtest/gtest.h>

#include "gesture_harness.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/SwipeGestureRecognizer.h"

using namespace kit;
using h8test::near;

namespace {

// Writes down what the scroll view reports, in order (consecutive didScrolls count once).
class LoggingDelegate : public ScrollViewDelegate {
public:
  // `scrolls` counts every didScroll, while `events` records a run of them as one "scroll" entry,
  // so event order stays readable.
  void scrollViewDidScroll(ScrollView&) override {
    ++scrolls;
    if (events.isEmpty() || events.last() != "scroll") events << "scroll";
  }
  void scrollViewWillBeginDragging(ScrollView&) override { events << "willBeginDragging"; }
  // The release velocity and the projected target are saved before any redirect is applied. If
  // `redirect` is set, the target is replaced, which steers where the deceleration ends.
  void scrollViewWillEndDragging(ScrollView&, Point velocity, Point& target) override {
    events << "willEndDragging";
    releaseVelocity = velocity;
    projected = target;
    if (redirect) target = *redirect;
  }
  void scrollViewDidEndDragging(ScrollView&, bool decelerate) override {
    events << (decelerate ? "didEndDragging(decelerate)" : "didEndDragging");
  }
  void scrollViewWillBeginDecelerating(ScrollView&) override { events << "willBeginDecelerating"; }
  void scrollViewDidEndDecelerating(ScrollView&) override { events << "didEndDecelerating"; }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { events << "didEndScrollingAnimation"; }

  // This holds the callbacks in the order they arrived. The tests compare it joined, or look at
  // its last entry.
  QStringList events;
  int scrolls = 0;
  Point releaseVelocity;
  Point projected;
  std::optional<Point> redirect;
};

class ScrollTest : public h8test::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    // A 667-point view over 2000 points of content gives a largest vertical offset of 2000 - 667 =
    // 1333, which the tests below use.
    scroll = std::make_shared<ScrollView>(Rect(0, 0, 375, 667));
    scroll->setContentSize(Size(375, 2000));
    scroll->setBackgroundColor(Color::whiteColor());
    delegate = std::make_shared<LoggingDelegate>();
    // The fixture keeps its own shared pointer to the delegate, so the log can be read after the
    // view has reported.
    scroll->setDelegate(delegate);
    window->addSubview(scroll);
  }
  // A drag that stops moving before the finger lifts, so nothing is flung.
  void slowDrag(Point from, Point to) {
    // The finger is not lifted during the 0.3 s drag. It is held still for another 0.3 s so the
    // release carries no speed.
    drag(from, to, 0.3, 10, false);
    advance(0.3);
    fingers->touchEnded(0, to);
  }

  std::shared_ptr<ScrollView> scroll;
  std::shared_ptr<LoggingDelegate> delegate;
};

}  // namespace

TEST_F(ScrollTest, DragMovesTheContentWithTheFingerAndReportsInOrder) {
  // The finger moves 200 points up, so the content moves up the same 200.
  slowDrag(Point(200, 500), Point(200, 300));
  EXPECT_TRUE(near(scroll->contentOffset().y, 200, 0.01));
  EXPECT_TRUE(near(scroll->contentOffset().x, 0, 0.01)) << "no sideways movement for a tall content";
  // There is no willBeginDecelerating because the finger stopped before lifting.
  EXPECT_EQ(h8test::joined(delegate->events), "willBeginDragging, scroll, willEndDragging, didEndDragging");
  EXPECT_FALSE(scroll->isDragging());
  EXPECT_FALSE(scroll->isDecelerating());
}

TEST_F(ScrollTest, FlickDeceleratesOnTheClockAndComesToRestInsideTheContent) {
  // 200 points in 0.1 s is 2000 pt/s, which is the release velocity checked below.
  drag(Point(200, 600), Point(200, 400), 0.1, 10);
  const double released = scroll->contentOffset().y;
  EXPECT_TRUE(near(delegate->releaseVelocity.y, 2000, 5)) << delegate->releaseVelocity.y;
  EXPECT_TRUE(scroll->isDecelerating());
  // Only the events from willEndDragging onward are compared. The scroll entries logged during the
  // drag come before it.
  EXPECT_EQ(h8test::joined(delegate->events.mid(delegate->events.indexOf("willEndDragging"))),
            "willEndDragging, didEndDragging(decelerate), willBeginDecelerating");
  advance(0.2);
  const double moving = scroll->contentOffset().y;
  // Deceleration runs on the test clock: 0.2 s later the content has moved more than 100 points
  // past where the finger let go.
  EXPECT_GT(moving, released + 100);
  advance(5);
  EXPECT_FALSE(scroll->isDecelerating());
  EXPECT_EQ(delegate->events.last().toStdString(), "didEndDecelerating");
  // didEndDecelerating is reported once and only once.
  EXPECT_EQ(delegate->events.count("didEndDecelerating"), 1);
  // Rests near where the projection said: 2000 pt/s of a 0.998 rate travel about 999 points.
  EXPECT_TRUE(near(scroll->contentOffset().y, delegate->projected.y, 10))
      << scroll->contentOffset().y << " vs " << delegate->projected.y;
  EXPECT_TRUE(near(delegate->projected.y, released + 999, 2));
}

TEST_F(ScrollTest, FlickPastTheEndBouncesBackToTheLimit) {
  // Starting at 1200, only 133 points from the bottom limit of 1333.
  scroll->setContentOffset(Point(0, 1200));
  // This drag is 300 points in 0.1 s, about 3000 pt/s, far more than the 133 points left.
  drag(Point(200, 600), Point(200, 300), 0.1, 10);
  advance(0.25);
  EXPECT_GT(scroll->contentOffset().y, 1333) << "overshoots the bottom for a moment";
  advance(3);
  // After the bounce the content rests exactly at the limit, 2000 - 667.
  EXPECT_TRUE(near(scroll->contentOffset().y, 2000 - 667, 0.01));
  EXPECT_EQ(delegate->events.last().toStdString(), "didEndDecelerating");
}

TEST_F(ScrollTest, PullingPastTheTopRubberBandsAndSpringsBack) {
  // The finger pulls 300 points down from the top and is held without lifting.
  drag(Point(200, 100), Point(200, 400), 0.3, 10, false);
  const double pulled = scroll->contentOffset().y;
  EXPECT_LT(pulled, -50);
  EXPECT_GT(pulled, -300) << "the content follows the finger less than one to one";
  advance(0.3);
  fingers->touchEnded(0, Point(200, 400));
  // The release reports deceleration even though the finger was still, because the content has to
  // spring back from above the top.
  EXPECT_TRUE(delegate->events.contains("didEndDragging(decelerate)"));
  advance(2);
  EXPECT_TRUE(near(scroll->contentOffset().y, 0, 0.01));
  EXPECT_EQ(delegate->events.last().toStdString(), "didEndDecelerating");

  scroll->setBounces(false);
  drag(Point(200, 100), Point(200, 400), 0.3, 10, false);
  // With bouncing off, the offset is held at 0 throughout the pull.
  EXPECT_TRUE(near(scroll->contentOffset().y, 0, 0.01)) << "no rubber band without bouncing";
  fingers->touchEnded(0, Point(200, 400));
}

TEST_F(ScrollTest, PagingSettlesOnWholePages) {
  // Three pages of 375 points each, with one screen height, so only sideways scrolling is
  // possible.
  scroll->setContentSize(Size(375 * 3, 667));
  scroll->setPagingEnabled(true);
  struct Case {
    const char* name;
    double fromPage;
    double dx;
    double seconds;
    bool hold;
    double page;
  };
  // hold true means the finger rests before lifting, so only the distance decides the page. hold
  // false lifts with speed. For example, -100 is under half of 375 and stays, -250 is over half
  // and moves on, a 60-point flick in 0.05 s moves on, and at page 2 a flick has nowhere further
  // to go.
  const Case cases[] = {
      {"short slow drag stays", 0, -100, 0.3, true, 0},       {"past half way moves on", 0, -250, 0.3, true, 1},
      {"quick short flick moves on", 1, -60, 0.05, false, 2}, {"flick back", 2, 80, 0.05, false, 1},
      {"no page past the last", 2, -300, 0.05, false, 2},
  };
  for (const auto& c : cases) {
    scroll->setContentOffset(Point(375 * c.fromPage, 0));
    delegate->events.clear();
    // The fifth argument is true only for flicks, when the finger lifts at the end of the drag
    // itself.
    drag(Point(300, 300), Point(300 + c.dx, 300), c.seconds, 5, !c.hold);
    if (c.hold) {
      advance(0.3);
      fingers->touchEnded(0, Point(300 + c.dx, 300));
    }
    advance(1);
    EXPECT_TRUE(near(scroll->contentOffset().x, 375 * c.page, 0.01)) << c.name << ": " << scroll->contentOffset().x;
    EXPECT_EQ(delegate->events.last().toStdString(), "didEndDecelerating") << c.name;
  }
}

TEST_F(ScrollTest, AnimatedOffsetMovesOverAThirdOfASecondAndReportsItsEnd) {
  // The animated call reports isScrollingAnimated at once.
  scroll->setContentOffset(Point(0, 600), true);
  EXPECT_TRUE(scroll->isScrollingAnimated());
  advance(0.15);
  // Halfway through, at 0.15 s, the offset is strictly between its start and its end.
  EXPECT_GT(scroll->contentOffset().y, 100);
  EXPECT_LT(scroll->contentOffset().y, 500);
  advance(0.2);
  EXPECT_TRUE(near(scroll->contentOffset().y, 600, 0.01));
  EXPECT_EQ(delegate->events.count("didEndScrollingAnimation"), 1);
  EXPECT_GT(delegate->scrolls, 5) << "every frame of the animation is reported";

  delegate->events.clear();
  // Asking again for the offset the view already has starts no animation, so there are no
  // callbacks.
  scroll->setContentOffset(Point(0, 600), true);
  advance(1);
  EXPECT_TRUE(delegate->events.isEmpty()) << "no animation to the offset it has";
}

TEST_F(ScrollTest, ScrollRectToVisibleMovesAsLittleAsNeeded) {
  struct Case {
    const char* name;
    double startY;
    Rect rect;
    double expectedY;
  };
  // The view moves only as far as needed. A rect below aligns its bottom, so 900 + 100 - 667 =
  // 333. A rect above aligns its top. A rect taller than the view aligns its top. A target past
  // the content is clamped to 1333.
  const Case cases[] = {
      {"already visible", 100, Rect(0, 200, 10, 100), 100},
      {"below", 0, Rect(0, 900, 10, 100), 1000 - 667},
      {"above", 800, Rect(0, 300, 10, 50), 300},
      {"taller than the view aligns its top", 0, Rect(0, 500, 10, 900), 500},
      {"past the end is clamped", 0, Rect(0, 1990, 10, 100), 2000 - 667},
  };
  for (const auto& c : cases) {
    scroll->setContentOffset(Point(0, c.startY));
    scroll->scrollRectToVisible(c.rect, false);
    EXPECT_TRUE(near(scroll->contentOffset().y, c.expectedY, 0.01)) << c.name << ": " << scroll->contentOffset().y;
  }
}

TEST_F(ScrollTest, DraggingTakesTheTouchFromAControlInTheContent) {
  auto control = std::make_shared<Control>(Rect(100, 300, 175, 100));
  scroll->addSubview(control);
  int ups = 0, cancels = 0;
  control->addTarget(TouchUpInside, [&](Control&) { ++ups; });
  control->addTarget(TouchCancel, [&](Control&) { ++cancels; });

  // A tap that does not move reaches the control as TouchUpInside.
  tap(Point(150, 350));
  EXPECT_EQ(ups, 1);

  // A drag that starts on the same control is taken over by the scroll view. The control gets
  // TouchCancel instead of another TouchUpInside and loses its highlight.
  drag(Point(150, 350), Point(150, 150));
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(control->isHighlighted());
}

TEST_F(ScrollTest, SidewaysDragOnATallContentLeavesTheGestureToOthers) {
  int swipes = 0;
  auto swipe = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { ++swipes; });
  swipe->setDirection(SwipeGestureRecognizer::Left);
  scroll->addGestureRecognizer(swipe);

  // The content is only 375 wide, so the scroll view declines a mostly sideways drag. The left
  // swipe recognizer gets it instead and the offset stays at 0.
  drag(Point(300, 300), Point(150, 305), 0.15, 10);
  EXPECT_EQ(swipes, 1);
  EXPECT_TRUE(near(scroll->contentOffset().y, 0, 0.01));
  EXPECT_FALSE(delegate->events.contains("willBeginDragging"));

  // A vertical drag over the same spot scrolls, and the swipe count stays at 1.
  drag(Point(300, 400), Point(300, 200), 0.15, 10);
  EXPECT_EQ(swipes, 1) << "a vertical drag scrolls instead";
  EXPECT_TRUE(delegate->events.contains("willBeginDragging"));
}

TEST_F(ScrollTest, NestedStripScrollsSidewaysWhileTheOuterScrollsUpAndDown) {
  // The strip has four 375-point pages and sits at y 100 to 250 inside the outer view.
  auto strip = std::make_shared<ScrollView>(Rect(0, 100, 375, 150));
  strip->setContentSize(Size(375 * 4, 150));
  strip->setPagingEnabled(true);
  scroll->addSubview(strip);

  // A mostly sideways drag of 200 points, more than half a page, turns the strip one page and
  // leaves the outer view still.
  slowDrag(Point(300, 170), Point(100, 172));
  advance(1);
  EXPECT_TRUE(near(strip->contentOffset().x, 375, 0.01));
  EXPECT_TRUE(near(scroll->contentOffset().y, 0, 0.01));

  // A vertical drag that starts on the strip moves the outer view by 100, and the strip keeps its
  // page.
  slowDrag(Point(200, 200), Point(200, 100));
  advance(1);
  EXPECT_TRUE(near(scroll->contentOffset().y, 100, 0.01));
  EXPECT_TRUE(near(strip->contentOffset().x, 375, 0.01));
}

TEST_F(ScrollTest, IndicatorShowsWhileScrollingAndGoesAfterwards) {
  // dark counts pixels below gray 220, sampling every other pixel row, between pixel columns x0
  // and x1.
  auto dark = [](const QImage& image, int x0, int x1) {
    int count = 0;
    for (int y = 0; y < image.height(); y += 2) {
      for (int x = x0; x < x1; ++x) {
        if (qGray(image.pixel(x, y)) < 220) ++count;
      }
    }
    return count;
  };
  // The finger is kept down so the indicator is still showing when the render is taken.
  drag(Point(200, 500), Point(200, 300), 0.2, 10, false);
  const QImage during = render("scroll_indicator");
  // The vertical bar is 2.5 points wide, 3 points from the right edge (pixels 739 to 744).
  EXPECT_GT(dark(during, 737, 746), 100);
  // The 700 to 730 strip, left of the bar, stays clear. This shows the dark pixels really are the
  // narrow bar and not the content.
  EXPECT_EQ(dark(during, 700, 730), 0);
  advance(0.5);
  fingers->touchEnded(0, Point(200, 300));
  // After the finger lifts and a second passes, the bar has gone.
  advance(1);
  EXPECT_EQ(dark(render(), 737, 746), 0);

  // With the vertical indicator switched off, no bar is drawn even during a drag.
  scroll->setShowsVerticalScrollIndicator(false);
  drag(Point(200, 500), Point(200, 300), 0.2, 10, false);
  EXPECT_EQ(dark(render(), 737, 746), 0);
  fingers->touchEnded(0, Point(200, 300));
}

TEST_F(ScrollTest, DefaultModeTimersWaitWhileTheContentIsDragged) {
  drag(Point(200, 500), Point(200, 300), 0.2, 10, false);
  // The main run loop is in tracking mode while the finger drags, and leaves it as soon as the
  // finger lifts.
  EXPECT_TRUE(RunLoop::main().isTracking());
  fingers->touchEnded(0, Point(200, 300));
  EXPECT_FALSE(RunLoop::main().isTracking());
}

TEST_F(ScrollTest, PulledHeaderRefreshesUntilItIsEnded) {
  int refreshes = 0;
  auto header = std::make_shared<RefreshHeader>([&] { ++refreshes; });
  scroll->setRefreshHeader(header);
  // The header sits just above the content, at -54 with a height of 54.
  EXPECT_EQ(header->frame(), Rect(0, -54, 375, 54));

  // A short pull springs back without refreshing.
  slowDrag(Point(200, 100), Point(200, 160));
  advance(1);
  EXPECT_EQ(refreshes, 0);
  EXPECT_EQ(header->state(), RefreshControl::State::Idle);

  drag(Point(200, 100), Point(200, 500), 0.3, 10, false);
  EXPECT_EQ(header->state(), RefreshControl::State::Pulling);
  EXPECT_EQ(header->stateLabel()->text(), QStringLiteral("松开立即刷新"));
  // Releasing while Pulling calls the block once, straight away, and switches to Refreshing.
  fingers->touchEnded(0, Point(200, 500));
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(header->state(), RefreshControl::State::Refreshing);
  advance(2);
  // While refreshing, the content rests at -54 so the header stays in view.
  EXPECT_TRUE(near(scroll->contentOffset().y, -54, 0.01)) << "the header stays in view while refreshing";

  header->endRefreshing();
  advance(1);
  EXPECT_TRUE(near(scroll->contentOffset().y, 0, 0.01));
  EXPECT_EQ(header->state(), RefreshControl::State::Idle);
  // Ending the refresh springs the content back to 0 and records a last-updated time.
  EXPECT_TRUE(header->lastUpdatedTime().has_value());
}

TEST_F(ScrollTest, FooterLoadsMoreOnceAndRestsInNoMoreDataState) {
  int loads = 0;
  auto footer = std::make_shared<RefreshFooter>([&] { ++loads; });
  scroll->setRefreshFooter(footer);
  // The footer sits at the bottom of the content, y 2000, with a height of 44.
  EXPECT_EQ(footer->frame(), Rect(0, 2000, 375, 44));
  EXPECT_EQ(footer->stateLabel()->text(), QStringLiteral("上拉可以加载更多"));
  // Starting at the bottom limit, so any upward pull goes past the end.
  scroll->setContentOffset(Point(0, 2000 - 667));

  drag(Point(200, 500), Point(200, 300), 0.3, 10, false);
  EXPECT_EQ(footer->state(), RefreshControl::State::Pulling);
  EXPECT_EQ(footer->stateLabel()->text(), QStringLiteral("松开立即加载更多"));
  fingers->touchEnded(0, Point(200, 300));
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(footer->stateLabel()->text(), QStringLiteral("正在加载更多的数据..."));
  advance(2);
  // While loading, the limit grows by the footer's 44 points: 1333 + 44 = 1377.
  EXPECT_TRUE(near(scroll->contentOffset().y, 2000 - 667 + 44, 0.01)) << "the footer stays in view";

  // A new page arrives: the content grows and the footer moves below it.
  scroll->setContentSize(Size(375, 2500));
  footer->endRefreshing();
  // endRefreshing moves the footer to the new bottom of the content, y 2500.
  EXPECT_EQ(footer->frame().y(), 2500);
  advance(1);

  footer->endRefreshingWithNoMoreData();
  EXPECT_EQ(footer->stateLabel()->text(), QStringLiteral("已经全部加载完毕"));
  scroll->setContentOffset(Point(0, 2500 - 667));
  // This drag lifts with speed, but in the no-more-data state no load is requested.
  drag(Point(200, 500), Point(200, 300), 0.3, 10);
  advance(2);
  EXPECT_EQ(loads, 1) << "no more data: pulling asks for nothing";
  footer->resetNoMoreData();
  EXPECT_EQ(footer->state(), RefreshControl::State::Idle);
}

TEST_F(ScrollTest, RefreshSlotsHoldOneControlEachAndEmptyWhenItLeaves) {
  auto first = std::make_shared<RefreshFooter>();
  auto second = std::make_shared<RefreshFooter>();
  scroll->setRefreshFooter(first);
  // Setting a second footer takes the first one out of the view.
  scroll->setRefreshFooter(second);
  EXPECT_EQ(first->superview(), nullptr);
  EXPECT_EQ(scroll->refreshFooter(), second);
  int footers = 0;
  // Exactly one RefreshFooter remains among the subviews.
  for (const auto& v : scroll->subviews()) footers += dynamic_cast<RefreshFooter*>(v.get()) ? 1 : 0;
  EXPECT_EQ(footers, 1);

  // A refreshing footer that is taken away gives its room back.
  second->beginRefreshing();
  advance(1);
  EXPECT_TRUE(near(scroll->maximumContentOffset().y, 2000 - 667 + 44, 0.01));
  // Removing the footer empties the slot and gives those 44 points back at once. The offset then
  // eases back to 1333 within a second.
  second->removeFromSuperview();
  EXPECT_EQ(scroll->refreshFooter(), nullptr);
  EXPECT_TRUE(near(scroll->maximumContentOffset().y, 2000 - 667, 0.01));
  advance(1);
  EXPECT_TRUE(near(scroll->contentOffset().y, 2000 - 667, 0.01));

  auto header = std::make_shared<RefreshHeader>();
  scroll->setRefreshHeader(header);
  // Passing nullptr removes the header from the view as well as emptying the slot.
  scroll->setRefreshHeader(nullptr);
  EXPECT_EQ(header->superview(), nullptr);
  EXPECT_EQ(scroll->refreshHeader(), nullptr);
}

TEST_F(ScrollTest, HeaderFramesFollowHowFarItIsPulledThenPlay) {
  auto header = std::make_shared<RefreshHeader>();
  std::vector<Image> frames;
  for (int i = 0; i < 8; ++i) {
    // Eight plain 20 by 20 images, each a shade from black upwards, serve as the frames for all
    // three states.
    ImageContext context(Size(20, 20), false, 1);
    context.context().fillRect(Rect(0, 0, 20, 20), Color::fromWhite(i / 8.0));
    frames.push_back(context.image());
  }
  header->setImages(frames, RefreshControl::State::Idle);
  header->setImages(frames, RefreshControl::State::Pulling);
  header->setImages(frames, RefreshControl::State::Refreshing);
  // Labels hidden: the picture moves to the middle.
  header->stateLabel()->setHidden(true);
  header->lastUpdatedTimeLabel()->setHidden(true);
  scroll->setRefreshHeader(header);
  header->layoutIfNeeded();
  // With both labels hidden, the picture is centred in the 375-point header at 187.5.
  EXPECT_TRUE(near(header->gifView()->center().x, 375 / 2.0, 0.01));
  EXPECT_FALSE(header->gifView()->isHidden());

  // Pulled 27 of 54 points: frame 4 of 8 shows, still.
  scroll->setContentOffset(Point(0, -27));
  // Pulled to -27, half of the 54-point header, the pulling percent is 0.5. Half of eight frames
  // gives frames[4], shown as a still image.
  EXPECT_TRUE(near(header->pullingPercent(), 0.5, 0.001));
  EXPECT_TRUE(header->gifView()->image().isSameAs(frames[4]));
  EXPECT_FALSE(header->gifView()->isAnimating());

  header->beginRefreshing();
  // beginRefreshing starts the frames playing and brings the content to -54. endRefreshing stops
  // them.
  EXPECT_TRUE(header->gifView()->isAnimating());
  advance(1);
  EXPECT_TRUE(near(scroll->contentOffset().y, -54, 0.01));
  header->endRefreshing();
  EXPECT_FALSE(header->gifView()->isAnimating());
}
