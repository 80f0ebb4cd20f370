#pragma once

#include <functional>

namespace kit {

// Options of view animations (the platform's bits).
enum ViewAnimationOption : unsigned {
  AnimationOptionNone = 0,
  // The animated views take touches while the animation runs; without it they take none
  // (hit testing skips them and their subviews) from the start until the animation ends.
  AnimationOptionAllowUserInteraction = 1u << 1,
  // Animations always start from what shows, so this changes nothing.
  AnimationOptionBeginFromCurrentState = 1u << 2,
  AnimationOptionRepeat = 1u << 3,
  AnimationOptionAutoreverse = 1u << 4,
  AnimationOptionCurveEaseInOut = 0u << 16,
  AnimationOptionCurveEaseIn = 1u << 16,
  AnimationOptionCurveEaseOut = 2u << 16,
  AnimationOptionCurveLinear = 3u << 16,
};

// Animates what a block changes on views: inside the block, new frames, bounds, centres,
// transforms, alphas and background colours take effect at once in the model (hit testing and
// layout see the end values) while the screen moves from what it showed to them over the
// duration, on the run loop's clock. A new animation of a property interrupts the running one,
// whose completion then reports finished = false; a block that changes nothing, or a duration
// of 0, completes on the next turn of the run loop.
class ViewAnimation {
public:
  using Block = std::function<void()>;
  using Completion = std::function<void(bool finished)>;

  // Ease-in-ease-out, no delay.
  static void animate(double duration, const Block& animations, Completion completion = {});
  static void animate(double duration, double delay, unsigned options, const Block& animations,
                      Completion completion = {});
  // Timed by a damped spring that comes to rest at the end of the duration; the initial
  // velocity is in whole changes per second.
  static void animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
                                unsigned options, const Block& animations, Completion completion = {});
  // Changes made in the block take effect without animation, also inside an animation block.
  static void performWithoutAnimation(const Block& changes);

  // While off, animation blocks apply their changes at once (completions still run).
  [[nodiscard]] static bool areAnimationsEnabled();
  static void setAnimationsEnabled(bool enabled);
};

}  // namespace kit
