#pragma once

namespace kit {

// The pace of a timed animation: maps the fraction of time gone to the fraction of the change
// done. Usually a cubic Bezier from (0, 0) to (1, 1) through two control points; the spring
// form follows a damped spring that comes to rest at the end of the duration.
class AnimationCurve {
public:
  // Linear.
  AnimationCurve() = default;
  AnimationCurve(double x1, double y1, double x2, double y2);

  static AnimationCurve linear() { return {}; }
  static AnimationCurve easeIn() { return {0.42, 0, 1, 1}; }
  static AnimationCurve easeOut() { return {0, 0, 0.58, 1}; }
  static AnimationCurve easeInEaseOut() { return {0.42, 0, 0.58, 1}; }
  // What layer and engine animations use when none is given.
  static AnimationCurve systemDefault() { return {0.25, 0.1, 0.25, 1}; }
  // A spring over `duration` seconds: damping ratio below 1 overshoots, 1 and above does not;
  // the initial velocity is in whole changes per second (1: the full change in one second).
  static AnimationCurve spring(double dampingRatio, double initialVelocity, double duration);

  // The fraction of the change at a fraction of the time (time clamped to 0 ... 1; a spring may
  // give values past 1 on the way).
  [[nodiscard]] double valueAt(double t) const;
  [[nodiscard]] bool isSpring() const { return spring_; }

  friend bool operator==(const AnimationCurve& a, const AnimationCurve& b) {
    return a.x1_ == b.x1_ && a.y1_ == b.y1_ && a.x2_ == b.x2_ && a.y2_ == b.y2_ && a.spring_ == b.spring_;
  }

private:
  [[nodiscard]] double springValueAt(double t) const;

  // Bezier control points, or for a spring: damping ratio, velocity, duration, frequency.
  double x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 1;
  bool spring_ = false;
};

}  // namespace kit
