/*
 * Implements the transform arithmetic on the six fields under the header's row-vector layout. The
 * step helpers build a one-step matrix and concat this transform after it, so the new step acts on
 * points first. Inversion, rectangle mapping and the decompose/compose pair work directly on the
 * same fields.
 */
#include "platform/graphics/AffineTransform.h"

#include <cmath>

namespace kit {

AffineTransform AffineTransform::makeRotation(double angle) {
  const double cs = std::cos(angle);
  const double sn = std::sin(angle);
  // For an angle of π/2 this gives a=0, b=1, c=-1, d=0, which maps (1,0) to (0,1).
  return {cs, sn, -sn, cs, 0, 0};
}

AffineTransform AffineTransform::translatedBy(double x, double y) const { return makeTranslation(x, y).concat(*this); }

AffineTransform AffineTransform::scaledBy(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }

AffineTransform AffineTransform::rotatedBy(double angle) const { return makeRotation(angle).concat(*this); }

AffineTransform AffineTransform::concat(const AffineTransform& n) const {
  // For example, a translation by (5,0) concatenated with a scale by 2 gives tx = 5*2 = 10, so the
  // translation is scaled too.
  return {a * n.a + b * n.c, a * n.b + b * n.d,          c * n.a + d * n.c,
          c * n.b + d * n.d, tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
}

std::optional<AffineTransform> AffineTransform::inverted() const {
  const double det = determinant();
  // NaN and infinite determinants are refused as well as zero.
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  const double ia = d / det;
  const double ib = -b / det;
  const double ic = -c / det;
  const double id = a / det;
  return AffineTransform(ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id));
}

Rect AffineTransform::apply(const Rect& r) const {
  if (r.isNull()) return r;
  const Rect s = r.standardized();
  const Point p[4] = {apply(Point(s.minX(), s.minY())), apply(Point(s.maxX(), s.minY())),
                      apply(Point(s.minX(), s.maxY())), apply(Point(s.maxX(), s.maxY()))};
  double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Point& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

AffineTransform::Parts AffineTransform::decompose() const {
  Parts parts;
  parts.translateX = tx;
  parts.translateY = ty;
  parts.scaleX = std::sqrt(a * a + b * b);
  parts.rotation = std::atan2(b, a);
  // Taking scaleY from the determinant keeps mirroring: a=2, b=0, c=0, d=-3 gives scaleX 2,
  // rotation 0 and scaleY -6/2 = -3.
  parts.scaleY = parts.scaleX == 0 ? std::sqrt(c * c + d * d) : determinant() / parts.scaleX;
  return parts;
}

AffineTransform AffineTransform::compose(const Parts& p) {
  const double cs = std::cos(p.rotation);
  const double sn = std::sin(p.rotation);
  return {p.scaleX * cs, p.scaleX * sn, -p.scaleY * sn, p.scaleY * cs, p.translateX, p.translateY};
}

}  // namespace kit
