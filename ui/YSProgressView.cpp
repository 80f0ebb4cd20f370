/*
 * Draws a rounded progress bar. The view is the track, and an inner view made on first use is the
 * fill, whose frame is animated to a width in points. Every height change goes through one
 * clamping step: it resizes the view, resets the fill to zero width and rounds both ends to half
 * the height. progressTintColor_ starts as the track colour and trackTintColor_ as the fill
 * colour, which matches what their setters colour.
 */
#include "ui/YSProgressView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ViewAnimation.h"

namespace {
const kit::Color kDefaultTrack = kit::Color::fromRGBA(0.937, 0.958, 1.0, 1.0);
const kit::Color kDefaultFill = kit::Color::fromRGBA(0.973, 0.745, 0.306, 1.0);
}  // namespace

YSProgressView::YSProgressView(const kit::Rect& frame)
    : kit::View(frame), progressTintColor_(kDefaultTrack), trackTintColor_(kDefaultFill) {
  kit::View::setBackgroundColor(kDefaultTrack);
  // A 3-point-high frame becomes 5 points high, with a corner radius of 2.5.
  _setHeightRestrictionOfFrame(frame.height());
}

const std::shared_ptr<kit::View>& YSProgressView::progressView() {
  // The constructor's height step is the first caller, so the fill exists before any value is set.
  if (!progressView_) {
    progressView_ = std::make_shared<kit::View>();
    progressView_->setBackgroundColor(kDefaultFill);
    addSubview(progressView_);
  }
  return progressView_;
}

void YSProgressView::_setHeightRestrictionOfFrame(double height) {
  // Clamped into 5..100: 120 becomes 100 and 2 becomes 5.
  progressHeight_ = std::max(std::min(height, kMaxHeight), kMinHeight);
  const kit::Rect f = frame();
  setFrame(kit::Rect(f.x(), f.y(), f.width(), progressHeight_));
  // A width of 0 empties the fill, while progressValue_ keeps its old number.
  rect_progressView_ = kit::Rect(0, 0, 0, progressHeight_);
  progressView()->setFrame(rect_progressView_);
  layer()->setCornerRadius(progressHeight_ / 2);
  progressView()->layer()->setCornerRadius(progressHeight_ / 2);
}

void YSProgressView::setProgressHeight(double height) { _setHeightRestrictionOfFrame(height); }

void YSProgressView::setProgressTintColor(const kit::Color& color) {
  progressTintColor_ = color;
  kit::View::setBackgroundColor(color);
}

void YSProgressView::setTrackTintColor(const kit::Color& color) {
  trackTintColor_ = color;
  progressView()->setBackgroundColor(color);
}

void YSProgressView::setProgressValue(double value) {
  const double width = bounds().width();
  // A value at or past the width, or not a number, fills the bar.
  progressValue_ = (std::isnan(value) || value >= width) ? width : value;
  rect_progressView_ = kit::Rect(0, 0, progressValue_, progressHeight_);
  // A bar of no width has nothing to fill: the shortest animation.
  lastDuration_ = width > 0 ? 0.5 + 0.5 * progressValue_ / width : 0.5;
  const kit::Rect target = rect_progressView_;
  auto fill = progressView();
  // Example: a value of 50 on a 200-point bar animates over 0.5 + 0.5 × 50/200 = 0.625 s; a full
  // bar takes 1.0 s.
  kit::ViewAnimation::animate(lastDuration_, [fill, target] { fill->setFrame(target); });
}
