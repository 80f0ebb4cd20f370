// The bottom-sheet date picker: it slides up over the key window, reports the chosen date on
// confirm only, and leaves the window when it closes, whichever way.

#include <QDateTime>

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/host/Driver.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Window.h"
#include "ui/MHDatePicker.h"
#include "ui/MHSelectPickerView.h"

namespace {

class DatePickerSheet : public ::testing::Test {
protected:
  // Pending run-loop work is discarded before and after each test, so a queued animation step or
  // callback from one test cannot run inside the next.
  void SetUp() override { kit::RunLoop::main().discardPending(); }
  void TearDown() override { kit::RunLoop::main().discardPending(); }

  // A picker that records what confirm reports.
  std::shared_ptr<MHDatePicker> open(bool withCallback = true) {
    auto picker = MHDatePicker::make();
    if (withCallback) {
      // Each confirm appends what it reports, an empty optional included, so tests can count the
      // calls and tell a missing date from a real one.
      picker->didFinishSelectedDate([this](const std::optional<QDateTime>& date) { reported.push_back(date); });
    }
    // Settling lets the slide-in finish before a test taps, so the buttons are in their resting
    // places.
    driver.settle();
    return picker;
  }
  [[nodiscard]] bool inWindow(const std::shared_ptr<MHDatePicker>& picker) const {
    // A closed sheet has been taken out of the window, so its superview no longer matches the
    // driver's window.
    return picker->superview() == driver.windowPointer();
  }

  // The tests' numbers come from this 375 by 667 screen: 667 is the bottom edge and 375 the
  // sheet's width.
  kit::testing::Driver driver{kit::Size(375, 667), 2};
  std::vector<std::optional<QDateTime>> reported;
};

TEST_F(DatePickerSheet, SheetHeightIsAThirdOfTheScreenWithinItsLimits) {
  struct Case {
    double screen, sheet;
  };
  // Each expected height is 0.35 of the screen, held between 200 and 230: 600 gives 210 and 657
  // gives 229.95, while 568 (198.8) is raised to 200 and 667 (233.45) is lowered to 230.
  const Case cases[] = {{480, 200}, {568, 200}, {600, 210}, {657, 229.95}, {667, 230}, {1024, 230}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    EXPECT_NEAR(MHDatePicker::sheetHeight(c.screen), c.sheet, 1e-9);
  }
}

TEST_F(DatePickerSheet, SlidesUpFromTheBottomOverADimmedWindow) {
  const QDateTime before = QDateTime::currentDateTime();
  auto picker = MHDatePicker::make();
  ASSERT_TRUE(inWindow(picker));
  // On screen it starts just below the bottom edge (its centre half its height further down).
  EXPECT_DOUBLE_EQ(picker->pickerView()->layer()->presentation().position.y, 667 + 115);
  // A tenth of a second in, the centre must lie strictly between the start (667 + 115) and the
  // resting centre (667 - 115), which shows the move is animated.
  driver.advance(0.1);
  const double halfway = picker->pickerView()->layer()->presentation().position.y;
  EXPECT_LT(halfway, 667 + 115);
  EXPECT_GT(halfway, 667 - 115);
  driver.settle();
  // At rest the 230-high sheet spans the full 375 width with its top at 667 - 230 = 437.
  EXPECT_EQ(picker->pickerView()->frame(), kit::Rect(0, 667 - 230, 375, 230));
  EXPECT_DOUBLE_EQ(picker->bgButton()->alpha(), 0.2);
  // The wheel defaults to date and time, and its earliest date is taken when the picker is made.
  const auto wheel = picker->pickerView()->datePicker();
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->datePickerMode(), kit::DatePicker::Mode::DateAndTime);
  ASSERT_TRUE(wheel->minimumDate().has_value());
  EXPECT_GE(*wheel->minimumDate(), before) << "the earliest date is the moment it was made";
  EXPECT_DOUBLE_EQ(picker->pickerView()->line()->frame().height(), 0.5);
}

TEST_F(DatePickerSheet, ConfirmReportsTheSelectedDateThenCloses) {
  struct Case {
    const char* name;
    std::optional<QDateTime> given;   // by setSelectDate
    std::optional<QDateTime> turned;  // the wheel settling there
  };
  const QDateTime march = QDateTime(QDate(2030, 3, 5), QTime(9, 30));
  const QDateTime june = QDateTime(QDate(2031, 6, 1), QTime(8, 0));
  // The cases rank the sources: a settled wheel beats a date set in code, and that beats the
  // creation time.
  const Case cases[] = {
      {"untouched: the moment of creation", std::nullopt, std::nullopt},
      {"a date given in code", march, std::nullopt},
      {"where the wheel settled last", march, june},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reported.clear();
    const QDateTime before = QDateTime::currentDateTime();
    auto picker = open();
    const QDateTime after = QDateTime::currentDateTime();
    if (c.given) picker->setSelectDate(c.given);
    if (c.turned) {
      const auto wheel = picker->pickerView()->datePicker();
      wheel->setDate(*c.turned);
      // Setting the date alone does not stand for a user's turn; the value-changed event is sent
      // as a turn of the wheel would send it.
      wheel->sendActionsForControlEvents(kit::ValueChanged);
    }
    ASSERT_TRUE(driver.tap(*picker->pickerView()->confirmBtn()));
    ASSERT_EQ(reported.size(), 1u);
    if (c.turned) {
      EXPECT_EQ(reported[0], *c.turned);
    } else if (c.given) {
      EXPECT_EQ(reported[0], *c.given);
    } else {
      // With nothing chosen, the report must fall between the clock readings taken just before and
      // after the picker was made.
      EXPECT_GE(reported[0], before);
      EXPECT_LE(reported[0], after);
    }
    driver.settle();
    EXPECT_FALSE(inWindow(picker));
    // Closing removes the sheet's inner view too, not only the picker.
    EXPECT_EQ(picker->pickerView()->superview(), nullptr);
  }
}

TEST_F(DatePickerSheet, ConfirmAfterTheDateWasTakenAwayReportsNoDate) {
  auto picker = open();
  // Clearing the selected date makes confirm report an empty optional instead of skipping the
  // callback.
  picker->setSelectDate(std::nullopt);
  ASSERT_TRUE(driver.tap(*picker->pickerView()->confirmBtn()));
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_FALSE(reported[0].has_value());
  driver.settle();
  EXPECT_FALSE(inWindow(picker));
}

TEST_F(DatePickerSheet, CancelAndBackdropCloseWithoutTheCallback) {
  for (const char* way : {"cancel", "backdrop"}) {
    SCOPED_TRACE(way);
    auto picker = open();
    if (QByteArray(way) == "cancel") {
      ASSERT_TRUE(driver.tap(*picker->pickerView()->cancleBtn()));
    } else {
      // Above the sheet, where only the backdrop is.
      driver.tapAt(kit::Point(180, 100));
    }
    driver.settle();
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(inWindow(picker));
  }
}

TEST_F(DatePickerSheet, ConfirmWithoutACallbackOnlyCloses) {
  // With no callback set, confirm must still close the sheet.
  auto picker = open(false);
  ASSERT_TRUE(driver.tap(*picker->pickerView()->confirmBtn()));
  driver.settle();
  EXPECT_FALSE(inWindow(picker));
}

TEST_F(DatePickerSheet, WheelSettingsReachTheWheel) {
  auto picker = open();
  const auto wheel = picker->pickerView()->datePicker();
  // The integer 1 selects the date-only mode.
  picker->setDatePickerMode(1);
  EXPECT_EQ(wheel->datePickerMode(), kit::DatePicker::Mode::Date);
  picker->setIsBeforeTime(true);
  // Allowing earlier times moves the minimum down to the epoch, 0 seconds.
  EXPECT_EQ(wheel->minimumDate()->toSecsSinceEpoch(), 0);
  const QDateTime low(QDate(1900, 1, 1), QTime(0, 0));
  const QDateTime high(QDate(2000, 12, 31), QTime(0, 0));
  picker->setMinSelectDate(low);
  picker->setMaxSelectDate(high);
  // Passing no date leaves the limits already set, so low and high survive.
  picker->setMinSelectDate(std::nullopt);
  picker->setMaxSelectDate(std::nullopt);
  EXPECT_EQ(wheel->minimumDate(), low) << "none changes nothing";
  EXPECT_EQ(wheel->maximumDate(), high);
}

}  // namespace
