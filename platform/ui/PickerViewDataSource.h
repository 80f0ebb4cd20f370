#pragma once

namespace kit {

class PickerView;

// How many wheels a picker has and how many rows each one turns through.
class PickerViewDataSource {
public:
  virtual ~PickerViewDataSource() = default;

  virtual long numberOfComponents(PickerView& pickerView) = 0;
  virtual long numberOfRows(PickerView& pickerView, long component) = 0;
};

}  // namespace kit
