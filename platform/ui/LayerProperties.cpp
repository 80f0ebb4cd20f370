/*
 * Interpolates animatable values and reads or writes a layer's properties by key path, which is
 * how animations get their end values and apply what they compute. interpolate dispatches on the
 * variant's alternative to a lerp overload, and it blends transforms through their decomposed
 * parts. value and setValue match the key path against fixed strings. Paths under "transform." go
 * through decompose, a change to one part, and compose, so writing one part rebuilds the whole
 * matrix. toSuperlayer and frame place the bounds in the superlayer's space.
 */
#include "platform/ui/LayerProperties.h"

#include <cmath>

namespace kit {

namespace {

// Not clamped: a t outside 0..1 extrapolates, e.g. lerp(0, 10, 1.2) gives 12.
double lerp(double a, double b, double t) { return a + (b - a) * t; }

Point lerp(Point a, Point b, double t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }

Size lerp(Size a, Size b, double t) { return {lerp(a.width, b.width, t), lerp(a.height, b.height, t)}; }

AffineTransform lerp(const AffineTransform& a, const AffineTransform& b, double t) {
  // Through the parts, so that a turn stays a turn instead of shrinking through zero.
  const auto pa = a.decompose();
  const auto pb = b.decompose();
  // Each part is blended as a plain number, e.g. halfway from scale 1 to scale 3 at the same
  // rotation gives scale 2 at that rotation, not an average of matrix entries.
  AffineTransform::Parts p;
  p.scaleX = lerp(pa.scaleX, pb.scaleX, t);
  p.scaleY = lerp(pa.scaleY, pb.scaleY, t);
  p.rotation = lerp(pa.rotation, pb.rotation, t);
  p.translateX = lerp(pa.translateX, pb.translateX, t);
  p.translateY = lerp(pa.translateY, pb.translateY, t);
  return AffineTransform::compose(p);
}

Color lerp(const Color& a, const Color& b, double t) {
  // Channels, alpha included, are blended one by one with the same unclamped t.
  return Color::fromRGBA(lerp(a.red(), b.red(), t), lerp(a.green(), b.green(), t), lerp(a.blue(), b.blue(), t),
                         lerp(a.alpha(), b.alpha(), t));
}

template <typename T>
const T* as(const AnimatableValue& v) {
  // Null when the variant holds another alternative, which the setters turn into a refused write.
  return std::get_if<T>(&v);
}

// Only a double is taken; any other kind leaves the field untouched and returns false.
bool setNumber(double& field, const AnimatableValue& v) {
  if (const double* d = as<double>(v)) {
    field = *d;
    return true;
  }
  return false;
}

// Only a Color is taken; AnimatableValue has no nil alternative, so a colour cannot be set back to
// nil through here.
bool setOptionalColor(std::optional<Color>& field, const AnimatableValue& v) {
  if (const Color* c = as<Color>(v)) {
    field = *c;
    return true;
  }
  return false;
}

AffineTransform::Parts partsOf(const AffineTransform& t) { return t.decompose(); }

}  // namespace

AnimatableValue interpolate(const AnimatableValue& from, const AnimatableValue& to, double t) {
  // Values of different kinds cannot be blended, so the result snaps: `from` below t 0.5, `to`
  // from 0.5 on.
  if (from.index() != to.index()) return t < 0.5 ? from : to;
  return std::visit(
      [&](const auto& a) -> AnimatableValue {
        using T = std::decay_t<decltype(a)>;
        // The indices were checked equal, so this get cannot throw.
        const T& b = std::get<T>(to);
        if constexpr (std::is_same_v<T, Rect>) {
          // No lerp overload takes a Rect, so it is blended by its origin and its size.
          return Rect(lerp(a.origin, b.origin, t), lerp(a.size, b.size, t));
        } else {
          return lerp(a, b, t);
        }
      },
      from);
}

AffineTransform LayerProperties::toSuperlayer() const {
  // The anchor as a point in bounds space: bounds (0,0,100,50) with anchorPoint (0.5,0.5) give
  // (50,25).
  const Point anchor(bounds.origin.x + anchorPoint.x * bounds.size.width,
                     bounds.origin.y + anchorPoint.y * bounds.size.height);
  // Moves the anchor to the origin, applies the transform around it, then places it at position.
  return AffineTransform::makeTranslation(-anchor.x, -anchor.y)
      .concat(transform)
      .concat(AffineTransform::makeTranslation(position.x, position.y));
}

// With the identity transform, the bounds above at position (200,100) give a frame of
// (150,75,100,50).
Rect LayerProperties::frame() const { return toSuperlayer().apply(Rect(bounds.origin, bounds.size)); }

std::optional<AnimatableValue> LayerProperties::value(const QString& k) const {
  if (k == QLatin1String("position")) return position;
  if (k == QLatin1String("position.x")) return position.x;
  if (k == QLatin1String("position.y")) return position.y;
  if (k == QLatin1String("bounds")) return bounds;
  if (k == QLatin1String("bounds.origin")) return bounds.origin;
  if (k == QLatin1String("bounds.size")) return bounds.size;
  if (k == QLatin1String("bounds.size.width")) return bounds.size.width;
  if (k == QLatin1String("bounds.size.height")) return bounds.size.height;
  if (k == QLatin1String("anchorPoint")) return anchorPoint;
  if (k == QLatin1String("transform")) return transform;
  // Every sub-path reads the decomposed parts; an unknown one under this prefix reads none instead
  // of falling through to the keys below.
  if (k.startsWith(QLatin1String("transform."))) {
    const auto p = partsOf(transform);
    // Scale reads as the mean of both axes, so axes 2 and 4 read 3.
    if (k == QLatin1String("transform.scale")) return (p.scaleX + p.scaleY) / 2;
    if (k == QLatin1String("transform.scale.x")) return p.scaleX;
    if (k == QLatin1String("transform.scale.y")) return p.scaleY;
    if (k == QLatin1String("transform.rotation") || k == QLatin1String("transform.rotation.z")) return p.rotation;
    // Translation comes back as a Size, width for x and height for y, which is the kind setValue
    // takes for this key.
    if (k == QLatin1String("transform.translation")) return Size(p.translateX, p.translateY);
    if (k == QLatin1String("transform.translation.x")) return p.translateX;
    if (k == QLatin1String("transform.translation.y")) return p.translateY;
    return std::nullopt;
  }
  if (k == QLatin1String("opacity")) return opacity;
  // A nil background reads as clear, so an animation from no colour starts from clear.
  if (k == QLatin1String("backgroundColor")) return backgroundColor.value_or(Color::clearColor());
  if (k == QLatin1String("cornerRadius")) return cornerRadius;
  if (k == QLatin1String("borderWidth")) return borderWidth;
  if (k == QLatin1String("borderColor")) return borderColor;
  if (k == QLatin1String("shadowOpacity")) return shadowOpacity;
  if (k == QLatin1String("shadowRadius")) return shadowRadius;
  if (k == QLatin1String("shadowOffset")) return shadowOffset;
  if (k == QLatin1String("shadowColor")) return shadowColor.value_or(Color::clearColor());
  if (k == QLatin1String("strokeStart")) return strokeStart;
  if (k == QLatin1String("strokeEnd")) return strokeEnd;
  if (k == QLatin1String("lineWidth")) return lineWidth;
  if (k == QLatin1String("fillColor")) return fillColor.value_or(Color::clearColor());
  if (k == QLatin1String("strokeColor")) return strokeColor.value_or(Color::clearColor());
  if (k == QLatin1String("startPoint")) return startPoint;
  if (k == QLatin1String("endPoint")) return endPoint;
  return std::nullopt;
}

bool LayerProperties::setValue(const QString& k, const AnimatableValue& v) {
  if (k == QLatin1String("position")) {
    // The comma expression assigns and then returns true; a value of another kind returns false
    // and leaves the field untouched.
    if (const Point* p = as<Point>(v)) return position = *p, true;
    return false;
  }
  if (k == QLatin1String("position.x")) return setNumber(position.x, v);
  if (k == QLatin1String("position.y")) return setNumber(position.y, v);
  if (k == QLatin1String("bounds")) {
    if (const Rect* r = as<Rect>(v)) return bounds = *r, true;
    return false;
  }
  if (k == QLatin1String("bounds.origin")) {
    if (const Point* p = as<Point>(v)) return bounds.origin = *p, true;
    return false;
  }
  if (k == QLatin1String("bounds.size")) {
    if (const Size* s = as<Size>(v)) return bounds.size = *s, true;
    return false;
  }
  if (k == QLatin1String("bounds.size.width")) return setNumber(bounds.size.width, v);
  if (k == QLatin1String("bounds.size.height")) return setNumber(bounds.size.height, v);
  if (k == QLatin1String("anchorPoint")) {
    if (const Point* p = as<Point>(v)) return anchorPoint = *p, true;
    return false;
  }
  if (k == QLatin1String("transform")) {
    if (const AffineTransform* t = as<AffineTransform>(v)) return transform = *t, true;
    return false;
  }
  if (k.startsWith(QLatin1String("transform."))) {
    // One part changes; the others keep what decompose gave.
    auto p = partsOf(transform);
    if (k == QLatin1String("transform.translation")) {
      const Size* s = as<Size>(v);
      if (!s) return false;
      p.translateX = s->width;
      p.translateY = s->height;
    } else {
      const double* d = as<double>(v);
      if (!d) return false;
      // A uniform scale sets both axes, e.g. writing 2 over axes 1 and 3 gives 2 and 2.
      if (k == QLatin1String("transform.scale"))
        p.scaleX = p.scaleY = *d;
      else if (k == QLatin1String("transform.scale.x"))
        p.scaleX = *d;
      else if (k == QLatin1String("transform.scale.y"))
        p.scaleY = *d;
      else if (k == QLatin1String("transform.rotation") || k == QLatin1String("transform.rotation.z"))
        p.rotation = *d;
      else if (k == QLatin1String("transform.translation.x"))
        p.translateX = *d;
      else if (k == QLatin1String("transform.translation.y"))
        p.translateY = *d;
      else
        return false;
    }
    // Reached only after a part was set, so an unknown transform sub-path or a value of the wrong
    // kind leaves the matrix untouched.
    transform = AffineTransform::compose(p);
    return true;
  }
  if (k == QLatin1String("opacity")) return setNumber(opacity, v);
  if (k == QLatin1String("backgroundColor")) return setOptionalColor(backgroundColor, v);
  if (k == QLatin1String("cornerRadius")) return setNumber(cornerRadius, v);
  if (k == QLatin1String("borderWidth")) return setNumber(borderWidth, v);
  // borderColor is a plain Color, not optional, so it is assigned here rather than through
  // setOptionalColor.
  if (k == QLatin1String("borderColor")) {
    if (const Color* c = as<Color>(v)) return borderColor = *c, true;
    return false;
  }
  if (k == QLatin1String("shadowOpacity")) return setNumber(shadowOpacity, v);
  if (k == QLatin1String("shadowRadius")) return setNumber(shadowRadius, v);
  if (k == QLatin1String("shadowOffset")) {
    if (const Size* s = as<Size>(v)) return shadowOffset = *s, true;
    return false;
  }
  if (k == QLatin1String("shadowColor")) return setOptionalColor(shadowColor, v);
  if (k == QLatin1String("strokeStart")) return setNumber(strokeStart, v);
  if (k == QLatin1String("strokeEnd")) return setNumber(strokeEnd, v);
  if (k == QLatin1String("lineWidth")) return setNumber(lineWidth, v);
  if (k == QLatin1String("fillColor")) return setOptionalColor(fillColor, v);
  if (k == QLatin1String("strokeColor")) return setOptionalColor(strokeColor, v);
  if (k == QLatin1String("startPoint")) {
    if (const Point* p = as<Point>(v)) return startPoint = *p, true;
    return false;
  }
  if (k == QLatin1String("endPoint")) {
    if (const Point* p = as<Point>(v)) return endPoint = *p, true;
    return false;
  }
  // Unknown key paths are refused, "hidden" among them, since it has no key here.
  return false;
}

}  // namespace kit
