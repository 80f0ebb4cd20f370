/*
 * Draws onto a QPainter that is either handed in or made on the first call to painter(); the
 * setters call painter() before changing anything, so a lazy target exists and wasUsed() turns
 * true even when only state is set. The fill colour lives in fill_ and is passed as a brush on
 * each fill. The stroke settings live in stroke_ and become a QPen only when something is stroked,
 * through applyPen and the penDirty_ flag. save() and restore() pair the painter's own state stack
 * with saved_, which holds stroke and fill. Shapes build up in path_, and each fill, stroke or
 * clip of it empties it again through beginPath.
 */
#include "platform/graphics/DrawingContext.h"

#include <QPainter>
#include <QPen>

#include <cmath>

#include "platform/graphics/TextLayout.h"

namespace kit {

namespace {

// The return after the switch covers values outside the enum. Copy maps to Qt's Source mode and
// PlusLighter to Plus, not to modes of the same name.
QPainter::CompositionMode qtMode(BlendMode mode) {
  switch (mode) {
    case BlendMode::Normal: return QPainter::CompositionMode_SourceOver;
    case BlendMode::Multiply: return QPainter::CompositionMode_Multiply;
    case BlendMode::Screen: return QPainter::CompositionMode_Screen;
    case BlendMode::Overlay: return QPainter::CompositionMode_Overlay;
    case BlendMode::Darken: return QPainter::CompositionMode_Darken;
    case BlendMode::Lighten: return QPainter::CompositionMode_Lighten;
    case BlendMode::Clear: return QPainter::CompositionMode_Clear;
    case BlendMode::Copy: return QPainter::CompositionMode_Source;
    case BlendMode::SourceIn: return QPainter::CompositionMode_SourceIn;
    case BlendMode::SourceOut: return QPainter::CompositionMode_SourceOut;
    case BlendMode::SourceAtop: return QPainter::CompositionMode_SourceAtop;
    case BlendMode::DestinationOver: return QPainter::CompositionMode_DestinationOver;
    case BlendMode::DestinationIn: return QPainter::CompositionMode_DestinationIn;
    case BlendMode::DestinationOut: return QPainter::CompositionMode_DestinationOut;
    case BlendMode::DestinationAtop: return QPainter::CompositionMode_DestinationAtop;
    case BlendMode::Xor: return QPainter::CompositionMode_Xor;
    case BlendMode::PlusLighter: return QPainter::CompositionMode_Plus;
  }
  return QPainter::CompositionMode_SourceOver;
}

// The QRectF is built from the standardized rectangle, not the raw one, before it reaches the
// painter.
QRectF qrect(const Rect& r) {
  const Rect s = r.standardized();
  return QRectF(s.x(), s.y(), s.width(), s.height());
}

// Nine pieces: the corners keep their size, the edges stretch one way, the middle both ways.
void drawNineSlice(QPainter& p, const Image& image, const QRectF& target) {
  // Caps are in points, and multiplying by the image scale gives source pixels. The right and
  // bottom caps are clamped to what the left and top leave, so the source edges never cross. For
  // example, a 30 px wide image at scale 2 with caps of 10 and 10 gives sl=20 and
  // sr=clamp(20,0,10)=10, which is 10 and 5 points in the target.
  const EdgeInsets& caps = image.capInsets();
  const double s = image.scale();
  const QImage& px = image.qimage();
  const double sw = px.width(), sh = px.height();
  const double sl = std::clamp(caps.left * s, 0.0, sw), sr = std::clamp(caps.right * s, 0.0, sw - sl);
  const double st = std::clamp(caps.top * s, 0.0, sh), sb = std::clamp(caps.bottom * s, 0.0, sh - st);
  double tl = sl / s, tr = sr / s, tt = st / s, tb = sb / s;
  // When the target is smaller than the caps, the caps shrink in proportion.
  if (tl + tr > target.width() && tl + tr > 0) {
    const double k = target.width() / (tl + tr);
    tl *= k;
    tr *= k;
  }
  if (tt + tb > target.height() && tt + tb > 0) {
    const double k = target.height() / (tt + tb);
    tt *= k;
    tb *= k;
  }
  // These are the four edges on each axis, in source pixels and in target points. Slice i spans
  // from edge i to edge i+1.
  const double sx[4] = {0, sl, sw - sr, sw};
  const double sy[4] = {0, st, sh - sb, sh};
  const double tx[4] = {target.left(), target.left() + tl, target.right() - tr, target.right()};
  const double ty[4] = {target.top(), target.top() + tt, target.bottom() - tb, target.bottom()};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const QRectF src(sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]);
      const QRectF dst(tx[col], ty[row], tx[col + 1] - tx[col], ty[row + 1] - ty[row]);
      // A slice with no area is skipped, such as an edge strip when both of its caps fill the
      // image, or any slice when a cap is zero.
      if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) continue;
      p.drawImage(dst, px, src);
    }
  }
}

}  // namespace

// The context uses this painter as it is and never asks for another.
DrawingContext::DrawingContext(QPainter* painter) : painter_(painter) {}

// No painter exists yet; painter() calls makePainter on its first use.
DrawingContext::DrawingContext(std::function<QPainter*()> makePainter) : makePainter_(std::move(makePainter)) {}

DrawingContext::~DrawingContext() = default;

// A newly made painter carries none of our pen, so the flag is set to force applyPen to push the
// stroke settings.
QPainter& DrawingContext::painter() {
  if (!painter_) {
    painter_ = makePainter_();
    penDirty_ = true;
  }
  return *painter_;
}

// painter() is called before the dirty check so that a painter made here has already set
// penDirty_.
void DrawingContext::applyPen() {
  QPainter& p = painter();
  if (!penDirty_) return;
  QPen pen(stroke_.color.toBrush(), stroke_.width);
  pen.setCapStyle(stroke_.cap == LineCap::Round    ? Qt::RoundCap
                  : stroke_.cap == LineCap::Square ? Qt::SquareCap
                                                   : Qt::FlatCap);
  pen.setJoinStyle(stroke_.join == LineJoin::Round   ? Qt::RoundJoin
                   : stroke_.join == LineJoin::Bevel ? Qt::BevelJoin
                                                     : Qt::MiterJoin);
  pen.setMiterLimit(stroke_.miterLimit);
  if (!stroke_.dash.empty()) {
    // Qt counts dashes in line widths; ours are points.
    const double unit = stroke_.width > 0 ? stroke_.width : 1;
    QList<qreal> pattern;
    for (double d : stroke_.dash) pattern << std::max(d, 0.0) / unit;
    // QPen needs dash and gap pairs, so an odd list is repeated once. For example, {3} becomes
    // {3,3}, and {1,2,3} becomes six entries.
    if (pattern.size() % 2 == 1) pattern += pattern;
    pen.setDashPattern(pattern);
    pen.setDashOffset(stroke_.dashPhase / unit);
  }
  p.setPen(pen);
  penDirty_ = false;
}

// --- State ---

void DrawingContext::save() {
  // QPainter::save keeps the transform, clip, opacity and blend mode. Stroke and fill are not on
  // the painter until they are used, so they are pushed onto saved_ beside it.
  painter().save();
  saved_.emplace_back(stroke_, fill_);
}

void DrawingContext::restore() {
  // The check on saved_ also keeps the painter's save and restore calls balanced, since both
  // stacks grow only in save().
  if (saved_.empty()) return;  // an unbalanced restore is ignored rather than corrupting the painter
  painter().restore();
  stroke_ = saved_.back().first;
  fill_ = saved_.back().second;
  saved_.pop_back();
  // The restored painter's pen may not match the restored stroke_, so the pen is rebuilt before
  // the next stroke.
  penDirty_ = true;
}

void DrawingContext::translate(double dx, double dy) { painter().translate(dx, dy); }
void DrawingContext::scale(double sx, double sy) { painter().scale(sx, sy); }
// Angles arrive in radians and Qt wants degrees, so π/2 becomes 90.
void DrawingContext::rotate(double angle) { painter().rotate(angle * 180.0 / M_PI); }

void DrawingContext::concat(const AffineTransform& t) {
  // Passing true multiplies the transform onto the current world transform instead of replacing
  // it. QTransform's argument order m11, m12, m21, m22, dx, dy matches a, b, c, d, tx, ty.
  painter().setWorldTransform(QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty), true);
}

AffineTransform DrawingContext::ctm() {
  // combinedTransform includes the window-to-viewport mapping, which is why the result reaches
  // device pixels.
  const QTransform m = painter().combinedTransform();
  return {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()};
}

void DrawingContext::setFillColor(const Color& color) {
  // The painter is made here only so that setting a colour counts as use of the context.
  painter();
  fill_ = color;
}

void DrawingContext::setStrokeColor(const Color& color) {
  painter();
  stroke_.color = color;
  setPenDirty();
}

void DrawingContext::setLineWidth(double width) {
  painter();
  // NaN or infinity falls back to 1, and a negative width becomes 0.
  stroke_.width = std::isfinite(width) ? std::max(0.0, width) : 1.0;
  setPenDirty();
}

void DrawingContext::setLineCap(LineCap cap) {
  painter();
  stroke_.cap = cap;
  setPenDirty();
}

void DrawingContext::setLineJoin(LineJoin join) {
  painter();
  stroke_.join = join;
  setPenDirty();
}

void DrawingContext::setMiterLimit(double limit) {
  painter();
  stroke_.miterLimit = limit;
  setPenDirty();
}

void DrawingContext::setLineDash(double phase, const std::vector<double>& lengths) {
  painter();
  stroke_.dashPhase = phase;
  stroke_.dash = lengths;
  double total = 0;
  for (double d : lengths) total += std::max(0.0, d);
  // A list whose positive lengths add to nothing, such as {0,0} or {-1,0}, is dropped, so lines
  // are drawn solid and applyPen never builds an all-gap pattern.
  if (total <= 0) stroke_.dash.clear();
  setPenDirty();
}

// Opacity is clamped to 0..1, so a value of 1.5 becomes 1.
void DrawingContext::setAlpha(double alpha) { painter().setOpacity(std::clamp(alpha, 0.0, 1.0)); }
void DrawingContext::setBlendMode(BlendMode mode) { painter().setCompositionMode(qtMode(mode)); }
void DrawingContext::setShouldAntialias(bool on) { painter().setRenderHint(QPainter::Antialiasing, on); }

// --- Current path ---

void DrawingContext::beginPath() { path_.removeAllPoints(); }
void DrawingContext::moveTo(Point p) { path_.moveTo(p); }
void DrawingContext::addLineTo(Point p) { path_.addLineTo(p); }
void DrawingContext::addCurveTo(Point end, Point c1, Point c2) { path_.addCurveTo(end, c1, c2); }
void DrawingContext::addQuadCurveTo(Point end, Point control) { path_.addQuadCurveTo(end, control); }
void DrawingContext::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
  path_.addArc(center, radius, startAngle, endAngle, clockwise);
}
void DrawingContext::addRect(const Rect& r) { path_.addRect(r); }
void DrawingContext::addEllipseInRect(const Rect& r) { path_.addEllipseInRect(r); }
void DrawingContext::addPath(const Path& path) { path_.appendPath(path); }
void DrawingContext::closePath() { path_.close(); }

void DrawingContext::fillPath(bool evenOdd) {
  path_.setUsesEvenOddFillRule(evenOdd);
  fill(path_);
  beginPath();
}

void DrawingContext::strokePath() {
  stroke(path_);
  beginPath();
}

void DrawingContext::drawPath(PathDrawingMode mode) {
  const bool evenOdd = mode == PathDrawingMode::EvenOddFill || mode == PathDrawingMode::EvenOddFillStroke;
  path_.setUsesEvenOddFillRule(evenOdd);
  // Every mode except Stroke fills. The fill comes first so that the stroke is drawn over it.
  if (mode != PathDrawingMode::Stroke) fill(path_);
  if (mode == PathDrawingMode::Stroke || mode == PathDrawingMode::FillStroke ||
      mode == PathDrawingMode::EvenOddFillStroke) {
    stroke(path_);
  }
  beginPath();
}

void DrawingContext::clip(bool evenOdd) {
  path_.setUsesEvenOddFillRule(evenOdd);
  clipTo(path_);
  beginPath();
}

// --- Shapes ---

void DrawingContext::fillRect(const Rect& r) { fillRect(r, fill_); }

// This takes a brush straight from the colour and never touches the pen or fill_.
void DrawingContext::fillRect(const Rect& r, const Color& color) {
  if (r.isNull()) return;
  painter().fillRect(qrect(r), color.toBrush());
}

void DrawingContext::strokeRect(const Rect& r) {
  if (r.isNull()) return;
  stroke(Path::rect(r));
}

void DrawingContext::clearRect(const Rect& r) {
  if (r.isNull()) return;
  QPainter& p = painter();
  const auto mode = p.compositionMode();
  // Clear mode turns covered pixels transparent whatever the brush is. The mode in force before is
  // put back so later drawing is not affected.
  p.setCompositionMode(QPainter::CompositionMode_Clear);
  p.fillRect(qrect(r), Qt::black);
  p.setCompositionMode(mode);
}

void DrawingContext::fillEllipseInRect(const Rect& r) { fill(Path::ovalInRect(r)); }
void DrawingContext::strokeEllipseInRect(const Rect& r) { stroke(Path::ovalInRect(r)); }

void DrawingContext::fill(const Path& path) { fill(path, fill_); }

void DrawingContext::fill(const Path& path, const Color& color) {
  if (path.isEmpty()) return;
  painter().fillPath(path.qpath(), color.toBrush());
}

// applyPen runs first, so the painter's pen that is read next carries the current stroke settings.
void DrawingContext::stroke(const Path& path) {
  if (path.isEmpty()) return;
  applyPen();
  QPainter& p = painter();
  p.strokePath(path.qpath(), p.pen());
}

void DrawingContext::clipToRect(const Rect& r) {
  if (r.isNull()) {
    // A null rectangle is intersected as an empty QRectF, which leaves the clip empty.
    painter().setClipRect(QRectF(), Qt::IntersectClip);
    return;
  }
  painter().setClipRect(qrect(r), Qt::IntersectClip);
}

void DrawingContext::clipTo(const Path& path) { painter().setClipPath(path.qpath(), Qt::IntersectClip); }

// --- Images ---

void DrawingContext::drawImage(const Image& image, const Rect& rect, double alpha, BlendMode mode) {
  if (image.isNull() || rect.isNull() || alpha <= 0) return;
  QPainter& p = painter();
  const double oldOpacity = p.opacity();
  const auto oldMode = p.compositionMode();
  // Alpha multiplies the opacity already set, so an opacity of 0.5 with alpha 0.4 gives 0.2. The
  // opacity and the blend mode are both put back afterwards.
  if (alpha < 1) p.setOpacity(oldOpacity * alpha);
  if (mode != BlendMode::Normal) p.setCompositionMode(qtMode(mode));
  const QRectF target = qrect(rect);
  if (image.isResizable()) {
    drawNineSlice(p, image, target);
  } else {
    p.drawImage(target, image.qimage(), QRectF(image.qimage().rect()));
  }
  p.setOpacity(oldOpacity);
  p.setCompositionMode(oldMode);
}

void DrawingContext::drawImage(const Image& image, Point topLeft) { drawImage(image, Rect(topLeft, image.size())); }

void DrawingContext::drawImageFlipped(const Image& image, const Rect& rect) {
  if (image.isNull() || rect.isNull()) return;
  QPainter& p = painter();
  const QRectF target = qrect(rect);
  p.save();
  // Translating by top+bottom and then scaling y by -1 maps y to top+bottom-y, so the target maps
  // onto itself upside down. With top 10 and bottom 30, y=10 goes to 30.
  p.translate(0, target.top() + target.bottom());
  p.scale(1, -1);
  p.drawImage(target, image.qimage(), QRectF(image.qimage().rect()));
  p.restore();
}

// --- Text ---

void DrawingContext::drawText(const QString& text, Point topLeft, const TextAttributes& attributes) {
  TextStyle style;
  if (attributes.font) style.font = *attributes.font;
  if (attributes.foregroundColor) style.color = *attributes.foregroundColor;
  const TextLayout layout(AttributedString(text, attributes), style, {});
  // An infinite width keeps the layout from wrapping, so the text stays on one line from topLeft.
  drawText(layout, Rect(topLeft, Size(std::numeric_limits<double>::infinity(), 0)));
}

void DrawingContext::drawText(const QString& text, const Rect& rect, const TextAttributes& attributes) {
  drawText(AttributedString(text, attributes), rect);
}

void DrawingContext::drawText(const AttributedString& text, const Rect& rect) {
  // The rectangle's height becomes maxHeight, and lines past it are left out by the layout.
  TextLayout::Constraints c;
  c.width = rect.width();
  c.maxHeight = rect.height();
  const TextLayout layout(text, TextStyle(), c);
  drawText(layout, rect);
}

void DrawingContext::drawText(const TextLayout& layout, const Rect& rect) {
  layout.draw(painter(), rect);
  penDirty_ = true;  // text drawing leaves its own pen behind
}

// --- Gradients ---

void DrawingContext::drawLinearGradient(const Gradient& gradient, Point start, Point end, unsigned options) {
  if (gradient.isEmpty()) return;
  QPainter& p = painter();
  QLinearGradient g(start.x, start.y, end.x, end.y);
  g.setStops(gradient.stops());
  g.setSpread(QGradient::PadSpread);
  // Fill the whole clip, then keep only the band between the end lines unless told to extend.
  const QRectF area =
      p.hasClipping() ? p.clipBoundingRect() : p.combinedTransform().inverted().mapRect(QRectF(p.viewport()));
  p.save();
  const double dx = end.x - start.x, dy = end.y - start.y;
  const double len = std::hypot(dx, dy);
  // When both extend flags are set, or start equals end, the gradient fills the whole area.
  // Otherwise it is clipped to a strip across the axis.
  if (len > 0 && (options & (Gradient::DrawsBeforeStartLocation | Gradient::DrawsAfterEndLocation)) !=
                     (Gradient::DrawsBeforeStartLocation | Gradient::DrawsAfterEndLocation)) {
    // 1e5 points stands in for a practically unbounded extent. The strip runs 1e5 to each side of
    // the axis and is pushed 1e5 past whichever end is set to extend.
    const double far = 1e5;
    const double ux = dx / len, uy = dy / len;   // along the gradient
    const double px = -uy * far, py = ux * far;  // across it
    const double before = (options & Gradient::DrawsBeforeStartLocation) ? far : 0;
    const double after = (options & Gradient::DrawsAfterEndLocation) ? far : 0;
    const QPointF a(start.x - ux * before, start.y - uy * before);
    const QPointF b(end.x + ux * after, end.y + uy * after);
    QPainterPath band;
    band.moveTo(a.x() + px, a.y() + py);
    band.lineTo(b.x() + px, b.y() + py);
    band.lineTo(b.x() - px, b.y() - py);
    band.lineTo(a.x() - px, a.y() - py);
    band.closeSubpath();
    p.setClipPath(band, Qt::IntersectClip);
  }
  p.fillRect(area, g);
  p.restore();
}

void DrawingContext::drawRadialGradient(const Gradient& gradient, Point startCenter, double startRadius,
                                        Point endCenter, double endRadius, unsigned options) {
  if (gradient.isEmpty()) return;
  QPainter& p = painter();
  // Qt runs a gradient from its focal circle out to its centre circle; one that runs inwards is
  // given the other way round with its stops reversed.
  const bool reversed = startRadius > endRadius;
  // QRadialGradient takes the centre circle first and the focal circle second, and draws from the
  // focal circle out. An inward gradient therefore swaps the circles.
  QRadialGradient g = reversed ? QRadialGradient(QPointF(startCenter.x, startCenter.y), std::max(0.0, startRadius),
                                                 QPointF(endCenter.x, endCenter.y), std::max(0.0, endRadius))
                               : QRadialGradient(QPointF(endCenter.x, endCenter.y), std::max(0.0, endRadius),
                                                 QPointF(startCenter.x, startCenter.y), std::max(0.0, startRadius));
  if (reversed) {
    QGradientStops stops;
    const QGradientStops given = gradient.stops();
    // Stop positions are mirrored as 1-t, in reverse order, so {0: red, 0.3: blue} becomes {0.7:
    // blue, 1: red}.
    for (auto it = given.rbegin(); it != given.rend(); ++it) stops.append({1.0 - it->first, it->second});
    g.setStops(stops);
  } else {
    g.setStops(gradient.stops());
  }
  g.setSpread(QGradient::PadSpread);
  const QRectF area =
      p.hasClipping() ? p.clipBoundingRect() : p.combinedTransform().inverted().mapRect(QRectF(p.viewport()));
  p.save();
  // The gradient covers the band between its two circles: a gradient that runs inwards (from a
  // larger circle to a smaller one) is bounded outside by its start and inside by its end.
  const bool inwards = startRadius > endRadius;
  const Point outerCenter = inwards ? startCenter : endCenter;
  const double outerRadius = inwards ? startRadius : endRadius;
  const Point innerCenter = inwards ? endCenter : startCenter;
  const double innerRadius = inwards ? endRadius : startRadius;
  // For an inward gradient, the start circle is the outer one, so the before-start flag governs
  // the outside and the after-end flag governs the inside.
  const bool extendOut = options & (inwards ? Gradient::DrawsBeforeStartLocation : Gradient::DrawsAfterEndLocation);
  const bool extendIn = options & (inwards ? Gradient::DrawsAfterEndLocation : Gradient::DrawsBeforeStartLocation);
  if (!extendOut) {
    QPainterPath disk;
    disk.addEllipse(QPointF(outerCenter.x, outerCenter.y), outerRadius, outerRadius);
    p.setClipPath(disk, Qt::IntersectClip);
  }
  // The area, enlarged by one unit, plus the inner circle under the odd-even rule gives the area
  // with a hole. Intersecting with it keeps drawing out of the inner disk. An inner radius of 0
  // leaves no hole to cut.
  if (!extendIn && innerRadius > 0) {
    QPainterPath outside;
    outside.addRect(area.adjusted(-1, -1, 1, 1));
    outside.addEllipse(QPointF(innerCenter.x, innerCenter.y), innerRadius, innerRadius);
    outside.setFillRule(Qt::OddEvenFill);
    p.setClipPath(outside, Qt::IntersectClip);
  }
  p.fillRect(area, g);
  p.restore();
}

}  // namespace kit
