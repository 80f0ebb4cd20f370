#pragma once

#include "platform/ui/LayerProperties.h"

namespace kit {

class Layer;

// Something that changes a layer's presentation over time (basic, keyframe or spring animations
// build on it). A layer keeps its animations by key; rendering asks each one, in the order they
// were added, to write its value for the current time on the run loop's clock into a copy of
// the layer's model values. The model itself is never changed by an animation.
class LayerAnimation {
public:
  virtual ~LayerAnimation() = default;

  // Called when the animation is added to a layer, with the clock time of that moment.
  virtual void didStart(Layer& layer, double now) {}
  // Writes this animation's contribution at `now` into the presentation values.
  virtual void apply(LayerProperties& presentation, double now) const = 0;
  // Whether the animation has run its course at `now`.
  [[nodiscard]] virtual bool isFinished(double now) const = 0;
  // Whether the layer drops it once finished; one that stays keeps applying its last value.
  [[nodiscard]] virtual bool isRemovedOnCompletion() const { return true; }
  // Called once when the animation leaves its layer: finished, or removed or replaced early.
  virtual void didStop(bool finished) {}

  // While it runs (its delay included), the layer's view and its subviews take no touches:
  // what view animation blocks do unless they allow user interaction.
  [[nodiscard]] bool blocksTouches() const { return blocksTouches_; }
  void setBlocksTouches(bool blocks) { blocksTouches_ = blocks; }

private:
  bool blocksTouches_ = false;
};

}  // namespace kit
