#pragma once

#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/Layer.h"

namespace kit {

// A layer filled with a gradient across its bounds (rounded by its corner radius): along the line
// from startPoint to endPoint, given in the unit square of the bounds (top centre to bottom
// centre by default), or out from startPoint to the bounds' edge for the radial kind. The end
// colours carry on past the ends.
class GradientLayer : public Layer {
public:
  enum class Type { Axial, Radial };

  GradientLayer() = default;

  [[nodiscard]] const std::vector<Color>& colors() const { return colors_; }
  void setColors(std::vector<Color> colors);
  // Empty: spread evenly.
  [[nodiscard]] const std::vector<double>& locations() const { return locations_; }
  void setLocations(std::vector<double> locations);
  [[nodiscard]] Point startPoint() const { return model().startPoint; }
  void setStartPoint(Point point);
  [[nodiscard]] Point endPoint() const { return model().endPoint; }
  void setEndPoint(Point point);
  [[nodiscard]] Type type() const { return type_; }
  void setType(Type type);

  void renderContent(DrawingContext& context, const LayerProperties& values) const override;
  [[nodiscard]] bool hasContent() const override { return !colors_.empty() || Layer::hasContent(); }

private:
  std::vector<Color> colors_;
  std::vector<double> locations_;
  Type type_ = Type::Axial;
};

}  // namespace kit
