#pragma once

#include <memory>

#include "platform/ui/Button.h"

// The flat button's twin with fewer presets: square corners when an interface file makes it
// (radius 4 when made in code), the same press spring.
class NocornerFlatButton : public kit::Button {
public:
  [[nodiscard]] static std::shared_ptr<NocornerFlatButton> button();
  [[nodiscard]] static std::shared_ptr<NocornerFlatButton> fromInterfaceFile(const kit::Rect& frame);
  explicit NocornerFlatButton(const kit::Rect& frame = kit::Rect());

  void setup();
  void setupFromNib();
  void scaleToSmall();
  void scaleAnimation();
  void scaleToDefault();

  void redEnable(bool enable);
  void grayInTaskEnable(bool enable);
  void grownEnable(bool enable);
  void whitBorderEnable(bool enable);
  // Grey fill and a black title, on or off.
  void grayEnable(bool enable);

  [[nodiscard]] kit::Size intrinsicContentSize() const override;
};
