#include "platform/ui/ScrollAnimator.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationEngine.h"

namespace kit {

namespace {

constexpr double kSubstep = 1.0 / 120;
// Below this speed (points per second) a deceleration stops.
constexpr double kRestSpeed = 10;
// The spring that pulls the content back from beyond an edge: critically damped.
constexpr double kSpringOmega = 10;
// Speed carried past an edge is capped so that a hard fling overshoots only a little.
constexpr double kMaxOvershootSpeed = 2000;

struct AxisMotion {
  double& x;
  double& v;
  double min;
  double max;
  bool bounce;

  // Advances by dt; true once the axis is at rest.
  bool step(double dt, double rate) {
    const bool below = x < min - 1e-9;
    const bool above = x > max + 1e-9;
    if (below || above) {
      const double bound = below ? min : max;
      if (!bounce) {
        x = bound;
        v = 0;
        return true;
      }
      const double a = -kSpringOmega * kSpringOmega * (x - bound) - 2 * kSpringOmega * v;
      v += a * dt;
      x += v * dt;
      const bool crossed = below ? x >= bound : x <= bound;
      if (crossed || (std::abs(x - bound) < 0.5 && std::abs(v) < 2 * kRestSpeed)) {
        x = bound;
        v = 0;
        return true;
      }
      return false;
    }
    if (v == 0) return true;
    // Exact over the step: v(t) = v0 * rate^(1000 t).
    const double decay = std::pow(rate, dt * 1000);
    x += v * (decay - 1) / (1000 * std::log(rate));
    v *= decay;
    if (x < min || x > max) {
      if (!bounce) {
        x = std::clamp(x, min, max);
        v = 0;
        return true;
      }
      v = std::clamp(v, -kMaxOvershootSpeed, kMaxOvershootSpeed);
      return false;
    }
    if (std::abs(v) < kRestSpeed) {
      v = 0;
      return true;
    }
    return false;
  }
};

}  // namespace

ScrollAnimator::~ScrollAnimator() { stop(); }

Point ScrollAnimator::projectedRest(Point offset, Point velocity, double rate) {
  // The distance of v * rate^(1000 t) integrated to the end.
  const double factor = -1.0 / (1000.0 * std::log(rate));
  return Point(offset.x + velocity.x * factor, offset.y + velocity.y * factor);
}

void ScrollAnimator::decelerate(Point offset, Point velocity, double rate, const Limits& limits, Step step, Done done) {
  stop();
  kind_ = Kind::Deceleration;
  offset_ = offset;
  velocity_ = velocity;
  rate_ = std::clamp(rate, 0.5, 0.9999);
  limits_ = limits;
  step_ = std::move(step);
  done_ = std::move(done);
  start();
}

void ScrollAnimator::animate(Point from, Point to, double duration, Curve curve, Step step, Done done) {
  stop();
  kind_ = Kind::Animation;
  from_ = from;
  to_ = to;
  offset_ = from;
  curve_ = curve;
  duration_ = std::max(duration, 0.0);
  step_ = std::move(step);
  done_ = std::move(done);
  start();
}

void ScrollAnimator::start() {
  startTime_ = lastTime_ = RunLoop::main().now();
  // The engine's frames run in every mode: a deceleration keeps running while another view is
  // being dragged.
  link_ = AnimationEngine::shared().addFrameLink([this](double) { tick(); });
  if (kind_ == Kind::Animation) AnimationEngine::shared().requestFrameAfter(duration_);
}

void ScrollAnimator::stop() {
  if (link_) link_->invalidate();
  link_.reset();
}

void ScrollAnimator::advanceDeceleration(double dt) {
  AxisMotion ax{offset_.x, velocity_.x, limits_.minimum.x, std::max(limits_.minimum.x, limits_.maximum.x),
                limits_.bounceX};
  AxisMotion ay{offset_.y, velocity_.y, limits_.minimum.y, std::max(limits_.minimum.y, limits_.maximum.y),
                limits_.bounceY};
  bool restX = false, restY = false;
  while (dt > 1e-12) {
    const double h = std::min(dt, kSubstep);
    restX = ax.step(h, rate_);
    restY = ay.step(h, rate_);
    dt -= h;
    if (restX && restY) break;
  }
  if (restX && restY) velocity_ = Point();
}

void ScrollAnimator::tick() {
  // Keep this animator's link alive through the step, which may stop or restart it.
  const auto keep = link_;
  const double now = RunLoop::main().now();
  const double dt = now - lastTime_;
  lastTime_ = now;
  bool finished = false;
  if (kind_ == Kind::Animation) {
    const double p = AnimationEngine::timedProgress(startTime_, duration_, now);
    double e;
    if (curve_ == Curve::EaseOut) {
      e = 1 - std::pow(1 - p, 3);
    } else {
      e = p < 0.5 ? 4 * p * p * p : 1 - std::pow(-2 * p + 2, 3) / 2;
    }
    offset_ = Point(from_.x + (to_.x - from_.x) * e, from_.y + (to_.y - from_.y) * e);
    finished = p >= 1;
  } else {
    advanceDeceleration(dt);
    const bool inside =
        offset_.x >= limits_.minimum.x - 1e-9 && offset_.x <= std::max(limits_.minimum.x, limits_.maximum.x) + 1e-9 &&
        offset_.y >= limits_.minimum.y - 1e-9 && offset_.y <= std::max(limits_.minimum.y, limits_.maximum.y) + 1e-9;
    finished = velocity_.x == 0 && velocity_.y == 0 && inside;
  }
  const Step step = step_;
  if (step) step(offset_);
  if (link_ != keep) return;  // the step started something else or stopped this
  if (finished) finish();
}

void ScrollAnimator::finish() {
  stop();
  const Done done = std::move(done_);
  done_ = nullptr;
  step_ = nullptr;
  if (done) done();
}

}  // namespace kit
