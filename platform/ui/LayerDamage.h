#pragma once

#include <QRectF>

#include <limits>
#include <vector>

namespace kit {

class Layer;

// What a window must draw again: the parts of a tree of layers that look different from its
// last frame. Each layer keeps where it showed at that frame and what changed on it since (its
// place, its own drawing, a layer below it); a change of place counts where the layer and its
// tree showed and where they show now, a change of drawing its own area (its shadow included),
// a layer that left the tree where it showed, and a running animation where it was and is. Only
// the paths down to changed layers are looked at, so a frame that changed one small layer costs
// as much as that layer's depth. Main thread.
class LayerDamage {
public:
  struct Frame {
    // In the space the root is drawn in (its superlayer's: the window's), within the area.
    std::vector<QRectF> rects;
    // An animation runs: the next frame is different without any change.
    bool moving = false;
  };

  // What changed since the last collect of the tree at the clock time `now` (the values animations
  // give then), within `area`; then takes note of where everything shows now. The first collect
  // of a tree counts all of it.
  static Frame collect(Layer& root, const QRectF& area, double now);

  // The earliest clock time a layer of the tree asked to be drawn again at (setNeedsRedrawAt)
  // that is still to come; infinity for none.
  [[nodiscard]] static double nextRedraw(const Layer& root);

  static constexpr double kNever = std::numeric_limits<double>::infinity();
};

}  // namespace kit
