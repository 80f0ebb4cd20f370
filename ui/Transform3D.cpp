/*
 * Builds 4 x 4 row-vector transforms and flattens them for layers that draw only 2D. scaled,
 * translated and rotated each fill an identity matrix with one step and concat it in front of this
 * one, so the new step acts on a point first. project multiplies a layer point (z = 0) by the
 * matrix and divides by w. toAffine projects four edge midpoints and turns them into a centre, a
 * width and a height.
 */
#include "ui/Transform3D.h"

#include <algorithm>
#include <cmath>

// Row-vector product this × next: a point goes through this first, then next; identity on either
// side gives the other back.
Transform3D Transform3D::concat(const Transform3D& next) const {
  Transform3D r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += m[i][k] * next.m[k][j];
      r.m[i][j] = sum;
    }
  }
  return r;
}

Transform3D Transform3D::scaled(double sx, double sy, double sz) const {
  Transform3D s;
  s.m[0][0] = sx;
  s.m[1][1] = sy;
  s.m[2][2] = sz;
  // s × this: the scale acts on the point before this transform's own steps.
  return s.concat(*this);
}

Transform3D Transform3D::translated(double tx, double ty, double tz) const {
  Transform3D t;
  // Row vectors carry the move in the fourth row: translated(10, 0, 0) on identity sends (0, 0) to
  // (10, 0).
  t.m[3][0] = tx;
  t.m[3][1] = ty;
  t.m[3][2] = tz;
  return t.concat(*this);
}

Transform3D Transform3D::rotated(double angle, double x, double y, double z) const {
  const double length = std::sqrt(x * x + y * y + z * z);
  // The angle is in radians about the axis (x, y, z), which is normalised first; a zero axis
  // returns the transform unchanged.
  if (length == 0) return *this;
  x /= length;
  y /= length;
  z /= length;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double t = 1 - c;
  Transform3D r;
  // Axis-angle rotation for row vectors: about the z axis by π/2, m[0][1] = 1, so (1, 0) projects
  // to (0, 1).
  r.m[0][0] = t * x * x + c;
  r.m[0][1] = t * x * y + z * s;
  r.m[0][2] = t * x * z - y * s;
  r.m[1][0] = t * x * y - z * s;
  r.m[1][1] = t * y * y + c;
  r.m[1][2] = t * y * z + x * s;
  r.m[2][0] = t * x * z + y * s;
  r.m[2][1] = t * y * z - x * s;
  r.m[2][2] = t * z * z + c;
  return r.concat(*this);
}

kit::Point Transform3D::project(double x, double y) const {
  // A layer point has z = 0, so the third row drops out.
  const double px = x * m[0][0] + y * m[1][0] + m[3][0];
  const double py = x * m[0][1] + y * m[1][1] + m[3][1];
  const double pw = x * m[0][3] + y * m[1][3] + m[3][3];
  // A w within 1e-9 of zero becomes +1e-9, so the divide stays finite.
  const double w = std::abs(pw) < 1e-9 ? 1e-9 : pw;
  return kit::Point(px / w, py / w);
}

kit::AffineTransform Transform3D::toAffine(kit::Size size) const {
  const double hw = size.width / 2;
  const double hh = size.height / 2;
  // A layer with no width or height keeps only the matrix's 2D part: the upper-left 2 x 2 block
  // and the fourth row's x and y as the move.
  if (hw <= 0 || hh <= 0) return kit::AffineTransform(m[0][0], m[0][1], m[1][0], m[1][1], m[3][0], m[3][1]);
  // The width along the layer's middle line (a tilted layer is narrower at its far edge and wider
  // at its near one) and the height between its projected top and bottom edges.
  const kit::Point left = project(-hw, 0);
  const kit::Point right = project(hw, 0);
  const kit::Point top = project(0, -hh);
  const kit::Point bottom = project(0, hh);
  const double width = std::hypot(right.x - left.x, right.y - left.y);
  const double height = std::abs(bottom.y - top.y);
  // Example: a 200 x 100 layer under identity gives width 200, height 100 and centre (0, 0), so
  // the scale is 1 and the result is identity.
  return kit::AffineTransform::makeTranslation((left.x + right.x) / 2, (top.y + bottom.y) / 2)
      .scaledBy(width / size.width, height / size.height);
}

// Exact comparison of all 16 entries, with no tolerance.
bool operator==(const Transform3D& a, const Transform3D& b) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (a.m[i][j] != b.m[i][j]) return false;
  return true;
}
