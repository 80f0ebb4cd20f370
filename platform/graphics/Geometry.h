#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {

// Points, sizes, rectangles and edge insets in points (doubles), with the platform's rules:
// y grows downwards, a rectangle may have a negative size until it is standardized, and the
// null rectangle (the result of intersecting disjoint rectangles) has an infinite origin.

struct Point {
  double x = 0;
  double y = 0;

  constexpr Point() = default;
  constexpr Point(double px, double py) : x(px), y(py) {}

  friend constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Point operator*(Point a, double k) { return {a.x * k, a.y * k}; }
  friend constexpr bool operator==(Point a, Point b) { return a.x == b.x && a.y == b.y; }
};

struct Size {
  double width = 0;
  double height = 0;

  constexpr Size() = default;
  constexpr Size(double w, double h) : width(w), height(h) {}

  [[nodiscard]] constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
  friend constexpr Size operator*(Size a, double k) { return {a.width * k, a.height * k}; }
  friend constexpr bool operator==(Size a, Size b) { return a.width == b.width && a.height == b.height; }
};

// Insets in the platform's order: top, left, bottom, right.
struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;

  constexpr EdgeInsets() = default;
  constexpr EdgeInsets(double t, double l, double b, double r) : top(t), left(l), bottom(b), right(r) {}

  friend constexpr bool operator==(const EdgeInsets& a, const EdgeInsets& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
  }
};

struct Rect {
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}
  constexpr Rect(double x, double y, double w, double h) : origin(x, y), size(w, h) {}

  // The rectangle that intersecting two disjoint rectangles gives.
  static constexpr Rect null() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    return Rect(inf, inf, 0, 0);
  }
  [[nodiscard]] bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }

  [[nodiscard]] constexpr double x() const { return origin.x; }
  [[nodiscard]] constexpr double y() const { return origin.y; }
  [[nodiscard]] constexpr double width() const { return size.width; }
  [[nodiscard]] constexpr double height() const { return size.height; }

  [[nodiscard]] double minX() const { return std::min(origin.x, origin.x + size.width); }
  [[nodiscard]] double maxX() const { return std::max(origin.x, origin.x + size.width); }
  [[nodiscard]] double minY() const { return std::min(origin.y, origin.y + size.height); }
  [[nodiscard]] double maxY() const { return std::max(origin.y, origin.y + size.height); }
  [[nodiscard]] double midX() const { return origin.x + size.width * 0.5; }
  [[nodiscard]] double midY() const { return origin.y + size.height * 0.5; }
  [[nodiscard]] Point center() const { return {midX(), midY()}; }

  // True for the null rectangle and for a rectangle of zero width or height.
  [[nodiscard]] bool isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

  [[nodiscard]] Rect standardized() const {
    if (isNull()) return *this;
    return Rect(minX(), minY(), std::abs(size.width), std::abs(size.height));
  }
  // Minimum x and y inclusive, maximum exclusive.
  [[nodiscard]] bool contains(Point p) const {
    if (isNull()) return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
  }
  [[nodiscard]] bool contains(const Rect& r) const {
    if (isNull() || r.isNull()) return false;
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
  }
  [[nodiscard]] bool intersects(const Rect& r) const { return !intersection(r).isNull(); }
  [[nodiscard]] Rect intersection(const Rect& r) const {
    if (isNull() || r.isNull()) return null();
    const double x0 = std::max(minX(), r.minX());
    const double y0 = std::max(minY(), r.minY());
    const double x1 = std::min(maxX(), r.maxX());
    const double y1 = std::min(maxY(), r.maxY());
    if (x1 < x0 || y1 < y0) return null();
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  [[nodiscard]] Rect united(const Rect& r) const {
    if (isNull()) return r.standardized();
    if (r.isNull()) return standardized();
    const double x0 = std::min(minX(), r.minX());
    const double y0 = std::min(minY(), r.minY());
    return Rect(x0, y0, std::max(maxX(), r.maxX()) - x0, std::max(maxY(), r.maxY()) - y0);
  }
  [[nodiscard]] Rect insetBy(double dx, double dy) const {
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    if (r.size.width < 0 || r.size.height < 0) return null();
    return r;
  }
  [[nodiscard]] Rect offsetBy(double dx, double dy) const {
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
  }
  // The insets taken off the edges; unlike insetBy, a result of negative size is kept.
  [[nodiscard]] Rect inset(const EdgeInsets& e) const {
    return Rect(origin.x + e.left, origin.y + e.top, size.width - e.left - e.right, size.height - e.top - e.bottom);
  }
  // The smallest rectangle of whole numbers that contains this one.
  [[nodiscard]] Rect integral() const {
    if (isNull()) return *this;
    const Rect r = standardized();
    const double x0 = std::floor(r.minX());
    const double y0 = std::floor(r.minY());
    return Rect(x0, y0, std::ceil(r.maxX()) - x0, std::ceil(r.maxY()) - y0);
  }

  friend constexpr bool operator==(const Rect& a, const Rect& b) { return a.origin == b.origin && a.size == b.size; }
};

}  // namespace kit
