#pragma once

#include <optional>

#include "platform/graphics/Geometry.h"

namespace kit {

// A 2-D affine transform with the platform's matrix layout:
//   x' = a*x + c*y + tx,   y' = b*x + d*y + ty.
// Composition follows the platform too: `t.translatedBy(...)`, `scaledBy` and `rotatedBy` put the
// new step before t (it acts first), and `a.concat(b)` applies a, then b.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  constexpr AffineTransform() = default;
  constexpr AffineTransform(double pa, double pb, double pc, double pd, double ptx, double pty)
      : a(pa), b(pb), c(pc), d(pd), tx(ptx), ty(pty) {}

  static constexpr AffineTransform identity() { return {}; }
  static constexpr AffineTransform makeTranslation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static constexpr AffineTransform makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Positive angles (radians) turn clockwise on the y-down screen.
  static AffineTransform makeRotation(double angle);

  [[nodiscard]] bool isIdentity() const { return *this == AffineTransform(); }

  [[nodiscard]] AffineTransform translatedBy(double x, double y) const;
  [[nodiscard]] AffineTransform scaledBy(double sx, double sy) const;
  [[nodiscard]] AffineTransform rotatedBy(double angle) const;
  // This transform, then `next`.
  [[nodiscard]] AffineTransform concat(const AffineTransform& next) const;
  // None when the transform cannot be inverted (determinant 0).
  [[nodiscard]] std::optional<AffineTransform> inverted() const;
  [[nodiscard]] double determinant() const { return a * d - b * c; }

  [[nodiscard]] Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // A size is a vector: no translation.
  [[nodiscard]] Size apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }
  // The bounding box of the transformed corners.
  [[nodiscard]] Rect apply(const Rect& r) const;

  // The parts of a transform without shear: scale, rotation (radians), translation.
  struct Parts {
    double scaleX = 1, scaleY = 1, rotation = 0, translateX = 0, translateY = 0;
  };
  [[nodiscard]] Parts decompose() const;
  static AffineTransform compose(const Parts& parts);

  friend constexpr bool operator==(const AffineTransform& l, const AffineTransform& r) {
    return l.a == r.a && l.b == r.b && l.c == r.c && l.d == r.d && l.tx == r.tx && l.ty == r.ty;
  }
};

}  // namespace kit
