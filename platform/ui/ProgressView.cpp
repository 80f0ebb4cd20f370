/*
 * Draws a bar of fixed height: the track colour over the whole bounds, then the progress colour
 * from the left over the shown fraction. setProgress clamps the target and, when animated, records
 * where the fill is now and the run loop's time. displayedProgress then moves linearly from there
 * to the target over kSlide seconds, and paint keeps asking for redraws until the shown fraction
 * reaches the target.
 */
#include "platform/ui/ProgressView.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/DrawingContext.h"

namespace kit {

namespace {
constexpr double kSlide = 0.25;
constexpr double kHeight = 2;
}  // namespace

// Only the origin and width of the given frame are kept; Rect(0, 0, 100, 20) becomes 100 by 2.
ProgressView::ProgressView(const Rect& frame) : View(Rect(frame.origin, Size(frame.width(), kHeight))) {
  setUserInteractionEnabled(false);
}

double ProgressView::displayedProgress() const {
  if (slideStart_ < 0) return progress_;
  // The elapsed fraction of the slide; from 0.2 to 0.6, 0.1 s in, t is 0.4 and the bar shows 0.2 +
  // 0.4 × 0.4 = 0.36.
  const double t = (RunLoop::main().now() - slideStart_) / kSlide;
  if (t >= 1) return progress_;
  return slideFrom_ + (progress_ - slideFrom_) * std::max(0.0, t);
}

void ProgressView::setProgress(double progress, bool animated) {
  // NaN and infinities become 0, and 1.5 becomes 1.
  const double p = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
  // Read before progress_ changes, so a new value given mid-slide carries on from the fill on
  // screen instead of jumping.
  slideFrom_ = displayedProgress();
  progress_ = p;
  slideStart_ = animated ? RunLoop::main().now() : -1;
  setNeedsDisplay();
}

Color ProgressView::progressTintColor() const { return progressTint_ ? *progressTint_ : tintColor(); }

void ProgressView::setProgressTintColor(std::optional<Color> color) {
  progressTint_ = std::move(color);
  setNeedsDisplay();
}

void ProgressView::setTrackTintColor(const Color& color) {
  trackTint_ = color;
  setNeedsDisplay();
}

Size ProgressView::sizeThatFits(Size size) const { return Size(size.width, kHeight); }

void ProgressView::paint(DrawingContext& context) const {
  const Rect b = bounds();
  const double shown = displayedProgress();
  // Each paint during a slide schedules the next one; the loop stops once the slide time has
  // passed.
  if (shown != progress_) layer()->setNeedsRedraw();  // still sliding
  context.fillRect(b, trackTint_);
  if (shown > 0) context.fillRect(Rect(b.x(), b.y(), b.width() * shown, b.height()), progressTintColor());
}

}  // namespace kit
