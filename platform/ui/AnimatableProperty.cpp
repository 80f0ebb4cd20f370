/*
 * Builds named AnimatableProperty values, each a read function, a write function and a threshold.
 * Reading gives the current value as a list of doubles, or nothing; writing takes such a list. The
 * layer and view factories bind through a weak pointer, so a property never keeps its object
 * alive: once the object is gone, reads give nullopt and writes do nothing. Every write first
 * checks that enough finite numbers were supplied. Scale and rotation writes decompose the current
 * transform, replace one part and recompose it, so the other parts are kept.
 */
#include "platform/ui/AnimatableProperty.h"

#include <cmath>

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"

namespace kit {

namespace {

// Checks only the first n entries and ignores the rest: {1, NaN} passes for n 1 but fails for n 2.
bool has(const AnimatableProperty::Values& v, size_t n) {
  if (v.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}

template <typename T, typename ReadFn, typename WriteFn>
AnimatableProperty bound(const char* name, const std::shared_ptr<T>& object, double threshold, ReadFn read,
                         WriteFn write) {
  // Held weakly, so the property does not extend the object's lifetime.
  std::weak_ptr<T> weak = object;
  return AnimatableProperty(
      QString::fromLatin1(name),
      [weak, read]() -> std::optional<AnimatableProperty::Values> {
        const auto o = weak.lock();
        if (!o) return std::nullopt;
        return read(*o);
      },
      [weak, write](const AnimatableProperty::Values& v) {
        if (const auto o = weak.lock()) write(*o, v);
      },
      threshold);
}

AffineTransform withScale(const AffineTransform& t, double sx, double sy) {
  // Only the scale is replaced; the other decomposed parts of the transform carry over into
  // compose.
  auto parts = t.decompose();
  parts.scaleX = sx;
  parts.scaleY = sy;
  return AffineTransform::compose(parts);
}

}  // namespace

AnimatableProperty::AnimatableProperty(QString name, Read read, Write write, double threshold)
    : name_(std::move(name)),
      read_(std::move(read)),
      write_(std::move(write)),
      threshold_(std::isfinite(threshold) && threshold > 0 ? threshold : 0.01) {}

AnimatableProperty AnimatableProperty::scalar(QString name, std::function<double()> read,
                                              std::function<void(double)> write, double threshold) {
  return AnimatableProperty(
      std::move(name),
      [read]() -> std::optional<Values> {
        // An empty read function reads as no value, the same as a dead object.
        if (!read) return std::nullopt;
        return Values{read()};
      },
      [write](const Values& v) {
        // Only the first value is written; an empty list, a non-finite first value or an empty
        // write function does nothing.
        if (write && has(v, 1)) write(v[0]);
      },
      threshold);
}

AnimatableProperty AnimatableProperty::layerPosition(const std::shared_ptr<Layer>& layer) {
  return bound(
      "layer.position", layer, 0.01, [](Layer& l) { return values(l.position()); },
      [](Layer& l, const Values& v) {
        if (has(v, 2)) l.setPosition(Point(v[0], v[1]));
      });
}

AnimatableProperty AnimatableProperty::layerScaleXY(const std::shared_ptr<Layer>& layer) {
  return bound(
      "layer.scaleXY", layer, 0.001,
      [](Layer& l) {
        const auto p = l.transform().decompose();
        return Values{p.scaleX, p.scaleY};
      },
      [](Layer& l, const Values& v) {
        // Sets both scales together and keeps the rotation and the other parts of the current
        // transform.
        if (has(v, 2)) l.setTransform(withScale(l.transform(), v[0], v[1]));
      });
}

AnimatableProperty AnimatableProperty::layerRotation(const std::shared_ptr<Layer>& layer) {
  return bound(
      "layer.rotation", layer, 0.001, [](Layer& l) { return Values{l.transform().decompose().rotation}; },
      [](Layer& l, const Values& v) {
        if (!has(v, 1)) return;
        // Replaces the rotation alone, keeping the current scale and the other parts.
        auto parts = l.transform().decompose();
        parts.rotation = v[0];
        l.setTransform(AffineTransform::compose(parts));
      });
}

AnimatableProperty AnimatableProperty::layerOpacity(const std::shared_ptr<Layer>& layer) {
  return bound(
      "layer.opacity", layer, 0.01, [](Layer& l) { return Values{l.opacity()}; },
      [](Layer& l, const Values& v) {
        if (has(v, 1)) l.setOpacity(v[0]);
      });
}

AnimatableProperty AnimatableProperty::viewAlpha(const std::shared_ptr<View>& view) {
  return bound(
      "view.alpha", view, 0.01, [](View& o) { return Values{o.alpha()}; },
      [](View& o, const Values& v) {
        if (has(v, 1)) o.setAlpha(v[0]);
      });
}

AnimatableProperty AnimatableProperty::viewCenter(const std::shared_ptr<View>& view) {
  return bound(
      "view.center", view, 0.01, [](View& o) { return values(o.center()); },
      [](View& o, const Values& v) {
        if (has(v, 2)) o.setCenter(Point(v[0], v[1]));
      });
}

AnimatableProperty AnimatableProperty::viewFrame(const std::shared_ptr<View>& view) {
  return bound(
      "view.frame", view, 0.01, [](View& o) { return values(o.frame()); },
      [](View& o, const Values& v) {
        // Takes four values in order: x, y, width and height.
        if (has(v, 4)) o.setFrame(Rect(v[0], v[1], v[2], v[3]));
      });
}

AnimatableProperty AnimatableProperty::viewScaleXY(const std::shared_ptr<View>& view) {
  return bound(
      "view.scaleXY", view, 0.001,
      [](View& o) {
        const auto p = o.transform().decompose();
        return Values{p.scaleX, p.scaleY};
      },
      [](View& o, const Values& v) {
        if (has(v, 2)) o.setTransform(withScale(o.transform(), v[0], v[1]));
      });
}

}  // namespace kit
