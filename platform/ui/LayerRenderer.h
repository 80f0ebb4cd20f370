#pragma once

#include <QImage>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

class QPainter;

namespace kit {

class Layer;
class View;

// Paints a tree of layers into one canvas: each layer in its superlayer's space with its
// position, transform and opacity, its shadow, background, content, sublayers and border, with
// corner-radius clipping and masks. Opacity below 1 over overlapping content and masks are
// composed in a scratch bitmap the size of what they cover.
class LayerRenderer {
public:
  // Brings a tree up to date for drawing: finished animations leave, layout runs where it was
  // asked for, and cached drawing is redrawn where it was asked for.
  static void prepare(View& root);
  static void prepare(Layer& root);

  // Paints the layer and its sublayers; the painter's transform is the superlayer's space.
  // Animated values are taken at `now` on the run loop's clock.
  static void render(const Layer& layer, QPainter& painter, double now);

  // The whole tree of a root view at a scale (pixels per point) on a transparent bitmap the
  // size of the root's frame; the root's frame origin maps to the bitmap's top left.
  static QImage renderToImage(View& root, double scale);
  // The layer and its sublayers alone, its frame's origin at the top left of a transparent
  // bitmap the size of its bounds at the scale (0: the device scale); what a gradient or shape
  // layer draws, as an image. The null image for an empty layer.
  [[nodiscard]] static Image renderLayerToImage(const Layer& layer, double scale);
};

}  // namespace kit
