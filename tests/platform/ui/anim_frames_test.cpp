// The animation engine as the one frame clock: springs and the other motions (scrolling, picker
// wheels, rows, the delete button) move on the same frames, and frame links stop when told.
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/RowAnimator.h"
#include "platform/ui/ScrollAnimator.h"
#include "platform/ui/SpringAnimation.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "table_harness.h"
#include "tests/support/VirtualClockTest.h"

using namespace kit;

namespace {

struct Progress {
  double value = 0;
};

class Wheels : public PickerViewDataSource {
public:
  long numberOfComponents(PickerView&) override { return 1; }
  long numberOfRows(PickerView&, long) override { return 20; }
};

class FrameClockTest : public flowtest::VirtualClockTest {
protected:
  void SetUp() override {
    VirtualClockTest::SetUp();
    window = Window::make(Rect(0, 0, 375, 667));
  }
  void TearDown() override {
    AnimationEngine::shared().removeAllAnimations(progress.get());
    window.reset();
    VirtualClockTest::TearDown();
  }

  // A long spring that keeps the engine's frames going; they fall on start + k / 60.
  double startSpring() {
    const std::weak_ptr<Progress> weak = progress;
    auto spring = SpringAnimation::make(AnimatableProperty::scalar(
        QStringLiteral("progress"), [weak] { return weak.lock() ? weak.lock()->value : 0.0; },
        [weak](double v) {
          if (const auto p = weak.lock()) p->value = v;
        },
        0.0001));
    spring->setSpringBounciness(18);
    spring->setSpringSpeed(1);
    spring->setToValue(1.0);
    const double start = now();
    AnimationEngine::shared().addAnimation(progress, QStringLiteral("frames"), spring);
    return start;
  }

  std::shared_ptr<Progress> progress = std::make_shared<Progress>();
  std::shared_ptr<Window> window;
};

}  // namespace

TEST_F(FrameClockTest, EveryMotionMovesOnTheSpringsFramesAndNotBetweenThem) {
  // Each case starts its motion and keeps what it needs alive; the motion shows as layer changes.
  struct Case {
    const char* name;
    std::function<std::shared_ptr<void>(Window&)> start;
  };
  const Case cases[] = {
      {"a timed scroll",
       [](Window& w) {
         auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
         w.addSubview(view);
         auto animator = std::make_shared<ScrollAnimator>();
         animator->animate(Point(0, 0), Point(0, 300), 1.0, ScrollAnimator::Curve::EaseOut,
                           [view](Point p) { view->setFrame(Rect(p.x, p.y, 10, 10)); }, {});
         return std::shared_ptr<void>(std::make_shared<std::pair<decltype(view), decltype(animator)>>(view, animator));
       }},
      {"a scroll deceleration",
       [](Window& w) {
         auto view = std::make_shared<View>(Rect(0, 0, 10, 10));
         w.addSubview(view);
         auto animator = std::make_shared<ScrollAnimator>();
         ScrollAnimator::Limits limits;
         limits.maximum = Point(0, 5000);
         animator->decelerate(Point(0, 0), Point(0, 2000), ScrollAnimator::kNormalRate, limits,
                              [view](Point p) { view->setFrame(Rect(p.x, p.y, 10, 10)); }, {});
         return std::shared_ptr<void>(std::make_shared<std::pair<decltype(view), decltype(animator)>>(view, animator));
       }},
      {"rows moving",
       [](Window& w) {
         auto view = std::make_shared<View>(Rect(0, 0, 100, 44));
         w.addSubview(view);
         auto animator = std::make_shared<RowAnimator>();
         animator->animate(view, Rect(0, 300, 100, 44), 0.5, 1.0);
         return std::shared_ptr<void>(std::make_shared<std::pair<decltype(view), decltype(animator)>>(view, animator));
       }},
      {"a picker wheel turning",
       [](Window& w) {
         auto source = std::make_shared<Wheels>();
         auto picker = std::make_shared<PickerView>(Rect(0, 300, 375, 216));
         picker->setDataSource(source);
         w.addSubview(picker);
         w.layoutIfNeeded();
         picker->selectRow(12, 0, true);
         return std::shared_ptr<void>(std::make_shared<std::pair<decltype(source), decltype(picker)>>(source, picker));
       }},
      {"a delete button sliding in",
       [](Window& w) {
         auto f = std::make_shared<h8test::TableFixture>();
         f->source->sections = {h8test::ListSource::rows(5)};
         f->source->editable = [](const IndexPath&) { return true; };
         w.addSubview(f->table);
         w.layoutIfNeeded();
         EXPECT_TRUE(f->table->showDeleteConfirmation(IndexPath(0, 1), true));
         return std::shared_ptr<void>(f);
       }},
  };
  constexpr double frame = AnimationEngine::FrameInterval;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(AnimationEngine::shared().frameLinkCount(), 0u);
    // The engine's frames start with the spring, one frame from now.
    advance(frame);
    const double t0 = startSpring();
    // Half a frame later: a motion with a timer of its own would step half a frame off.
    advance(frame / 2);
    auto keep = c.start(*window);
    idle();
    const auto before = Layer::changeCount();
    advance(t0 + frame + 0.001 - now());
    EXPECT_GT(Layer::changeCount(), before) << "it moves on the engine's next frame";
    const auto onFrame = Layer::changeCount();
    advance(t0 + 2 * frame - 0.001 - now());
    EXPECT_EQ(Layer::changeCount(), onFrame) << "and not between two frames";
    advance(0.002);
    EXPECT_GT(Layer::changeCount(), onFrame) << "and again on the frame after";
    // Let the engine come to rest before the next case, so its frames start afresh.
    keep.reset();
    for (const auto& v : std::vector<std::shared_ptr<View>>(window->subviews())) v->removeFromSuperview();
    AnimationEngine::shared().removeAllAnimations(progress.get());
  }
}

TEST_F(FrameClockTest, TimedMotionsLandOnTheirEndExactly) {
  // Started half a frame after the frames began, so the end falls between two regular frames.
  startSpring();
  advance(AnimationEngine::FrameInterval / 2);
  auto view = std::make_shared<View>(Rect(0, 0, 100, 44));
  window->addSubview(view);
  RowAnimator rows;
  int done = 0;
  rows.animate(view, Rect(0, 300, 100, 44), 0.5, 0.25, [&](View&) { ++done; });
  advance(0.25);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(view->frame(), Rect(0, 300, 100, 44));
  EXPECT_DOUBLE_EQ(view->alpha(), 0.5);
}

TEST_F(FrameClockTest, FrameLinksRunUntilInvalidatedOrReleased) {
  AnimationEngine& engine = AnimationEngine::shared();
  std::vector<double> a, b;
  auto linkA = engine.addFrameLink([&](double t) { a.push_back(t); });
  auto linkB = engine.addFrameLink([&](double t) { b.push_back(t); });
  EXPECT_EQ(engine.frameLinkCount(), 2u);
  advance(3 * AnimationEngine::FrameInterval + 0.001);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a, b) << "both are called on the same frames";

  linkA->invalidate();
  linkB.reset();
  EXPECT_EQ(engine.frameLinkCount(), 0u);
  advance(3 * AnimationEngine::FrameInterval);
  EXPECT_EQ(a.size(), 3u);
  EXPECT_EQ(b.size(), 3u);
  // With nothing left to move, the engine's frames stop.
  EXPECT_EQ(kit::RunLoop::main().pendingCount(), 0u);
}

TEST_F(FrameClockTest, ALinkEndedByAnEarlierLinkInTheSameFrameIsNotCalled) {
  // The later link's owner goes away during the frame: calling it would reach a dead owner.
  AnimationEngine& engine = AnimationEngine::shared();
  int laterCalls = 0;
  std::shared_ptr<FrameLink> later;
  auto first = engine.addFrameLink([&](double) { later->invalidate(); });
  later = engine.addFrameLink([&](double) { ++laterCalls; });
  advance(2 * AnimationEngine::FrameInterval);
  EXPECT_EQ(laterCalls, 0);

  // A link that ends itself inside its callback is called once.
  int selfCalls = 0;
  first->invalidate();
  std::shared_ptr<FrameLink> self;
  self = engine.addFrameLink([&](double) {
    ++selfCalls;
    self.reset();
  });
  advance(3 * AnimationEngine::FrameInterval);
  EXPECT_EQ(selfCalls, 1);
}
