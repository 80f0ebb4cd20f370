#pragma once

#include <QString>

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TextInputTraits.h"

namespace kit {

class TextView;

// What a text view asks of and tells its delegate, besides the scroll view's messages.
class TextViewDelegate : public ScrollViewDelegate {
public:
  virtual bool textViewShouldBeginEditing(TextView& textView) { return true; }
  virtual void textViewDidBeginEditing(TextView& textView) {}
  virtual bool textViewShouldEndEditing(TextView& textView) { return true; }
  virtual void textViewDidEndEditing(TextView& textView) {}
  // Asked before typed, pasted or deleted text (the return key gives "\n") changes the text.
  virtual bool shouldChangeText(TextView& textView, TextRange range, const QString& replacement) { return true; }
  // After the user changed the text.
  virtual void textViewDidChange(TextView& textView) {}
};

}  // namespace kit
