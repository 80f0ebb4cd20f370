// Pickers: wheels turned by drags, flicks, taps and the mouse wheel and set in code, what the
// delegate hears, and the date picker's wheels, month lengths, limits and valueChanged.
#include <QImage>

#include <gtest/gtest.h>

#include "gesture_harness.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"
#include "platform/ui/WheelEvent.h"

using namespace kit;

namespace {

// Provinces is both data source and delegate: it has two columns (ten names, then three numerals),
// reads every count and title straight from `columns`, and appends each didSelectRow to
// `selections`. Tests can therefore check which selections the picker reported, and in what order.
class Provinces : public PickerViewDataSource, public PickerViewDelegate {
public:
  // A test may replace a column's list and then reload. numberOfRows and titleForRow read this
  // vector on every call, so the new list shows up at once.
  std::vector<QStringList> columns{
      {"北京", "天津", "河北", "山西", "内蒙古", "辽宁", "吉林", "黑龙江", "上海", "江苏"},
      {"一", "二", "三"},
  };
  // Each entry is (row, component), in that order, which is why checks compare against
  // std::make_pair(row, component).
  std::vector<std::pair<long, long>> selections;

  long numberOfComponents(PickerView&) override { return long(columns.size()); }
  // `component` must index an existing column, because it is used directly as a vector index.
  long numberOfRows(PickerView&, long component) override { return long(columns[size_t(component)].size()); }
  QString titleForRow(PickerView&, long row, long component) override { return columns[size_t(component)][int(row)]; }
  void didSelectRow(PickerView&, long row, long component) override { selections.emplace_back(row, component); }
};

class PickerTest : public h8test::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    window->setBackgroundColor(Color::whiteColor());
    // The picker is 216 points tall and starts at window y 300. These numbers are what at() and
    // the pixel checks below rely on.
    picker = std::make_shared<PickerView>(Rect(0, 300, 375, 216));
    picker->setDataSource(source);
    // The same Provinces object serves as both data source and delegate, so titles and selection
    // reports share one state.
    picker->setDelegate(source);
    window->addSubview(picker);
  }
  // A point of component c, rows away from the middle band, in window space.
  Point at(long component, double rowsBelow = 0) {
    // The component's rectangle gives the horizontal middle of that wheel. Only the vertical
    // position depends on rowsBelow.
    const Rect r = picker->rectForComponent(component);
    // 108 is half of the 216-point height, where the selection band sits, and the tests treat 32
    // points as one row. For example, at(0, -3) is 96 points above the band.
    return picker->convertPoint(Point(r.midX(), 108 + rowsBelow * 32), nullptr);
  }
  // The mouse wheel (or a touchpad step) at a window point; whether any view used some of it.
  bool scrollWheel(Point at, Point delta, bool continuous = false) {
    WheelEvent event;
    event.location = at;
    event.delta = delta;
    event.continuous = continuous;
    // dispatchWheel returns true when some view used any of the event. The tests below expect
    // false when a wheel is already at its end.
    return dispatchWheel(*window, event);
  }
  void slowDrag(Point from, Point to) {
    // The finger is not lifted here. It is held still for 0.3 s first, so the release carries no
    // speed and the wheel stops where the finger left it.
    drag(from, to, 0.4, 8, false);
    advance(0.3);
    fingers->touchEnded(0, to);
    // Half a second lets the wheel settle on a whole row before the test reads the selection.
    advance(0.5);
  }

  std::shared_ptr<Provinces> source = std::make_shared<Provinces>();
  std::shared_ptr<PickerView> picker;
};

}  // namespace

TEST_F(PickerTest, SelectRowInCodeTurnsTheWheelSilently) {
  EXPECT_EQ(picker->numberOfComponents(), 2);
  EXPECT_EQ(picker->selectedRowInComponent(0), 0);
  // Without animation the wheel jumps, so wheelPosition equals the row at once.
  picker->selectRow(4, 0, false);
  EXPECT_EQ(picker->selectedRowInComponent(0), 4);
  EXPECT_EQ(picker->wheelPosition(0), 4);
  picker->selectRow(8, 0, true);
  EXPECT_EQ(picker->selectedRowInComponent(0), 8);
  // With animation the selection changes immediately but the wheel turns over time: after 0.1 s it
  // is between rows 4 and 8, and by 0.4 s it rests on 8.
  advance(0.1);
  EXPECT_GT(picker->wheelPosition(0), 4);
  EXPECT_LT(picker->wheelPosition(0), 8);
  advance(0.3);
  EXPECT_EQ(picker->wheelPosition(0), 8);
  // Component 1 has three rows, so row 99 is held to row 2.
  picker->selectRow(99, 1, false);
  EXPECT_EQ(picker->selectedRowInComponent(1), 2) << "held to the last row";
  // Selections made in code never reach didSelectRow.
  EXPECT_TRUE(source->selections.empty());
}

TEST_F(PickerTest, DraggingAWheelSelectsTheRowItStopsOn) {
  // Moving the finger three rows up brings row 3 into the band.
  slowDrag(at(0), at(0, -3));
  EXPECT_EQ(picker->selectedRowInComponent(0), 3);
  EXPECT_EQ(picker->selectedRowInComponent(1), 0) << "the other wheel stays";
  ASSERT_EQ(source->selections.size(), 1u);
  EXPECT_EQ(source->selections[0], std::make_pair(3L, 0L));

  // Past the end it stops on the last row.
  slowDrag(at(1), at(1, -6));
  EXPECT_EQ(picker->selectedRowInComponent(1), 2);
  EXPECT_EQ(source->selections.back(), std::make_pair(2L, 1L));

  // Dragged back onto the row it had, it tells no one.
  const size_t told = source->selections.size();
  // A drag of 0.3 of a row rounds back to row 3, so nothing is reported.
  slowDrag(at(0), at(0, 0.3));
  EXPECT_EQ(picker->selectedRowInComponent(0), 3);
  EXPECT_EQ(source->selections.size(), told);
}

TEST_F(PickerTest, AFlickCarriesTheWheelFurtherThanTheFinger) {
  // The finger covers 1.5 rows in only 0.05 s, and the speed at release keeps the wheel turning
  // past row 3.
  drag(at(0), at(0, -1.5), 0.05, 5);
  advance(1);
  EXPECT_GT(picker->selectedRowInComponent(0), 3);
  // Wherever it stops, the wheel rests exactly on a whole row.
  EXPECT_EQ(picker->wheelPosition(0), double(picker->selectedRowInComponent(0)));
}

TEST_F(PickerTest, TappingARowBelowTheBandBringsItUp) {
  picker->selectRow(2, 0, false);
  // Starting from row 2, a tap two rows below the band selects row 4 and reports it.
  tap(at(0, 2));
  advance(0.5);
  EXPECT_EQ(picker->selectedRowInComponent(0), 4);
  ASSERT_EQ(source->selections.size(), 1u);
  EXPECT_EQ(source->selections[0], std::make_pair(4L, 0L));
  tap(at(0, 0));
  advance(0.5);
  EXPECT_EQ(source->selections.size(), 1u) << "a tap on the band changes nothing";
}

TEST_F(PickerTest, TheMouseWheelTurnsTheWheelUnderThePointerARowANotch) {
  struct Step {
    const char* what;
    Point at;
    double delta;
    bool used;
    long first;
    long second;
  };
  // Each notch moves the wheel under the pointer one row, in the direction of the delta's sign,
  // whatever its size (60 or 600). The pointer's height does not matter, only which wheel it is
  // over. A notch that pushes a wheel past its end is not used. Traced: wheel 0 goes 0→1→2; wheel
  // 1 ignores going up from 0, then goes 0→1→2 and ignores going past 2; finally wheel 0 goes back
  // to 1.
  const Step steps[] = {
      {"down over the first wheel", at(0), 60, true, 1, 0},
      {"a long turn is still one notch", at(0, 2), 600, true, 2, 0},
      {"up over the second wheel at its top", at(1), -60, false, 2, 0},
      {"down over the second wheel", at(1, -2), 60, true, 2, 1},
      {"on to its last row", at(1), 60, true, 2, 2},
      {"down at its last row", at(1), 60, false, 2, 2},
      {"up over the first wheel", at(0), -60, true, 1, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(scrollWheel(s.at, Point(0, s.delta)), s.used);
    advance(0.5);
    EXPECT_EQ(picker->selectedRowInComponent(0), s.first);
    EXPECT_EQ(picker->selectedRowInComponent(1), s.second);
    EXPECT_EQ(picker->wheelPosition(0), double(s.first)) << "settled on a whole row";
  }
  // Only the five notches that were used are reported, as (row, component).
  const std::vector<std::pair<long, long>> told{{1, 0}, {2, 0}, {1, 1}, {2, 1}, {1, 0}};
  EXPECT_EQ(source->selections, told);

  // Notches quicker than the turn go on from the row the last one heads for; the delegate hears
  // of the row the wheel stops on.
  source->selections.clear();
  // Starting from row 1, three notches 0.05 s apart head for rows 2, 3 and 4. Only row 4, where
  // the wheel comes to rest, is reported.
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(scrollWheel(at(0), Point(0, 60)));
    advance(0.05);
  }
  advance(0.5);
  EXPECT_EQ(picker->selectedRowInComponent(0), 4);
  EXPECT_EQ(source->selections, (std::vector<std::pair<long, long>>{{4, 0}}));

  // A touchpad turns a row for each row's height it scrolls.
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(scrollWheel(at(0), Point(0, 8), true));
    advance(1.0 / 60);
  }
  advance(0.5);
  EXPECT_EQ(picker->selectedRowInComponent(0), 6);
  // Sideways the picker has nothing to turn.
  EXPECT_FALSE(scrollWheel(at(0), Point(60, 0)));
}

TEST_F(PickerTest, ReloadKeepsTheSelectionWithinTheRows) {
  // Row 9 is the last of ten, and the column is then cut to two rows.
  picker->selectRow(9, 0, false);
  source->columns[0] = {"北京", "天津"};
  picker->reloadComponent(0);
  EXPECT_EQ(picker->numberOfRowsInComponent(0), 2);
  // Reloading clamps the selection to the new last row, 1.
  EXPECT_EQ(picker->selectedRowInComponent(0), 1);
}

TEST_F(PickerTest, TheSelectedRowIsDrawnInTheBand) {
  picker->selectRow(8, 0, false);
  // The pixel loops index at twice the point coordinates, so the render is read as two pixels per
  // point.
  const QImage image = render("picker_wheels");
  const Rect band = picker->convertRect(picker->selectionBand(), nullptr);
  const Rect column = picker->convertRect(picker->rectForComponent(0), nullptr);
  // darkIn counts pixels darker than gray 100 within component 0's column, between two window y
  // values.
  auto darkIn = [&](double y0, double y1) {
    int n = 0;
    for (int y = int(y0 * 2); y < int(y1 * 2); ++y) {
      for (int x = int(column.x() * 2); x < int(column.maxX() * 2); ++x) n += qGray(image.pixel(x, y)) < 100;
    }
    return n;
  };
  // The band is shrunk by 2 points on each side so that only the selected row's title is counted.
  EXPECT_GT(darkIn(band.y() + 2, band.maxY() - 2), 100);
  // Far from the band the rows are squeezed and pale.
  EXPECT_LT(darkIn(300, 310), darkIn(band.y() + 2, band.y() + 12));
}

// A delegate may lay a component's titles out in a box of its own size, centred on the row as a
// row view of that size is: a right-aligned title then ends at the box's right edge, not at the
// component's.
TEST_F(PickerTest, ATitleBoxCentredOnTheRowHoldsTheTitle) {
  // Boxed right-aligns 14-point titles and gives only component 0 a 78 by 160 title box. Returning
  // nullopt leaves component 1 at its default layout.
  class Boxed : public Provinces {
  public:
    std::optional<AttributedString> attributedTitleForRow(PickerView& picker, long row, long component) override {
      TextAttributes attributes;
      attributes.font = Font::systemFont(14);
      ParagraphStyle style;
      style.alignment = TextAlignment::Right;
      attributes.paragraphStyle = style;
      return AttributedString(titleForRow(picker, row, component), attributes);
    }
    std::optional<Size> titleBoxSizeForComponent(PickerView&, long component) override {
      return component == 0 ? std::optional<Size>(Size(78, 160)) : std::nullopt;
    }
  };
  auto boxed = std::make_shared<Boxed>();
  picker->setDataSource(boxed);
  picker->setDelegate(boxed);
  picker->reloadAllComponents();
  // Row 7 is the longest title in the column, so its right edge is easy to find in the pixels.
  picker->selectRow(7, 0, false);  // "黑龙江"
  const QImage image = render("picker_title_box");
  const Rect band = picker->convertRect(picker->selectionBand(), nullptr);
  const Rect column = picker->convertRect(picker->rectForComponent(0), nullptr);
  // The box is centred on the column, so its right edge is the column's midX plus half of 78.
  const double boxRight = column.midX() + 39;
  auto darkBetween = [&](double x0, double x1) {
    int n = 0;
    // Only the band's rows are scanned, with 2 points trimmed top and bottom, so neighbouring rows
    // cannot add dark pixels.
    for (int y = int((band.y() + 2) * 2); y < int((band.maxY() - 2) * 2); ++y) {
      for (int x = int(x0 * 2); x < int(x1 * 2); ++x) n += qGray(image.pixel(x, y)) < 100;
    }
    return n;
  };
  EXPECT_GT(darkBetween(boxRight - 20, boxRight), 20) << "the title ends at the box's right edge";
  EXPECT_EQ(darkBetween(boxRight + 2, column.maxX()), 0) << "nothing right of the box";
}

namespace {

QDateTime localDate(int y, int m, int d, int h = 9, int min = 30) {
  // All dates are built in local time at 9:30 by default, so the tests can check that the time of
  // day is kept.
  return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

class DateTest : public h8test::UiTest {
protected:
  void SetUp() override {
    UiTest::SetUp();
    picker = std::make_shared<DatePicker>(Rect(0, 400, 375, 216));
    // Date mode gives three wheels: year, month and day.
    picker->setDatePickerMode(DatePicker::Mode::Date);
    // The counter goes up only when the control sends ValueChanged, which lets the tests separate
    // changes made in code from turns of a wheel.
    picker->addTarget(ValueChanged, [this](Control&) { ++changes; });
    window->addSubview(picker);
    // The picker is laid out at once so that the inner wheels have rectangles before a test reads
    // their geometry.
    picker->layoutIfNeeded();
  }
  Point wheel(long component, double rowsBelow = 0) {
    // wheel() is the same point arithmetic as PickerTest::at, applied to the picker view inside
    // the date picker.
    const auto& wheels = picker->pickerView();
    const Rect r = wheels->rectForComponent(component);
    return wheels->convertPoint(Point(r.midX(), 108 + rowsBelow * 32), nullptr);
  }
  void turn(long component, double rows) {
    // A positive `rows` moves the finger up and the wheel forward, and a negative one moves it
    // back. For example, turn(2, -2) takes day 31 to day 29.
    drag(wheel(component), wheel(component, -rows), 0.4, 8, false);
    advance(0.3);
    fingers->touchEnded(0, wheel(component, -rows));
    // The finger is held 0.3 s before it lifts, so nothing is flung, and 0.6 s lets the wheel
    // settle and the date update.
    advance(0.6);
  }

  std::shared_ptr<DatePicker> picker;
  int changes = 0;
};

}  // namespace

TEST_F(DateTest, DateModeShowsYearMonthAndDayOfTheDate) {
  picker->setDate(localDate(2024, 2, 10));
  const auto& wheels = picker->pickerView();
  EXPECT_EQ(wheels->numberOfComponents(), 3);
  // Row numbers here are year minus 1900, month minus one and day minus one. So 2024 is row 124,
  // February is row 1 and the 10th is row 9.
  EXPECT_EQ(wheels->selectedRowInComponent(0), 2024 - 1900);
  EXPECT_EQ(wheels->selectedRowInComponent(1), 1);
  EXPECT_EQ(wheels->selectedRowInComponent(2), 9);
  EXPECT_EQ(wheels->numberOfRowsInComponent(2), 29) << "February of a leap year";
  EXPECT_EQ(changes, 0) << "set in code";

  picker->setDatePickerMode(DatePicker::Mode::Time);
  EXPECT_EQ(wheels->numberOfComponents(), 2);
  // In Time mode the two wheels are hour and minute, so 9:30 is rows 9 and 30.
  EXPECT_EQ(wheels->selectedRowInComponent(0), 9);
  EXPECT_EQ(wheels->selectedRowInComponent(1), 30);
}

TEST_F(DateTest, TurningAWheelChangesTheDateAndSendsValueChanged) {
  // 31 January is the last row of the day wheel, so the turn has to go backwards.
  picker->setDate(localDate(2024, 1, 31));
  turn(2, -2);
  EXPECT_EQ(picker->date().date(), QDate(2024, 1, 29));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(picker->date().time(), QTime(9, 30)) << "the time of day stays";

  // January 29 to February: the day stays 29 in a leap year; one more month and it is 29 too.
  turn(1, 1);
  EXPECT_EQ(picker->date().date(), QDate(2024, 2, 29));
  picker->setDate(localDate(2023, 1, 31));
  // January 31, 2023 moved one month lands past February's 28 days.
  turn(1, 1);
  EXPECT_EQ(picker->date().date(), QDate(2023, 2, 28)) << "past the month's end: its last day";
  // Day 28 is row 27 because rows count from zero.
  EXPECT_EQ(picker->pickerView()->selectedRowInComponent(2), 27);
  // Each of the three turns sent exactly one ValueChanged, and the setDate calls sent none.
  EXPECT_EQ(changes, 3);
}

TEST_F(DateTest, LimitsTurnTheWheelsBack) {
  picker->setMinimumDate(localDate(2024, 3, 10, 0, 0));
  picker->setMaximumDate(localDate(2024, 3, 20, 23, 59));
  // A date past the maximum is held to 20 March, which keeps its own 9:30 time.
  picker->setDate(localDate(2030, 1, 1));
  EXPECT_EQ(picker->date().date(), QDate(2024, 3, 20)) << "held to the maximum";
  picker->setDate(localDate(2024, 3, 12));
  // Turning five days back from the 12th would give the 7th. That is below the 10 March minimum,
  // so the date is held there.
  turn(2, -5);
  EXPECT_EQ(picker->date().date(), QDate(2024, 3, 10));
  EXPECT_EQ(picker->pickerView()->selectedRowInComponent(2), 9) << "the wheel turned back to the minimum";
  // Only the turn counts. The clamped setDate calls send no ValueChanged.
  EXPECT_EQ(changes, 1);
  picker->setMinimumDate(std::nullopt);
  // With the minimum cleared, a date years earlier is accepted. Only the maximum is still in
  // force.
  picker->setDate(localDate(2000, 1, 1));
  EXPECT_EQ(picker->date().date(), QDate(2000, 1, 1));
}
