#pragma once

#include "platform/graphics/Geometry.h"

namespace kit {

// The device screen the app draws for: its size in points and its scale (pixels per point).
// 375 x 667 points at scale 2 unless the host chooses another device.
class Screen {
public:
  static Screen& main();

  [[nodiscard]] Rect bounds() const;
  [[nodiscard]] Size size() const;
  [[nodiscard]] double scale() const;
  // The size in pixels (points times the scale, rounded up): the most pixels any view shows of a
  // picture.
  [[nodiscard]] Size pixelSize() const;

  // The host sets these before it builds any view; images loaded by name follow the scale.
  void setSize(Size size);
  void setScale(double scale);

  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

private:
  Screen() = default;
};

}  // namespace kit
