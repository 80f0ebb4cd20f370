/*
 * Draws a layer tree with QPainter, after preparing it by running animations, layout and each
 * layer's own display. prepare updates animations at the run loop's clock, lays out, and calls
 * displayIfNeeded down the tree. render then walks the tree with renderLayer, which reads each
 * layer's values at `now`, draws its shadow, and draws the body either directly or, for group
 * opacity or a mask, into a scratch bitmap composited afterwards. A State carries the painter, the
 * clock and the device-space clip through the recursion, so drawing that cannot reach the visible
 * area is skipped.
 */
#include "platform/ui/LayerRenderer.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerGeometry.h"
#include "platform/ui/View.h"

namespace kit {

namespace {

// Passed down by reference; renderBody narrows clip for a layer that masks to bounds and restores
// it after that layer's sublayers.
struct State {
  QPainter* painter;
  double now;
  QRectF clip;  // device space: what can still be seen
};

using layergeometry::boundsPath;
using layergeometry::clampedRadius;
using layergeometry::deviceExtent;
using layergeometry::toQt;
using layergeometry::valuesOf;

// A box blur run three times approximates a Gaussian of the given deviation, on alpha only.
void blurAlpha(QImage& alpha, double sigma) {
  // A deviation under 0.3 leaves the bitmap as it is.
  if (sigma < 0.3) return;
  const int w = alpha.width(), h = alpha.height();
  // Box radius for three passes, round(sqrt(4σ²+1)/2) and at least 1: σ 1.5 gives sqrt(10)/2 ≈
  // 1.58, so radius 2 and a window of 5.
  const int radius = std::max(1, int(std::lround(std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) / 2.0)));
  std::vector<uchar> line(size_t(std::max(w, h)));
  auto pass = [&](uchar* data, int count, int stride) {
    // The source row is copied first because the pass overwrites data as it goes, while the
    // running sum must read unblurred values.
    for (int i = 0; i < count; ++i) line[size_t(i)] = data[i * stride];
    const int window = 2 * radius + 1;
    int sum = 0;
    // The sum is primed with the window around index 0; pixels outside the image count as 0, so
    // edges fade toward transparent.
    for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < count) ? line[size_t(i)] : 0;
    for (int i = 0; i < count; ++i) {
      // Integer division truncates on each pass.
      data[i * stride] = uchar(sum / window);
      const int add = i + radius + 1;
      const int drop = i - radius;
      if (add < count) sum += line[size_t(add)];
      if (drop >= 0) sum -= line[size_t(drop)];
    }
  };
  for (int round = 0; round < 3; ++round) {
    for (int y = 0; y < h; ++y) pass(alpha.scanLine(y), w, 1);
    const qsizetype stride = alpha.bytesPerLine();
    // Columns step by bytesPerLine, which can exceed the width because scanlines are padded.
    for (int x = 0; x < w; ++x) pass(alpha.bits() + x, h, int(stride));
  }
}

// The same three box passes as blurAlpha, on one row or column of coverage. A rectangle's blurred
// alpha is the product of its two blurred edge profiles, so it needs no full-size scratch bitmap.
std::vector<double> blurredProfile(double from, double to, int origin, int count, double sigma) {
  std::vector<double> cover(size_t(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    // The coverage of pixel i is the overlap of [from, to] with [origin+i, origin+i+1]; e.g. an
    // edge at 10.25 with origin 0 gives pixel 10 a coverage of 0.75.
    const double lo = std::max(from, double(origin + i));
    const double hi = std::min(to, double(origin + i + 1));
    cover[size_t(i)] = std::clamp(hi - lo, 0.0, 1.0);
  }
  if (sigma < 0.3) return cover;
  const int radius = std::max(1, int(std::lround(std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0) / 2.0)));
  const double window = 2 * radius + 1;
  std::vector<double> line(cover.size());
  for (int round = 0; round < 3; ++round) {
    // Each round reads a copy of the previous round's result while it overwrites cover.
    line = cover;
    double sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < count) ? line[size_t(i)] : 0;
    for (int i = 0; i < count; ++i) {
      cover[size_t(i)] = sum / window;
      if (i + radius + 1 < count) sum += line[size_t(i + radius + 1)];
      if (i - radius >= 0) sum -= line[size_t(i - radius)];
    }
  }
  return cover;
}

// Shadow of an axis-aligned rectangle: a solid fill where it is fully dark and small tinted strips
// along the soft rim, instead of blurring a bitmap as large as the rectangle on every frame.
void drawRectShadow(const QRectF& shape, const QRect& area, const QColor& color, double sigma, QPainter& p) {
  const std::vector<double> px = blurredProfile(shape.left(), shape.right(), area.x(), area.width(), sigma);
  const std::vector<double> py = blurredProfile(shape.top(), shape.bottom(), area.y(), area.height(), sigma);
  auto solidRange = [](const std::vector<double>& profile) {
    int first = 0;
    while (first < int(profile.size()) && profile[size_t(first)] < 0.999) ++first;
    int last = first;
    while (last < int(profile.size()) && profile[size_t(last)] >= 0.999) ++last;
    return std::pair{first, last};
  };
  auto [x0, x1] = solidRange(px);
  auto [y0, y1] = solidRange(py);
  if (x0 >= x1 || y0 >= y1) x0 = x1 = y0 = y1 = 0;  // no solid core: the strips cover everything

  const QRgb premultiplied = qPremultiply(color.rgba());
  // Fills the part [left,right)×[top,bottom) of the area, each pixel taking the colour scaled by
  // the product of its column and row coverage.
  auto strip = [&](int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    QImage image(right - left, bottom - top, QImage::Format_ARGB32_Premultiplied);
    for (int y = top; y < bottom; ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y - top));
      for (int x = left; x < right; ++x) {
        const double a = px[size_t(x)] * py[size_t(y)];
        const int k = int(a * 255.0);  // truncates like the bitmap blur does
        // All premultiplied channels scale by k/255; e.g. a coverage of 0.5 gives k 127 and just
        // under half of the colour's alpha.
        row[x - left] = qRgba(qRed(premultiplied) * k / 255, qGreen(premultiplied) * k / 255,
                              qBlue(premultiplied) * k / 255, qAlpha(premultiplied) * k / 255);
      }
    }
    p.drawImage(area.x() + left, area.y() + top, image);
  };
  const int w = area.width(), h = area.height();
  // The top and bottom strips span the full width and the side strips only the core's rows, so the
  // four never overlap; with no core the bottom strip alone covers the whole area.
  strip(0, 0, w, y0);
  strip(0, y1, w, h);
  strip(0, y0, x0, y1);
  strip(x1, y0, w, y1);
  // The core is filled with the plain colour at once, not pixel by pixel.
  if (x1 > x0 && y1 > y0) p.fillRect(QRect(area.x() + x0, area.y() + y0, x1 - x0, y1 - y0), color);
}

void renderLayer(const Layer& layer, State& s);

// Background, content, sublayers and border, with the painter in the layer's space. What the
// layer itself draws is left out where it cannot reach what can be seen.
void renderBody(const Layer& layer, const LayerProperties& v, State& s) {
  QPainter& p = *s.painter;
  const Rect b = v.bounds.standardized();
  // Tested in device space with the extent grown by one pixel on each side. Sublayers are visited
  // whatever this gives, because they may lie outside the body.
  const bool bodyShows =
      layergeometry::bodyExtent(layer, v, p.worldTransform()).adjusted(-1, -1, 1, 1).intersects(s.clip);
  if (bodyShows && v.backgroundColor && !v.backgroundColor->isClear()) {
    const double r = clampedRadius(v);
    if (r > 0) {
      p.fillPath(boundsPath(v), v.backgroundColor->toBrush());
    } else {
      p.fillRect(toQt(b), v.backgroundColor->toBrush());
    }
  }
  const bool clip = layer.masksToBounds();
  // Saved so that the narrowed clip covers only this layer's content and sublayers; the border and
  // later siblings see the outer clip again.
  const QRectF outerClip = s.clip;
  if (clip) {
    p.save();
    if (clampedRadius(v) > 0) {
      p.setClipPath(boundsPath(v), Qt::IntersectClip);
    } else {
      p.setClipRect(toQt(b), Qt::IntersectClip);
    }
    // s.clip tracks only the device bounding box of the bounds; the rounded clip path itself lives
    // in the painter.
    s.clip = s.clip.intersected(p.worldTransform().mapRect(toQt(b)));
  }
  if (bodyShows) {
    DrawingContext context(&p);
    layer.renderContent(context, v);
  }
  // With an empty clip no sublayer can show, so the whole subtree is skipped.
  if (!s.clip.isEmpty()) {
    for (const auto& sub : layer.sublayers()) renderLayer(*sub, s);
  }
  if (clip) {
    p.restore();
    s.clip = outerClip;
  }
  // The border comes after the sublayers and after the clip's restore, so it lies on top and is
  // not clipped by masksToBounds.
  if (bodyShows && v.borderWidth > 0 && !v.borderColor.isClear()) {
    // The width is capped at half the shorter side, and the stroke is centred on a rect inset by
    // half of it so it stays inside the bounds; e.g. bounds 100×40, width 4 and radius 10 give an
    // inset of 2 and a stroke radius of 8.
    const double w = std::min(v.borderWidth, std::min(b.width(), b.height()) / 2);
    const double r = std::max(0.0, clampedRadius(v) - w / 2);
    QPainterPath path;
    const QRectF inner = toQt(b).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    if (r > 0) {
      path.addRoundedRect(inner, r, r);
    } else {
      path.addRect(inner);
    }
    QPen pen(v.borderColor.toBrush(), w);
    pen.setJoinStyle(Qt::MiterJoin);
    p.strokePath(path, pen);
  }
}

// Renders the layer's body (or, for a mask, the whole layer) into a scratch bitmap covering
// `area` of the device.
QImage renderOffscreen(const QRect& area, const QTransform& transform, State& s,
                       const std::function<void(State&)>& draw) {
  // Pixel (0,0) of the image is the device point area.topLeft(), and the inner clip is the whole
  // image.
  QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter q(&image);
  q.setRenderHints(s.painter->renderHints());
  q.setWorldTransform(transform * QTransform::fromTranslate(-area.x(), -area.y()));
  State inner{&q, s.now, QRectF(0, 0, area.width(), area.height())};
  draw(inner);
  q.end();
  return image;
}

void drawShadow(const Layer& layer, const LayerProperties& v, const layergeometry::Shadow& shadow, State& s) {
  QPainter& p = *s.painter;
  const QColor& color = shadow.color;
  const double sigma = shadow.sigma;
  const double spread = shadow.spread;
  const QTransform& shifted = shadow.shifted;
  const std::optional<QPainterPath>& shape = shadow.shape;
  const QRectF covered = layergeometry::shadowCover(layer, v, shadow, s.now);
  // The clip is grown by the spread first, because shapes just outside the visible area still blur
  // into it.
  const QRect area = covered.intersected(s.clip.adjusted(-spread, -spread, spread, spread)).toAlignedRect();
  if (area.isEmpty()) return;

  // The fast path needs a transform of translation or scale only and a shape that equals its own
  // bounding rectangle.
  if (shape && shifted.type() <= QTransform::TxScale) {
    QPainterPath box;
    box.setFillRule(shape->fillRule());  // one rectangle fills alike under either rule
    box.addRect(shape->boundingRect());
    if (box == *shape) {
      const QTransform saved = p.worldTransform();
      // drawRectShadow works in device pixels, so the world transform is cleared here and put back
      // afterwards.
      p.resetTransform();
      drawRectShadow(shifted.mapRect(shape->boundingRect()), area, color, sigma, p);
      p.setWorldTransform(saved);
      return;
    }
  }
  QImage alpha;
  if (shape) {
    alpha = QImage(area.size(), QImage::Format_Alpha8);
    alpha.fill(0);
    QPainter q(&alpha);
    q.setRenderHint(QPainter::Antialiasing);
    q.setWorldTransform(shifted * QTransform::fromTranslate(-area.x(), -area.y()));
    q.fillPath(*shape, Qt::black);
  } else {
    // With no shape, the body as drawn, sublayers included and shifted by the offset, is rendered
    // and only its alpha is kept.
    QImage body = renderOffscreen(area, shifted, s, [&](State& inner) { renderBody(layer, v, inner); });
    alpha = body.convertToFormat(QImage::Format_Alpha8);
  }
  blurAlpha(alpha, sigma);
  QImage tinted(area.size(), QImage::Format_ARGB32_Premultiplied);
  tinted.fill(color);
  {
    QPainter q(&tinted);
    // DestinationIn keeps the flat colour only where the blurred alpha is, scaled by that alpha.
    q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    q.drawImage(0, 0, alpha);
  }
  const QTransform saved = p.worldTransform();
  p.resetTransform();
  p.drawImage(area.topLeft(), tinted);
  p.setWorldTransform(saved);
}

void renderLayer(const Layer& layer, State& s) {
  LayerProperties storage;
  const LayerProperties& v = valuesOf(layer, s.now, storage);
  // A hidden or fully transparent layer skips its whole subtree, shadow included.
  if (v.hidden || v.opacity <= 0) return;
  QPainter& p = *s.painter;
  const QTransform parent = p.worldTransform();
  const QTransform local = toQt(v.toSuperlayer()) * parent;
  // A singular transform, such as a zero scale, draws nothing of the layer or its tree.
  if (!local.isInvertible()) return;

  // The shadow is drawn before the body, so the body covers it.
  if (const auto shadow = layergeometry::shadowOf(layer, v, local)) drawShadow(layer, v, *shadow, s);

  const bool hasBackground = v.backgroundColor && !v.backgroundColor->isClear();
  // Overlap means parts of the layer draw over each other, where opacity applied part by part
  // would let the lower part show through.
  const bool overlaps = !layer.sublayers().empty() || (hasBackground && layer.hasContent()) ||
                        (v.borderWidth > 0 && (hasBackground || layer.hasContent()));
  // Only then is a scratch bitmap used; otherwise the layer's opacity is multiplied into the
  // painter and the body is drawn directly.
  const bool group = (v.opacity < 1 && overlaps) || layer.mask();
  if (!group) {
    const double opacity = p.opacity();
    p.setWorldTransform(local);
    p.setOpacity(opacity * v.opacity);
    renderBody(layer, v, s);
    p.setOpacity(opacity);
    p.setWorldTransform(parent);
    return;
  }

  // The bitmap covers only what the tree covers inside the clip.
  const QRect area = deviceExtent(layer, v, local, s.now).intersected(s.clip).toAlignedRect();
  if (area.isEmpty()) return;
  QImage image = renderOffscreen(area, local, s, [&](State& inner) { renderBody(layer, v, inner); });
  if (const auto& mask = layer.mask()) {
    // The mask is drawn in this layer's space; only its alpha counts.
    QImage alpha = renderOffscreen(area, local, s, [&](State& inner) { renderLayer(*mask, inner); });
    // DestinationIn keeps this layer's pixels only where the mask has alpha.
    QPainter q(&image);
    q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    q.drawImage(0, 0, alpha);
  }
  const double opacity = p.opacity();
  // The image is already in device pixels, so it is drawn with no transform, and the group's
  // opacity is applied once to the whole image.
  p.resetTransform();
  p.setOpacity(opacity * v.opacity);
  p.drawImage(area.topLeft(), image);
  p.setOpacity(opacity);
  p.setWorldTransform(parent);
}

void displayTree(Layer& layer) {
  // A hidden layer's tree, its mask included, is not displayed.
  if (layer.isHidden()) return;
  layer.displayIfNeeded();
  if (const auto& mask = layer.mask()) displayTree(*mask);
  // Copy: drawing code may add or move layers.
  const auto subs = layer.sublayers();
  for (const auto& sub : subs) displayTree(*sub);
}

}  // namespace

void LayerRenderer::prepare(View& root) {
  // Animations advance to the run loop's current time before layout and display.
  root.layer()->updateAnimations(RunLoop::main().now());
  root.layoutIfNeeded();
  displayTree(*root.layer());
  // Drawing code may have asked for layout again (it sets frames); one more round settles it.
  root.layoutIfNeeded();
  displayTree(*root.layer());
}

void LayerRenderer::prepare(Layer& root) {
  root.updateAnimations(RunLoop::main().now());
  // Only a layer backed by a view is laid out here, and it gets one display round.
  if (View* view = root.view()) view->layoutIfNeeded();
  displayTree(root);
}

void LayerRenderer::render(const Layer& layer, QPainter& painter, double now) {
  const QRect device = painter.viewport();
  State s{&painter, now, QRectF(device)};
  // An existing clip narrows the starting clip to its bounding box mapped into device space.
  if (painter.hasClipping()) s.clip = s.clip.intersected(painter.worldTransform().mapRect(painter.clipBoundingRect()));
  renderLayer(layer, s);
}

QImage LayerRenderer::renderToImage(View& root, double scale) {
  prepare(root);
  const Rect frame = root.frame();
  const double w = std::ceil(frame.width() * scale);
  const double h = std::ceil(frame.height() * scale);
  // A size below 1 pixel, above 16384 on a side, or NaN gives a null image.
  if (!(w >= 1 && h >= 1 && w <= 16384 && h <= 16384)) return {};
  QImage image(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.scale(scale, scale);
  // Scaled and then shifted, so the frame's top-left lands on pixel (0,0); e.g. a 100×50 frame at
  // scale 2 gives a 200×100 image.
  painter.translate(-frame.x(), -frame.y());
  render(*root.layer(), painter, RunLoop::main().now());
  painter.end();
  return image;
}

Image LayerRenderer::renderLayerToImage(const Layer& layer, double scale) {
  const Rect frame = layer.frame();
  // The context is sized from the layer's bounds, and the drawing is shifted by the frame's
  // origin.
  ImageContext context(layer.bounds().size, false, scale);
  if (!context.isValid()) return Image();
  QPainter& painter = context.context().painter();
  // save and restore leave the context's painter as it was before the image is taken.
  painter.save();
  painter.translate(-frame.x(), -frame.y());
  render(layer, painter, RunLoop::main().now());
  painter.restore();
  return context.image();
}

}  // namespace kit
