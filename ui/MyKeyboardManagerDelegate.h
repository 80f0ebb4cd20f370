#pragma once

namespace kit {
class TextField;
}

// Told when Return is pressed in the last field of a form.
class MyKeyboardManagerDelegate {
public:
  virtual ~MyKeyboardManagerDelegate() = default;
  virtual void onTextFieldReturn(kit::TextField& field) = 0;
};
