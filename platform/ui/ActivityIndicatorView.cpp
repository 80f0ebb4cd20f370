/*
 * Draws and times the twelve-spoke wheel. startAnimating records the run loop's clock in start_,
 * and currentStep turns the seconds since then into a spoke index, twelve steps a second. paint
 * fades each spoke by how far it sits behind that head. It then asks the layer to redraw exactly
 * when the next spoke lights up, so the wheel advances without a timer of its own. Stopping clears
 * the flag, and hides the view when hidesWhenStopped is set.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <QPainter>

#include <cmath>
#include <numbers>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/DrawingContext.h"

namespace kit {

namespace {
double sideFor(ActivityIndicatorView::Style style) {
  return style == ActivityIndicatorView::Style::WhiteLarge ? 37 : 20;
}
}  // namespace

ActivityIndicatorView::ActivityIndicatorView(Style style)
    : View(Rect(0, 0, sideFor(style), sideFor(style))), style_(style) {
  setUserInteractionEnabled(false);
  setHidden(true);
}

void ActivityIndicatorView::setStyle(Style style) {
  style_ = style;
  setNeedsDisplay();
}

Color ActivityIndicatorView::color() const {
  if (color_) return *color_;
  return style_ == Style::Gray ? Color::grayColor() : Color::whiteColor();
}

void ActivityIndicatorView::setColor(std::optional<Color> color) {
  color_ = std::move(color);
  setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  // The flag changes visibility at once only while stopped; a running wheel stays shown until
  // stopAnimating.
  if (!animating_) setHidden(hides);
}

void ActivityIndicatorView::startAnimating() {
  // A second start keeps the first start_, so the wheel does not jump back to the top spoke.
  if (animating_) return;
  animating_ = true;
  start_ = RunLoop::main().now();
  setHidden(false);
  setNeedsDisplay();
}

void ActivityIndicatorView::stopAnimating() {
  // Stopping a stopped wheel still applies hidesWhenStopped, for instance after the view was
  // unhidden by hand.
  if (!animating_) {
    if (hidesWhenStopped_) setHidden(true);
    return;
  }
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
  setNeedsDisplay();
}

int ActivityIndicatorView::currentStep() const {
  if (!animating_) return 0;
  const double elapsed = std::max(0.0, RunLoop::main().now() - start_);
  // A hair of tolerance: clock values are large and their differences inexact.
  return int(std::floor(elapsed * 12.0 + 1e-6)) % 12;
}

Size ActivityIndicatorView::sizeThatFits(Size) const { return Size(sideFor(style_), sideFor(style_)); }

void ActivityIndicatorView::paint(DrawingContext& context) const {
  const Rect b = bounds();
  const double side = std::min(b.width(), b.height());
  if (side <= 0) return;
  if (animating_) {
    // The wheel turns a spoke at a time: drawn again when the next one lights up.
    const double elapsed = std::max(0.0, RunLoop::main().now() - start_);
    // For example, with 0.26 s elapsed, floor(3.12) is 3, so the next redraw comes at start_ +
    // 4/12, about 0.333 s in.
    layer()->setNeedsRedrawAt(start_ + (std::floor(elapsed * 12.0 + 1e-6) + 1) / 12.0);
  }
  QPainter& p = context.painter();
  const Point c = b.center();
  const double outer = side / 2;
  const double inner = outer * 0.5;
  QColor base = color().toQColor();
  QPen pen(base, side * 0.09, Qt::SolidLine, Qt::RoundCap);
  const int head = currentStep();
  for (int i = 0; i < 12; ++i) {
    // The spoke at the head is full; those behind it fade.
    const int behind = (head - i + 12) % 12;
    QColor spoke = base;
    // Alpha drops 0.85/12 per spoke behind, but never below 0.25. Three behind gives 0.7875;
    // eleven behind would give 0.221, so it is held at 0.25.
    spoke.setAlphaF(float(base.alphaF() * std::max(0.25, 1.0 - behind / 12.0 * 0.85)));
    pen.setColor(spoke);
    p.setPen(pen);
    // Each spoke is 30 degrees on from the last, less a quarter turn. Spoke 0 points straight up
    // (y grows downward) and indexes run clockwise.
    const double angle = i * std::numbers::pi / 6 - std::numbers::pi / 2;
    const double cs = std::cos(angle), sn = std::sin(angle);
    // Spokes run from half the radius to 0.05 of the side short of the edge, which leaves room for
    // the round cap, half the 0.09 pen width.
    p.drawLine(QPointF(c.x + cs * inner, c.y + sn * inner),
               QPointF(c.x + cs * (outer - side * 0.05), c.y + sn * (outer - side * 0.05)));
  }
}

}  // namespace kit
