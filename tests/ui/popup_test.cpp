// The spring confirm popup on its own: the progress spring on the virtual clock, what progress
// does to the card and the popup, re-aiming on dismiss, and the controls' indexes.

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/host/Driver.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "ui/MyPopupView.h"

namespace {

constexpr double kFrame = kit::AnimationEngine::FrameInterval;
constexpr double kTurn = 6.2831853;

class SpringPopupTest : public ::testing::Test {
protected:
  void SetUp() override {
    driver.setRootViewController(std::make_shared<kit::ViewController>());
    // A host that is not the whole window, away from the window's origin.
    host = std::make_shared<kit::View>(kit::Rect(10, 64, 340, 560));
    driver.window().rootViewController()->view()->addSubview(host);
  }

  std::shared_ptr<MyPopupView> show(MyPopupView::OnButtonClicked callback) {
    return MyPopupView::popupInView(host, QStringLiteral("兑换确认"), QStringLiteral("确定兑换吗?\n将扣除50智慧豆"),
                                    QStringLiteral("再想想"), QStringLiteral("兑换"), std::move(callback));
  }
  std::shared_ptr<MyPopupView> showRecording() {
    return show([this](MyPopupView&, int index) { pressed.push_back(index); });
  }
  // The spring under the popup's key (none once it came to rest).
  static std::shared_ptr<kit::DynamicAnimation> spring(const MyPopupView& popup) {
    return kit::AnimationEngine::shared().animationForKey(&popup, MyPopupView::kPopAnimationKey);
  }
  // Moves the clock frame by frame until the spring is at rest, recording the progress.
  std::vector<double> runToRest(const MyPopupView& popup, double limit = 3) {
    std::vector<double> seen;
    for (double t = 0; t < limit && spring(popup); t += kFrame) {
      driver.advance(kFrame);
      seen.push_back(popup.popAnimationProgress());
    }
    return seen;
  }

  kit::testing::Driver driver;
  std::shared_ptr<kit::View> host;
  std::vector<int> pressed;
};

TEST_F(SpringPopupTest, ProgressScalesAndTurnsTheCardAndFadesThePopupUnclamped) {
  struct Case {
    double p;
    double a, b;  // the card's transform is [a b; -b a]: p times a turn of p x 2 pi
    double alpha;
  };
  const Case cases[] = {
      {0.0, 0.0, 0.0, 0.0},
      {0.25, 0.0, 0.25, 0.25},
      {0.5, -0.5, 0.0, 0.5},
      {1.0, 1.0, 0.0, 1.0},
      // The spring's overshoot: larger than full size, turned 18 degrees past a full turn.
      {1.05, 0.998609, 0.324468, 1.0},
      // And its undershoot on the way out: turned back a little, and clear.
      {-0.02, -0.019842, 0.002507, 0.0},
  };
  const auto popup = showRecording();
  ASSERT_TRUE(popup);
  kit::AnimationEngine::shared().removeAllAnimations(popup.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p);
    popup->setPopAnimationProgress(c.p);
    EXPECT_EQ(popup->popAnimationProgress(), c.p);
    const kit::AffineTransform t = popup->confirmView()->transform();
    EXPECT_NEAR(t.a, c.a, 1e-6);
    EXPECT_NEAR(t.b, c.b, 1e-6);
    EXPECT_NEAR(t.c, -c.b, 1e-6);
    EXPECT_NEAR(t.d, c.a, 1e-6);
    EXPECT_NEAR(popup->alpha(), c.alpha, 1e-9);
  }
}

TEST_F(SpringPopupTest, ShowSpringsInPastFullSizeAndComesToRestAtOne) {
  const auto popup = showRecording();
  ASSERT_TRUE(popup);
  // Added at once, clear, over the host's bounds; the spring has not moved yet.
  EXPECT_EQ(popup->superview(), host);
  EXPECT_EQ(popup->frame(), kit::Rect(0, 0, 340, 560));
  EXPECT_EQ(popup->alpha(), 0.0);
  EXPECT_EQ(popup->popAnimationProgress(), 0.0);
  ASSERT_TRUE(spring(*popup));
  EXPECT_EQ(spring(*popup)->property().name(), QStringLiteral("popAnimationProgress"));

  // The progress on the virtual clock: rising, past 1, back to rest at exactly 1.
  struct Sample {
    double at;
    double low, high;
  };
  const Sample table[] = {
      {0.1, 0.25, 0.45}, {0.2, 0.70, 0.85}, {0.3, 0.93, 0.99}, {0.45, 1.005, 1.05}, {0.6, 1.0, 1.02},
  };
  double clock = 0;
  for (const Sample& s : table) {
    SCOPED_TRACE(s.at);
    driver.advance(s.at - clock);
    clock = s.at;
    const double p = popup->popAnimationProgress();
    EXPECT_GT(p, s.low);
    EXPECT_LT(p, s.high);
    // Each frame shows what it delivers: the card's scale and turn, the popup's alpha.
    const kit::AffineTransform t = popup->confirmView()->transform();
    EXPECT_NEAR(t.a, p * std::cos(p * kTurn), 1e-9);
    EXPECT_NEAR(t.b, p * std::sin(p * kTurn), 1e-9);
    EXPECT_NEAR(popup->alpha(), std::min(p, 1.0), 1e-9);
  }
  const std::vector<double> rest = runToRest(*popup);
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(popup->popAnimationProgress(), 1.0);
  EXPECT_FALSE(spring(*popup)) << "the engine drops the spring at rest";
  EXPECT_EQ(popup->confirmView()->transform().a, std::cos(kTurn));
  EXPECT_EQ(popup->alpha(), 1.0);
  EXPECT_EQ(popup->superview(), host);
}

TEST_F(SpringPopupTest, DismissWhileShowingTurnsTheSameSpringBackAndRemovesThePopupAtRest) {
  const auto popup = showRecording();
  bool earlierCompletion = false;
  popup->togglePopAnimation(true, [&] { earlierCompletion = true; });
  driver.advance(6 * kFrame);
  const auto showing = spring(*popup);
  ASSERT_TRUE(showing);
  const double before = popup->popAnimationProgress();
  ASSERT_GT(before, 0.1);
  ASSERT_LT(before, 0.9);

  popup->dismiss();
  EXPECT_EQ(spring(*popup), showing) << "re-aimed, not restarted";
  EXPECT_EQ(popup->popAnimationProgress(), before) << "no jump";
  driver.advance(kFrame);
  EXPECT_GT(popup->popAnimationProgress(), before) << "it carries on its way up for a moment";
  const std::vector<double> down = runToRest(*popup);
  EXPECT_LT(*std::max_element(down.begin(), down.end()), 1.0) << "never reaches full size";
  EXPECT_EQ(popup->popAnimationProgress(), 0.0);
  EXPECT_EQ(popup->superview(), nullptr);
  EXPECT_FALSE(earlierCompletion) << "the dismiss's completion replaced it";
}

TEST_F(SpringPopupTest, DismissWhenShownRunsAFreshSpringDown) {
  const auto popup = showRecording();
  runToRest(*popup);
  ASSERT_EQ(popup->popAnimationProgress(), 1.0);
  popup->dismiss();
  ASSERT_TRUE(spring(*popup));
  driver.advance(kFrame);
  EXPECT_LT(popup->popAnimationProgress(), 1.0);
  EXPECT_EQ(popup->superview(), host) << "it stays until the spring is at rest";
  runToRest(*popup);
  EXPECT_EQ(popup->superview(), nullptr);
  EXPECT_FALSE(driver.isShowing(QStringLiteral("兑换确认")));
}

TEST_F(SpringPopupTest, ControlsAnswerWithTheirIndexAndLeaveThePopupUp) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<kit::Button>(MyPopupView&)> control;
    int index;
  };
  const Case cases[] = {
      {"the close control", [](MyPopupView& p) { return p.closeButton(); }, 0},
      {"the left button", [](MyPopupView& p) { return p.leftButton(); }, 1},
      {"the right button", [](MyPopupView& p) { return p.rightButton(); }, 2},
  };
  const auto popup = showRecording();
  runToRest(*popup);
  EXPECT_EQ(popup->titleLabel()->text(), QStringLiteral("兑换确认"));
  EXPECT_EQ(popup->leftButton()->currentTitle(), QStringLiteral("再想想"));
  EXPECT_EQ(popup->rightButton()->currentTitle(), QStringLiteral("兑换"));
  std::vector<int> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(driver.tap(*c.control(*popup)));
    expected.push_back(c.index);
    EXPECT_EQ(pressed, expected);
    driver.settle();
    EXPECT_EQ(popup->superview(), host) << "only dismiss closes it";
  }
}

TEST_F(SpringPopupTest, WithoutACallbackPressingDoesNothing) {
  const auto popup = show({});
  runToRest(*popup);
  ASSERT_TRUE(driver.tapText(QStringLiteral("再想想")));
  ASSERT_TRUE(driver.tapText(QStringLiteral("×")));
  driver.settle();
  EXPECT_EQ(popup->superview(), host);
  EXPECT_EQ(popup->popAnimationProgress(), 1.0);
}

TEST_F(SpringPopupTest, ControlsStillAnswerWhileThePopupGoes) {
  // As the web view's confirm does: every answer dismisses.
  const auto popup = show([this](MyPopupView& p, int index) {
    pressed.push_back(index);
    p.dismiss();
  });
  runToRest(*popup);
  ASSERT_TRUE(driver.tapText(QStringLiteral("再想想")));
  driver.advance(kFrame);
  ASSERT_EQ(popup->superview(), host);
  ASSERT_TRUE(driver.tapText(QStringLiteral("兑换"))) << "still showing while it springs away";
  EXPECT_EQ(pressed, (std::vector<int>{1, 2}));
  runToRest(*popup);
  EXPECT_EQ(popup->superview(), nullptr);
}

TEST_F(SpringPopupTest, APopupGoneMidSpringTakesItsSpringAlong) {
  auto popup = showRecording();
  driver.advance(3 * kFrame);
  const MyPopupView* address = popup.get();
  popup->removeFromSuperview();
  popup.reset();
  driver.advance(10 * kFrame);
  EXPECT_FALSE(kit::AnimationEngine::shared().animationForKey(address, MyPopupView::kPopAnimationKey));
  EXPECT_TRUE(driver.settle());
}

TEST_F(SpringPopupTest, NoHostViewShowsNothing) {
  EXPECT_EQ(MyPopupView::popupInView(nullptr, QStringLiteral("t"), QStringLiteral("c"), QStringLiteral("l"),
                                     QStringLiteral("r"), {}),
            nullptr);
}

}  // namespace
