#pragma once

#include <memory>

#include "ui/FlatButton.h"

// The flat button's twin with fewer presets: square corners when an interface file makes it
// (radius 4 when made in code), the same press spring.
class NocornerFlatButton : public FlatButton {
public:
  [[nodiscard]] static std::shared_ptr<NocornerFlatButton> button();
  [[nodiscard]] static std::shared_ptr<NocornerFlatButton> fromInterfaceFile(const kit::Rect& frame);
  explicit NocornerFlatButton(const kit::Rect& frame = kit::Rect());

  // Grey fill and a black title, on or off.
  void grayEnable(bool enable);
};
