#pragma once

#include "platform/ui/View.h"

namespace kit {

// The on-screen keyboard the window shows at its bottom while a text input is the first
// responder: a panel of key caps. Typing comes from the host's keyboard (or the test driver);
// the panel shows where the keyboard covers the screen and takes the touches that land on it.
class KeyboardView : public View {
public:
  explicit KeyboardView(const Rect& frame = Rect());
  void drawRect(DrawingContext& context, const Rect& rect) override;
};

}  // namespace kit
