#pragma once

class SelectPopView;

// What the select popup tells its delegate; every operation is optional (does nothing unless
// overridden).
class SelectPopViewDelegate {
public:
  virtual ~SelectPopViewDelegate() = default;
  // A new choice was selected in a row.
  virtual void selectPopView(SelectPopView& popup, long row, long column) {}
  virtual void doneBtnPressedInselectPopView(SelectPopView& popup) {}
  // Closed without done.
  virtual void canceledInselectPopView(SelectPopView& popup) {}
};
