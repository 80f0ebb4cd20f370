/*
 * Draws and drives an on/off control of fixed size. setOn records where the thumb stood and when
 * the change happened. thumbPosition works out the thumb's place from the run loop's clock
 * whenever it is asked. paint asks for another redraw until that place reaches the end, so no
 * timer is needed.
 */
#include "platform/ui/Switch.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/DrawingContext.h"

namespace kit {

namespace {
constexpr double kWidth = 51;
constexpr double kHeight = 31;
constexpr double kSlide = 0.25;
}  // namespace

// The frame's size is ignored; the switch always takes 51 x 31.
Switch::Switch(const Rect& frame) : Control(Rect(frame.origin, Size(kWidth, kHeight))) {}

double Switch::thumbPosition() const {
  const double target = on_ ? 1 : 0;
  // animationStart_ below zero means no slide is under way.
  if (animationStart_ < 0) return target;
  const double t = (RunLoop::main().now() - animationStart_) / kSlide;
  if (t >= 1) return target;
  // Ease-out curve: halfway through the time, at t = 0.5, the thumb has covered 0.75 of the way.
  const double eased = 1 - (1 - t) * (1 - t);
  return animationFrom_ + (target - animationFrom_) * std::max(0.0, eased);
}

void Switch::setOn(bool on, bool animated) {
  if (on == on_) return;
  // A change in mid-slide starts from where the thumb is now rather than from an end, so it
  // reverses without a jump.
  animationFrom_ = thumbPosition();
  on_ = on;
  animationStart_ = animated ? RunLoop::main().now() : -1;
  setNeedsDisplay();
}

void Switch::setOnTintColor(const Color& color) {
  onTint_ = color;
  setNeedsDisplay();
}

void Switch::setThumbTintColor(const Color& color) {
  thumbTint_ = color;
  setNeedsDisplay();
}

Size Switch::sizeThatFits(Size) const { return Size(kWidth, kHeight); }

void Switch::endTracking(const Touch* touch, const Event*) {
  // A touch lifted outside the control leaves the state alone.
  if (!touch || !isInsideForTracking(touch->locationInView(this))) return;
  setOn(!on_, true);
  sendActionsForControlEvents(ValueChanged);
}

Rect Switch::paintExtent() const {
  const Rect b = bounds();
  // The thumb's shadow lies a point below the track.
  return b.united(Rect(b.x(), b.midY() - kHeight / 2, kWidth, kHeight + 1));
}

void Switch::paint(DrawingContext& context) const {
  const Rect b = bounds();
  const double position = thumbPosition();
  if (position != (on_ ? 1.0 : 0.0)) layer()->setNeedsRedraw();  // still sliding
  const Rect track(b.x(), b.midY() - kHeight / 2, kWidth, kHeight);
  // The track fills with the on colour as the thumb travels.
  context.fill(Path::roundedRect(track, kHeight / 2), Color::fromWhite(0.9));
  const Rect inner = track.insetBy(1.5, 1.5);
  context.fill(Path::roundedRect(inner, inner.height() / 2), Color::whiteColor());
  if (position > 0) {
    // The on colour fades in with the thumb: halfway, it is drawn at half its alpha.
    context.fill(Path::roundedRect(track, kHeight / 2), onTint_.withAlpha(onTint_.alpha() * position));
  }
  const double thumb = kHeight - 4;
  // The thumb travels 51 - 4 - 27 = 20 points from off to on.
  const Rect thumbRect(track.x() + 2 + position * (kWidth - 4 - thumb), track.y() + 2, thumb, thumb);
  // Shadow: a faint oval one point lower, under the thumb.
  context.fill(Path::ovalInRect(thumbRect.offsetBy(0, 1)), Color::fromWhite(0, 0.12));
  context.fill(Path::ovalInRect(thumbRect), thumbTint_);
}

}  // namespace kit
