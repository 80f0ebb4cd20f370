#pragma once

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/View.h"

namespace kit {
class Button;
}  // namespace kit

class MHSelectPickerView;

// A bottom sheet for choosing a date (and time): it covers the key window with a dimmed backdrop,
// slides a date wheel with cancel and confirm up from the bottom edge and hands the chosen date to
// a callback on confirm. Cancel and a tap on the backdrop close it without the callback. Each
// picker is used once: it removes itself from the window when it closes. Main thread.
class MHDatePicker : public kit::View {
public:
  // The chosen date, or none when the caller took the date away (setSelectDate with none).
  using SelectBlock = std::function<void(const std::optional<QDateTime>& date)>;

  static constexpr double kSlideDuration = 0.2;
  static constexpr double kBackdropAlpha = 0.2;

  // Builds the picker over the key window and slides it in: the wheel shows now, in date and time
  // mode, with now as its earliest date.
  [[nodiscard]] static std::shared_ptr<MHDatePicker> make();

  explicit MHDatePicker(const kit::Rect& frame);

  // Keeps the callback, replacing an earlier one.
  void didFinishSelectedDate(SelectBlock block) { selectBlock_ = std::move(block); }
  // Stores the date; a given date also turns the wheel to it.
  void setSelectDate(const std::optional<QDateTime>& date);
  [[nodiscard]] const std::optional<QDateTime>& selectDate() const { return selectDate_; }
  // The wheel's mode (the platform's values: 0 time, 1 date, 2 date and time).
  void setDatePickerMode(long mode);
  // The earliest date: 1970-01-01 00:00 UTC when true, now when false.
  void setIsBeforeTime(bool isBeforeTime);
  // A given date becomes the earliest or latest date; none changes nothing.
  void setMinSelectDate(const std::optional<QDateTime>& date);
  void setMaxSelectDate(const std::optional<QDateTime>& date);

  // The show animation: the sheet up to the bottom edge, the backdrop to 0.2.
  void pushDatePicker();
  // The hide animation, then the sheet, the backdrop and the picker leave their superviews.
  void dismissDatePicker();
  // The wheel settled: its date becomes the selected date.
  void datePickerValueChange();
  // Calls the callback with the selected date (none when it was taken away), then closes.
  void confirmBtnClick();

  // The sheet's height for a screen height: 35% of it, kept between 200 and 230 points.
  [[nodiscard]] static double sheetHeight(double screenHeight);

  // --- Parts ---
  [[nodiscard]] const std::shared_ptr<kit::Button>& bgButton() const { return bgButton_; }
  [[nodiscard]] const std::shared_ptr<MHSelectPickerView>& pickerView() const { return pickerView_; }
  [[nodiscard]] const SelectBlock& selectBlock() const { return selectBlock_; }

private:
  void build();

  std::optional<QDateTime> selectDate_;
  SelectBlock selectBlock_;
  std::shared_ptr<kit::Button> bgButton_;
  std::shared_ptr<MHSelectPickerView> pickerView_;
};
