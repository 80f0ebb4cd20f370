// The thin progress line: laid by constraints a margin below the host's top, its sweep, the
// margin kept for the next show, hiding by tag (two shows, one hide), the delayed hide.

#include <gtest/gtest.h>
#include <thread>

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/ApplicationNotifications.h"
#include "platform/ui/BasicAnimation.h"
#include "tests/support/VirtualClockTest.h"
#include "ui/LineProgreesFrontView.h"
#include "ui/LineProgressManager.h"

namespace {

class ProgressLineTest : public flowtest::VirtualClockTest {
protected:
  std::shared_ptr<LineProgressManager> manager = std::make_shared<LineProgressManager>();
  std::shared_ptr<kit::View> host = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 480));
  int tagged() const {
    int n = 0;
    for (const auto& v : host->subviews()) n += v->tag() == LineProgressManager::kTag;
    return n;
  }
};

TEST_F(ProgressLineTest, LiesAcrossTheHostAtTheMarginAndSweeps) {
  manager->showProgressUponView(host, 64);
  EXPECT_EQ(tagged(), 0);  // the view work waits for the main queue
  idle();
  ASSERT_EQ(tagged(), 2);
  host->layoutIfNeeded();
  const auto back = manager->backView();
  const auto front = manager->frontView();
  EXPECT_EQ(host->subviews()[0], back);
  EXPECT_EQ(host->subviews()[1], front);
  // 3 high whatever `height` says (2.0), as wide as the host, 64 below its top.
  EXPECT_EQ(back->frame(), kit::Rect(0, 64, 320, 3));
  EXPECT_EQ(front->frame(), kit::Rect(0, 64, 320, 3));
  EXPECT_EQ(back->backgroundColor(), kit::Color::fromWhite(0, 0.4));
  EXPECT_EQ(front->image().name(), QStringLiteral("progressLine"));
  EXPECT_EQ(front->contentMode(), kit::ContentMode::ScaleAspectFit);
  EXPECT_TRUE(manager->isAnimate());

  // The streak's centre runs from -320 to 640 every 1.5 s.
  const auto sweep =
      std::dynamic_pointer_cast<kit::BasicAnimation>(front->layer()->animationForKey(QStringLiteral("animation")));
  ASSERT_TRUE(sweep);
  EXPECT_EQ(sweep->keyPath(), QStringLiteral("position.x"));
  EXPECT_TRUE(sweep->repeatsForever());
  struct Sample {
    double after;
    double x;
  };
  for (const Sample& s : {Sample{0.375, -80}, Sample{0.375, 160}, Sample{0.5, 480}, Sample{0.75, 0}}) {
    advance(s.after);
    EXPECT_NEAR(front->layer()->presentation().position.x, s.x, 1e-6);
  }
  // The host resized: the line follows through its constraints.
  host->setFrame(kit::Rect(0, 0, 375, 480));
  host->layoutIfNeeded();
  EXPECT_EQ(back->frame(), kit::Rect(0, 64, 375, 3));
}

TEST_F(ProgressLineTest, AShowFromTheBackgroundKeepsTheLastMargin) {
  manager->showProgressUponView(host, 64);
  manager->showProFromBackground(host);  // before the first show has run
  idle();
  host->layoutIfNeeded();
  ASSERT_EQ(tagged(), 4);
  EXPECT_EQ(manager->margin(), 64);
  EXPECT_EQ(manager->backView()->frame().y(), 64);
  manager->showProgressUponView(host);
  idle();
  EXPECT_EQ(manager->margin(), 0);
}

TEST_F(ProgressLineTest, OneHideTakesEveryTaggedViewOfTheHost) {
  auto other = std::make_shared<kit::View>();
  other->setTag(LineProgressManager::kTag);
  auto untagged = std::make_shared<kit::View>();
  host->addSubview(other);
  host->addSubview(untagged);
  manager->hidePView();  // before any show: nothing
  idle();
  EXPECT_EQ(host->subviews().size(), 2u);

  manager->showProgressUponView(host, 10);
  manager->showProgressUponView(host, 20);
  idle();
  EXPECT_EQ(tagged(), 5);
  manager->hideProgressView();
  idle();
  EXPECT_TRUE(manager->isAnimate());
  advance(1.9);
  EXPECT_TRUE(manager->isAnimate());
  advance(0.1);
  idle();
  EXPECT_FALSE(manager->isAnimate());
  EXPECT_EQ(host->subviews().size(), 1u);
  EXPECT_EQ(host->subviews()[0], untagged);
}

TEST_F(ProgressLineTest, AHideAskedForOnAWorkerStillTakesTheLineAway) {
  manager->showProgressUponView(host, 10);
  idle();
  ASSERT_TRUE(manager->isAnimate());
  std::thread worker([this] { manager->hideProgressView(); });  // a reply handler's thread
  worker.join();
  advance(1.9);
  idle();
  EXPECT_TRUE(manager->isAnimate());
  advance(0.1);
  idle();
  EXPECT_FALSE(manager->isAnimate()) << "the delay runs on the main loop, not on the worker that has ended";
  EXPECT_EQ(tagged(), 0);
}

// A delayed hide belongs to the line it was asked for: a line shown again before the delay ends
// (the next request's) stays until a hide of its own.
TEST_F(ProgressLineTest, ADelayedHideLeavesALineShownAfterItWasAskedFor) {
  auto other = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 480));
  struct Case {
    const char* name;
    std::shared_ptr<kit::View> next;
    int left;  // tagged views on the first host once the old hide's time has come
  };
  const Case cases[] = {{"again on the same host", host, 4}, {"on another host", other, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager->showProgressUponView(host, 10);
    idle();
    manager->hideProgressView();
    advance(1);
    manager->showProgressUponView(c.next, 20);
    idle();
    ASSERT_EQ(manager->backView()->superview(), c.next);
    advance(1.5);
    idle();
    EXPECT_TRUE(manager->isAnimate()) << "the earlier line's hide took the new line away";
    EXPECT_EQ(tagged(), c.left);
    // Its own hide takes it.
    manager->hideProgressView();
    advance(2);
    idle();
    EXPECT_FALSE(manager->isAnimate());
    manager->hidePView();
    for (const auto& view : {host, other}) {
      for (const auto& subview : std::vector<std::shared_ptr<kit::View>>(view->subviews()))
        subview->removeFromSuperview();
    }
  }
}

TEST_F(ProgressLineTest, TheSweepStartsAgainWhenTheAppBecomesActive) {
  manager->showProgressUponView(host, 0);
  idle();
  const auto front = manager->frontView();
  advance(0.7);
  const auto before = front->layer()->animationForKey(QStringLiteral("animation"));
  kit::NotificationCenter::defaultCenter().post(kit::ApplicationDidBecomeActiveNotification);
  const auto after = front->layer()->animationForKey(QStringLiteral("animation"));
  ASSERT_TRUE(after);
  EXPECT_NE(after, before);
  EXPECT_EQ(front->layer()->animationKeys().size(), 1);
  EXPECT_NEAR(front->layer()->presentation().position.x, -320, 1e-6);
}

TEST(LineProgressManagerShared, IsOneAndHasItsDefaults) {
  LineProgressManager& shared = LineProgressManager::sharedInstance();
  EXPECT_EQ(&shared, &LineProgressManager::sharedInstance());
  EXPECT_EQ(shared.color(), kit::Color::redColor());
  EXPECT_EQ(shared.height(), 2.0);
  ASSERT_EQ(shared.gradientColors().size(), 9u);
  EXPECT_EQ(shared.gradientColors()[0], kit::Color::fromWhite(0, 0));
  EXPECT_EQ(shared.gradientColors()[8], kit::Color::fromRGBA(254 / 255.0, 204 / 255.0, 54 / 255.0));
}

}  // namespace
