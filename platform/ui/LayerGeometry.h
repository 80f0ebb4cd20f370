#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>

#include <optional>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/LayerProperties.h"

namespace kit {

class Layer;

// Where a layer's drawing lands, in device space: what the renderer draws and what a window
// draws again when a layer changed are worked out by the same rules here.
namespace layergeometry {

inline QTransform toQt(const AffineTransform& t) { return QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty); }
inline QRectF toQt(const Rect& r) { return QRectF(r.x(), r.y(), r.width(), r.height()); }

// Values to draw with: the model, or a presentation copy when animations run.
const LayerProperties& valuesOf(const Layer& layer, double now, LayerProperties& storage);

// The corner radius as drawn: at most half the shorter side.
double clampedRadius(const LayerProperties& v);
QPainterPath boundsPath(const LayerProperties& v);

// Everything the layer and its sublayers may cover, in device space (shadows excluded).
QRectF deviceExtent(const Layer& layer, const LayerProperties& v, const QTransform& local, double now);

// What the layer itself may cover (its background, content and border), in device space.
QRectF bodyExtent(const Layer& layer, const LayerProperties& v, const QTransform& local);

// The shadow a layer casts, where it casts one.
struct Shadow {
  QColor color;        // with the shadow's opacity
  double sigma = 0;    // the blur's deviation in device pixels
  double spread = 0;   // how far the blur reaches past the shape, in device pixels
  QTransform shifted;  // the layer's space, moved by the shadow's offset, to the device
  // The shape that casts it; none: everything the layer and its sublayers draw.
  std::optional<QPainterPath> shape;
};
std::optional<Shadow> shadowOf(const Layer& layer, const LayerProperties& v, const QTransform& local);
// Where the shadow's pixels may land, in device space (before any clip).
QRectF shadowCover(const Layer& layer, const LayerProperties& v, const Shadow& shadow, double now);

}  // namespace layergeometry
}  // namespace kit
