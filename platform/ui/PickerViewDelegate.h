#pragma once

#include <QString>

#include <optional>

#include "platform/graphics/AttributedString.h"

namespace kit {

class PickerView;

// What a picker shows on its rows and whom it tells when the user settles a wheel on a row.
// Unanswered sizes (none) fall back to the picker's own: equal widths and 32-point rows.
class PickerViewDelegate {
public:
  virtual ~PickerViewDelegate() = default;

  virtual QString titleForRow(PickerView& pickerView, long row, long component) { return {}; }
  // Wins over the plain title when given.
  virtual std::optional<AttributedString> attributedTitleForRow(PickerView& pickerView, long row, long component) {
    return std::nullopt;
  }
  virtual std::optional<double> widthForComponent(PickerView& pickerView, long component) { return std::nullopt; }
  virtual std::optional<double> rowHeightForComponent(PickerView& pickerView, long component) { return std::nullopt; }
  // The user turned or tapped a wheel onto a new row (not sent for selectRow in code).
  virtual void didSelectRow(PickerView& pickerView, long row, long component) {}
};

}  // namespace kit
