#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"

namespace kit {

class FrameLink;

// Moves a content offset over time on the animation engine's frames: a free deceleration that
// springs back from beyond the edges, or a timed ease-out to a target. Each tick hands the new
// offset to the step function; the done function runs once the motion ends by itself.
class ScrollAnimator {
public:
  // Where the offset may rest, and whether it may pass those limits for a while on each axis.
  struct Limits {
    Point minimum;
    Point maximum;
    bool bounceX = true;
    bool bounceY = true;
  };
  using Step = std::function<void(Point offset)>;
  using Done = std::function<void()>;

  // The platform's deceleration rates: velocity kept per millisecond.
  static constexpr double kNormalRate = 0.998;
  static constexpr double kFastRate = 0.99;

  ScrollAnimator() = default;
  ~ScrollAnimator();
  ScrollAnimator(const ScrollAnimator&) = delete;
  ScrollAnimator& operator=(const ScrollAnimator&) = delete;

  void decelerate(Point offset, Point velocity, double rate, const Limits& limits, Step step, Done done);
  enum class Curve { EaseInOut, EaseOut };
  void animate(Point from, Point to, double duration, Curve curve, Step step, Done done);
  // Stops without calling done.
  void stop();
  [[nodiscard]] bool isRunning() const { return link_ != nullptr; }

  // Where a free deceleration would come to rest, limits aside.
  [[nodiscard]] static Point projectedRest(Point offset, Point velocity, double rate);

private:
  void start();
  void tick();
  void advanceDeceleration(double dt);
  void finish();

  enum class Kind { Deceleration, Animation };
  Kind kind_ = Kind::Deceleration;
  Point offset_;
  Point velocity_;
  double rate_ = kNormalRate;
  Limits limits_;
  Point from_, to_;
  Curve curve_ = Curve::EaseInOut;
  double startTime_ = 0;
  double duration_ = 0;
  double lastTime_ = 0;
  Step step_;
  Done done_;
  std::shared_ptr<FrameLink> link_;
};

}  // namespace kit
