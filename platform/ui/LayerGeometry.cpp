/*
 * Works out, in device space, what a layer and its tree may cover and the shadow the layer casts.
 * It reads the layer's model, or a presentation copy taken at `now` while animations run.
 * deviceExtent recurses into the sublayers, composing each one's toSuperlayer transform onto its
 * parent's, skips hidden or fully transparent ones, and stops at the bounds of a layer that masks
 * to bounds. shadowOf decides whether a shadow is drawn and what shape casts it, and shadowCover
 * grows that shape's box by the blur's spread.
 */
#include "platform/ui/LayerGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Layer.h"

namespace kit::layergeometry {

// The returned reference points either into the layer or into `storage`, so the caller must keep
// `storage` alive for as long as it uses the result.
const LayerProperties& valuesOf(const Layer& layer, double now, LayerProperties& storage) {
  if (!layer.hasAnimations()) return layer.model();
  storage = layer.presentationAt(now);
  return storage;
}

double clampedRadius(const LayerProperties& v) {
  const Rect b = v.bounds.standardized();
  // The bounds are standardized first, so negative sizes still give a positive limit; e.g. bounds
  // 40×10 with radius 8 draws with 5.
  return std::clamp(v.cornerRadius, 0.0, std::min(b.width(), b.height()) / 2);
}

QPainterPath boundsPath(const LayerProperties& v) {
  QPainterPath path;
  const Rect b = v.bounds.standardized();
  const double r = clampedRadius(v);
  if (r > 0) {
    path.addRoundedRect(toQt(b), r, r);
  } else {
    path.addRect(toQt(b));
  }
  return path;
}

QRectF deviceExtent(const Layer& layer, const LayerProperties& v, const QTransform& local, double now) {
  QRectF area = local.mapRect(toQt(layer.contentExtent(v)));
  // A clipping layer's sublayers cannot reach past its bounds, so the bounds replace the content
  // extent rather than being united with it.
  if (layer.masksToBounds()) return local.mapRect(toQt(v.bounds.standardized()));
  for (const auto& sub : layer.sublayers()) {
    LayerProperties storage;
    const LayerProperties& sv = valuesOf(*sub, now, storage);
    if (sv.hidden || sv.opacity <= 0) continue;
    const QTransform subLocal = toQt(sv.toSuperlayer()) * local;
    area = area.united(deviceExtent(*sub, sv, subLocal, now));
  }
  return area;
}

QRectF bodyExtent(const Layer& layer, const LayerProperties& v, const QTransform& local) {
  return local.mapRect(toQt(layer.contentExtent(v).united(v.bounds.standardized())));
}

std::optional<Shadow> shadowOf(const Layer& layer, const LayerProperties& v, const QTransform& local) {
  if (!(v.shadowOpacity > 0) || !v.shadowColor || v.shadowColor->isClear() || layer.masksToBounds()) return {};
  Shadow shadow;
  shadow.color = v.shadowColor->toQColor();
  shadow.color.setAlphaF(float(shadow.color.alphaF() * v.shadowOpacity));
  if (shadow.color.alpha() == 0) return {};
  // The square root of the determinant's magnitude is the transform's mean linear scale, so the
  // blur widens with device zoom; e.g. a 2× scale turns shadowRadius 3 into sigma 3.
  const double deviceScale = std::sqrt(std::abs(local.determinant()));
  shadow.sigma = v.shadowRadius / 2.0 * deviceScale;
  // Three deviations plus 2 pixels; e.g. sigma 1.5 gives a spread of 6.5.
  shadow.spread = 3 * shadow.sigma + 2;
  shadow.shifted = QTransform::fromTranslate(v.shadowOffset.width, v.shadowOffset.height) * local;
  // The shape that casts the shadow: the shadow path, the rounded background alone, or
  // everything the layer draws.
  if (layer.shadowPath()) {
    shadow.shape = layer.shadowPath()->qpath();
  } else if (!layer.hasContent() && layer.sublayers().empty()) {
    // A layer with no content or sublayers, a clear background and no border casts nothing;
    // otherwise its rounded bounds cast the shadow. A layer with content or sublayers leaves shape
    // empty, so everything it draws casts it.
    if (!v.backgroundColor || v.backgroundColor->isClear()) {
      if (v.borderWidth <= 0) return {};
    }
    shadow.shape = boundsPath(v);
  }
  return shadow;
}

QRectF shadowCover(const Layer& layer, const LayerProperties& v, const Shadow& shadow, double now) {
  // With no shape, the whole drawn extent, mapped through the shifted transform, bounds the
  // shadow.
  QRectF covered =
      shadow.shape ? shadow.shifted.mapRect(shadow.shape->boundingRect()) : deviceExtent(layer, v, shadow.shifted, now);
  covered.adjust(-shadow.spread, -shadow.spread, shadow.spread, shadow.spread);
  return covered;
}

}  // namespace kit::layergeometry
