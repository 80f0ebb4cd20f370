#pragma once

#include <QGradientStops>

#include <vector>

#include "platform/graphics/Color.h"

namespace kit {

// Colours at locations from 0.0 to 1.0, drawn along a line or between two circles.
class Gradient {
public:
  // Where a gradient also paints beyond its ends (the platform's option bits).
  enum Option : unsigned { DrawsBeforeStartLocation = 1, DrawsAfterEndLocation = 2 };

  Gradient() = default;
  // Without locations the colours are spread evenly from 0.0 to 1.0; with fewer locations than
  // colours the extra colours are dropped.
  explicit Gradient(std::vector<Color> colors, std::vector<double> locations = {});

  [[nodiscard]] const std::vector<Color>& colors() const { return colors_; }
  [[nodiscard]] const std::vector<double>& locations() const { return locations_; }
  [[nodiscard]] bool isEmpty() const { return colors_.empty(); }

  [[nodiscard]] QGradientStops stops() const;

private:
  std::vector<Color> colors_;
  std::vector<double> locations_;
};

}  // namespace kit
