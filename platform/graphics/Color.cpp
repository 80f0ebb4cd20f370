#include "platform/graphics/Color.h"

#include <QBrush>
#include <QColor>

#include <algorithm>
#include <cmath>

#include "platform/graphics/Image.h"

namespace kit {

namespace {
double clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }
// Colour channels are extended range, as on the phone platform: kept as given, beyond 0 and 1
// too, and clamped only where they are drawn. Only what is not a number becomes 0.
double extended(double v) { return std::isnan(v) ? 0.0 : v; }
}  // namespace

Color Color::fromRGBA(double red, double green, double blue, double alpha) {
  return Color(extended(red), extended(green), extended(blue), clamp01(alpha));
}

Color Color::fromWhite(double white, double alpha) { return fromRGBA(white, white, white, alpha); }

Color Color::fromHSB(double hue, double saturation, double brightness, double alpha) {
  const double h = clamp01(hue) * 6.0;
  const double s = clamp01(saturation);
  const double v = clamp01(brightness);
  const int sector = std::min(5, int(std::floor(h)));
  const double f = h - sector;
  const double p = v * (1 - s);
  const double q = v * (1 - s * f);
  const double t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0: return fromRGBA(v, t, p, alpha);
    case 1: return fromRGBA(q, v, p, alpha);
    case 2: return fromRGBA(p, v, t, alpha);
    case 3: return fromRGBA(p, q, v, alpha);
    case 4: return fromRGBA(t, p, v, alpha);
    default: return fromRGBA(v, p, q, alpha);
  }
}

Color Color::fromPatternImage(const Image& image) {
  Color color(0, 0, 0, 1);
  color.pattern_ = std::make_shared<const Image>(image);
  return color;
}

double Color::red() const { return r_; }
double Color::green() const { return g_; }
double Color::blue() const { return b_; }

Color Color::withAlpha(double alpha) const {
  Color copy = *this;
  copy.a_ = clamp01(alpha);
  return copy;
}

QColor Color::toQColor() const {
  return QColor::fromRgbF(float(clamp01(r_)), float(clamp01(g_)), float(clamp01(b_)), float(a_));
}

QBrush Color::toBrush() const {
  if (pattern_ && !pattern_->isNull()) {
    QBrush brush(pattern_->qimage());
    // The tile is drawn at its size in points, whatever its pixel scale.
    brush.setTransform(QTransform::fromScale(1.0 / pattern_->scale(), 1.0 / pattern_->scale()));
    return brush;
  }
  return QBrush(toQColor());
}

Color Color::fromQColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return fromRGBA(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}

}  // namespace kit
