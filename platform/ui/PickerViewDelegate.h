#pragma once

#include <QString>

#include <optional>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Geometry.h"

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
  // The size of the box a component's titles are laid out in, centred on their row as a row view
  // of that size would be (a right-aligned title ends at the box's right edge); none: the
  // component's width.
  virtual std::optional<Size> titleBoxSizeForComponent(PickerView& pickerView, long component) { return std::nullopt; }
  // The user turned or tapped a wheel onto a new row (not sent for selectRow in code).
  virtual void didSelectRow(PickerView& pickerView, long row, long component) {}
};

}  // namespace kit
