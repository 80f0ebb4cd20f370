/*
 * Draws an optional path into a layer: fill first, then a stroke limited to the fractions
 * strokeStart to strokeEnd of the path. Fill colour, stroke colour, line width and the stroke ends
 * live in the layer model, while cap, join, miter limit, dash and fill rule are plain fields.
 * Every setter ends with changed(). renderContent reads the values it is handed rather than the
 * model. It reuses one cached trimmed path, which only setPath or new stroke ends rebuild.
 */
#include "platform/ui/ShapeLayer.h"

#include <cmath>

namespace kit {

void ShapeLayer::setPath(std::optional<Path> path) {
  path_ = std::move(path);
  // The cached trim was cut from the old path, so it must not be reused for the new one.
  trimmedValid_ = false;
  changed();
}

void ShapeLayer::setFillColor(std::optional<Color> color) {
  mutableModel().fillColor = std::move(color);
  changed();
}

void ShapeLayer::setStrokeColor(std::optional<Color> color) {
  mutableModel().strokeColor = std::move(color);
  changed();
}

void ShapeLayer::setLineWidth(double width) {
  // A non-finite width falls back to 1 and a negative one becomes 0, which turns the stroke off.
  mutableModel().lineWidth = std::isfinite(width) ? std::max(0.0, width) : 1.0;
  changed();
}

void ShapeLayer::setStrokeStart(double fraction) {
  // Non-finite input falls back to the untrimmed start, 0; setStrokeEnd below falls back to 1.
  mutableModel().strokeStart = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
  changed();
}

void ShapeLayer::setStrokeEnd(double fraction) {
  mutableModel().strokeEnd = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 1.0;
  changed();
}

void ShapeLayer::setLineCap(LineCap cap) {
  lineCap_ = cap;
  changed();
}

void ShapeLayer::setLineJoin(LineJoin join) {
  lineJoin_ = join;
  changed();
}

void ShapeLayer::setMiterLimit(double limit) {
  miterLimit_ = limit;
  changed();
}

void ShapeLayer::setLineDashPattern(std::vector<double> pattern) {
  dashPattern_ = std::move(pattern);
  changed();
}

void ShapeLayer::setLineDashPhase(double phase) {
  dashPhase_ = phase;
  changed();
}

void ShapeLayer::setUsesEvenOddFillRule(bool evenOdd) {
  evenOdd_ = evenOdd;
  changed();
}

// The caller must have checked that path_ holds a path. The cache is keyed on the exact start and
// end, so a changing stroke end re-trims on every call.
const Path& ShapeLayer::trimmedPath(double start, double end) const {
  if (!trimmedValid_ || start != trimmedStart_ || end != trimmedEnd_) {
    trimmed_ = path_->trimmed(start, end);
    trimmedStart_ = start;
    trimmedEnd_ = end;
    trimmedValid_ = true;
  }
  return trimmed_;
}

void ShapeLayer::renderContent(DrawingContext& context, const LayerProperties& v) const {
  // The plain layer content is drawn underneath the shape.
  Layer::renderContent(context, v);
  if (!path_ || path_->isEmpty()) return;
  if (v.fillColor && !v.fillColor->isClear()) {
    // The fill rule is set on a copy so that path_ and the stroke keep their own rule.
    Path filled = *path_;
    filled.setUsesEvenOddFillRule(evenOdd_);
    context.fill(filled, *v.fillColor);
  }
  // The handed-in values need not have passed through the setters, so they are clamped again here.
  const double start = std::clamp(v.strokeStart, 0.0, 1.0);
  const double end = std::clamp(v.strokeEnd, 0.0, 1.0);
  if (!v.strokeColor || v.strokeColor->isClear() || v.lineWidth <= 0 || end <= start) return;
  // The stroke settings are set between save and restore so that they do not carry over to later
  // drawing.
  context.save();
  context.setStrokeColor(*v.strokeColor);
  context.setLineWidth(v.lineWidth);
  context.setLineCap(lineCap_);
  context.setLineJoin(lineJoin_);
  context.setMiterLimit(miterLimit_);
  context.setLineDash(dashPhase_, dashPattern_);
  // The full range strokes path_ itself and skips trimming.
  context.stroke(start <= 0 && end >= 1 ? *path_ : trimmedPath(start, end));
  context.restore();
}

Rect ShapeLayer::contentExtent(const LayerProperties& v) const {
  Rect extent = Layer::contentExtent(v);
  if (path_ && !path_->isEmpty()) {
    // A miter join can reach miterLimit half-widths out. For example, width 4 and limit 10 give
    // reach 2×10+1 = 21, so bounds (0,0,100,50) grow to (-21,-21,142,92).
    const double reach = v.lineWidth / 2 * (lineJoin_ == LineJoin::Miter ? std::max(1.0, miterLimit_) : 1.0) + 1;
    const Rect r = path_->bounds();
    extent = extent.united(Rect(r.x() - reach, r.y() - reach, r.width() + 2 * reach, r.height() + 2 * reach));
  }
  return extent;
}

bool ShapeLayer::hasContent() const { return (path_ && !path_->isEmpty()) || Layer::hasContent(); }

}  // namespace kit
