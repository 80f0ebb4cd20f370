// Appearance calls through modal presentations, for every presentation style: each screen hears
// will-appear, did-appear, will-disappear and did-disappear in an order that balances (a will is
// closed by its did, or turned back by the opposite will that its own did then closes), and once
// everything has settled the screens that appeared last are exactly those whose views are in the
// window. Screens that react to these calls in pairs (gestures switched off while covered and on
// again) rely on it.
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include "AppearanceLedger.h"
#include "platform/host/Driver.h"
#include "platform/ui/AnimatedTransitioning.h"
#include "platform/ui/InteractiveTransitioning.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TransitionContext.h"
#include "platform/ui/TransitioningDelegate.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

using kit::ModalPresentationStyle;
using kit::ViewController;
using screentest::Counted;
using screentest::Ledger;
using screentest::unbalanced;

namespace {

// A cross-fade over a third of a second, for the custom style.
class Fade : public kit::TransitioningDelegate,
             public kit::AnimatedTransitioning,
             public std::enable_shared_from_this<Fade> {
public:
  std::shared_ptr<kit::AnimatedTransitioning> animationControllerForPresented(
      const std::shared_ptr<ViewController>&, const std::shared_ptr<ViewController>&,
      const std::shared_ptr<ViewController>&) override {
    return shared_from_this();
  }
  std::shared_ptr<kit::AnimatedTransitioning> animationControllerForDismissed(
      const std::shared_ptr<ViewController>&) override {
    return shared_from_this();
  }
  std::shared_ptr<kit::InteractiveTransitioning> interactionControllerForDismissal(
      const std::shared_ptr<kit::AnimatedTransitioning>&) override {
    return drag;
  }
  double transitionDuration(const std::shared_ptr<kit::TransitionContext>&) const override { return 0.3; }
  void animateTransition(const std::shared_ptr<kit::TransitionContext>& context) override {
    using Key = kit::TransitionContext::Key;
    const auto to = context->viewControllerForKey(Key::To);
    const auto toView = context->viewForKey(Key::To);
    const bool presenting = to && to->isBeingPresented();
    std::shared_ptr<kit::View> moving = presenting ? toView : context->viewForKey(Key::From);
    if (presenting) {
      kit::ViewAnimation::performWithoutAnimation([&] {
        toView->setFrame(context->finalFrameForViewController(to.get()));
        toView->setAlpha(0);
      });
      context->containerView()->addSubview(toView);
    }
    kit::ViewAnimation::animate(
        transitionDuration(context), 0, kit::AnimationOptionCurveLinear, [&] { moving->setAlpha(presenting ? 1 : 0); },
        [context](bool) { context->completeTransition(!context->transitionWasCancelled()); });
  }
  // A dismissal by dragging, ended by hand; none unless set.
  std::shared_ptr<kit::InteractiveTransitioning> drag;
};

// Keeps the context of an interactive dismissal for the test to finish or cancel.
class Drag : public kit::InteractiveTransitioning {
public:
  void startInteractiveTransition(const std::shared_ptr<kit::TransitionContext>& c) override { context = c; }
  std::shared_ptr<kit::TransitionContext> context;
};

struct Style {
  const char* name;
  ModalPresentationStyle style;
  bool fade;  // with a transitioning delegate of its own
};

class AppearanceTest : public ::testing::TestWithParam<Style> {
protected:
  void SetUp() override {
    nav = kit::NavigationController::make(home);
    driver.setRootViewController(nav);
    driver.settle();
  }

  std::shared_ptr<Counted> screen(const QString& name) {
    auto s = std::make_shared<Counted>(name, ledger);
    all.push_back(s);
    return s;
  }
  // A screen to present in the style under test.
  std::shared_ptr<Counted> modal(const QString& name) {
    auto s = screen(name);
    s->setModalPresentationStyle(GetParam().style);
    if (GetParam().fade) s->setTransitioningDelegate(fade);
    return s;
  }

  // Everything has settled: no call is left open, and the screens that appeared last are exactly
  // those on screen (in the window).
  void expectBalanced(const char* when) {
    driver.settle();
    const QStringList problems = unbalanced(*ledger, all);
    EXPECT_TRUE(problems.isEmpty()) << when << ":\n" << problems.join(u'\n').toStdString();
  }
  [[nodiscard]] bool coversPresenter() const { return GetParam().style == ModalPresentationStyle::FullScreen; }
  // The calls of the middle of a chain of two presentations dismissed from below: covered by the
  // top one, it comes back into view when that one closes at once, and then goes itself. Each way
  // every will is closed by its did, never only turned back.
  [[nodiscard]] Ledger::Counts presenterInTheMiddle() const {
    return coversPresenter() ? Ledger::Counts{2, 2, 2, 2} : Ledger::Counts{1, 1, 1, 1};
  }

  kit::testing::Driver driver;
  std::shared_ptr<Ledger> ledger = std::make_shared<Ledger>();
  std::shared_ptr<Fade> fade = std::make_shared<Fade>();
  std::vector<std::shared_ptr<Counted>> all;
  std::shared_ptr<Counted> home = screen(QStringLiteral("H"));
  std::shared_ptr<kit::NavigationController> nav;
};

using Counts = Ledger::Counts;

TEST_P(AppearanceTest, PresentingAndDismissingCountsOnePairEachWay) {
  auto sheet = modal(QStringLiteral("P"));
  home->presentViewController(sheet, true);
  expectBalanced("presented");
  EXPECT_EQ(ledger->counts("P"), (Counts{1, 1, 0, 0}));
  // The presenter leaves only when the presented screen covers it.
  EXPECT_EQ(ledger->counts("H"), coversPresenter() ? (Counts{1, 1, 1, 1}) : (Counts{1, 1, 0, 0}));

  sheet->dismissViewController(true);
  expectBalanced("dismissed");
  EXPECT_EQ(ledger->counts("P"), (Counts{1, 1, 1, 1}));
  EXPECT_EQ(ledger->counts("H"), coversPresenter() ? (Counts{2, 2, 1, 1}) : (Counts{1, 1, 0, 0}));
}

TEST_P(AppearanceTest, NestedPresentationsComeDownOneByOne) {
  auto first = modal(QStringLiteral("P"));
  auto second = modal(QStringLiteral("Q"));
  home->presentViewController(first, true);
  driver.settle();
  first->presentViewController(second, true);
  expectBalanced("both up");
  EXPECT_EQ(ledger->counts("Q"), (Counts{1, 1, 0, 0}));
  EXPECT_EQ(ledger->counts("P"), coversPresenter() ? (Counts{1, 1, 1, 1}) : (Counts{1, 1, 0, 0}));

  second->dismissViewController(true);
  expectBalanced("the second down");
  EXPECT_EQ(ledger->counts("Q"), (Counts{1, 1, 1, 1}));
  EXPECT_TRUE(first->isVisible());

  first->dismissViewController(true);
  expectBalanced("both down");
  EXPECT_EQ(ledger->counts("P").didDisappear, ledger->counts("P").didAppear);
  EXPECT_TRUE(home->isVisible());
}

TEST_P(AppearanceTest, DismissingAPresenterTakesDownWhatItPresents) {
  auto first = modal(QStringLiteral("P"));
  auto second = modal(QStringLiteral("Q"));
  home->presentViewController(first, true);
  driver.settle();
  first->presentViewController(second, true);
  driver.settle();

  // From the bottom of the chain: both go.
  nav->dismissViewController(true);
  expectBalanced("the chain dismissed");
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(ledger->counts("Q"), (Counts{1, 1, 1, 1}));
  EXPECT_EQ(ledger->counts("P"), presenterInTheMiddle());
  EXPECT_TRUE(home->isVisible());
}

TEST_P(AppearanceTest, DismissingAPresenterWhileItsOwnPresentationStillRises) {
  auto first = modal(QStringLiteral("P"));
  auto second = modal(QStringLiteral("Q"));
  home->presentViewController(first, true);
  driver.settle();
  first->presentViewController(second, true);
  driver.advance(0.1);
  nav->dismissViewController(true);
  expectBalanced("the chain dismissed while its top rose");
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  EXPECT_EQ(first->presentedViewController(), nullptr);
  EXPECT_EQ(ledger->counts("Q"), (Counts{1, 1, 1, 1}));
  EXPECT_EQ(ledger->counts("P"), presenterInTheMiddle());
  EXPECT_TRUE(home->isVisible());
}

TEST_P(AppearanceTest, ADismissalAskedWhileThePresentationRisesWaitsForIt) {
  auto sheet = modal(QStringLiteral("P"));
  home->presentViewController(sheet, true);
  driver.advance(0.1);
  sheet->dismissViewController(true);
  expectBalanced("presented and dismissed");
  EXPECT_EQ(ledger->counts("P"), (Counts{1, 1, 1, 1}));
  EXPECT_TRUE(home->isVisible());
}

// The presenter's navigation changes while the presented screen comes down over it, as a screen
// that goes back to the first one of its stack when a sign-in over it succeeds: the screen that
// shows afterwards has appeared, and the one that left has disappeared.
TEST_P(AppearanceTest, TheStackBelowChangesWhileThePresentedScreenComesDown) {
  auto inner = screen(QStringLiteral("S"));
  nav->pushViewController(inner, false);
  driver.settle();
  auto sheet = modal(QStringLiteral("P"));
  inner->presentViewController(sheet, true);
  driver.settle();

  sheet->dismissViewController(true);
  driver.advance(0.1);
  nav->popToRootViewController(true);
  expectBalanced("back to the first screen under the dismissal");
  EXPECT_TRUE(home->isVisible());
  EXPECT_FALSE(inner->isVisible());
  // As many calls each way for the one that left, one more towards appearing for the one shown.
  EXPECT_EQ(ledger->counts("H").willAppear, ledger->counts("H").willDisappear + 1);
  EXPECT_EQ(ledger->counts("S").willAppear, ledger->counts("S").willDisappear);
}

// The same while the presented screen goes up: the stack below changes before it is covered.
TEST_P(AppearanceTest, TheStackBelowChangesWhileAScreenIsPresentedOverIt) {
  auto inner = screen(QStringLiteral("S"));
  nav->pushViewController(inner, false);
  driver.settle();
  auto sheet = modal(QStringLiteral("P"));
  inner->presentViewController(sheet, true);
  driver.advance(0.1);
  nav->popToRootViewController(false);
  expectBalanced("back to the first screen under the presentation");
  EXPECT_FALSE(inner->isVisible());
  sheet->dismissViewController(true);
  expectBalanced("dismissed");
  EXPECT_TRUE(home->isVisible());
}

// A screen pushed without animation while the one presented over the stack is up.
TEST_P(AppearanceTest, AScreenPushedUnderThePresentedOneAppearsWhenItComesDown) {
  auto sheet = modal(QStringLiteral("P"));
  home->presentViewController(sheet, true);
  driver.settle();
  auto inner = screen(QStringLiteral("S"));
  nav->pushViewController(inner, true);
  expectBalanced("pushed under it");
  sheet->dismissViewController(true);
  expectBalanced("dismissed");
  EXPECT_TRUE(inner->isVisible());
  EXPECT_FALSE(home->isVisible());
}

TEST_P(AppearanceTest, ADismissalDraggedPartWayAndLetGoTurnsBack) {
  auto sheet = modal(QStringLiteral("P"));
  sheet->setTransitioningDelegate(fade);
  home->presentViewController(sheet, true);
  driver.settle();
  auto drag = std::make_shared<Drag>();
  fade->drag = drag;

  sheet->dismissViewController(true);
  ASSERT_TRUE(drag->context);
  drag->context->cancelInteractiveTransition();
  drag->context->completeTransition(false);
  expectBalanced("turned back");
  EXPECT_TRUE(sheet->isVisible());
  EXPECT_EQ(nav->presentedViewController(), sheet);

  drag->context.reset();
  sheet->dismissViewController(true);
  ASSERT_TRUE(drag->context);
  drag->context->finishInteractiveTransition();
  drag->context->completeTransition(true);
  expectBalanced("dragged away");
  EXPECT_TRUE(home->isVisible());
  EXPECT_EQ(nav->presentedViewController(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Styles, AppearanceTest,
                         ::testing::Values(Style{"full_screen", ModalPresentationStyle::FullScreen, false},
                                           Style{"over_full_screen", ModalPresentationStyle::OverFullScreen, false},
                                           Style{"custom", ModalPresentationStyle::Custom, true}),
                         [](const ::testing::TestParamInfo<Style>& info) { return std::string(info.param.name); });

}  // namespace
