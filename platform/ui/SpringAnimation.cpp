/*
 * Drives a damped spring towards the animation's target one frame at a time. step turns
 * bounciness, speed and mass into a damping ratio and angular frequency, then moves each
 * coordinate by the exact spring solution over the time since the last frame. The run ends when
 * atRest holds or after kLongestRun seconds since didBegin or didRetarget reset runTime_. At that
 * point the value snaps to the target and the velocity to zero.
 */
#include "platform/ui/SpringAnimation.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// A spring still moving after this long is put to rest: a safety net for extreme settings.
constexpr double kLongestRun = 30;

// Non-finite input falls back to the default, and finite input is held to 0..20, so 25 becomes 20
// and -3 becomes 0.
double clampSetting(double v, double fallback) { return std::isfinite(v) ? std::clamp(v, 0.0, 20.0) : fallback; }

// Moves one damped spring coordinate (displacement y from the target, velocity v) on by dt.
void advanceSpring(double zeta, double w, double dt, double& y, double& v) {
  const double y0 = y, v0 = v;
  // Closed-form motion rather than an integration step, so a long gap between frames cannot make
  // it diverge. The branches are oscillating (zeta below 1, frequency wd), critical, and
  // overdamped (two real decay rates r1 and r2).
  if (zeta < 1) {
    const double wd = w * std::sqrt(1 - zeta * zeta);
    const double e = std::exp(-zeta * w * dt);
    const double c = std::cos(wd * dt), s = std::sin(wd * dt);
    // b makes the curve start at y0 with slope v0.
    const double b = (v0 + zeta * w * y0) / wd;
    y = e * (y0 * c + b * s);
    v = e * ((b * wd - zeta * w * y0) * c - (y0 * wd + zeta * w * b) * s);
  } else if (zeta == 1) {
    const double e = std::exp(-w * dt);
    const double b = v0 + w * y0;
    y = e * (y0 + b * dt);
    v = e * (b - w * (y0 + b * dt));
  } else {
    const double r = w * std::sqrt(zeta * zeta - 1);
    const double r1 = -zeta * w + r, r2 = -zeta * w - r;
    // c1 and c2 solve c1 + c2 = y0 and c1 r1 + c2 r2 = v0.
    const double c2 = (v0 - r1 * y0) / (r2 - r1);
    const double c1 = y0 - c2;
    const double e1 = std::exp(r1 * dt), e2 = std::exp(r2 * dt);
    y = c1 * e1 + c2 * e2;
    v = c1 * r1 * e1 + c2 * r2 * e2;
  }
}

}  // namespace

void SpringAnimation::setSpringBounciness(double bounciness) { bounciness_ = clampSetting(bounciness, 4); }

void SpringAnimation::setSpringSpeed(double speed) { speed_ = clampSetting(speed, 12); }

// Masses of 0.01 or less fall back to 1, which keeps sqrt(mass) in the divisors well away from
// zero.
void SpringAnimation::setMass(double mass) { mass_ = std::isfinite(mass) && mass > 0.01 ? mass : 1; }

void SpringAnimation::setVelocity(Values velocity) {
  for (double& v : velocity) {
    if (!std::isfinite(v)) v = 0;
  }
  velocity_ = std::move(velocity);
  // While running, the velocity is padded with zeros or cut to one entry per coordinate; before
  // the start it is kept as given.
  if (isRunning() && velocity_.size() != current_.size()) velocity_.resize(current_.size(), 0.0);
}

double SpringAnimation::dampingRatio() const {
  // No bounciness is a critically damped spring; full bounciness swings several times.
  const double zeta = std::max(0.05, 1 - 0.045 * bounciness_);
  // Bounciness 4 gives 1 - 0.18 = 0.82, and a mass of 4 halves that to 0.41; bounciness 20 gives
  // 0.1.
  return zeta / std::sqrt(mass_);
}

double SpringAnimation::naturalFrequency() const {
  // Speed 12 gives 0.6 + 1.44 = 2.04 Hz, about 12.8 rad/s at mass 1.
  const double hertz = 0.6 + 0.12 * speed_;
  return 2 * M_PI * hertz / std::sqrt(mass_);
}

bool SpringAnimation::step(double now) {
  const Values aim = target();
  const double dt = now - lastTime_;
  lastTime_ = now;
  // A frame with no elapsed time, or a clock that went back, moves nothing but still checks for
  // rest.
  if (dt > 0) {
    const double zeta = dampingRatio();
    const double w = naturalFrequency();
    for (size_t i = 0; i < current_.size(); ++i) {
      double y = current_[i] - aim[i];
      // A coordinate with no velocity entry moves from rest, and its velocity is not kept.
      double v = i < velocity_.size() ? velocity_[i] : 0;
      advanceSpring(zeta, w, dt, y, v);
      current_[i] = aim[i] + y;
      if (i < velocity_.size()) velocity_[i] = v;
    }
  }
  runTime_ += std::max(0.0, dt);
  if (atRest(aim) || runTime_ > kLongestRun) {
    current_ = aim;
    std::fill(velocity_.begin(), velocity_.end(), 0.0);
    return true;
  }
  return false;
}

}  // namespace kit
