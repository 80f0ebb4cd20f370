#include "platform/ui/LayerDamage.h"

#include <algorithm>

#include "platform/ui/Layer.h"
#include "platform/ui/LayerGeometry.h"

namespace kit {

namespace {

using layergeometry::toQt;

// A redraw asked for a hair later than now still belongs to this frame: clock values are large
// and a timer may fire a little early.
constexpr double kRedrawSlack = 1e-4;

QRectF unite(const QRectF& a, const QRectF& b) {
  if (b.isEmpty()) return a;
  if (a.isEmpty()) return b;
  return a.united(b);
}

QRectF intersect(const QRectF& a, const QRectF& b) {
  const QRectF r = a.intersected(b);
  return r.isEmpty() ? QRectF() : r;
}

}  // namespace

// One walk down the tree at a frame.
class LayerDamageWalk {
public:
  LayerDamageWalk(double now, LayerDamage::Frame& frame, double& wake) : now_(now), frame_(frame), wake_(wake) {}

  // Notes where the layer and its tree show now and counts what changed; `covered`: the change of
  // a layer above counts all of this tree, before and after. Returns where the tree shows;
  // `again` tells whether it must be looked at on the next frame too.
  QRectF visit(Layer& layer, const QTransform& parent, const QRectF& clip, bool covered, bool& again) {
    Layer::Drawn& d = layer.drawn_;
    const unsigned char flags = d.flags;
    d.flags = 0;
    bool drawing = flags & Layer::kDrawingChanged;
    bool place = flags & Layer::kPlaceChanged;
    bool waits = false;
    if (d.redrawAt != LayerDamage::kNever) {
      if (d.redrawAt <= now_ + kRedrawSlack) {
        drawing = true;
        d.redrawAt = LayerDamage::kNever;
      } else {
        waits = true;
        wake_ = std::min(wake_, d.redrawAt);
      }
    }
    const bool running = layer.hasAnimations() && layer.hasRunningAnimations(now_);
    // While an animation runs, and once more for the frame that shows where it ended.
    if (running || (flags & Layer::kWasMoving)) place = true;
    bool moving = running;
    if (Layer* mask = layer.mask().get()) {
      // The mask cuts the whole tree: any change of it is a change of place.
      const bool maskRunning = mask->hasAnimations() && mask->hasRunningAnimations(now_);
      if (mask->drawn_.flags != 0 || maskRunning) place = true;
      mask->drawn_.flags = maskRunning ? Layer::kWasMoving : 0;
      moving = moving || maskRunning;
    }
    if (moving) {
      d.flags |= Layer::kWasMoving;
      frame_.moving = true;
    }
    const bool below = flags & Layer::kSublayerChanged;

    LayerProperties storage;
    const LayerProperties& v = layergeometry::valuesOf(layer, now_, storage);
    QRectF own;
    QRectF tree;
    bool againBelow = false;
    const QTransform local = toQt(v.toSuperlayer()) * parent;
    if (!v.hidden && v.opacity > 0 && local.isInvertible()) {
      own = layergeometry::bodyExtent(layer, v, local);
      if (const auto shadow = layergeometry::shadowOf(layer, v, local)) {
        own = unite(own, layergeometry::shadowCover(layer, v, *shadow, now_));
        // A shadow cast by everything the layer draws changes with any layer below it.
        if (!shadow->shape && below) drawing = true;
      }
      own = intersect(own, clip);
      tree = own;
      const QRectF inner = layer.masksToBounds() ? intersect(clip, local.mapRect(toQt(v.bounds.standardized()))) : clip;
      if (covered || place || below) {
        for (const auto& sub : layer.sublayers()) {
          const Layer::Drawn& sd = sub->drawn_;
          if (!covered && !place && sd.flags == 0 && sd.redrawAt == LayerDamage::kNever) {
            tree = unite(tree, sd.tree);  // nothing changed on it or below it
            continue;
          }
          bool subAgain = false;
          tree = unite(tree, visit(*sub, local, inner, covered || place, subAgain));
          againBelow = againBelow || subAgain;
        }
      } else {
        // Nothing below changed: the sublayers show where they showed.
        for (const auto& sub : layer.sublayers()) tree = unite(tree, sub->drawn_.tree);
      }
    }
    // A layer that does not show (hidden, transparent) is left with its tree as it is: once it
    // shows again, that change of place counts all of it.
    if (!covered) {
      if (place) {
        add(d.tree);
        add(tree);
      } else if (drawing || own != d.own) {
        add(d.own);
        add(own);
      }
    }
    d.own = own;
    d.tree = tree;
    if (againBelow) d.flags |= Layer::kSublayerChanged;
    again = moving || waits || againBelow;
    return tree;
  }

  void add(const QRectF& r) {
    if (!r.isEmpty()) frame_.rects.push_back(r);
  }

private:
  double now_;
  LayerDamage::Frame& frame_;
  double& wake_;
};

LayerDamage::Frame LayerDamage::collect(Layer& root, const QRectF& area, double now) {
  Frame frame;
  Layer::RootDamage& rootDamage = root.rootDamage();
  for (const QRectF& r : rootDamage.removed) {
    const QRectF inside = intersect(r, area);
    if (!inside.isEmpty()) frame.rects.push_back(inside);
  }
  rootDamage.removed.clear();
  // The redraws still to come are gathered again on the way down.
  rootDamage.wake = kNever;
  LayerDamageWalk walk(now, frame, rootDamage.wake);
  bool again = false;
  walk.visit(root, QTransform(), area, false, again);
  return frame;
}

double LayerDamage::nextRedraw(const Layer& root) { return root.rootDamage_ ? root.rootDamage_->wake : kNever; }

}  // namespace kit
