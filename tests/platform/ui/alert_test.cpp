/*
 * Drives alerts and action sheets through a test driver that renders the window, steps a virtual
 * clock and taps by visible text. The tests check the index each button reports, when the clicked
 * and dismiss handlers fire relative to the fade and slide timings, where the card and sheet sit,
 * and that both stay above presented screens, overlays and the keyboard. Each fixture test gets a
 * fresh driver whose root is an empty view controller. Handlers are attached before `show`, and
 * time is then stepped with `advance` or run to rest with `settle`.
 */
#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "UiTestSupport.h"
#include "platform/host/Driver.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using kit::ActionSheet;
using kit::AlertView;

namespace {

class AlertTest : public ::testing::Test {
protected:
  kit::testing::Driver driver;
  // Gives each test a window with an empty root view controller, whose view the tests later add
  // buttons and text fields to.
  void SetUp() override { driver.setRootViewController(std::make_shared<kit::ViewController>()); }
};

TEST_F(AlertTest, ButtonsReportTheirIndex) {
  // Indexes put the cancel button first when one is given, then the others in order. With a cancel
  // button and two others, the second other reports 2; with no cancel button, the first other
  // reports 0.
  struct Case {
    std::optional<QString> cancel;
    std::vector<QString> others;
    QString tapped;
    long index;
  };
  const Case cases[] = {
      {std::nullopt, {"确定", "取消"}, "确定", 0},
      {std::nullopt, {"确定", "取消"}, "取消", 1},
      {QString("取消"), {"确定"}, "取消", 0},
      {QString("取消"), {"确定"}, "确定", 1},
      {QString("取消"), {"照相", "从相册中选取"}, "从相册中选取", 2},
      {std::nullopt, {"好"}, "好", 0},
  };
  for (const Case& c : cases) {
    auto alert = AlertView::make("温馨提示", "是否要更换二维码图片?", c.cancel, c.others);
    std::vector<long> clicked, dismissed;
    alert->setClickedHandler([&](AlertView&, long i) { clicked.push_back(i); });
    alert->setDismissHandler([&](AlertView&, long i) { dismissed.push_back(i); });
    alert->show();
    driver.idle();
    EXPECT_TRUE(driver.isShowing("温馨提示"));
    EXPECT_TRUE(driver.isShowing("是否要更换二维码图片?"));
    // While it pops in, its buttons take no taps (and nothing behind it does).
    EXPECT_FALSE(driver.tapText(c.tapped));
    EXPECT_TRUE(clicked.empty());
    // One FadeDuration completes the fade-in; only after it do taps reach the buttons.
    driver.advance(AlertView::FadeDuration);
    ASSERT_TRUE(driver.tapText(c.tapped)) << c.tapped.toStdString();
    // The clicked handler fires at the tap itself, with the same index the dismiss handler gets
    // later.
    EXPECT_EQ(clicked, std::vector<long>{c.index}) << c.tapped.toStdString();
    EXPECT_TRUE(dismissed.empty()) << "the alert is still fading";
    // A second FadeDuration completes the fade-out; only then is the dismissal reported and the
    // alert taken out of its superview.
    driver.advance(AlertView::FadeDuration);
    EXPECT_EQ(dismissed, std::vector<long>{c.index});
    EXPECT_FALSE(driver.isShowing("温馨提示"));
    EXPECT_EQ(alert->superview(), nullptr);
    // cancelButtonIndex is 0 whenever a cancel title was given and -1 otherwise.
    EXPECT_EQ(alert->cancelButtonIndex(), c.cancel ? 0 : -1);
  }
}

// A full-screen button under the alert counts taps. A tap at a corner, outside the card, must be
// taken by the alert's dimmed background and never reach the button.
TEST_F(AlertTest, AlertCoversTheScreenAndTakesTheTouches) {
  int behind = 0;
  auto button = std::make_shared<kit::Button>(kit::Rect(0, 0, 375, 667));
  button->addTarget(kit::TouchUpInside, [&](kit::Control&) { ++behind; });
  driver.window().rootViewController()->view()->addSubview(button);
  auto alert = AlertView::make("", "只有消息", QString("好"));
  alert->show();
  driver.settle();
  driver.tapAt({20, 20});
  EXPECT_EQ(behind, 0);
  EXPECT_TRUE(alert->isVisible());
  EXPECT_FALSE(driver.isShowing("")) << "no empty title line";
  // The card sits in the middle, over a dimmed screen.
  const QImage image = driver.render(1);
  EXPECT_GT(uitest::pixel(image, 187, 333).red(), 240);
  EXPECT_LT(uitest::pixel(image, 20, 20).red(), 200);
  const kit::Rect card = driver.visibleRect(*alert->card());
  // Centred on the 375 by 667 window: midpoints 187.5 and 333.5, within half a point.
  EXPECT_NEAR(card.midX(), 187.5, 0.5);
  EXPECT_NEAR(card.midY(), 333.5, 0.5);
  EXPECT_EQ(card.width(), AlertView::CardWidth);
}

// The second alert shown goes on top. The first takes taps again only after the second is gone, so
// the handlers hear "second 0" and then "first 0".
TEST_F(AlertTest, ASecondAlertStacksOnTopAndTheFirstShowsAgainAfter) {
  auto first = AlertView::make("一", "", std::nullopt, {"甲"});
  auto second = AlertView::make("二", "", std::nullopt, {"乙"});
  QStringList heard;
  first->setClickedHandler([&](AlertView&, long i) { heard << QString("first %1").arg(i); });
  second->setClickedHandler([&](AlertView&, long i) { heard << QString("second %1").arg(i); });
  first->show();
  second->show();
  driver.settle();
  EXPECT_FALSE(driver.tapText("甲")) << "covered by the second";
  ASSERT_TRUE(driver.tapText("乙"));
  // Runs out the second alert's fade-out so the first is uncovered.
  driver.settle();
  ASSERT_TRUE(driver.tapText("甲"));
  EXPECT_EQ(heard, (QStringList{"second 0", "first 0"}));
}

// An alert taken away while it fades out (its screen goes) is freed: the fade does not keep it.
TEST_F(AlertTest, AnAlertTakenAwayDuringItsFadeIsFreed) {
  // Observes whether anything still holds the alert once the block's shared pointer has gone.
  std::weak_ptr<AlertView> weak;
  {
    auto alert = AlertView::make("温馨提示", "m", std::nullopt, {"好"});
    weak = alert;
    alert->show();
    driver.settle();
    ASSERT_TRUE(driver.tapText("好"));
    // Half a FadeDuration after the tap, the fade-out is midway and the alert still has a
    // superview.
    driver.advance(AlertView::FadeDuration / 2);
    ASSERT_TRUE(alert->superview()) << "still fading";
    alert->removeFromSuperview();
  }
  EXPECT_TRUE(weak.expired());
}

// A dismissal called from code, without animation, reaches only the dismiss handler; the clicked
// handler keeps its -5.
TEST_F(AlertTest, DismissingInCodeTellsOnlyTheDismissal) {
  auto alert = AlertView::make("t", "m", QString("取消"), {"确定"});
  long clicked = -5, dismissed = -5;
  alert->setClickedHandler([&](AlertView&, long i) { clicked = i; });
  alert->setDismissHandler([&](AlertView&, long i) { dismissed = i; });
  alert->show();
  alert->dismissWithClickedButtonIndex(1, false);
  EXPECT_EQ(clicked, -5);
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(alert->isVisible());
  // Buttons can still be added after dismissal. With the cancel button at 0 and one other at 1,
  // the new one is 2. An index past the end gives an empty title.
  EXPECT_EQ(alert->addButtonWithTitle("再来"), 2);
  EXPECT_EQ(alert->buttonTitleAtIndex(2), "再来");
  EXPECT_EQ(alert->buttonTitleAtIndex(9), "");
}

// Sheet indexes: destructive first, then the others, then cancel last. Here that is 0 destructive,
// 1 and 2 for the others, and 3 for cancel. An added button takes slot 3 and pushes cancel to 4.
TEST_F(AlertTest, ActionSheetIndexesDestructiveFirstCancelLast) {
  auto sheet = ActionSheet::make("", QString("取消"), QString("删除"), {"照相", "从相册中选取"});
  EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
  EXPECT_EQ(sheet->cancelButtonIndex(), 3);
  EXPECT_EQ(sheet->buttonTitleAtIndex(1), "照相");
  EXPECT_EQ(sheet->addButtonWithTitle("更多"), 3);
  EXPECT_EQ(sheet->cancelButtonIndex(), 4);
  EXPECT_EQ(sheet->buttonTitleAtIndex(4), "取消");

  std::vector<long> clicked, dismissed;
  sheet->setClickedHandler([&](ActionSheet&, long i) { clicked.push_back(i); });
  sheet->setDismissHandler([&](ActionSheet&, long i) { dismissed.push_back(i); });
  sheet->setTag(10);
  sheet->showInView(driver.window().rootViewController()->view());
  // One SlideDuration brings the sheet fully up.
  driver.advance(ActionSheet::SlideDuration);
  EXPECT_TRUE(driver.isShowing("从相册中选取"));
  // The sheet rests at the bottom of the screen.
  EXPECT_NEAR(driver.visibleRect(*sheet->buttonAtIndex(sheet->cancelButtonIndex())).maxY(), 667 - 8, 0.5);
  ASSERT_TRUE(driver.tapText("从相册中选取"));
  // The tapped title is the second of the others, so it is index 2 with the destructive button at
  // 0. Clicked fires at the tap; dismissed fires only after the slide-out.
  EXPECT_EQ(clicked, std::vector<long>{2});
  driver.advance(ActionSheet::SlideDuration);
  EXPECT_EQ(dismissed, std::vector<long>{2});
  EXPECT_FALSE(driver.isShowing("从相册中选取"));
}

// showInView(nullptr) still shows the sheet. A tap above it at y 100 counts as the cancel button,
// which is index 2 after two others.
TEST_F(AlertTest, TappingOutsideTheSheetCancels) {
  auto sheet = ActionSheet::make("选择图片", QString("取消"), std::nullopt, {"拍照", "相册"});
  long clicked = -5;
  sheet->setClickedHandler([&](ActionSheet&, long i) { clicked = i; });
  sheet->showInView(nullptr);
  driver.settle();
  EXPECT_TRUE(driver.isShowing("选择图片"));
  driver.tapAt({187, 100});
  EXPECT_EQ(clicked, 2);
  driver.settle();
  EXPECT_EQ(sheet->superview(), nullptr);
  // Without a cancel button, outside means -1.
  auto bare = ActionSheet::make("", std::nullopt, std::nullopt, {"一"});
  clicked = -5;
  bare->setClickedHandler([&](ActionSheet&, long i) { clicked = i; });
  bare->showInView(nullptr);
  driver.settle();
  driver.tapAt({187, 100});
  EXPECT_EQ(clicked, -1);
}

// What a screen may put over the window once an alert is up, or before it.
struct Cover {
  const char* name;
  std::function<void(kit::testing::Driver&)> before;  // before the alert shows
  std::function<void(kit::testing::Driver&)> after;   // while it shows
};

// Builds the four covers afresh on each call, so every run of the level test gets new closures.
// Each cover acts either before the alert shows or while it shows, and leaves the other step
// empty.
std::vector<Cover> covers() {
  return {
      {"a full-screen presentation",
       {},
       [](kit::testing::Driver& d) {
         auto screen = std::make_shared<kit::ViewController>();
         screen->view()->setBackgroundColor(kit::Color::whiteColor());
         d.window().rootViewController()->presentViewController(screen, true);
         d.settle();
         ASSERT_EQ(d.presentedViewController(), screen);
       }},
      {"an overlay over the window",
       {},
       [](kit::testing::Driver& d) {
         // Like a progress overlay: covers the window and takes its touches.
         auto overlay = std::make_shared<kit::View>(d.window().bounds());
         overlay->setBackgroundColor(kit::Color::fromWhite(0, 0.1));
         d.window().addSubview(overlay);
         // Puts the overlay at the top of the window's ordinary subviews; the level test expects
         // alerts to stay above it anyway.
         d.window().bringSubviewToFront(overlay.get());
       }},
      {"the keyboard, up before the alert",
       [](kit::testing::Driver& d) {
         auto field = std::make_shared<kit::TextField>(kit::Rect(20, 80, 300, 30));
         d.window().rootViewController()->view()->addSubview(field);
         field->becomeFirstResponder();
         d.settle();
         ASSERT_TRUE(d.window().isKeyboardVisible());
       },
       {}},
      {"the keyboard, coming up while the alert shows",
       {},
       [](kit::testing::Driver& d) {
         auto field = std::make_shared<kit::TextField>(kit::Rect(20, 80, 300, 30));
         d.window().rootViewController()->view()->addSubview(field);
         field->becomeFirstResponder();
         d.settle();
         ASSERT_TRUE(d.window().isKeyboardVisible());
       }},
  };
}

// Crosses each raised view with each cover, giving eight runs, each with its own driver and
// window. In every run the raised view must be visible, its cancel-titled button must reach below
// the keyboard's top edge, and tapping the chosen title must report the given index.
TEST(AlertLevel, AlertsAndActionSheetsStandAboveScreensOverlaysAndTheKeyboard) {
  // What shows above the covers: shown by `show`, which records the button indexes it reports.
  struct Raised {
    const char* name;
    std::function<std::shared_ptr<kit::View>(std::vector<long>&)> show;
    QString tapped;
    long index;
  };
  const Raised raised[] = {
      {"an alert",
       [](std::vector<long>& clicked) {
         // Five buttons: the card reaches down into where the keyboard is.
         auto alert = AlertView::make("温馨提示", "请选择", QString("取消"), {"一", "二", "三", "四"});
         alert->setClickedHandler([&clicked](AlertView&, long i) { clicked.push_back(i); });
         alert->show();
         return std::shared_ptr<kit::View>(alert);
       },
       "取消", 0},
      {"an action sheet",
       [](std::vector<long>& clicked) {
         // No destructive button, so the two others are 0 and 1 and cancel is 2; the tapped second
         // title reports 1.
         auto sheet = ActionSheet::make("选择图片", QString("取消"), std::nullopt, {"拍照", "相册"});
         sheet->setClickedHandler([&clicked](ActionSheet&, long i) { clicked.push_back(i); });
         sheet->showInView(nullptr);
         return std::shared_ptr<kit::View>(sheet);
       },
       "相册", 1},
  };
  for (const Raised& r : raised) {
    for (const Cover& cover : covers()) {
      SCOPED_TRACE(std::string(r.name) + " and " + cover.name);
      kit::testing::Driver d;
      d.setRootViewController(std::make_shared<kit::ViewController>());
      // Only the keyboard-first cover acts here; the others act after the raised view has settled.
      if (cover.before) cover.before(d);
      std::vector<long> clicked;
      const auto shown = r.show(clicked);
      d.settle();
      if (cover.after) cover.after(d);
      EXPECT_TRUE(d.isVisible(*shown));
      const auto cancel = d.findViewWithText("取消");
      ASSERT_TRUE(cancel);
      // 667 minus the keyboard height is the keyboard's top edge; a bottom edge past it puts the
      // button in the keyboard's area, where it must still take the tap.
      EXPECT_GT(d.visibleRect(*cancel).maxY(), 667 - kit::keyboard::Height)
          << "the bottom button lies where the keyboard is";
      EXPECT_TRUE(d.tapText(r.tapped));
      EXPECT_EQ(clicked, std::vector<long>{r.index});
    }
  }
}

// Shown alerts sit on a level of the window's subviews above ordinary views. Bringing an alert
// forward by hand keeps show order, and an overlay added afterwards stays below both alerts.
TEST_F(AlertTest, TheAlertLevelKeepsItsOwnOrderAndLeavesWithTheView) {
  kit::Window& window = driver.window();
  auto first = AlertView::make("一", "", std::nullopt, {"甲"});
  auto second = AlertView::make("二", "", std::nullopt, {"乙"});
  first->show();
  second->show();
  auto overlay = std::make_shared<kit::View>(window.bounds());
  window.addSubview(overlay);
  // Bringing the first alert's view forward by hand does not put it over the later alert.
  window.bringSubviewToFront(first.get());
  const auto& subviews = window.subviews();
  ASSERT_GE(subviews.size(), 3u);
  // The last subview is topmost: the second alert, with the first just beneath it.
  EXPECT_EQ(subviews.back(), second);
  EXPECT_EQ(subviews[subviews.size() - 2], first);
  second->dismissWithClickedButtonIndex(0, false);
  // Dismissed without animation, the second alert leaves the alert level at once.
  EXPECT_FALSE(window.isAtAlertLevel(second.get()));
  // Once it left, the view is an ordinary view again wherever it goes next.
  window.addSubview(second);
  window.addSubview(overlay);
  // The re-added second alert and the overlay are ordinary views now, so the first alert, still at
  // alert level, stays topmost.
  EXPECT_EQ(window.subviews().back(), first);
}

TEST(AlertWithoutWindow, IsLoggedAndIgnored) {
  // No key window: nothing shows, nothing breaks.
  ASSERT_FALSE(kit::Window::keyWindow()) << "a window from another test is still key";
  auto alert = AlertView::make("t", "m", QString("好"));
  alert->show();
  EXPECT_FALSE(alert->isVisible());
}

}  // namespace
