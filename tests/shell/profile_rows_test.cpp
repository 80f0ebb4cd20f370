// The profile's fixed rows: the sex row's two boxes and what its delegate hears, and the layout
// both rows share (panel, title, divider, avatar).

#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "shell/headImage_TableViewCell.h"
#include "shell/sex_TableViewCell.h"

namespace {

class Listener : public SexTableViewCellDelegate {
public:
  void SexTableViewCellDelegateChooseSex(long sex) override { heard.push_back(sex); }
  std::vector<long> heard;
};

class ProfileRows : public ::testing::Test {
protected:
  void SetUp() override {
    kit::RunLoop::main().discardPending();
    driver.setRootViewController(screen);
  }
  // The row in the window, 50 points high, 100 points down.
  template <class Row>
  std::shared_ptr<Row> place() {
    auto row = std::make_shared<Row>();
    row->setFrame(kit::Rect(0, 100, 375, 50));
    screen->view()->addSubview(row);
    driver.idle();
    return row;
  }
  // Which boxes show ticked: female, male.
  static std::pair<bool, bool> ticks(const sex_TableViewCell& row) {
    return {row.btn1()->isSelected(), row.btn2()->isSelected()};
  }

  kit::testing::Driver driver{kit::Size(375, 667), 2};
  std::shared_ptr<kit::ViewController> screen = std::make_shared<kit::ViewController>();
};

TEST_F(ProfileRows, EachTapTicksOneBoxAndReportsIt) {
  auto row = place<sex_TableViewCell>();
  auto listener = std::make_shared<Listener>();
  row->setDelegate(listener);
  EXPECT_EQ(ticks(*row), std::make_pair(false, false)) << "a new row ticks neither";
  struct Step {
    const char* name;
    bool male;  // which box is tapped
    std::pair<bool, bool> ticked;
    long reported;
  };
  const Step steps[] = {
      {"male", true, {false, true}, 1},
      {"male again keeps it and reports again", true, {false, true}, 1},
      {"female clears male", false, {true, false}, 2},
      {"female again", false, {true, false}, 2},
      {"back to male", true, {false, true}, 1},
  };
  size_t n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(driver.tap(s.male ? *row->btn2() : *row->btn1()));
    EXPECT_EQ(ticks(*row), s.ticked);
    ASSERT_EQ(listener->heard.size(), ++n);
    EXPECT_EQ(listener->heard.back(), s.reported);
  }
}

// A box answers on its word and the space around them too, over the row's height; the title
// does not. The row lies 100 points down a 375-point screen (boxes at 250 and 315).
TEST_F(ProfileRows, ABoxAnswersOnItsWordAndTheSpaceAround) {
  auto row = place<sex_TableViewCell>();
  auto listener = std::make_shared<Listener>();
  row->setDelegate(listener);
  struct Tap {
    const char* name;
    kit::Point at;
    long reported;  // 0: nothing
  };
  const Tap taps[] = {
      {"the word 男", {285, 125}, 1},
      {"between the female box and 女", {337, 125}, 2},
      {"the word 女", {350, 125}, 2},
      {"the gap after 男", {300, 125}, 1},
      {"the gap before the female box", {310, 125}, 2},
      {"near the row's top, over 男", {285, 102}, 1},
      {"near the row's bottom, over 女", {350, 148}, 2},
      {"left of the male box", {242, 125}, 1},
      {"the title", {40, 125}, 0},
      {"the middle of the row", {150, 125}, 0},
  };
  for (const Tap& t : taps) {
    SCOPED_TRACE(t.name);
    listener->heard.clear();
    driver.tapAt(t.at);
    if (t.reported == 0) {
      EXPECT_TRUE(listener->heard.empty());
    } else {
      ASSERT_EQ(listener->heard.size(), 1u);
      EXPECT_EQ(listener->heard.back(), t.reported);
      EXPECT_EQ(ticks(*row), std::make_pair(t.reported == 2, t.reported == 1));
    }
  }
}

TEST_F(ProfileRows, WithoutADelegateATapOnlyMovesTheTick) {
  auto row = place<sex_TableViewCell>();
  ASSERT_TRUE(driver.tap(*row->btn1()));
  EXPECT_EQ(ticks(*row), std::make_pair(true, false));
  auto listener = std::make_shared<Listener>();
  row->setDelegate(listener);
  listener.reset();  // a delegate that went away is no delegate
  ASSERT_TRUE(driver.tap(*row->btn2()));
  EXPECT_EQ(ticks(*row), std::make_pair(false, true));
}

TEST_F(ProfileRows, SexRowReadsMaleBoxManFemaleBoxWomanFromTheLeft) {
  auto row = place<sex_TableViewCell>();
  EXPECT_EQ(row->btn1()->tag(), 0);
  EXPECT_EQ(row->btn2()->tag(), 1111);
  // On a 375-point screen: "女" at 340, its box at 315, "男" at 275, its box at 250.
  EXPECT_EQ(row->btn1()->frame(), kit::Rect(315, 15, 20, 20));
  EXPECT_EQ(row->btn2()->frame(), kit::Rect(250, 15, 20, 20));
  const auto woman = driver.findViewWithText(QStringLiteral("女"));
  const auto man = driver.findViewWithText(QStringLiteral("男"));
  ASSERT_NE(woman, nullptr);
  ASSERT_NE(man, nullptr);
  EXPECT_EQ(woman->frame(), kit::Rect(340, 15, 20, 20));
  EXPECT_EQ(man->frame(), kit::Rect(275, 15, 20, 20));
  EXPECT_EQ(row->btn2()->imageForState(kit::Normal)->name(), QStringLiteral("MyInfo_gou_1"));
  EXPECT_EQ(row->btn2()->imageForState(kit::Selected)->name(), QStringLiteral("MyInfo_gou_2"));
}

TEST_F(ProfileRows, BothRowsDrawTheirOwnPanelTitleAndDivider) {
  auto head = place<headImage_TableViewCell>();
  auto sex = place<sex_TableViewCell>();
  for (const kit::TableViewCell* row :
       {static_cast<kit::TableViewCell*>(head.get()), static_cast<kit::TableViewCell*>(sex.get())}) {
    // The panel is on the row itself, not in its content view.
    const auto& panel = row->subviews().back();
    EXPECT_EQ(panel->frame(), kit::Rect(0, 0, 375, 50));
    const auto& parts = panel->subviews();
    ASSERT_GE(parts.size(), 2u);
    EXPECT_EQ(parts[0]->frame(), kit::Rect(15, 0, 200, 49)) << "the title";
    // The divider's width follows the screen's height, as the rows always drew it.
    EXPECT_EQ(parts[1]->frame(), kit::Rect(15, 49, 667 - 30, 1));
  }
  EXPECT_EQ(head->titleLab()->text(), QStringLiteral("头像"));
  EXPECT_EQ(sex->titleLab()->text(), QStringLiteral("性别"));
  EXPECT_EQ(head->HeadImage()->frame(), kit::Rect(375 - 59, 2, 44, 44));
  EXPECT_DOUBLE_EQ(head->HeadImage()->layer()->cornerRadius(), 22);
  EXPECT_EQ(head->HeadImage()->image().name(), QStringLiteral("MyInfo_head"));
}

}  // namespace
