#include "platform/ui/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// One coordinate of the cubic with end points 0 and 1 and inner control values p1, p2.
double bezier(double p1, double p2, double s) {
  const double u = 1 - s;
  return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

double bezierSlope(double p1, double p2, double s) {
  const double u = 1 - s;
  return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
}

}  // namespace

AnimationCurve::AnimationCurve(double x1, double y1, double x2, double y2)
    : x1_(std::clamp(x1, 0.0, 1.0)), y1_(y1), x2_(std::clamp(x2, 0.0, 1.0)), y2_(y2) {}

AnimationCurve AnimationCurve::spring(double dampingRatio, double initialVelocity, double duration) {
  AnimationCurve curve;
  curve.spring_ = true;
  const double zeta = std::isfinite(dampingRatio) && dampingRatio > 0.01 ? dampingRatio : 0.01;
  const double d = std::isfinite(duration) && duration > 0 ? duration : 0.25;
  // The slowest part of the motion decays to a thousandth of the change by the end.
  const double decay = std::log(1000.0) / d;
  const double slowest = zeta > 1 ? zeta - std::sqrt(zeta * zeta - 1) : zeta;
  curve.x1_ = zeta;
  curve.y1_ = std::isfinite(initialVelocity) ? initialVelocity : 0;
  curve.x2_ = d;
  curve.y2_ = decay / slowest;  // natural frequency
  return curve;
}

double AnimationCurve::springValueAt(double t) const {
  const double zeta = x1_, v0 = y1_, d = x2_, w = y2_;
  const double tau = t * d;
  // Displacement from the rest position 1: starts at -1 moving at v0.
  const double y0 = -1;
  double y = 0;
  if (zeta < 1) {
    const double wd = w * std::sqrt(1 - zeta * zeta);
    const double b = (v0 + zeta * w * y0) / wd;
    y = std::exp(-zeta * w * tau) * (y0 * std::cos(wd * tau) + b * std::sin(wd * tau));
  } else if (zeta == 1) {
    y = std::exp(-w * tau) * (y0 + (v0 + w * y0) * tau);
  } else {
    const double s = w * std::sqrt(zeta * zeta - 1);
    const double r1 = -zeta * w + s, r2 = -zeta * w - s;
    const double c2 = (v0 - r1 * y0) / (r2 - r1);
    const double c1 = y0 - c2;
    y = c1 * std::exp(r1 * tau) + c2 * std::exp(r2 * tau);
  }
  return 1 + y;
}

double AnimationCurve::valueAt(double t) const {
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  if (spring_) return springValueAt(t);
  if (x1_ == y1_ && x2_ == y2_) return t;
  // Find the curve parameter whose x is t: Newton steps, then bisection if they stall.
  double s = t;
  for (int i = 0; i < 8; ++i) {
    const double err = bezier(x1_, x2_, s) - t;
    if (std::abs(err) < 1e-7) return bezier(y1_, y2_, s);
    const double slope = bezierSlope(x1_, x2_, s);
    if (std::abs(slope) < 1e-6) break;
    s = std::clamp(s - err / slope, 0.0, 1.0);
  }
  double lo = 0, hi = 1;
  s = t;
  for (int i = 0; i < 60; ++i) {
    const double x = bezier(x1_, x2_, s);
    if (std::abs(x - t) < 1e-9) break;
    if (x < t)
      lo = s;
    else
      hi = s;
    s = (lo + hi) / 2;
  }
  return bezier(y1_, y2_, s);
}

}  // namespace kit
