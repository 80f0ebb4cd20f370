#pragma once

#include <QDateTime>

#include <memory>
#include <optional>

#include "platform/ui/Control.h"

namespace kit {

class PickerView;

// Wheels for choosing a date, a time of day, or both: year, month and day ("2024年", "5月",
// "12日"), hours and minutes, in the local time zone. When the user settles a wheel the date
// changes (a day past the month's end becomes its last day, a date outside the minimum and
// maximum turns back to them) and valueChanged is sent; setDate in code sends nothing.
class DatePicker : public Control {
public:
  // The platform's values.
  enum class Mode { Time = 0, Date = 1, DateAndTime = 2 };

  explicit DatePicker(const Rect& frame = Rect());
  ~DatePicker() override;

  [[nodiscard]] Mode datePickerMode() const { return mode_; }
  void setDatePickerMode(Mode mode);
  [[nodiscard]] const QDateTime& date() const { return date_; }
  void setDate(const QDateTime& date);
  void setDate(const QDateTime& date, bool animated);
  [[nodiscard]] const std::optional<QDateTime>& minimumDate() const { return minimum_; }
  void setMinimumDate(std::optional<QDateTime> date);
  [[nodiscard]] const std::optional<QDateTime>& maximumDate() const { return maximum_; }
  void setMaximumDate(std::optional<QDateTime> date);

  // The wheels (for tests and for reading what they show).
  [[nodiscard]] const std::shared_ptr<PickerView>& pickerView() const { return picker_; }

  [[nodiscard]] Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;

private:
  class Wheels;
  friend class Wheels;
  void rebuild(bool animated);
  void showDate(bool animated);
  void wheelSettled();
  [[nodiscard]] QDateTime clamped(const QDateTime& date) const;

  Mode mode_ = Mode::DateAndTime;
  QDateTime date_;
  std::optional<QDateTime> minimum_;
  std::optional<QDateTime> maximum_;
  std::shared_ptr<Wheels> wheels_;
  std::shared_ptr<PickerView> picker_;
};

}  // namespace kit
