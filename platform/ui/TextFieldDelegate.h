#pragma once

#include <QString>

#include "platform/ui/TextInputTraits.h"

namespace kit {

class TextField;

// What a text field asks of and tells its delegate; the defaults let everything happen.
class TextFieldDelegate {
public:
  virtual ~TextFieldDelegate() = default;

  virtual bool textFieldShouldBeginEditing(TextField& textField) { return true; }
  virtual void textFieldDidBeginEditing(TextField& textField) {}
  virtual bool textFieldShouldEndEditing(TextField& textField) { return true; }
  virtual void textFieldDidEndEditing(TextField& textField) {}
  // Asked before typed, pasted or deleted text changes the field; false keeps the text as it is
  // (the delegate may set the text itself, as a formatting field does).
  virtual bool shouldChangeCharacters(TextField& textField, TextRange range, const QString& replacement) {
    return true;
  }
  virtual bool textFieldShouldClear(TextField& textField) { return true; }
  virtual bool textFieldShouldReturn(TextField& textField) { return true; }
};

}  // namespace kit
