// The alert card controller (its card for a detail text, replacing the card, the OK button,
// presenting only through a delegate screen in a navigation controller) and the transitions: the
// pop animator on a navigation controller and the modal scale-and-tilt presentation with its drag
// to dismiss, on the virtual clock.

#include <gtest/gtest.h>
#include <numbers>

#include "platform/graphics/TextMeasure.h"
#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TransitionContext.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/VirtualClockTest.h"
#include "ui/CustomAlertController.h"
#include "ui/GeneralPopAnimator.h"
#include "ui/LHCustomModalTransition.h"

namespace {

// A screen that supplies a plain fade for what it presents (the alert card asks its presenter).
class FadingScreen : public kit::ViewController, public kit::TransitioningDelegate {};

// The root is a navigation controller holding a FadingScreen, the setup the card needs before it
// will present itself. navigation is built from screen, which is safe only because screen is
// declared first, and members initialise in declaration order.
class AlertCardTest : public flowtest::VirtualClockTest {
protected:
  kit::testing::Driver driver{kit::Size(320, 568)};
  std::shared_ptr<FadingScreen> screen = std::make_shared<FadingScreen>();
  std::shared_ptr<kit::NavigationController> navigation = std::make_shared<kit::NavigationController>(screen);
  void SetUp() override {
    flowtest::VirtualClockTest::SetUp();
    driver.setRootViewController(navigation);
  }
};

// One card object is shown for a one-line and for a multi-line detail. Its height follows the
// detail wrapped at 200 points in the 16-point system font.
TEST_F(AlertCardTest, TheCardIsOneHundredTwentyTallerThanTheWrappedDetail) {
  struct Case {
    QString detail;
  };
  const Case cases[] = {
      {QStringLiteral("一行")},
      {QStringLiteral("您的流量包将于本月底到期，到期后未用完的流量将清零，请及时使用。如需继续使用请再次订购。")}};
  auto card = std::make_shared<CustomAlertController>();
  for (const Case& c : cases) {
    card->showWithTitle(QStringLiteral("温馨提示"), c.detail, screen);
    driver.settle();
    ASSERT_EQ(driver.presentedViewController(), card);
    // The expected height is measured the same way the card is sized; the 0.5 tolerance covers
    // rounding.
    const double fitted = kit::text::sizeWithFont(c.detail, kit::Font::systemFont(16), kit::Size(200, 10000)).height;
    EXPECT_NEAR(card->detailHeight(), fitted, 0.5);
    card->view()->layoutIfNeeded();
    // The 120 extra points hold the 8+44 title strip above the detail at y 60 and the 44-point
    // button at the bottom. For a 20-point detail the card is 140 tall and the button starts at y
    // 96.
    EXPECT_DOUBLE_EQ(card->backView()->frame().height(), card->detailHeight() + 120);
    EXPECT_DOUBLE_EQ(card->backView()->frame().width(), 320);
    EXPECT_DOUBLE_EQ(card->backView()->center().y, card->view()->bounds().center().y);
    EXPECT_DOUBLE_EQ(card->detailLabel()->frame().width(), 200);
    EXPECT_EQ(card->detailLabel()->frame().origin, kit::Point(8, 60));
    EXPECT_EQ(card->titleLabel()->frame(), kit::Rect(0, 8, 320, 44));
    EXPECT_EQ(card->okButton()->frame(), kit::Rect(0, card->backView()->frame().height() - 44, 320, 44));
    // Only one card at a time on the controller's view.
    EXPECT_EQ(card->view()->subviews().size(), 1u);
    EXPECT_TRUE(driver.isShowing(QStringLiteral("温馨提示")));
    // "确定" dismisses it, animated.
    ASSERT_TRUE(driver.tapText(QStringLiteral("确定")));
    // The tap only starts the animated dismissal; the card stays presented until settle() lets the
    // animation finish.
    EXPECT_EQ(driver.presentedViewController(), card);
    driver.settle();
    EXPECT_FALSE(driver.presentedViewController());
  }
}

// A plain controller that is not a transitioning delegate presents nothing, and neither does a
// FadingScreen outside any navigation controller. Either way, the card's presentation style is
// already Custom.
TEST_F(AlertCardTest, NothingIsPresentedWithoutADelegateScreenInANavigationController) {
  auto card = std::make_shared<CustomAlertController>();
  auto plain = std::make_shared<kit::ViewController>();
  navigation->pushViewController(plain, false);
  card->showWithTitle(QStringLiteral("标题"), QStringLiteral("内容"), plain);
  driver.settle();
  EXPECT_FALSE(driver.presentedViewController());
  auto loose = std::make_shared<FadingScreen>();
  card->showWithTitle(QStringLiteral("标题"), QStringLiteral("内容"), loose);
  driver.settle();
  EXPECT_FALSE(driver.presentedViewController());
  EXPECT_EQ(card->modalPresentationStyle(), kit::ModalPresentationStyle::Custom);
}

class PopDelegate : public kit::NavigationControllerDelegate {
public:
  std::shared_ptr<kit::AnimatedTransitioning> animationControllerForOperation(
      kit::NavigationController&, Operation operation, const std::shared_ptr<kit::ViewController>&,
      const std::shared_ptr<kit::ViewController>&) override {
    // Only pops get the custom animator; returning null for pushes leaves them to the default
    // transition.
    return operation == Operation::Pop ? std::make_shared<GeneralPopAnimator>() : nullptr;
  }
};

TEST_F(AlertCardTest, PopAnimatorSlidesTheOldScreenOffToTheRightOverTheNewOne) {
  auto delegate = std::make_shared<PopDelegate>();
  navigation->setDelegate(delegate);
  auto second = std::make_shared<kit::ViewController>();
  navigation->pushViewController(second, false);
  driver.settle();
  const auto secondView = second->view();
  const kit::Rect start = secondView->frame();
  navigation->popViewController(true);
  // 0.01 s into the pop, the view models already hold their end values, while the presentation
  // layers show where the animation is.
  driver.advance(0.01);
  // The new screen comes from half a width to the left, under the old one, which has a shadow.
  EXPECT_EQ(screen->view()->frame(), start);  // the model takes the end value at once
  // The new screen starts half a width to the left: -160 for this 320-point driver, which is well
  // below -100.
  EXPECT_LT(screen->view()->layer()->presentation().frame().x(), -100);
  EXPECT_TRUE(secondView->layer()->shadowColor().has_value());
  const auto& container = secondView->superview()->subviews();
  const auto under = std::find(container.begin(), container.end(), screen->view());
  const auto over = std::find(container.begin(), container.end(), secondView);
  EXPECT_LT(under, over);
  // The old screen's model frame is already at its end position, one full width to the right.
  EXPECT_DOUBLE_EQ(secondView->frame().x(), start.width());
  driver.advance(0.3);
  driver.settle();
  EXPECT_EQ(navigation->topViewController(), screen);
  // The shadow exists only during the pop and is cleared when the transition completes.
  EXPECT_FALSE(secondView->layer()->shadowColor().has_value());
  // The duration is fixed and does not need a transition context.
  EXPECT_EQ(GeneralPopAnimator().transitionDuration(nullptr), 0.3);
}

TEST(ModalTransition, BehindTransformsAndTheScaleAdjustment) {
  struct Case {
    double scale;
    double kept;
  };
  // Each scale is kept as set, except 0.95, which reads back as 1.0. Both columns of the first
  // case are the float 0.85 widened to double, so the comparison is exact.
  const Case cases[] = {{double(0.85f), double(0.85f)}, {0.95, 1.0}, {0.9, 0.9}, {0.5, 0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    auto transition = LHCustomModalTransition::initWithModalViewController(std::make_shared<kit::ViewController>());
    transition->setBehindViewScale(c.scale);
    const Transform3D first = transition->firstTransform();
    EXPECT_DOUBLE_EQ(transition->behindViewScale(), c.kept);
    // The first transform scales by kept + 0.1; for kept 0.9 that gives 1.0.
    const double s = c.kept + 0.1;
    const double cosine = std::cos(0.2617993877991494);
    const double sine = std::sin(0.2617993877991494);
    EXPECT_DOUBLE_EQ(first.m[0][0], s);
    // The y row carries the scale times the tilt's cosine; the m[1][2] term is the bare sine,
    // because the scale applies only to x and y.
    EXPECT_NEAR(first.m[1][1], s * cosine, 1e-12);
    EXPECT_NEAR(first.m[1][2], sine, 1e-12);  // the tilt comes before the scale, which keeps z
    // The perspective -1/900 turned with the tilt; the second transform takes it over as it is.
    EXPECT_NEAR(first.m34(), -cosine / 900, 1e-15);
    const Transform3D second = transition->secondTransform();
    EXPECT_DOUBLE_EQ(second.m34(), first.m34());
    EXPECT_DOUBLE_EQ(second.m[0][0], c.kept);
    EXPECT_DOUBLE_EQ(second.m[1][1], c.kept);
    // The second transform scales uniformly by the kept value and shifts up by 20 points.
    EXPECT_DOUBLE_EQ(second.m[3][1], -20);
    // Shown flat: the tilted screen is narrower than it is wide scaled, and shorter still.
    const auto flat = first.toAffine(kit::Size(375, 667));
    // Flattened at 375x667, the tilt shortens the vertical scale d below the horizontal scale a.
    EXPECT_LT(flat.d, flat.a);
  }
  // The defaults hold even with a null modal controller; dragging starts switched off.
  auto transition = LHCustomModalTransition::initWithModalViewController(nullptr);
  EXPECT_EQ(transition->transitionStyle(), LHCustomModalTransition::ScaleAndRotate);
  EXPECT_DOUBLE_EQ(transition->duration(), 0.6000000238418579);
  EXPECT_DOUBLE_EQ(transition->behindViewScale(), 0.8500000238418579);
  EXPECT_DOUBLE_EQ(transition->behindViewAlpha(), 0.800000011920929);
  EXPECT_FALSE(transition->isDragable());
}

// transition is built from modal, which is declared before it. SetUp makes the modal use it as its
// Custom transitioning delegate, and present() gives 1 s of virtual time before settling.
class ModalTransitionTest : public flowtest::VirtualClockTest {
protected:
  kit::testing::Driver driver;
  std::shared_ptr<kit::ViewController> behind = std::make_shared<kit::ViewController>();
  std::shared_ptr<kit::ViewController> modal = std::make_shared<kit::ViewController>();
  std::shared_ptr<LHCustomModalTransition> transition = LHCustomModalTransition::initWithModalViewController(modal);

  void SetUp() override {
    flowtest::VirtualClockTest::SetUp();
    driver.setRootViewController(behind);
    modal->view()->setBackgroundColor(kit::Color::whiteColor());
    modal->setModalPresentationStyle(kit::ModalPresentationStyle::Custom);
    modal->setTransitioningDelegate(transition);
  }
  void present() {
    behind->presentViewController(modal, true);
    driver.advance(1.0);
    driver.settle();
  }
};

// In the table, scaleX 0 stands for the rotate style, which gets only inequality checks because
// its flattened transform has no single scale.
TEST_F(ModalTransitionTest, BothStylesShrinkAndDimTheScreenBehindAndUndoItOnDismissal) {
  struct Case {
    unsigned style;
    double scaleX;
  };
  const Case cases[] = {{LHCustomModalTransition::Scale, double(0.85f)}, {LHCustomModalTransition::ScaleAndRotate, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    transition->setTransitionStyle(c.style);
    behind->presentViewController(modal, true);
    // isDismiss is already false when presentation starts and becomes true as soon as dismissal is
    // requested, before any animation time passes.
    EXPECT_FALSE(transition->isDismiss());
    driver.advance(0.3);
    // 0.3 s in, the modal view's presentation layer is still below y 0, moving up into place.
    EXPECT_GT(modal->view()->layer()->presentation().frame().y(), 0);  // still rising
    driver.advance(1.0);
    driver.settle();
    EXPECT_EQ(driver.presentedViewController(), modal);
    EXPECT_EQ(modal->view()->frame(), kit::Rect(0, 0, 375, 667));
    EXPECT_DOUBLE_EQ(behind->view()->alpha(), double(0.8f));
    // Drawing lays the window out: the shrunk screen keeps its size all the same.
    (void)driver.render(1);
    // The shrink lives in the transform, so the bounds keep the full 375x667 even after render()
    // lays the window out.
    EXPECT_EQ(behind->view()->bounds().size, kit::Size(375, 667));
    const auto parts = behind->view()->transform().decompose();
    if (c.scaleX > 0) {
      EXPECT_NEAR(parts.scaleX, c.scaleX, 1e-9);
      EXPECT_NEAR(parts.scaleY, c.scaleX, 1e-9);
    } else {
      EXPECT_LT(parts.scaleX, 1);
      EXPECT_LT(parts.translateY, 0);  // raised
    }
    modal->dismissViewController(true);
    EXPECT_TRUE(transition->isDismiss());
    driver.advance(1.0);
    driver.settle();
    EXPECT_FALSE(driver.presentedViewController());
    // Dismissal restores both the identity transform and full alpha on the screen behind.
    EXPECT_EQ(behind->view()->transform(), kit::AffineTransform::identity());
    EXPECT_DOUBLE_EQ(behind->view()->alpha(), 1);
  }
}

// The threshold is a fifth of 667, about 133 points. The first swipe of 100 falls short and
// springs back within the next 0.5 s; the second, of 220, dismisses.
TEST_F(ModalTransitionTest, ALongEnoughDragDismissesAndAShortOneSpringsBack) {
  transition->setDragable(true);
  ASSERT_TRUE(transition->dragGesture());
  present();
  // A fifth of the screen is 133 points: 100 springs back.
  driver.swipe(kit::Point(180, 200), kit::Point(180, 300), 0.3, 10);
  // Once the finger lifts, the transition no longer reports itself interactive.
  EXPECT_FALSE(transition->isInteractive());
  EXPECT_FALSE(transition->isDragEnough());
  driver.advance(0.2);
  EXPECT_EQ(driver.presentedViewController(), modal);
  driver.advance(0.3);
  driver.settle();
  EXPECT_EQ(driver.presentedViewController(), modal);
  EXPECT_EQ(modal->view()->frame(), kit::Rect(0, 0, 375, 667));
  EXPECT_DOUBLE_EQ(behind->view()->alpha(), double(0.8f));

  driver.swipe(kit::Point(180, 200), kit::Point(180, 420), 0.3, 10);
  EXPECT_TRUE(transition->isDragEnough());
  driver.advance(1.0);
  driver.settle();
  EXPECT_FALSE(driver.presentedViewController());
  EXPECT_EQ(behind->view()->transform(), kit::AffineTransform::identity());
  EXPECT_FALSE(transition->modalVC());  // let go after a finished dismissal
}

// Touches are fed by hand in 60-point steps 16 ms apart, going far past the screen's height.
TEST_F(ModalTransitionTest, ProgressFollowsTheDragAndStopsAtOne) {
  transition->setDragable(true);
  present();
  kit::Window& window = driver.window();
  window.touchBegan(1, kit::Point(180, 10));
  for (double y = 30; y <= 1500; y += 60) {
    driver.advance(0.016);
    window.touchMoved(1, kit::Point(180, y));
  }
  EXPECT_TRUE(transition->isInteractive());
  EXPECT_TRUE(transition->isDragEnough());
  // Past the screen's height the modal screen stands a whole height down.
  EXPECT_DOUBLE_EQ(modal->view()->frame().y(), 667);
  EXPECT_DOUBLE_EQ(behind->view()->alpha(), 1.0);
  window.touchEnded(1, kit::Point(180, 1500));
  driver.advance(1.0);
  driver.settle();
  EXPECT_FALSE(driver.presentedViewController());
}

// The drag goes 60 points down and then to 100 above its start. The modal stays presented with its
// frame restored, and a later plain dismissal still completes, so the interrupted dismissal has
// ended.
TEST_F(ModalTransitionTest, AnUpwardDragThatEndsStillEndsTheDismissal) {
  transition->setDragable(true);
  present();
  kit::Window& window = driver.window();
  window.touchBegan(1, kit::Point(180, 300));
  driver.advance(0.016);
  window.touchMoved(1, kit::Point(180, 360));
  driver.advance(0.016);
  window.touchMoved(1, kit::Point(180, 200));
  driver.advance(0.016);
  window.touchEnded(1, kit::Point(180, 200));
  driver.advance(1.0);
  driver.settle();
  EXPECT_EQ(driver.presentedViewController(), modal);
  EXPECT_EQ(modal->view()->frame(), kit::Rect(0, 0, 375, 667));
  // The next dismissal runs normally.
  modal->dismissViewController(true);
  driver.advance(1.0);
  driver.settle();
  EXPECT_FALSE(driver.presentedViewController());
}

// Without dragging, no recogniser exists, so a 300-point swipe dismisses nothing.
TEST_F(ModalTransitionTest, WithoutDragableTheDismissalIsNeverInteractive) {
  present();
  EXPECT_FALSE(transition->dragGesture());
  driver.swipe(kit::Point(180, 200), kit::Point(180, 500), 0.3, 10);
  driver.settle();
  EXPECT_EQ(driver.presentedViewController(), modal) << "no recogniser, no drag";

  // Dragging switched on and off again: the recogniser made before stays and still reports the
  // drag, but the dismissal it starts is a plain one that runs to its end.
  transition->setDragable(true);
  const auto gesture = transition->dragGesture();
  ASSERT_TRUE(gesture);
  transition->setDragable(false);
  EXPECT_EQ(transition->dragGesture(), gesture);
  kit::Window& window = driver.window();
  window.touchBegan(1, kit::Point(180, 200));
  for (double y = 210; y <= 260; y += 10) {
    driver.advance(0.016);
    window.touchMoved(1, kit::Point(180, y));
  }
  EXPECT_TRUE(transition->isInteractive()) << "the drag is reported";
  EXPECT_FALSE(transition->isDragEnough());
  // With dragging off, no interaction controller is supplied, so the dismissal that the drag
  // starts is not interactive.
  EXPECT_FALSE(transition->interactionControllerForDismissal(transition));
  // A short drag would spring back were the dismissal interactive; this one leaves.
  window.touchEnded(1, kit::Point(180, 260));
  driver.advance(1.0);
  driver.settle();
  EXPECT_FALSE(driver.presentedViewController());
  // The plain dismissal still undoes the transform and the dimming on the screen behind.
  EXPECT_EQ(behind->view()->transform(), kit::AffineTransform::identity());
  EXPECT_DOUBLE_EQ(behind->view()->alpha(), 1);
}

}  // namespace
