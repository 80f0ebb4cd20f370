#include "platform/ui/KeyPathAnimation.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Layer.h"

namespace kit {

namespace {
constexpr double kDefaultDuration = 0.25;
constexpr double kForeverCount = 1e30;
// Clock sums of a delay and a duration may land a hair short of the end.
constexpr double kEpsilon = 1e-9;
}  // namespace

// The completion and what the end-of-animation wake-up needs. The wake-up holds it, so the
// completion is told even when the layer (and with it the animation) is gone by then.
struct KeyPathAnimation::Runtime {
  Completion completion;
  std::weak_ptr<Layer> layer;
  bool removedOnCompletion = true;
  bool stopped = false;

  void stop(bool finished) {
    if (stopped) return;
    stopped = true;
    // The callback may drop the last reference to the animation (and to this).
    const auto done = std::move(completion);
    completion = nullptr;
    if (done) done(finished);
  }
};

KeyPathAnimation::KeyPathAnimation(QString keyPath)
    : keyPath_(std::move(keyPath)), runtime_(std::make_shared<Runtime>()) {}

KeyPathAnimation::~KeyPathAnimation() = default;

void KeyPathAnimation::setCompletion(Completion completion) { runtime_->completion = std::move(completion); }

void KeyPathAnimation::setDuration(double seconds) { duration_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0; }

void KeyPathAnimation::setDelay(double seconds) { delay_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0; }

void KeyPathAnimation::setRepeatCount(double count) { repeatCount_ = std::isnan(count) || count < 0 ? 0 : count; }

bool KeyPathAnimation::repeatsForever() const { return repeatCount_ > kForeverCount; }

double KeyPathAnimation::activeDuration() const {
  if (repeatsForever()) return std::numeric_limits<double>::infinity();
  const double pass = (duration_ > 0 ? duration_ : kDefaultDuration) * (autoreverses_ ? 2 : 1);
  return pass * (repeatCount_ > 0 ? repeatCount_ : 1);
}

std::optional<double> KeyPathAnimation::fractionAt(double now) const {
  if (!started_) return std::nullopt;
  const double d = duration_ > 0 ? duration_ : kDefaultDuration;
  const double t = now - start_ - delay_;
  const bool holdsBefore = fillMode_ == FillMode::Backwards || fillMode_ == FillMode::Both;
  const bool holdsAfter = fillMode_ == FillMode::Forwards || fillMode_ == FillMode::Both;
  if (t < 0) {
    if (!holdsBefore) return std::nullopt;
    return curve_.valueAt(0);
  }
  const double active = activeDuration();
  if (t >= active - kEpsilon) {
    // Only an animation the layer keeps can still show; it shows its end when held forwards.
    if (!holdsAfter) return std::nullopt;
    if (autoreverses_) {
      // Ends on a whole pass back at the start, or part way through the last pass.
      const double count = repeatCount_ > 0 ? repeatCount_ : 1;
      const double whole = std::floor(count);
      const double part = count - whole;
      if (part <= kEpsilon) return curve_.valueAt(0);
      const double c = part * 2 * d;
      return curve_.valueAt(c <= d ? c / d : 1 - (c - d) / d);
    }
    const double count = repeatCount_ > 0 ? repeatCount_ : 1;
    const double part = count - std::floor(count);
    return curve_.valueAt(part <= kEpsilon ? 1 : part);
  }
  const double pass = autoreverses_ ? 2 * d : d;
  const double c = std::fmod(t, pass);
  if (autoreverses_ && c >= d) return curve_.valueAt(1 - (c - d) / d);
  return curve_.valueAt(c / d);
}

void KeyPathAnimation::didStart(Layer& layer, double now) {
  start_ = now;
  started_ = true;
  // What shows now without this animation: the model with the others applied.
  resolving_ = true;
  const LayerProperties current = layer.presentationAt(now);
  resolving_ = false;
  resolve(layer.model(), current);
  runtime_->removedOnCompletion = removedOnCompletion_;
  if (auto shared = layer.weak_from_this().lock()) {
    runtime_->layer = shared;
    scheduleEnd(shared);
  }
  if (didStartBlock_) {
    if (delay_ > 0) {
      auto started = didStartBlock_;
      std::weak_ptr<Runtime> weak = runtime_;
      RunLoop::main().schedule(delay_, [weak, started] {
        const auto rt = weak.lock();
        if (rt && !rt->stopped && rt->layer.lock()) started();
      });
    } else {
      const auto started = didStartBlock_;  // a copy: the block may set another
      started();
    }
  }
}

// The wake-up at the animation's end. The run loop may drop it unrun (a test clears what is
// pending): nothing tells the completion then, so it is let go with the last copy of the
// wake-up. It often holds the views whose layers hold this animation (an overlay keeps itself
// until its fade-out ends); kept, they would all stay for good.
struct KeyPathAnimation::EndWakeUp {
  std::shared_ptr<Runtime> rt;
  bool ran = false;

  explicit EndWakeUp(std::shared_ptr<Runtime> runtime) : rt(std::move(runtime)) {}
  EndWakeUp(const EndWakeUp&) = delete;
  EndWakeUp& operator=(const EndWakeUp&) = delete;
  ~EndWakeUp() {
    if (ran || rt->stopped) return;
    // Out of the runtime first: what the completion holds may go as it is destroyed.
    const auto dropped = std::move(rt->completion);
    rt->completion = nullptr;
  }
};

void KeyPathAnimation::scheduleEnd(const std::shared_ptr<Layer>& layer) {
  const double active = activeDuration();
  if (!std::isfinite(active)) return;
  auto wake = std::make_shared<EndWakeUp>(runtime_);
  RunLoop::main().schedule(delay_ + active, [wake] {
    wake->ran = true;
    const std::shared_ptr<Runtime> rt = wake->rt;
    if (rt->stopped) return;
    const auto layer = rt->layer.lock();
    if (!layer) {
      rt->stop(false);
      return;
    }
    // Drops the finished animations of the layer (this one among them) and tells them.
    layer->updateAnimations(RunLoop::main().now());
    // One the layer keeps is told now, as it stays.
    if (!rt->removedOnCompletion) rt->stop(true);
  });
}

void KeyPathAnimation::apply(LayerProperties& presentation, double now) const {
  if (resolving_) return;
  const auto fraction = fractionAt(now);
  if (!fraction) return;
  if (const auto value = valueAt(*fraction)) presentation.setValue(keyPath_, *value);
}

bool KeyPathAnimation::isFinished(double now) const {
  if (!started_ || repeatsForever()) return false;
  return now - start_ - delay_ >= activeDuration() - kEpsilon;
}

void KeyPathAnimation::didStop(bool finished) {
  // The callback may drop the last reference to this animation.
  const auto rt = runtime_;
  rt->stop(finished);
}

}  // namespace kit
