/*
 * Builds paths on a QPainterPath. It converts the platform's arc angles (radians, growing
 * clockwise on a y-down screen) into Qt's degrees. It also keeps the fill rule in a flag until the
 * path has elements that can hold it. length() and trimmed() flatten the path into polygons at
 * four times scale, measure the segments, and divide back to points.
 */
#include "platform/graphics/Path.h"

#include <QPolygonF>
#include <QTransform>

#include <cmath>
#include <numbers>

namespace kit {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The angle run of an arc: positive towards growing (clockwise) angles, at most one full turn.
double sweepOf(double start, double end, bool clockwise) {
  double delta = end - start;
  if (!std::isfinite(delta)) return 0;
  if (clockwise) {
    if (delta < 0) delta = std::fmod(delta, kTwoPi) + kTwoPi;
    return std::min(delta, kTwoPi);
  }
  if (delta > 0) delta = std::fmod(delta, kTwoPi) - kTwoPi;
  return std::max(delta, -kTwoPi);
}

// The flattening is done on a finer grid than a point so that curves stay smooth at scale 3.
constexpr double kFlattenScale = 4.0;

}  // namespace

Path Path::rect(const Rect& r) {
  Path p;
  p.addRect(r);
  return p;
}

Path Path::ovalInRect(const Rect& r) {
  Path p;
  p.addEllipseInRect(r);
  return p;
}

Path Path::roundedRect(const Rect& r, double cornerRadius) {
  Path p;
  p.addRoundedRect(r, cornerRadius);
  return p;
}

Path Path::roundedRect(const Rect& rect, unsigned corners, Size radii) {
  const Rect r = rect.standardized();
  // A 10×4 rectangle with radii 5×5 gets rx 5 and ry 2, so arcs never overlap.
  const double rx = std::clamp(radii.width, 0.0, r.width() / 2);
  const double ry = std::clamp(radii.height, 0.0, r.height() / 2);
  auto radiusX = [&](Corner c) { return (corners & c) ? rx : 0.0; };
  auto radiusY = [&](Corner c) { return (corners & c) ? ry : 0.0; };
  QPainterPath q;
  // The outline runs clockwise on screen from the top edge. Each Qt arc sweeps −90°, which is
  // clockwise, from the end of the edge before it.
  q.moveTo(r.minX() + radiusX(TopLeft), r.minY());
  q.lineTo(r.maxX() - radiusX(TopRight), r.minY());
  if (corners & TopRight) q.arcTo(r.maxX() - 2 * rx, r.minY(), 2 * rx, 2 * ry, 90, -90);
  q.lineTo(r.maxX(), r.maxY() - radiusY(BottomRight));
  if (corners & BottomRight) q.arcTo(r.maxX() - 2 * rx, r.maxY() - 2 * ry, 2 * rx, 2 * ry, 0, -90);
  q.lineTo(r.minX() + radiusX(BottomLeft), r.maxY());
  if (corners & BottomLeft) q.arcTo(r.minX(), r.maxY() - 2 * ry, 2 * rx, 2 * ry, 270, -90);
  q.lineTo(r.minX(), r.minY() + radiusY(TopLeft));
  if (corners & TopLeft) q.arcTo(r.minX(), r.minY(), 2 * rx, 2 * ry, 180, -90);
  q.closeSubpath();
  return fromQPainterPath(q);
}

Path Path::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
  Path p;
  p.addArc(center, radius, startAngle, endAngle, clockwise);
  return p;
}

void Path::moveTo(Point p) {
  path_.moveTo(p.x, p.y);
  applyFillRule();
}

void Path::ensureStart(Point p) {
  // An empty path starts at the given point, so its first segment begins there.
  if (path_.elementCount() == 0) moveTo(p);
}

void Path::addLineTo(Point p) {
  ensureStart(p);
  path_.lineTo(p.x, p.y);
}

void Path::addCurveTo(Point end, Point c1, Point c2) {
  ensureStart(end);
  path_.cubicTo(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
}

void Path::addQuadCurveTo(Point end, Point control) {
  ensureStart(end);
  path_.quadTo(control.x, control.y, end.x, end.y);
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
  if (!std::isfinite(radius) || !std::isfinite(startAngle) || !std::isfinite(center.x) || !std::isfinite(center.y)) {
    return;
  }
  radius = std::abs(radius);
  // Angle 0 points right and y grows downward, so growing angles turn clockwise on screen.
  const Point start(center.x + radius * std::cos(startAngle), center.y + radius * std::sin(startAngle));
  // On a non-empty path, Qt's arcTo joins the current point to the arc's start with a line.
  if (path_.elementCount() == 0) moveTo(start);
  const double sweep = sweepOf(startAngle, endAngle, clockwise);
  // Qt measures angles in degrees counter-clockwise on screen: the mirror of ours.
  path_.arcTo(center.x - radius, center.y - radius, 2 * radius, 2 * radius, -startAngle * 180 / std::numbers::pi,
              -sweep * 180 / std::numbers::pi);
}

void Path::addRect(const Rect& r) {
  const Rect s = r.standardized();
  path_.addRect(s.x(), s.y(), s.width(), s.height());
  applyFillRule();
}

void Path::addEllipseInRect(const Rect& r) {
  const Rect s = r.standardized();
  path_.addEllipse(s.x(), s.y(), s.width(), s.height());
  applyFillRule();
}

void Path::addRoundedRect(const Rect& r, double cornerRadius) {
  const Rect s = r.standardized();
  // A 20×8 rectangle with radius 10 gets radius 4. A radius of zero or less falls back to a plain
  // rectangle.
  const double radius = std::clamp(cornerRadius, 0.0, std::min(s.width(), s.height()) / 2);
  if (radius <= 0) {
    addRect(s);
    return;
  }
  path_.addRoundedRect(s.x(), s.y(), s.width(), s.height(), radius, radius);
  applyFillRule();
}

void Path::appendPath(const Path& other) {
  path_.addPath(other.path_);
  applyFillRule();
}

void Path::close() { path_.closeSubpath(); }

void Path::removeAllPoints() {
  // QPainterPath::clear() leaves a move-to behind; a fresh path is truly empty.
  path_ = QPainterPath();
}

void Path::applyFillRule() {
  if (path_.elementCount() > 0) path_.setFillRule(evenOdd_ ? Qt::OddEvenFill : Qt::WindingFill);
}

Point Path::currentPoint() const {
  const QPointF p = path_.currentPosition();
  return {p.x(), p.y()};
}

Rect Path::bounds() const {
  // An empty path has Rect::null() rather than Qt's zero rectangle at the origin.
  if (isEmpty()) return Rect::null();
  const QRectF r = path_.boundingRect();
  return Rect(r.x(), r.y(), r.width(), r.height());
}

void Path::setUsesEvenOddFillRule(bool evenOdd) {
  evenOdd_ = evenOdd;
  applyFillRule();
}

double Path::length() const {
  double total = 0;
  // A segment 1 point long measures 4 in the flattened polygon; the total is divided by 4 at the
  // end.
  const auto polygons = path_.toSubpathPolygons(QTransform::fromScale(kFlattenScale, kFlattenScale));
  for (const QPolygonF& poly : polygons) {
    for (int i = 1; i < poly.size(); ++i) {
      total += std::hypot(poly[i].x() - poly[i - 1].x(), poly[i].y() - poly[i - 1].y());
    }
  }
  return total / kFlattenScale;
}

Path Path::transformed(const AffineTransform& t) const {
  // The fill rule is copied because fromQPainterPath reads it from Qt, and an empty path does not
  // keep one.
  Path p = fromQPainterPath(QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty).map(path_));
  p.setUsesEvenOddFillRule(evenOdd_);
  return p;
}

Path Path::trimmed(double startFraction, double endFraction) const {
  // NaN counts as 0, and both fractions are clamped to 0…1. The full range returns the path
  // unchanged, curves and closes included. Equal or reversed fractions give an empty path.
  startFraction = std::clamp(std::isnan(startFraction) ? 0.0 : startFraction, 0.0, 1.0);
  endFraction = std::clamp(std::isnan(endFraction) ? 0.0 : endFraction, 0.0, 1.0);
  if (startFraction <= 0 && endFraction >= 1) return *this;
  Path result;
  if (endFraction <= startFraction || isEmpty()) return result;

  const auto polygons = path_.toSubpathPolygons(QTransform::fromScale(kFlattenScale, kFlattenScale));
  double total = 0;
  for (const QPolygonF& poly : polygons) {
    for (int i = 1; i < poly.size(); ++i) total += QLineF(poly[i - 1], poly[i]).length();
  }
  if (total <= 0) return result;
  // A total of 400 flattened units (100 points) with fractions 0.25 and 0.5 keeps the units from
  // 100 to 200.
  const double from = startFraction * total;
  const double to = endFraction * total;
  auto toPoints = [](QPointF p) { return Point(p.x() / kFlattenScale, p.y() / kFlattenScale); };

  double walked = 0;
  for (const QPolygonF& poly : polygons) {
    bool drawing = false;
    for (int i = 1; i < poly.size(); ++i) {
      const QLineF seg(poly[i - 1], poly[i]);
      const double len = seg.length();
      const double segStart = walked;
      const double segEnd = walked + len;
      walked = segEnd;
      // Zero-length segments and those ending before `from` are skipped. The first segment
      // starting at or past `to` ends this subpath's walk.
      if (len <= 0 || segEnd <= from || segStart >= to) {
        if (segStart >= to) break;
        continue;
      }
      // For a segment covering 80…120 with `from` at 100, t0 is 0.5. With `to` at 200, t1 is
      // capped at 1, keeping the segment's end.
      const double t0 = std::max(0.0, (from - segStart) / len);
      const double t1 = std::min(1.0, (to - segStart) / len);
      // Each subpath opens its own move-to, so pieces of separate subpaths are not joined by a
      // line.
      if (!drawing) {
        result.path_.moveTo(QPointF(toPoints(seg.pointAt(t0)).x, toPoints(seg.pointAt(t0)).y));
        drawing = true;
      }
      const Point end = toPoints(seg.pointAt(t1));
      result.path_.lineTo(end.x, end.y);
    }
    // Once `to` has been reached, later subpaths contribute nothing.
    if (walked >= to) break;
  }
  return result;
}

Path Path::fromQPainterPath(const QPainterPath& path) {
  Path p;
  p.path_ = path;
  // Qt reports a fill rule only for a path with elements, so an empty path reads as winding.
  p.evenOdd_ = path.elementCount() > 0 && path.fillRule() == Qt::OddEvenFill;
  return p;
}

}  // namespace kit
