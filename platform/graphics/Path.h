#pragma once

#include <QPainterPath>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"

namespace kit {

// A vector outline of lines, arcs and curves in points, with a fill rule. Arcs follow the
// platform's screen convention: angle 0 points right, angles grow clockwise on the y-down screen,
// and `clockwise` means the arc runs towards growing angles.
class Path {
public:
  // Which corners a rounded rectangle rounds (may be combined).
  enum Corner : unsigned { TopLeft = 1, TopRight = 2, BottomLeft = 4, BottomRight = 8, AllCorners = 15 };

  Path() = default;

  // --- Ready-made shapes ---
  static Path rect(const Rect& r);
  static Path ovalInRect(const Rect& r);
  // The radius is limited to half the shorter side.
  static Path roundedRect(const Rect& r, double cornerRadius);
  static Path roundedRect(const Rect& r, unsigned corners, Size radii);
  static Path arc(Point center, double radius, double startAngle, double endAngle, bool clockwise);

  // --- Building ---
  void moveTo(Point p);
  void addLineTo(Point p);
  void addCurveTo(Point end, Point control1, Point control2);
  void addQuadCurveTo(Point end, Point control);
  // Joins the current point (when there is one) to the arc's start with a line.
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  void addRect(const Rect& r);
  void addEllipseInRect(const Rect& r);
  void addRoundedRect(const Rect& r, double cornerRadius);
  void appendPath(const Path& other);
  void close();
  void removeAllPoints();

  // --- Reading ---
  [[nodiscard]] bool isEmpty() const { return path_.elementCount() == 0; }
  [[nodiscard]] Point currentPoint() const;
  // The tight bounds of the outline (curves included, control points not).
  [[nodiscard]] Rect bounds() const;
  [[nodiscard]] bool contains(Point p) const { return path_.contains(QPointF(p.x, p.y)); }
  [[nodiscard]] bool usesEvenOddFillRule() const { return evenOdd_; }
  void setUsesEvenOddFillRule(bool evenOdd);
  // Total length of all subpaths.
  [[nodiscard]] double length() const;

  // --- Derived paths ---
  [[nodiscard]] Path transformed(const AffineTransform& t) const;
  // The part between two fractions of the total length (0.0 to 1.0), as open polylines: what a
  // stroke from strokeStart to strokeEnd draws.
  [[nodiscard]] Path trimmed(double startFraction, double endFraction) const;

  [[nodiscard]] const QPainterPath& qpath() const { return path_; }
  static Path fromQPainterPath(const QPainterPath& path);

  friend bool operator==(const Path& a, const Path& b) { return a.evenOdd_ == b.evenOdd_ && a.path_ == b.path_; }

private:
  void ensureStart(Point p);
  // Qt only keeps a fill rule on a path that has elements; ours is kept apart until then.
  void applyFillRule();
  QPainterPath path_;
  bool evenOdd_ = false;
};

}  // namespace kit
