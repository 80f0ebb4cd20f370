#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace kit {
class Button;
class DatePicker;
}  // namespace kit

// The visible sheet of the bottom-sheet date picker: a cancel and a confirm button over a date
// wheel, with a hairline under the buttons. It only holds its parts; the date picker wires them.
class MHSelectPickerView : public kit::View {
public:
  static constexpr double kBarHeight = 44;

  // The sheet as its interface file lays it out (the last and only top-level object).
  [[nodiscard]] static std::shared_ptr<MHSelectPickerView> loadFromNib();

  explicit MHSelectPickerView(const kit::Rect& frame = kit::Rect());

  // Fixes the separator's size: 1.0 of the sheet's width, 0.5 points high (a hairline). The width
  // is taken as a share of the sheet's width, not as 1 point: a line one point long would show as
  // a dot, and the separator is meant to run under both buttons.
  void awakeFromNib();

  // --- Outlets ---
  [[nodiscard]] std::shared_ptr<kit::Button> cancleBtn() const { return cancleBtn_.lock(); }
  void setCancleBtn(const std::shared_ptr<kit::Button>& button) { cancleBtn_ = button; }
  [[nodiscard]] std::shared_ptr<kit::Button> confirmBtn() const { return confirmBtn_.lock(); }
  void setConfirmBtn(const std::shared_ptr<kit::Button>& button) { confirmBtn_ = button; }
  [[nodiscard]] std::shared_ptr<kit::DatePicker> datePicker() const { return datePicker_.lock(); }
  void setDatePicker(const std::shared_ptr<kit::DatePicker>& picker) { datePicker_ = picker; }
  // The separator's width (a share of the sheet's width) and height (points).
  [[nodiscard]] double lineWidth() const { return lineWidth_; }
  void setLineWidth(double value);
  [[nodiscard]] double lineHeight() const { return lineHeight_; }
  void setLineHeight(double value);
  [[nodiscard]] const std::shared_ptr<kit::View>& line() const { return line_; }

  void layoutSubviews() override;

private:
  // Outlets are weak, as the interface file's are: the sheet's subviews hold the parts.
  std::weak_ptr<kit::Button> cancleBtn_;
  std::weak_ptr<kit::Button> confirmBtn_;
  std::weak_ptr<kit::DatePicker> datePicker_;
  std::shared_ptr<kit::View> line_;
  double lineWidth_ = 0;
  double lineHeight_ = 0;
};
