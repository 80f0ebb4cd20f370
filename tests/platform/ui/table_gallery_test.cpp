// Pictures of the list and input controls for people to look at (FLOW_BINARY_DIR/gallery/), with
// checks of the parts that must show: the cell styles and accessories, a selected row, an open
// delete button, section captions, text fields with placeholder and clear button, a date
// picker and a flow-layout grid.
#include <QImage>

#include <gtest/gtest.h>

#include "gesture_harness.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/CollectionViewDataSource.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FlowLayout.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextField.h"

using namespace kit;

namespace {

// An account screen's rows: one of each cell style.
class AccountRows : public TableViewDataSource, public TableViewDelegate {
public:
  // Section 0 shows each of the four cell styles once; section 1 holds three messages.
  long numberOfSections(TableView&) override { return 2; }
  long numberOfRows(TableView&, long section) override { return section == 0 ? 4 : 3; }
  QString titleForHeader(TableView&, long section) override {
    return section == 0 ? QStringLiteral("账户信息") : QStringLiteral("消息");
  }
  // Only rows of section 1 can be edited, which is what lets the delete button open on row (1, 1).
  bool canEditRow(TableView&, const IndexPath& ip) override { return ip.section == 1; }
  std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& ip) override {
    using Style = TableViewCell::Style;
    using Accessory = TableViewCell::AccessoryType;
    if (ip.section == 1) {
      auto cell = std::make_shared<TableViewCell>(Style::Subtitle);
      cell->textLabel()->setText(QStringLiteral("流量到账提醒 %1").arg(ip.row + 1));
      cell->detailTextLabel()->setText(QStringLiteral("您订购的 100M 流量包已生效"));
      cell->setAccessoryType(Accessory::DisclosureIndicator);
      return cell;
    }
    // The style and title arrays are indexed by row; section 0 has exactly four rows, so ip.row
    // stays within their four entries.
    const Style styles[] = {Style::Default, Style::Value1, Style::Value2, Style::Subtitle};
    auto cell = std::make_shared<TableViewCell>(styles[ip.row]);
    const QString titles[] = {QStringLiteral("头像"), QStringLiteral("昵称"), QStringLiteral("手机"),
                              QStringLiteral("地址")};
    cell->textLabel()->setText(titles[ip.row]);
    // The detail label is checked first because it can be null, and then no detail text is set.
    if (auto detail = cell->detailTextLabel()) {
      detail->setText(ip.row == 2 ? QStringLiteral("138 0013 8000") : QStringLiteral("小明 Xiao Ming"));
    }
    // Row 0 alone gets a checkmark; the other rows get the chevron.
    cell->setAccessoryType(ip.row == 0 ? Accessory::Checkmark : Accessory::DisclosureIndicator);
    return cell;
  }
};

// Eight tiles in one section; numberOfSections is not overridden.
class Tiles : public CollectionViewDataSource {
public:
  long numberOfItems(CollectionView&, long) override { return 8; }
  std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, const IndexPath& ip) override {
    // The "tile" identifier must match the factory the grid registers before its first layout.
    auto cell = view.dequeueReusableCell(QStringLiteral("tile"), ip);
    // Hue item / 8 gives each of the eight tiles its own colour, from 0 to 0.875.
    cell->contentView()->setBackgroundColor(Color::fromHSB(double(ip.item()) / 8.0, 0.5, 0.95));
    cell->contentView()->layer()->setCornerRadius(6);
    return cell;
  }
};

class GalleryTest : public h8test::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    // A white window makes unpainted areas pure white, which the pixel checks below compare
    // against.
    window->setBackgroundColor(Color::whiteColor());
  }
  // Loose thresholds catch the delete button's red while tolerating anti-aliased edges.
  static bool isReddish(QRgb p) { return qRed(p) > 220 && qGreen(p) < 110 && qBlue(p) < 110; }
};

}  // namespace

TEST_F(GalleryTest, GroupedTableWithEveryCellStyleASelectionAndAnOpenDeleteButton) {
  auto rows = std::make_shared<AccountRows>();
  auto table = std::make_shared<TableView>(Rect(0, 0, 375, 667), TableView::Style::Grouped);
  table->setRowHeight(50);
  table->setDataSource(rows);
  table->setDelegate(rows);
  window->addSubview(table);
  // Laying out first creates the cells, so the selection and the delete confirmation have cells to
  // act on.
  table->layoutIfNeeded();
  table->selectRow(IndexPath(0, 1), false, TableView::ScrollPosition::None);
  // With false the button appears unanimated and is fully open when the picture is taken.
  ASSERT_TRUE(table->showDeleteConfirmation(IndexPath(1, 1), false));
  const QImage image = render("controls_table");

  // The delete button fills the right end of its row.
  const Rect row = table->convertRect(table->rectForRow(IndexPath(1, 1)), nullptr);
  // Coordinates are doubled because the picture is rendered at scale 2. The point 10 in from the
  // row's right edge must be red, and the same point 50 points lower, in the next row, must not.
  EXPECT_TRUE(isReddish(image.pixel(int((row.maxX() - 10) * 2), int(row.midY() * 2))));
  EXPECT_FALSE(isReddish(image.pixel(int((row.maxX() - 10) * 2), int((row.midY() + 50) * 2))));
  // The selected row is grey, an unselected one white.
  const Rect selected = table->convertRect(table->rectForRow(IndexPath(0, 1)), nullptr);
  // The selected row is sampled 4 points below its top, near its middle and clear of its text.
  const QRgb grey = image.pixel(int(selected.midX() * 2), int((selected.y() + 4) * 2));
  EXPECT_LT(qGray(grey), 235);
  const Rect plain = table->convertRect(table->rectForRow(IndexPath(0, 2)), nullptr);
  EXPECT_EQ(image.pixel(int(plain.midX() * 2), int((plain.y() + 4) * 2)), qRgb(255, 255, 255));
  // The Value1 detail stands at the right, before the chevron.
  const auto value1 = table->cellForRow(IndexPath(0, 1));
  // The Value1 detail starts right of x 150 and ends at least 14 points before the content view's
  // right edge, leaving room for the chevron.
  EXPECT_GT(value1->detailTextLabel()->frame().x(), 150);
  EXPECT_LE(value1->detailTextLabel()->frame().maxX(), value1->contentView()->bounds().width() - 14);
}

TEST_F(GalleryTest, TextFieldsADatePickerAndAGrid) {
  auto empty = std::make_shared<TextField>(Rect(20, 30, 335, 36));
  empty->setBorderStyle(TextField::BorderStyle::RoundedRect);
  empty->setPlaceholder(QStringLiteral("请输入手机号"));
  window->addSubview(empty);
  auto filled = std::make_shared<TextField>(Rect(20, 80, 335, 36));
  filled->setBorderStyle(TextField::BorderStyle::RoundedRect);
  filled->setClearButtonMode(TextField::ViewMode::Always);
  filled->setText(QStringLiteral("13800138000"));
  window->addSubview(filled);

  auto layout = std::make_shared<FlowLayout>();
  // Inside the 10-point insets 355 points remain: four 80-point tiles take 320, and a fifth would
  // need 400, so at most four fit on a line.
  layout->setItemSize(Size(80, 60));
  layout->setSectionInset(EdgeInsets(10, 10, 10, 10));
  auto tiles = std::make_shared<Tiles>();
  // Two lines of 60 plus the 10-point insets take 140 plus the line gap, so a 160-point grid can
  // show all eight tiles.
  auto grid = std::make_shared<CollectionView>(Rect(0, 130, 375, 160), layout);
  grid->setBackgroundColor(Color::fromWhite(0.96));
  grid->registerCell(QStringLiteral("tile"), [] { return std::make_shared<CollectionViewCell>(); });
  grid->setDataSource(tiles);
  window->addSubview(grid);

  auto date = std::make_shared<DatePicker>(Rect(0, 300, 375, 216));
  date->setDatePickerMode(DatePicker::Mode::Date);
  date->setDate(QDateTime(QDate(2015, 6, 18), QTime(10, 0), Qt::LocalTime));
  window->addSubview(date);
  const QImage image = render("controls_inputs");

  // The placeholder is drawn light grey; the typed text dark.
  auto darkest = [&](const Rect& r) {
    // Starts at white and keeps the lowest grey value found in the rectangle, which is converted
    // to the 2x picture's pixels.
    int g = 255;
    for (int y = int(r.y() * 2); y < int(r.maxY() * 2); ++y) {
      for (int x = int(r.x() * 2); x < int(r.maxX() * 2); ++x) g = std::min(g, qGray(image.pixel(x, y)));
    }
    return g;
  };
  // The empty field's text area is sampled: even its darkest placeholder pixel stays lighter than
  // 120.
  EXPECT_GT(darkest(Rect(30, 36, 100, 24)), 120);
  // The same area of the filled field holds typed text, so some pixel is darker than 60.
  EXPECT_LT(darkest(Rect(30, 86, 100, 24)), 60);
  // The clear button's grey disc sits at the right end.
  const Rect clear = filled->convertRect(filled->clearButtonRect(filled->bounds()), nullptr);
  // The sample is taken a few picture pixels off the clear button's centre and must be darker than
  // 200.
  EXPECT_LT(qGray(image.pixel(int(clear.midX() * 2) + 6, int(clear.midY() * 2) + 2)), 200);
  // Four tiles on the first line of the grid.
  EXPECT_EQ(grid->indexPathsForVisibleItems().size(), 8u);
  EXPECT_EQ(grid->cellForItem(IndexPath(0, 3))->frame().y(), 10);
  EXPECT_EQ(date->pickerView()->selectedRowInComponent(1), 5);
}
