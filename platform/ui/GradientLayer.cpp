/*
 * Each setter stores its value and calls changed(); the start and end points live in the layer
 * model, and renderContent draws from the property values passed in rather than the fields of the
 * model.
 */
#include "platform/ui/GradientLayer.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Gradient.h"

namespace kit {

void GradientLayer::setColors(std::vector<Color> colors) {
  colors_ = std::move(colors);
  changed();
}

void GradientLayer::setLocations(std::vector<double> locations) {
  locations_ = std::move(locations);
  changed();
}

void GradientLayer::setStartPoint(Point point) {
  mutableModel().startPoint = point;
  changed();
}

void GradientLayer::setEndPoint(Point point) {
  mutableModel().endPoint = point;
  changed();
}

void GradientLayer::setType(Type type) {
  type_ = type;
  changed();
}

void GradientLayer::renderContent(DrawingContext& context, const LayerProperties& v) const {
  Layer::renderContent(context, v);
  if (colors_.empty()) return;
  const Rect b = v.bounds.standardized();
  if (b.isEmpty()) return;
  // Locations only count when there is one for every colour.
  const Gradient gradient(colors_, locations_.size() == colors_.size() ? locations_ : std::vector<double>{});
  // Unit-square points map into the bounds: with bounds (0,0,200,100), startPoint (0.5,0) becomes
  // (100,0).
  const QPointF start(b.x() + v.startPoint.x * b.width(), b.y() + v.startPoint.y * b.height());
  const QPointF end(b.x() + v.endPoint.x * b.width(), b.y() + v.endPoint.y * b.height());
  QBrush brush;
  if (type_ == Type::Radial) {
    // The ellipse through endPoint, centred on startPoint, drawn in a space scaled to the bounds.
    const double rx = std::abs(end.x() - start.x()), ry = std::abs(end.y() - start.y());
    QRadialGradient g(QPointF(0, 0), 1.0);
    g.setStops(gradient.stops());
    QTransform t;
    t.translate(start.x(), start.y());
    t.scale(std::max(rx, 1e-6), std::max(ry, 1e-6));
    brush = QBrush(g);
    brush.setTransform(t);
  } else {
    if (start == end) {
      // With start and end equal there is no direction, so the last colour fills the layer.
      brush = QBrush(colors_.back().toQColor());
    } else {
      QLinearGradient g(start, end);
      g.setStops(gradient.stops());
      brush = QBrush(g);
    }
  }
  QPainter& p = context.painter();
  // The radius is capped at half the shorter side: 200 by 100 bounds with cornerRadius 80 use 50.
  const double radius = std::clamp(v.cornerRadius, 0.0, std::min(b.width(), b.height()) / 2);
  if (radius > 0) {
    QPainterPath path;
    path.addRoundedRect(QRectF(b.x(), b.y(), b.width(), b.height()), radius, radius);
    p.fillPath(path, brush);
  } else {
    p.fillRect(QRectF(b.x(), b.y(), b.width(), b.height()), brush);
  }
}

}  // namespace kit
