#pragma once

#include <memory>

#include "ui/FlatButton.h"

// The app's flat button: corners of radius 4 however it is made, and two more presets.
class NormalFlatButton : public FlatButton {
public:
  // Made in code: tint-coloured, white "Avenir-Medium" 22-point title.
  [[nodiscard]] static std::shared_ptr<NormalFlatButton> button();
  // As an interface file makes it: the file's colours and font stay.
  [[nodiscard]] static std::shared_ptr<NormalFlatButton> fromInterfaceFile(const kit::Rect& frame);
  explicit NormalFlatButton(const kit::Rect& frame = kit::Rect());

  // Grey fill; a white title when on, black when off.
  void grayEnable(bool enable);
  void PrograyEnable(bool enable);
  void whiteEnable(bool enable);
  // Does nothing.
  void grown() {}
};
