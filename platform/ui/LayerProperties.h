#pragma once

#include <QString>

#include <optional>
#include <variant>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace kit {

// One value an animation can drive.
using AnimatableValue = std::variant<double, Point, Size, Rect, AffineTransform, Color>;

// The value between two values of the same kind at t (0.0 gives from, 1.0 gives to; t may go
// beyond for springs). Values of different kinds jump at the midpoint.
AnimatableValue interpolate(const AnimatableValue& from, const AnimatableValue& to, double t);

// The animatable state of a layer. A layer keeps one set as its model; rendering reads the
// presentation set, which is the model with the running animations applied.
struct LayerProperties {
  // Geometry: bounds in the layer's own space; position of the anchor point in the superlayer.
  Rect bounds;
  Point position;
  Point anchorPoint{0.5, 0.5};
  AffineTransform transform;

  // Appearance.
  double opacity = 1;
  bool hidden = false;
  std::optional<Color> backgroundColor;
  double cornerRadius = 0;
  double borderWidth = 0;
  Color borderColor = Color::blackColor();
  std::optional<Color> shadowColor = Color::blackColor();
  double shadowOpacity = 0;
  Size shadowOffset{0, -3};
  double shadowRadius = 3;

  // Shape layers.
  double strokeStart = 0;
  double strokeEnd = 1;
  double lineWidth = 1;
  std::optional<Color> fillColor = Color::blackColor();
  std::optional<Color> strokeColor;

  // Gradient layers, in the unit square of the bounds.
  Point startPoint{0.5, 0};
  Point endPoint{0.5, 1};

  // The frame in the superlayer: the transformed bounds around the anchor, at the position.
  [[nodiscard]] Rect frame() const;
  // From the layer's own space to its superlayer's.
  [[nodiscard]] AffineTransform toSuperlayer() const;

  // Reads or writes by the platform's key paths: "position", "position.x", "bounds",
  // "bounds.size", "bounds.size.width", "anchorPoint", "transform", "transform.scale",
  // "transform.scale.x", "transform.rotation" (also ".z"), "transform.translation.x", "opacity",
  // "backgroundColor", "cornerRadius", "borderWidth", "borderColor", "shadowOpacity",
  // "shadowRadius", "shadowOffset", "shadowColor", "strokeStart", "strokeEnd", "lineWidth",
  // "fillColor", "strokeColor", "startPoint", "endPoint". A nil colour reads as clear.
  // Unknown paths read none and refuse writes; a value of the wrong kind is refused.
  [[nodiscard]] std::optional<AnimatableValue> value(const QString& keyPath) const;
  bool setValue(const QString& keyPath, const AnimatableValue& value);
};

}  // namespace kit
