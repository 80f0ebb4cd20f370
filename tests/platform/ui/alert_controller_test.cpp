// The action-sheet alert controller: a card at the bottom whose title's line breaks make room,
// rising over a dimmed screen, holding what its owner adds, closed only by its owner.

#include <gtest/gtest.h>

#include "ScreenTestSupport.h"
#include "platform/graphics/Font.h"
#include "platform/host/Driver.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace {

QString breaks(int n) { return QString(n, u'\n'); }

// The title's line: bold 13-point text.
double titleLine() { return kit::Font::boldSystemFont(13).lineHeight(); }

TEST(AlertControllerCard, EachLineBreakMakesTheCardOneLineTaller) {
  const double line = titleLine();
  struct Case {
    QString title;
    std::optional<QString> message;
    int lines;
  };
  const Case cases[] = {
      {QString(), std::nullopt, 0},
      {QStringLiteral("标题"), std::nullopt, 1},
      {breaks(9), std::nullopt, 10},
      {breaks(12), std::nullopt, 13},
      {QStringLiteral("标题"), QStringLiteral("一\n二"), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const auto sheet = kit::AlertController::make(c.title, c.message);
    // 14 points above and below the lines.
    EXPECT_DOUBLE_EQ(sheet->cardHeight(355), 28 + c.lines * line);
  }
  EXPECT_GT(kit::AlertController::make(breaks(12), std::nullopt)->cardHeight(355),
            kit::AlertController::make(breaks(9), std::nullopt)->cardHeight(355));
}

class AlertControllerTest : public ::testing::Test {
protected:
  void SetUp() override { driver.setRootViewController(nav); }

  kit::testing::Driver driver;
  std::shared_ptr<screentest::Screen> home = std::make_shared<screentest::Screen>("H");
  std::shared_ptr<kit::NavigationController> nav = kit::NavigationController::make(home);
};

TEST_F(AlertControllerTest, RisesFromTheBottomThenReportsItIsUp) {
  const auto sheet = kit::AlertController::make(breaks(12), std::nullopt);
  auto button = std::make_shared<kit::Button>(kit::Rect(6, 6, 50, 30));
  button->setTitle(QStringLiteral("确定"));
  int taps = 0;
  button->addTarget(kit::TouchUpInside, [&](kit::Control&) { ++taps; });
  sheet->contentView()->addSubview(button);
  int presented = 0;
  home->presentViewController(sheet, true, [&] { ++presented; });
  driver.advance(0.25);
  EXPECT_EQ(presented, 0) << "the completion waits for the 0.3 s slide";
  driver.advance(0.1);
  EXPECT_EQ(presented, 1);
  driver.settle();

  // Ten points from the screen's sides and bottom, 13 lines of title with their padding.
  const kit::Rect card = sheet->contentView()->frame();
  const double height = 28 + 13 * titleLine();
  EXPECT_EQ(card, kit::Rect(10, 667 - 10 - height, 355, height));
  EXPECT_TRUE(driver.isShowing(QStringLiteral("确定")));
  ASSERT_TRUE(driver.tap(*button));
  EXPECT_EQ(taps, 1) << "what the owner adds takes its touches";

  // The dim takes a tap and nothing happens: only the owner closes the sheet.
  driver.tapAt(kit::Point(180, 100));
  driver.settle();
  EXPECT_EQ(home->presentedViewController(), sheet);
  int dismissed = 0;
  sheet->dismissViewController(true, [&] { ++dismissed; });
  driver.settle();
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(home->presentedViewController(), nullptr);
  EXPECT_FALSE(driver.isShowing(QStringLiteral("确定")));
  EXPECT_TRUE(driver.isShowing(QStringLiteral("H body"))) << "the screen below stayed in the window";
}

}  // namespace
