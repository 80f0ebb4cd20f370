/*
 * Builds a bottom-sheet date picker that covers the key window, and runs its whole life. build
 * lays out a black backdrop button and a sheet parked just below the screen. It wires cancel,
 * confirm, the backdrop and the wheel to the picker through weak pointers, then calls
 * pushDatePicker to slide the sheet up. Each change of the wheel is copied into selectDate_.
 * confirmBtnClick hands that date to the callback, and dismissDatePicker then slides the sheet
 * down and removes every part.
 */
#include "ui/MHDatePicker.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "ui/MHSelectPickerView.h"

std::shared_ptr<MHDatePicker> MHDatePicker::make() {
  auto picker = std::make_shared<MHDatePicker>(kit::Screen::main().bounds());
  picker->build();
  return picker;
}

MHDatePicker::MHDatePicker(const kit::Rect& frame) : kit::View(frame) {}

// For example, a 568-point screen gives 198.8, raised to 200; 600 gives 210; 667 gives 233.45, cut
// to 230.
double MHDatePicker::sheetHeight(double screenHeight) { return std::clamp(screenHeight * 0.35, 200.0, 230.0); }

void MHDatePicker::build() {
  const kit::Size screen = kit::Screen::main().size();
  const double height = sheetHeight(screen.height);
  // Without a key window the picker is still built and animated, but it is shown nowhere; the case
  // is only logged.
  if (auto window = kit::Window::keyWindow()) {
    window->addSubview(sharedView());
  } else {
    kit::log(QStringLiteral("MHDatePicker: no key window to show the picker on"));
  }
  // The targets hold the picker weakly. The picker owns its buttons, so strong captures would keep
  // it alive through them after it leaves the window.
  std::weak_ptr<MHDatePicker> weak = std::static_pointer_cast<MHDatePicker>(sharedView());

  bgButton_ = std::make_shared<kit::Button>();
  bgButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->dismissDatePicker();
  });
  addSubview(bgButton_);
  bgButton_->setBackgroundColor(kit::Color::blackColor());
  bgButton_->setAlpha(0.0);
  bgButton_->setFrame(kit::Rect(0, 0, screen.width, screen.height));

  pickerView_ = MHSelectPickerView::loadFromNib();
  addSubview(pickerView_);
  // The sheet starts with its top at the screen's bottom edge, out of sight, for pushDatePicker to
  // slide up.
  pickerView_->setFrame(kit::Rect(0, screen.height, screen.width, height));

  if (auto cancel = pickerView_->cancleBtn()) {
    cancel->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
      if (auto self = weak.lock()) self->dismissDatePicker();
    });
  }
  if (auto confirm = pickerView_->confirmBtn()) {
    confirm->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
      if (auto self = weak.lock()) self->confirmBtnClick();
    });
  }
  // The sheet's cancel and confirm buttons become the picker's dialog keys. A missing confirm
  // button leaves the confirming list empty.
  kit::DialogKeys keys;
  keys.cancel = pickerView_->cancleBtn();
  if (auto confirm = pickerView_->confirmBtn()) keys.confirming = {confirm};
  setDialogKeys(std::move(keys));
  const QDateTime now = QDateTime::currentDateTime();
  // The selected date starts at the same instant the wheel shows, so confirming without touching
  // the wheel hands back now.
  selectDate_ = now;
  if (auto wheel = pickerView_->datePicker()) {
    wheel->addTarget(kit::ValueChanged, [weak](kit::Control&) {
      if (auto self = weak.lock()) self->datePickerValueChange();
    });
    wheel->setDatePickerMode(kit::DatePicker::Mode::DateAndTime);
    wheel->setMinimumDate(now);
    wheel->setDate(now);
  }
  pushDatePicker();
}

void MHDatePicker::setSelectDate(const std::optional<QDateTime>& date) {
  selectDate_ = date;
  if (!date) return;
  if (auto wheel = pickerView_ ? pickerView_->datePicker() : nullptr) wheel->setDate(*date);
}

void MHDatePicker::setDatePickerMode(long mode) {
  auto wheel = pickerView_ ? pickerView_->datePicker() : nullptr;
  if (!wheel) return;
  // Any value other than 0 or 1, negative ones included, gives date and time.
  wheel->setDatePickerMode(mode == 0   ? kit::DatePicker::Mode::Time
                           : mode == 1 ? kit::DatePicker::Mode::Date
                                       : kit::DatePicker::Mode::DateAndTime);
}

void MHDatePicker::setIsBeforeTime(bool isBeforeTime) {
  auto wheel = pickerView_ ? pickerView_->datePicker() : nullptr;
  if (!wheel) return;
  // True lets the wheel go back to the start of the epoch. False makes the moment of this call the
  // earliest date.
  wheel->setMinimumDate(isBeforeTime ? QDateTime::fromSecsSinceEpoch(0, Qt::UTC) : QDateTime::currentDateTime());
}

void MHDatePicker::setMinSelectDate(const std::optional<QDateTime>& date) {
  auto wheel = pickerView_ ? pickerView_->datePicker() : nullptr;
  if (wheel && date) wheel->setMinimumDate(*date);
}

void MHDatePicker::setMaxSelectDate(const std::optional<QDateTime>& date) {
  auto wheel = pickerView_ ? pickerView_->datePicker() : nullptr;
  if (wheel && date) wheel->setMaximumDate(*date);
}

void MHDatePicker::pushDatePicker() {
  const kit::Size screen = kit::Screen::main().size();
  const double height = sheetHeight(screen.height);
  std::weak_ptr<MHDatePicker> weak = std::static_pointer_cast<MHDatePicker>(sharedView());
  // Screen size and height are captured by value, so the target frame is the one computed at the
  // time of the call.
  kit::ViewAnimation::animate(kSlideDuration, [weak, screen, height] {
    auto self = weak.lock();
    if (!self) return;
    self->pickerView_->setFrame(kit::Rect(0, screen.height - height, screen.width, height));
    self->bgButton_->setAlpha(kBackdropAlpha);
  });
}

void MHDatePicker::dismissDatePicker() {
  const kit::Size screen = kit::Screen::main().size();
  const double height = sheetHeight(screen.height);
  std::weak_ptr<MHDatePicker> weak = std::static_pointer_cast<MHDatePicker>(sharedView());
  kit::ViewAnimation::animate(
      kSlideDuration,
      [weak, screen, height] {
        auto self = weak.lock();
        if (!self) return;
        self->pickerView_->setFrame(kit::Rect(0, screen.height, screen.width, height));
        self->bgButton_->setAlpha(0.0);
      },
      [weak](bool) {
        auto self = weak.lock();
        if (!self) return;
        self->pickerView_->removeFromSuperview();
        self->bgButton_->removeFromSuperview();
        self->removeFromSuperview();
      });
}

void MHDatePicker::datePickerValueChange() {
  if (auto wheel = pickerView_ ? pickerView_->datePicker() : nullptr) selectDate_ = wheel->date();
}

void MHDatePicker::confirmBtnClick() {
  if (selectBlock_) {
    // A copy is called, so a callback that replaces the block through didFinishSelectedDate
    // doesn't destroy the function while it is running.
    const SelectBlock block = selectBlock_;
    block(selectDate_);
  }
  // The picker closes whether or not a callback was set.
  dismissDatePicker();
}
