/*
 * Lets a single content view fill the shimmer view and, while shimmering, masks that view's layer
 * with a horizontal gradient three content widths wide. The mask slides across the content
 * forever. Each setter and each layout calls update(), which rebuilds the gradient, its frame and
 * the sweep animation from the current values, adding the sweep under the same key. Turning
 * shimmering off, or having no content, drops the mask.
 */
#include "platform/ui/ShimmerView.h"

#include <algorithm>

#include "platform/ui/BasicAnimation.h"
#include "platform/ui/GradientLayer.h"

namespace kit {

namespace {
const QString kSweepKey = QStringLiteral("shimmer");
}

ShimmerView::ShimmerView(const Rect& frame) : View(frame) { setBackgroundColor(Color::clearColor()); }

void ShimmerView::setContentView(std::shared_ptr<View> view) {
  // The old content loses the mask before it is removed, so it does not leave still masked.
  if (content_ && content_ != view) {
    content_->layer()->setMask(nullptr);
    content_->removeFromSuperview();
  }
  content_ = std::move(view);
  if (content_) {
    addSubview(content_);
    content_->setFrame(bounds());
  }
  update();
}

void ShimmerView::setShimmering(bool on) {
  shimmering_ = on;
  update();
}

void ShimmerView::setShimmeringOpacity(double opacity) {
  opacity_ = opacity;
  update();
}

void ShimmerView::setShimmeringAnimationOpacity(double opacity) {
  animationOpacity_ = opacity;
  update();
}

void ShimmerView::setShimmeringHighlightLength(double length) {
  highlightLength_ = std::clamp(length, 0.0, 1.0);
  update();
}

void ShimmerView::setShimmeringSpeed(double pointsPerSecond) {
  speed_ = pointsPerSecond;
  update();
}

void ShimmerView::layoutSubviews() {
  if (content_) content_->setFrame(bounds());
  update();
}

// The mask is three widths wide with the band in its middle third; it slides from having the
// band just left of the content to just right of it.
void ShimmerView::update() {
  if (!content_) return;
  if (!shimmering_) {
    content_->layer()->setMask(nullptr);
    mask_.reset();
    return;
  }
  const Rect b = content_->bounds();
  const double w = b.width();
  if (!mask_) {
    mask_ = std::make_shared<GradientLayer>();
    content_->layer()->setMask(mask_);
  }
  // As a mask, only the alpha of these colours counts.
  const Color outside = Color::fromWhite(0, opacity_);
  const Color middle = Color::fromWhite(0, animationOpacity_);
  // The band is highlightLength of the content width, which is a third of that as a fraction of
  // the mask. With length 1 and w = 300, the band spans 0.333 to 0.667 of a 900-wide mask, which
  // is 300 points.
  const double half = highlightLength_ / 6.0;  // of the mask's width
  mask_->setColors({outside, outside, middle, outside, outside});
  mask_->setLocations({0.0, 0.5 - half, 0.5, 0.5 + half, 1.0});
  mask_->setStartPoint(Point(0, 0.5));
  mask_->setEndPoint(Point(1, 0.5));
  // The mask's centre starts at -0.5w. The sweep moves it to 1.5w, so the band travels 2w, from
  // just left of the content to just right of it.
  mask_->setFrame(Rect(-2 * w, 0, 3 * w, b.height()));

  auto sweep = BasicAnimation::make(QStringLiteral("position.x"));
  sweep->setFromValue(-0.5 * w);
  sweep->setToValue(1.5 * w);
  // The duration covers that 2w distance: w = 230 at speed 230 takes 2 s. A non-positive speed or
  // width falls back to 1 s.
  sweep->setDuration(speed_ > 0 && w > 0 ? 2 * w / speed_ : 1.0);
  sweep->setRepeatCount(BasicAnimation::RepeatForever);
  mask_->addAnimation(kSweepKey, sweep);
}

}  // namespace kit
