/*
 * Works out the start and end values of a basic animation when it is added, then interpolates
 * between them. The values come from its from, to and by values, the layer's model value and what
 * is on screen at that moment. combine adds or subtracts two values of the same kind field by
 * field; transforms are concatenated instead, with the inverse used to subtract.
 */
#include "platform/ui/BasicAnimation.h"

namespace kit {

namespace {

// a + sign * b for values of the same kind; none for kinds that do not add.
std::optional<AnimatableValue> combine(const AnimatableValue& a, const AnimatableValue& b, double sign) {
  // Values of different kinds give none, which leaves that side of the animation unresolved.
  if (a.index() != b.index()) return std::nullopt;
  if (const auto* x = std::get_if<double>(&a)) return *x + sign * std::get<double>(b);
  if (const auto* p = std::get_if<Point>(&a)) {
    const Point q = std::get<Point>(b);
    return Point(p->x + sign * q.x, p->y + sign * q.y);
  }
  if (const auto* s = std::get_if<Size>(&a)) {
    const Size q = std::get<Size>(b);
    return Size(s->width + sign * q.width, s->height + sign * q.height);
  }
  if (const auto* r = std::get_if<Rect>(&a)) {
    const Rect q = std::get<Rect>(b);
    return Rect(r->x() + sign * q.x(), r->y() + sign * q.y(), r->width() + sign * q.width(),
                r->height() + sign * q.height());
  }
  if (const auto* t = std::get_if<AffineTransform>(&a)) {
    const AffineTransform& by = std::get<AffineTransform>(b);
    if (sign > 0) return by.concat(*t);
    // Subtracting a transform needs its inverse, so a transform that has no inverse yields no
    // value.
    if (const auto inverse = by.inverted()) return inverse->concat(*t);
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

void BasicAnimation::resolve(const LayerProperties& model, const LayerProperties& current) {
  const auto now = current.value(keyPath());
  const auto modelValue = model.value(keyPath());
  // Each resolve starts again from the given values; when both from and to are set, any by value
  // is ignored.
  start_ = from_;
  end_ = to_;
  if (from_ && to_) return;
  // A by value fills only the missing side: from 5 by 10 ends at 15, and to 15 by 10 starts at 5.
  if (by_) {
    if (from_) {
      end_ = combine(*from_, *by_, 1);
    } else if (to_) {
      start_ = combine(*to_, *by_, -1);
    } else if (now) {
      // With only a by value, the animation runs from what shows now: a current value of 5 by 10
      // runs from 5 to 15. With nothing showing, both sides stay unset.
      start_ = now;
      end_ = combine(*now, *by_, 1);
    }
    return;
  }
  // Without a by value, a missing start is what shows now and a missing end is the model value;
  // either stays unset if the layer gives none.
  if (!start_) start_ = now;
  if (!end_) end_ = modelValue;
}

std::optional<AnimatableValue> BasicAnimation::valueAt(double fraction) const {
  // An unresolved side yields no value rather than a guess.
  if (!start_ || !end_) return std::nullopt;
  return interpolate(*start_, *end_, fraction);
}

}  // namespace kit
