// Static table cells with fitting heights: a cell laid out in code measures its content at a
// width, and a table over a fixed list of cells takes those heights (+ 1) unless the owner gives
// a row its own.

#include <gtest/gtest.h>

#include "platform/graphics/Font.h"
#include "platform/host/Driver.h"
#include "platform/ui/FittingTableViewCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/StaticTableSource.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

using namespace kit;

namespace {

// A head row: an icon 60 high and a text that wraps below a title.
class HeadCell : public FittingTableViewCell {
public:
  // The constructor only adds the three subviews to the content view; where they sit is decided
  // later by layoutContent for whatever width is being measured.
  HeadCell() {
    icon->setBackgroundColor(Color::grayColor());
    contentView()->addSubview(icon);
    // Zero lines lets the label wrap as far as its text needs, so the measured height grows with
    // text length and shrinks with width.
    text->setNumberOfLines(0);
    text->setFont(Font::systemFont(14));
    contentView()->addSubview(text);
    badge->setBackgroundColor(Color::redColor());
    contentView()->addSubview(badge);
  }
  std::shared_ptr<View> icon = std::make_shared<View>();
  std::shared_ptr<Label> text = std::make_shared<Label>();
  std::shared_ptr<View> badge = std::make_shared<View>();
  int layouts = 0;

protected:
  // The text column starts at x 90 and keeps 15 points on the right, so width 375 gives it 270
  // points and width 320 gives 215. The 10000 height passed to sizeThatFits leaves the label's
  // fitted height unbounded.
  void layoutContent(double width) override {
    ++layouts;
    icon->setFrame(Rect(15, 10, 60, 60));
    const double textWidth = width - 90 - 15;
    const Size fitted = text->sizeThatFits(Size(textWidth, 10000));
    text->setFrame(Rect(90, 10, textWidth, fitted.height));
    // At y 500 the badge sits far below everything else, so when it is visible its bottom edge
    // (510) is the lowest in the cell.
    badge->setFrame(Rect(0, 500, 10, 10));  // hidden unless shown
  }
};

// The text is long enough to wrap past the icon's 70-point bottom at width 375.
const QString kLong = QStringLiteral(
    "流量包订购成功后立即生效，当月有效，月底自动清零，不可转赠，不可叠加订购，详情请咨询客服热线，感谢您的支持与理解。"
    "同一号码每月限订一次，订购成功后将以短信通知，请注意查收。");

}  // namespace

TEST(FittingCell, MeasuresTheLowestVisibleSubviewPlusItsMargin) {
  auto cell = std::make_shared<HeadCell>();
  cell->badge->setHidden(true);
  cell->text->setText(QStringLiteral("短"));
  // A one-line text ends above y 70, so the icon's bottom (10 + 60) sets the height; the hidden
  // badge is ignored.
  EXPECT_DOUBLE_EQ(cell->compressedFittingHeight(375), 70) << "the icon is the lowest";

  cell->text->setText(kLong);
  const double tall = cell->compressedFittingHeight(375);
  EXPECT_GT(tall, 70) << "a long text wraps below the icon";
  EXPECT_GT(cell->compressedFittingHeight(320), tall) << "narrower, more lines";

  // The bottom margin is added on top of the lowest subview's bottom, so the height becomes
  // exactly tall + 12.
  cell->setBottomMargin(12);
  EXPECT_DOUBLE_EQ(cell->compressedFittingHeight(375), tall + 12);
  cell->badge->setHidden(false);
  // With the badge shown it is the lowest subview: 510 + 12 = 522.
  EXPECT_DOUBLE_EQ(cell->compressedFittingHeight(375), 522) << "a visible subview counts";
}

TEST(StaticTable, RowsAreTheCellsWithFittingHeightsUnlessTheOwnerAnswers) {
  kit::testing::Driver driver;
  auto screen = std::make_shared<ViewController>();
  auto table = std::make_shared<TableView>(Rect(0, 0, 375, 667));
  screen->view()->addSubview(table);
  driver.setRootViewController(screen);

  auto head = std::make_shared<HeadCell>();
  head->badge->setHidden(true);
  head->text->setText(kLong);
  auto tips = std::make_shared<FittingTableViewCell>();
  auto plain = std::make_shared<TableViewCell>();
  // A plain cell is not a fitting cell, so its row takes the 52 of its own frame.
  plain->setFrame(Rect(0, 0, 375, 52));
  auto source = std::make_shared<StaticTableSource>();
  source->setCells({head, tips, plain});
  double tipsBottom = 0;
  // The closure captures tipsBottom by reference, so a new value counts from the next reload on.
  // Row 1 first gets 0 + 15 = 15, then 120 + 15 = 135. Every other row returns nullopt and falls
  // back to its cell.
  source->setHeightForRow([&](long row) -> std::optional<double> {
    if (row == 1) return tipsBottom + 15;
    return std::nullopt;
  });
  std::vector<long> taps;
  source->setDidSelectRow([&](long row) { taps.push_back(row); });
  table->setDataSource(source);
  table->setDelegate(source);
  table->reloadData();
  driver.settle();

  // The head row is its fitting height at the table's width plus one.
  const double headHeight = head->compressedFittingHeight(375) + 1;
  EXPECT_EQ(table->rectForRow(IndexPath(0, 0)), Rect(0, 0, 375, headHeight));
  EXPECT_EQ(table->rectForRow(IndexPath(0, 1)).height(), 15) << "no tips yet";
  EXPECT_EQ(table->rectForRow(IndexPath(0, 2)).height(), 52);
  EXPECT_EQ(table->cellForRow(IndexPath(0, 0)), head);
  EXPECT_EQ(table->cellForRow(IndexPath(0, 2)), plain);

  // The tips were laid out: the row grows on the next reload.
  tipsBottom = 120;
  // The reload asks heightForRow again and picks up the new tipsBottom.
  table->reloadData();
  driver.settle();
  // Row 1 starts where row 0 ends, at headHeight.
  EXPECT_EQ(table->rectForRow(IndexPath(0, 1)), Rect(0, headHeight, 375, 135));
  EXPECT_EQ(table->cellForRow(IndexPath(0, 1)), tips);

  // The tap reaches the delegate's didSelectRow with the plain cell's row index, 2.
  ASSERT_TRUE(driver.tap(*plain));
  EXPECT_EQ(taps, std::vector<long>{2});
}
