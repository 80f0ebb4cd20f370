#pragma once

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"

// A 4 x 4 layer transform (row vectors, as the platform's layer transforms), for the tilt of the
// modal transition. The layers here draw 2D transforms, so a 3D transform is shown through
// toAffine(): the layer's projected width along its middle and its projected height, as a scale
// and a move about the layer's centre.
struct Transform3D {
  double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static Transform3D identity() { return {}; }
  [[nodiscard]] double m34() const { return m[2][3]; }
  void setM34(double value) { m[2][3] = value; }

  // Each applies the new step before this transform (as the platform's ...ed functions do).
  [[nodiscard]] Transform3D scaled(double sx, double sy, double sz) const;
  [[nodiscard]] Transform3D translated(double tx, double ty, double tz) const;
  [[nodiscard]] Transform3D rotated(double angle, double x, double y, double z) const;
  [[nodiscard]] Transform3D concat(const Transform3D& next) const;

  // A point of the layer (relative to its anchor) after the transform and the perspective divide.
  [[nodiscard]] kit::Point project(double x, double y) const;
  // The affine transform that shows a layer of the size flat at its projected middle width and height.
  [[nodiscard]] kit::AffineTransform toAffine(kit::Size size) const;

  friend bool operator==(const Transform3D& a, const Transform3D& b);
};
