// The select popup: the table's height and place under the bars, first choices selected, a
// change reported once, done and cancel reported before the popup closes; and its choice cell.

#include <QStringList>
#include <QVariantList>

#include <gtest/gtest.h>

#include "platform/ui/AnimationEngine.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "tests/ui/ComponentTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/SelectCollectionViewCell.h"
#include "ui/SelectPopView.h"
#include "ui/UpDownPopBtn.h"

namespace {

// Records delegate calls as text, in order. onReport runs inside the done and cancel callbacks, so
// a test can read the popup's state at the moment it is told.
class Recorder : public SelectPopViewDelegate {
public:
  QStringList events;
  std::function<void()> onReport;
  void selectPopView(SelectPopView&, long row, long column) override {
    events << QStringLiteral("row %1 choice %2").arg(row).arg(column);
  }
  void doneBtnPressedInselectPopView(SelectPopView&) override {
    events << QStringLiteral("done");
    if (onReport) onReport();
  }
  void canceledInselectPopView(SelectPopView&) override {
    events << QStringLiteral("cancel");
    if (onReport) onReport();
  }
};

// Builds the popup's input with "titles" and "dataArray" cut to the first rows. "selectArray" {2,
// 1, 0} is cut the same way and added only with withSelection, so two rows with a selection give
// {2, 1}.
QVariantMap criteria(int rows, bool withSelection) {
  const QStringList titles = {QStringLiteral("流量"), QStringLiteral("价格"), QStringLiteral("有效期")};
  const QList<QStringList> choices = {
      {QStringLiteral("全部"), QStringLiteral("100M"), QStringLiteral("500M"), QStringLiteral("1G")},
      {QStringLiteral("全部"), QStringLiteral("10元以下"), QStringLiteral("10-30元")},
      {QStringLiteral("当月"), QStringLiteral("30天"), QStringLiteral("半年")}};
  QVariantMap data;
  data.insert(QStringLiteral("titles"), titles.mid(0, rows));
  QVariantList lists;
  for (int i = 0; i < rows; ++i) lists << choices[i];
  data.insert(QStringLiteral("dataArray"), lists);
  if (withSelection) data.insert(QStringLiteral("selectArray"), QVariantList{2, 1, 0}.mid(0, rows));
  return data;
}

class SelectPopTest : public ::testing::Test {
protected:
  // Shows the popup with the recorder as its delegate. After 0.35 s of the table growing, it notes
  // whether a "scaleAnimation" spring is running on the table, which springing keeps for the
  // tests. It then waits 3 s so the spring can settle.
  std::shared_ptr<SelectPopView> show(const std::shared_ptr<kit::ViewController>& controller, const QVariantMap& data) {
    auto popup = SelectPopView::getInstance();
    popup->setDelegate(recorder);
    popup->showPopViewOnCtl(controller, data);
    stage.driver.advance(0.35);  // the growing table
    springing = kit::AnimationEngine::shared().animationForKey(popup->tableView().get(),
                                                               QStringLiteral("scaleAnimation")) != nullptr;
    stage.driver.advance(3);  // and its spring
    return popup;
  }
  // The title colour of a choice as it shows.
  static kit::Color choiceColor(const SelectPopView& popup, long row, long item) {
    // A missing strip or cell gives clearColor, which matches neither red nor grey, so a choice
    // that is not built fails the colour checks.
    const auto strip = popup.stripForRow(row);
    if (!strip) return kit::Color::clearColor();
    const auto cell =
        std::dynamic_pointer_cast<SelectCollectionViewCell>(strip->cellForItem(kit::IndexPath::forItem(item, 0)));
    return cell ? cell->titleLB()->textColor() : kit::Color::clearColor();
  }
  componenttest::Stage stage;
  bool springing = false;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(SelectPopTest, TheTableGrowsUnderTheBarsToItsHeight) {
  struct Case {
    const char* name;
    int rows;
    double height;
  };
  // The heights are 44 per row plus a 44-high footer: 2 × 44 + 44 = 132 and 3 × 44 + 44 = 176.
  for (const Case& c : {Case{"two criteria", 2, 132}, Case{"three criteria", 3, 176}}) {
    SCOPED_TRACE(c.name);
    auto popup = show(stage.screen, criteria(c.rows, true));
    // Covering the screen; the table under the status bar, as high as the rows plus the footer.
    EXPECT_EQ(popup->superview(), stage.view());
    EXPECT_EQ(popup->frame(), stage.view()->bounds());
    // The table starts at y 20, below the status bar. The popup itself covers the whole stage
    // view.
    EXPECT_EQ(popup->tableView()->frame(), kit::Rect(0, 20, 375, c.height));
    EXPECT_EQ(popup->heightCon()->constant(), c.height);
    EXPECT_EQ(popup->alpha(), 1);
    EXPECT_EQ(popup->tableView()->alpha(), 1);
    EXPECT_EQ(popup->tableView()->tableFooterView(), popup->footViewControl());
    EXPECT_EQ(popup->tableView()->numberOfRows(0), c.rows);
    EXPECT_TRUE(springing);
    EXPECT_TRUE(popup->imgView()->image().isNull());
    popup->removeFromSuperview();
  }
}

TEST_F(SelectPopTest, UnderANavigationBarTheTableStartsBelowIt) {
  auto inner = std::make_shared<kit::ViewController>();
  auto navigation = kit::NavigationController::make(inner);
  stage.driver.setRootViewController(navigation);
  auto popup = show(inner, criteria(2, true));
  const kit::Rect table = popup->tableView()->convertRect(popup->tableView()->bounds(), nullptr);
  // Inside a navigation controller the table's top lies 44 lower than on the plain screen (64
  // against 20). Its height stays 132 for two rows.
  EXPECT_EQ(table.y(), 64);
  EXPECT_EQ(table.height(), 132);
}

TEST_F(SelectPopTest, ChoicesStartSelectedAndAChangeIsReportedOnce) {
  auto popup = show(stage.screen, criteria(3, false));
  // Without "selectArray" every row starts at its first choice.
  EXPECT_EQ(popup->selects(), (std::vector<long>{0, 0, 0}));
  for (long row = 0; row < 3; ++row) {
    EXPECT_EQ(choiceColor(*popup, row, 0), SelectCollectionViewCell::red()) << row;
    EXPECT_EQ(choiceColor(*popup, row, 1), SelectCollectionViewCell::grey()) << row;
  }
  // The row's title stands in its header.
  EXPECT_TRUE(stage.driver.isShowing(QStringLiteral("价格")));

  const auto strip = popup->stripForRow(1);
  ASSERT_TRUE(strip);
  // Item 2 of row 1 is "10-30元", a choice other than the row's current one.
  const auto second = strip->cellForItem(kit::IndexPath::forItem(2, 0));
  ASSERT_TRUE(second);
  ASSERT_TRUE(stage.driver.tap(*second));
  EXPECT_EQ(recorder->events, QStringList{QStringLiteral("row 1 choice 2")});
  EXPECT_EQ(popup->selects(), (std::vector<long>{0, 2, 0}));
  EXPECT_EQ(choiceColor(*popup, 1, 2), SelectCollectionViewCell::red());
  EXPECT_EQ(choiceColor(*popup, 1, 0), SelectCollectionViewCell::grey());

  // The choice already selected sends nothing.
  ASSERT_TRUE(stage.driver.tap(*strip->cellForItem(kit::IndexPath::forItem(2, 0))));
  EXPECT_EQ(recorder->events.size(), 1);
  // The given selection is taken as is.
  auto given = show(stage.screen, criteria(2, true));
  EXPECT_EQ(given->selects(), (std::vector<long>{2, 1}));
  EXPECT_EQ(choiceColor(*given, 0, 2), SelectCollectionViewCell::red());
}

TEST_F(SelectPopTest, ARowWithoutAGivenSelectionShowsNoneAndIgnoresTaps) {
  QVariantMap data = criteria(3, false);
  // With "selectArray" one entry short, row 2 has no selection. selects keeps its two entries, and
  // every choice in row 2 stays grey.
  data.insert(QStringLiteral("selectArray"), QVariantList{2, 1});  // one entry short
  auto popup = show(stage.screen, data);
  EXPECT_EQ(popup->selects(), (std::vector<long>{2, 1}));
  for (long item = 0; item < 3; ++item) {
    EXPECT_EQ(choiceColor(*popup, 2, item), SelectCollectionViewCell::grey()) << item;
  }
  const auto strip = popup->stripForRow(2);
  ASSERT_TRUE(strip);
  const auto choice = strip->cellForItem(kit::IndexPath::forItem(1, 0));
  ASSERT_TRUE(choice);
  // A tap in the row with no selection neither reports nor adds to selects.
  ASSERT_TRUE(stage.driver.tap(*choice));
  EXPECT_TRUE(recorder->events.isEmpty()) << "nothing to change and nothing reported";
  EXPECT_EQ(popup->selects(), (std::vector<long>{2, 1}));
  EXPECT_EQ(choiceColor(*popup, 0, 2), SelectCollectionViewCell::red()) << "the given rows keep theirs";
  popup->removeFromSuperview();
}

TEST_F(SelectPopTest, DoneAndCancelAreReportedBeforeThePopupCloses) {
  struct Case {
    const char* name;
    std::function<void(SelectPopView&, componenttest::Stage&)> close;
    const char* event;
  };
  // The done button reports "done". A tap on the footer outside the done button reports "cancel".
  const Case cases[] = {
      {"done button", [](SelectPopView& p, componenttest::Stage& s) { ASSERT_TRUE(s.driver.tap(*p.doneButton())); },
       "done"},
      {"footer",
       [](SelectPopView& p, componenttest::Stage& s) {
         // Left of the done button.
         const kit::Rect footer = s.driver.visibleRect(*p.footViewControl());
         // The footer's visible top is 20 for the status bar plus 88 for two 44-high rows.
         ASSERT_EQ(footer, kit::Rect(0, 20 + 88, 375, 44));
         // The tap lands at x 20 so it hits the footer control and not the done button. tapAt
         // returns the control it hit.
         EXPECT_EQ(s.driver.tapAt(kit::Point(footer.x() + 20, footer.midY())), p.footViewControl());
       },
       "cancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder->events.clear();
    auto popup = show(stage.screen, criteria(2, true));
    double heightWhenReported = -1;
    // Stores the table's height at the moment of the report. A height of 132 shows the table had
    // not started to shrink.
    recorder->onReport = [&] { heightWhenReported = popup->tableView()->frame().height(); };
    c.close(*popup, stage);
    EXPECT_EQ(recorder->events, QStringList{QString::fromLatin1(c.event)});
    // Told while the table was still open.
    EXPECT_EQ(heightWhenReported, 132);
    EXPECT_EQ(popup->superview(), stage.view());
    stage.driver.idle();
    // Only once the run loop turns does the height constraint drop to 0, so the collapse starts
    // after the delegate is told. The popup leaves its superview after a further 0.35 s.
    EXPECT_EQ(popup->heightCon()->constant(), 0);
    stage.driver.advance(0.35);
    EXPECT_EQ(popup->superview(), nullptr);
    // Cleared because the callback holds this loop pass's popup by reference.
    recorder->onReport = nullptr;
  }
}

TEST(SelectCollectionViewCell, MeasuresItselfAndSpringsWhenPressed) {
  // Needed because this test has no fixture clock, and the press and spring animations below
  // advance only with the run loop's advance.
  kit::RunLoop::main().setVirtualClockForTesting(true);
  auto cell = SelectCollectionViewCell::fromInterfaceFile();
  EXPECT_EQ(cell->titleLB()->textColor(), SelectCollectionViewCell::grey());
  EXPECT_EQ(cell->titleLB()->font().pointSize(), 16);
  cell->loadCell(QStringLiteral("500M"));
  const kit::Size text = cell->titleLB()->intrinsicContentSize();
  // The cell's size is its text's intrinsic size plus 24 across and 12 down. Text 40 × 20 gives a
  // 64 × 32 cell.
  EXPECT_EQ(cell->cellSize(), kit::Size(text.width + 24, text.height + 12));
  cell->setSelected(true);
  EXPECT_EQ(cell->titleLB()->textColor(), SelectCollectionViewCell::red());
  cell->setSelected(false);
  EXPECT_EQ(cell->titleLB()->textColor(), SelectCollectionViewCell::grey());

  // Pressed: 95 % in 0.1 s; released at once: the spring takes the same key and ends at 100 %.
  cell->setHighlighted(true);
  // 0.2 s is past the 0.1 s press, so the scale has reached 0.95.
  kit::RunLoop::main().advance(0.2);
  EXPECT_DOUBLE_EQ(cell->transform().decompose().scaleX, 0.95);
  cell->setHighlighted(false);
  // The release replaces the press animation under the same key, leaving a single
  // "scaleAnimation".
  EXPECT_EQ(kit::AnimationEngine::shared().animationKeys(cell.get()), QStringList{QStringLiteral("scaleAnimation")});
  cell->setHighlighted(true);
  cell->setHighlighted(false);
  // A press and release with no time between them still ends near full size once the spring has 3
  // s.
  kit::RunLoop::main().advance(3);
  EXPECT_NEAR(cell->transform().decompose().scaleX, 1.0, 1e-3);
  // Drops timers that are still pending so they don't run in later tests on the shared run loop.
  kit::RunLoop::main().discardPending();
}

}  // namespace
