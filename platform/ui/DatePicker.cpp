/*
 * A date and time control built on a PickerView, with wheels chosen by mode: hour and minute,
 * year, month and day, or all five. date_ is the value that counts. showDate pushes it onto the
 * wheels, and the nested Wheels object answers the picker's row, title and width queries from the
 * current parts list. When a wheel stops, wheelSettled reads every wheel back, caps the day and
 * clamps to the limits, shows the result and sends ValueChanged. The year wheel covers 1900 to
 * 2100, widened to reach the minimum or maximum date.
 */
#include "platform/ui/DatePicker.h"

#include <algorithm>
#include <vector>

#include "platform/ui/PickerView.h"
#include "platform/ui/PickerViewDataSource.h"
#include "platform/ui/PickerViewDelegate.h"

namespace kit {

namespace {

enum class Part { Year, Month, Day, Hour, Minute };

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2100;

// The order here is the picker's component order; componentOf and every row lookup depend on it.
std::vector<Part> partsOf(DatePicker::Mode mode) {
  switch (mode) {
    case DatePicker::Mode::Time: return {Part::Hour, Part::Minute};
    case DatePicker::Mode::Date: return {Part::Year, Part::Month, Part::Day};
    case DatePicker::Mode::DateAndTime: return {Part::Year, Part::Month, Part::Day, Part::Hour, Part::Minute};
  }
  return {};
}

}  // namespace

// The picker's data source and delegate: what each wheel holds, for the shown date.
class DatePicker::Wheels : public PickerViewDataSource, public PickerViewDelegate {
public:
  explicit Wheels(DatePicker* owner) : owner_(owner) {}

  std::vector<Part> parts;

  // The range only widens: a minimum in 1850 starts the wheel at 1850, while a minimum in 2000
  // leaves it at 1900.
  [[nodiscard]] int firstYear() const {
    int first = kFirstYear;
    if (owner_->minimum_) first = std::min(first, owner_->minimum_->toLocalTime().date().year());
    return first;
  }
  [[nodiscard]] int lastYear() const {
    int last = kLastYear;
    if (owner_->maximum_) last = std::max(last, owner_->maximum_->toLocalTime().date().year());
    return last;
  }
  // Returns -1 when the mode has no such wheel, and callers check for that before using it as a
  // component.
  [[nodiscard]] long componentOf(Part part) const {
    const auto it = std::find(parts.begin(), parts.end(), part);
    return it == parts.end() ? -1 : long(it - parts.begin());
  }

  long numberOfComponents(PickerView&) override { return long(parts.size()); }
  long numberOfRows(PickerView& picker, long component) override {
    switch (parts[size_t(component)]) {
      case Part::Year: return lastYear() - firstYear() + 1;
      case Part::Month: return 12;
      case Part::Day: {
        // The days of the month the year and month wheels show.
        const QDate shown = owner_->date_.toLocalTime().date();
        const long y = componentOf(Part::Year);
        const long m = componentOf(Part::Month);
        // An absent wheel or one with no selection (row -1) falls back to the shown date. Year row
        // 124 with a first year of 1900 is 2024, and month row 1 is February, so the wheel gets 29
        // rows.
        const int year = y >= 0 && picker.selectedRowInComponent(y) >= 0
                             ? firstYear() + int(picker.selectedRowInComponent(y))
                             : shown.year();
        const int month =
            m >= 0 && picker.selectedRowInComponent(m) >= 0 ? int(picker.selectedRowInComponent(m)) + 1 : shown.month();
        return QDate(year, month, 1).daysInMonth();
      }
      case Part::Hour: return 24;
      case Part::Minute: return 60;
    }
    return 0;
  }
  QString titleForRow(PickerView&, long row, long component) override {
    switch (parts[size_t(component)]) {
      case Part::Year: return QStringLiteral("%1年").arg(firstYear() + row);
      case Part::Month: return QStringLiteral("%1月").arg(row + 1);
      case Part::Day: return QStringLiteral("%1日").arg(row + 1);
      case Part::Hour: return QStringLiteral("%1").arg(row, 2, 10, QLatin1Char('0'));
      case Part::Minute: return QStringLiteral("%1").arg(row, 2, 10, QLatin1Char('0'));
    }
    return {};
  }
  std::optional<double> widthForComponent(PickerView& picker, long component) override {
    // The year wheel is wider; the others share what is left.
    const double available = picker.bounds().width() - 20 - 5 * double(parts.size() - 1);
    const double unit = available / (double(parts.size()) + (componentOf(Part::Year) >= 0 ? 0.5 : 0));
    return parts[size_t(component)] == Part::Year ? unit * 1.5 : unit;
  }
  void didSelectRow(PickerView&, long, long) override { owner_->wheelSettled(); }

private:
  DatePicker* owner_;
};

// An empty frame keeps its origin but gets a 320x216 size.
DatePicker::DatePicker(const Rect& frame) : Control(frame.isEmpty() ? Rect(frame.origin, Size(320, 216)) : frame) {
  date_ = QDateTime::currentDateTime();
  // Wheels must exist before the picker is given its data source; rebuild then sets the parts,
  // loads the components and selects the current date.
  wheels_ = std::make_shared<Wheels>(this);
  picker_ = std::make_shared<PickerView>(bounds());
  picker_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  addSubview(picker_);
  picker_->setDataSource(wheels_);
  picker_->setDelegate(wheels_);
  rebuild(false);
}

DatePicker::~DatePicker() = default;

void DatePicker::setDatePickerMode(Mode mode) {
  mode_ = mode;
  rebuild(false);
}

void DatePicker::setDate(const QDateTime& date) { setDate(date, false); }

void DatePicker::setDate(const QDateTime& date, bool animated) {
  // An invalid date is ignored and the previous value stays.
  if (!date.isValid()) return;
  date_ = clamped(date);
  showDate(animated);
}

void DatePicker::setMinimumDate(std::optional<QDateTime> date) {
  // An invalid limit counts as none. The current date is clamped again, and the wheels are rebuilt
  // because the year range may have changed.
  minimum_ = date && date->isValid() ? date : std::nullopt;
  date_ = clamped(date_);
  rebuild(false);
}

void DatePicker::setMaximumDate(std::optional<QDateTime> date) {
  maximum_ = date && date->isValid() ? date : std::nullopt;
  date_ = clamped(date_);
  rebuild(false);
}

QDateTime DatePicker::clamped(const QDateTime& date) const {
  QDateTime d = date;
  // The maximum is applied second, so it wins if the limits cross.
  if (minimum_ && d < *minimum_) d = *minimum_;
  if (maximum_ && d > *maximum_) d = *maximum_;
  return d;
}

void DatePicker::rebuild(bool animated) {
  // Parts are replaced before the reload so the picker's queries see the new mode's components.
  wheels_->parts = partsOf(mode_);
  picker_->reloadAllComponents();
  showDate(animated);
}

void DatePicker::showDate(bool animated) {
  const QDateTime local = date_.toLocalTime();
  auto select = [&](Part part, long row) {
    const long c = wheels_->componentOf(part);
    if (c >= 0) picker_->selectRow(row, c, animated);
  };
  // Rows are offsets: 2024 with a first year of 1900 is row 124, and month and day rows start at
  // 0.
  select(Part::Year, local.date().year() - wheels_->firstYear());
  select(Part::Month, local.date().month() - 1);
  // The day wheel follows the month shown.
  if (const long day = wheels_->componentOf(Part::Day); day >= 0) picker_->reloadComponent(day);
  select(Part::Day, local.date().day() - 1);
  select(Part::Hour, local.time().hour());
  select(Part::Minute, local.time().minute());
}

void DatePicker::wheelSettled() {
  // Held because ValueChanged handlers may drop the last reference to this picker.
  const auto keep = sharedView();
  const QDateTime local = date_.toLocalTime();
  auto row = [&](Part part, int fallback) {
    const long c = wheels_->componentOf(part);
    return c >= 0 ? int(picker_->selectedRowInComponent(c)) : fallback;
  };
  // Absent wheels take their values from the current date, so Time mode keeps the date and Date
  // mode keeps the hour and minute. Seconds are always kept.
  const int year =
      wheels_->componentOf(Part::Year) >= 0 ? wheels_->firstYear() + row(Part::Year, 0) : local.date().year();
  const int month = wheels_->componentOf(Part::Month) >= 0 ? row(Part::Month, 0) + 1 : local.date().month();
  const int lastDay = QDate(year, month, 1).daysInMonth();
  // A day past the month's end is capped: day row 30 (the 31st) with February 2024 on the wheels
  // gives 29.
  const int day = std::min(wheels_->componentOf(Part::Day) >= 0 ? row(Part::Day, 0) + 1 : local.date().day(), lastDay);
  const int hour = row(Part::Hour, local.time().hour());
  const int minute = row(Part::Minute, local.time().minute());
  const QDateTime wanted(QDate(year, month, day), QTime(hour, minute, local.time().second()), local.timeSpec());
  const QDateTime next = clamped(wanted);
  const bool changed = next != date_;
  date_ = next;
  // The wheels show the date it came to (the month's last day, the limits).
  showDate(!(next == wanted) || day != row(Part::Day, day - 1) + 1);
  // ValueChanged is sent only if the stored date changed, and only after the wheels show it.
  if (changed) sendActionsForControlEvents(ValueChanged);
}

// A positive width is kept, otherwise 320 is used; the height is always 216.
Size DatePicker::sizeThatFits(Size size) const { return Size(size.width > 0 ? size.width : 320, 216); }

void DatePicker::layoutSubviews() { picker_->setFrame(bounds()); }

}  // namespace kit
