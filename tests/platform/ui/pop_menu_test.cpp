// The arrow pop-up menu: entries under an arrow at the rectangle's middle, an entry's tap
// reported with its index, a tap outside closing it without a report.

#include <gtest/gtest.h>
#include <vector>

#include "ScreenTestSupport.h"
#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopMenu.h"

namespace {

class PopMenuTest : public ::testing::Test {
protected:
  void SetUp() override { driver.setRootViewController(screen); }

  std::vector<kit::PopMenu::Item> entries() const {
    return {{QStringLiteral("刷新"), kit::Image(), 100, {{QStringLiteral("k"), 1}}},
            {QStringLiteral("清空"), kit::Image(), 101, {}},
            {QStringLiteral("标记"), kit::Image(), 102, {}}};
  }
  void show() {
    menu->showInView(screen->view(), kit::Rect(375 - 50, 0, 50, 0), entries(),
                     [this](long index, const kit::PopMenu::Item& item) {
                       chosen.push_back(index);
                       tags.push_back(item.tag);
                     });
    driver.settle();
  }

  kit::testing::Driver driver;
  std::shared_ptr<screentest::Screen> screen = std::make_shared<screentest::Screen>("S");
  std::shared_ptr<kit::PopMenu> menu = std::make_shared<kit::PopMenu>();
  std::vector<long> chosen;
  std::vector<long> tags;
};

TEST_F(PopMenuTest, HangsFromTheRectangleWithItsEntries) {
  show();
  EXPECT_TRUE(menu->isMenuShowing());
  EXPECT_EQ(menu->arrowTip(), kit::Point(350, 0));
  // 150 wide, kept 8 points inside the screen's edge; an 8-point arrow over three 44-point rows.
  const kit::Rect panel = menu->panel()->frame();
  EXPECT_DOUBLE_EQ(panel.maxX(), 367) << "kept on screen";
  EXPECT_DOUBLE_EQ(panel.width(), 150);
  EXPECT_DOUBLE_EQ(panel.height(), 8 + 3 * 44);
  const char* titles[] = {"刷新", "清空", "标记"};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(titles[row]);
    auto shown = driver.findViewWithText(QString::fromUtf8(titles[row]));
    ASSERT_TRUE(shown);
    const kit::Rect frame = shown->convertRect(shown->bounds(), nullptr);
    EXPECT_GE(frame.minY(), panel.minY() + 8 + row * 44);
    EXPECT_LE(frame.maxY(), panel.minY() + 8 + (row + 1) * 44);
  }
  EXPECT_FALSE(menu->hasShadow());
  menu->setHasShadow(true);
  EXPECT_GT(menu->panel()->layer()->shadowOpacity(), 0);
}

TEST_F(PopMenuTest, ATapOnAnEntryReportsItAndATapOutsideReportsNothingBothClose) {
  struct Case {
    const char* what;
    const char* entry;   // tapped by its title, or
    kit::Point outside;  // a point away from the menu
    std::vector<long> chosen, tags;
  };
  const Case cases[] = {
      {"the first entry", "刷新", {}, {0}, {100}},
      {"the middle entry", "清空", {}, {1}, {101}},
      {"the last entry", "标记", {}, {2}, {102}},
      {"outside, below", nullptr, kit::Point(40, 400), {}, {}},
      {"outside, beside the arrow", nullptr, kit::Point(200, 4), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    chosen.clear();
    tags.clear();
    show();
    ASSERT_TRUE(driver.isShowing(QStringLiteral("刷新")));
    if (c.entry) {
      ASSERT_TRUE(driver.tapText(QString::fromUtf8(c.entry)));
    } else {
      driver.tapAt(c.outside);
    }
    driver.settle();
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(tags, c.tags);
    EXPECT_FALSE(menu->isMenuShowing());
    EXPECT_EQ(menu->superview(), nullptr);
    EXPECT_FALSE(driver.isShowing(QStringLiteral("刷新")));
  }
}

// A menu taken away while it fades out (its screen goes) is freed: the fade, which stops with the
// menu off the window, does not keep it.
TEST_F(PopMenuTest, AMenuTakenAwayDuringItsFadeIsFreed) {
  std::weak_ptr<kit::PopMenu> weak = menu;
  show();
  menu->dismissMenu(true);
  driver.advance(kit::PopMenu::kFadeDuration / 2);
  ASSERT_TRUE(menu->superview()) << "still fading";
  menu->removeFromSuperview();
  menu.reset();
  driver.settle();
  EXPECT_TRUE(weak.expired());
}

}  // namespace
