// Overlays closed with an animation hold themselves until it ends (a sheet's or a card's
// completion must land). When that end never comes, because the run loop dropped what was
// pending, nothing may keep them: not the sheet, not its parts.
#include <QString>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/host/Driver.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ModalShadeContainer.h"
#include "platform/ui/PopMenu.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using kit::View;
using kit::testing::Driver;

namespace {

// Holds what a case shows: the overlay itself and one part of it; the test later keeps only weak
// references to both.
struct Shown {
  std::shared_ptr<View> overlay;
  std::shared_ptr<View> part;  // one of the views that move as it goes
};

// close acts on the shown overlay; duration is the length of its closing animation, of which the
// test runs only half.
struct Case {
  const char* name;
  std::function<Shown(Driver&)> show;
  std::function<void(Driver&, View&)> close;
  double duration;
};

std::shared_ptr<kit::ActionSheet> photoSheet() {
  return kit::ActionSheet::make(QStringLiteral("选择图片"), QStringLiteral("取消"), std::nullopt, {"拍照", "相册"});
}

// The sheet is shown with no view given, and its panel is the part that moves.
Shown sheetShown(Driver&) {
  auto sheet = photoSheet();
  sheet->showInView(nullptr);
  return {sheet, sheet->panel()};
}

// The card is the part; the shade container is the overlay.
Shown shadeShown(Driver&) {
  auto card = std::make_shared<View>(kit::Rect(0, 0, 295, 360));
  card->setBackgroundColor(kit::Color::whiteColor());
  auto container = std::make_shared<kit::ModalShadeContainer>(card);
  container->show();
  return {container, card};
}

// Every case closes its overlay a different way: a tap outside, Escape, a call in code, a tap on a
// button or an entry.
std::vector<Case> cases() {
  return {
      {"an action sheet tapped outside", sheetShown, [](Driver& d, View&) { d.tapAt(kit::Point(187, 100)); },
       kit::ActionSheet::SlideDuration},
      {"an action sheet closed with Escape", sheetShown, [](Driver& d, View&) { ASSERT_TRUE(d.pressKey("Escape")); },
       kit::ActionSheet::SlideDuration},
      {"an action sheet dismissed in code", sheetShown,
       [](Driver&, View& v) { static_cast<kit::ActionSheet&>(v).dismissWithClickedButtonIndex(0, true); },
       kit::ActionSheet::SlideDuration},
      {"a card closed by a tap on its shade", shadeShown, [](Driver& d, View&) { d.tapAt(kit::Point(10, 10)); },
       kit::ModalShadeContainer::kDismissSeconds},
      {"a card dismissed in code with a completion", shadeShown,
       [](Driver&, View& v) { static_cast<kit::ModalShadeContainer&>(v).dismiss(true, [] {}); },
       kit::ModalShadeContainer::kDismissSeconds},
      {"an alert's button tapped",
       [](Driver&) {
         auto alert = kit::AlertView::make(QStringLiteral("温馨提示"), QStringLiteral("m"), std::nullopt, {"好"});
         alert->show();
         return Shown{alert, alert->card()};
       },
       [](Driver& d, View&) { ASSERT_TRUE(d.tapText(QStringLiteral("好"))); }, kit::AlertView::FadeDuration},
      {"a pop menu's entry tapped",
       [](Driver& d) {
         auto menu = std::make_shared<kit::PopMenu>();
         menu->showInView(d.window().rootViewController()->view(), kit::Rect(300, 60, 40, 30),
                          {{QStringLiteral("发起聊天")}, {QStringLiteral("扫一扫")}},
                          [](long, const kit::PopMenu::Item&) {});
         return Shown{menu, menu->panel()};
       },
       [](Driver& d, View&) { ASSERT_TRUE(d.tapText(QStringLiteral("扫一扫"))); }, kit::PopMenu::kFadeDuration},
  };
}

TEST(OverlayRelease, AClosingOverlayWhoseAnimationNeverEndsIsFreedWithEveryPart) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // Weak references, so the test's own handles never keep the overlay alive past the driver's
    // scope.
    std::weak_ptr<View> overlay;
    std::weak_ptr<View> part;
    {
      // Each case gets its own driver and window, so the driver's end drops what that case's run
      // loop left pending.
      Driver driver;
      driver.setRootViewController(std::make_shared<kit::ViewController>());
      const Shown shown = c.show(driver);
      overlay = shown.overlay;
      part = shown.part;
      driver.settle();
      // The part must really be on screen before the close begins.
      ASSERT_TRUE(driver.isVisible(*shown.part));
      c.close(driver, *shown.overlay);
      // Half the closing animation has run, so its end is still pending when the driver goes.
      driver.advance(c.duration / 2);
      // Still attached mid-close: the animation's pending end is what holds the overlay.
      ASSERT_TRUE(shown.overlay->superview()) << "still closing";
    }  // the window goes, and with the driver what the run loop had pending: the animation's end
    // Once the driver is gone, neither the overlay nor its moving part may outlive the dropped
    // animation.
    EXPECT_TRUE(overlay.expired());
    EXPECT_TRUE(part.expired());
  }
}

}  // namespace
