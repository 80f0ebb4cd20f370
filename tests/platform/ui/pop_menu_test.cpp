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
  for (const char* title : {"刷新", "清空", "标记"}) EXPECT_TRUE(driver.isShowing(QString::fromUtf8(title))) << title;
  EXPECT_EQ(menu->arrowTip(), kit::Point(375 - 25, 0));
  const kit::Rect panel = menu->panel()->frame();
  EXPECT_DOUBLE_EQ(panel.maxX(), 375 - kit::PopMenu::kMargin) << "kept on screen";
  EXPECT_DOUBLE_EQ(panel.height(), kit::PopMenu::kArrowHeight + 3 * kit::PopMenu::kRowHeight);
  EXPECT_FALSE(menu->hasShadow());
  menu->setHasShadow(true);
  EXPECT_GT(menu->panel()->layer()->shadowOpacity(), 0);
}

TEST_F(PopMenuTest, AnEntrysTapIsReportedAndClosesTheMenu) {
  show();
  ASSERT_TRUE(driver.tapText(QStringLiteral("清空")));
  driver.settle();
  EXPECT_EQ(chosen, std::vector<long>{1});
  EXPECT_EQ(tags, std::vector<long>{101});
  EXPECT_FALSE(menu->isMenuShowing());
  EXPECT_EQ(menu->superview(), nullptr);
  EXPECT_FALSE(driver.isShowing(QStringLiteral("刷新")));
}

TEST_F(PopMenuTest, ATapOutsideClosesWithoutAReport) {
  show();
  driver.tapAt(kit::Point(40, 400));
  driver.settle();
  EXPECT_TRUE(chosen.empty());
  EXPECT_FALSE(menu->isMenuShowing());
  EXPECT_FALSE(driver.isShowing(QStringLiteral("刷新")));
  // And it shows again when asked.
  show();
  EXPECT_TRUE(driver.isShowing(QStringLiteral("刷新")));
}

}  // namespace
