/*
 * Keeps a still image, a highlighted image and animation frames, and displayedImage picks among
 * them: a running animation's frame first, then the highlighted image when highlighted and set,
 * then the still image. No timer drives the animation. Each paint computes the frame from the run
 * loop's clock minus animationStart_, then asks the layer to redraw when the next frame is due.
 */
#include "platform/ui/ImageView.h"

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/DrawingContext.h"

namespace kit {

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(const Image& image) : View(Rect(Point(), image.size())), image_(image) {
  setUserInteractionEnabled(false);
}

void ImageView::setImage(const Image& image) {
  image_ = image;
  setNeedsDisplay();
  invalidateIntrinsicContentSize();
}

void ImageView::setHighlightedImage(const Image& image) {
  highlightedImage_ = image;
  setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void ImageView::setAnimationImages(std::vector<Image> images) {
  animationImages_ = std::move(images);
  // Emptying the frames also stops the animation.
  if (animationImages_.empty()) animating_ = false;
  setNeedsDisplay();
}

void ImageView::setAnimationDuration(double seconds) {
  // NaN and infinite values become 0, and negative values clamp to 0, which selects the per-frame
  // default.
  animationDuration_ = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
}

void ImageView::setAnimationRepeatCount(int count) { animationRepeatCount_ = std::max(0, count); }

void ImageView::startAnimating() {
  if (animationImages_.empty()) return;
  animating_ = true;
  animationStart_ = RunLoop::main().now();
  setNeedsDisplay();
}

void ImageView::stopAnimating() {
  animating_ = false;
  setNeedsDisplay();
}

double ImageView::roundDuration() const {
  // A duration of 0 gives one thirtieth of a second per frame, so 12 frames take 0.4 s.
  return animationDuration_ > 0 ? animationDuration_ : double(animationImages_.size()) / 30.0;
}

bool ImageView::isAnimating() const {
  if (!animating_ || animationImages_.empty()) return false;
  if (animationRepeatCount_ == 0) return true;
  // With 12 frames, a duration of 0 and 3 repeats, the animation ends 1.2 s after startAnimating,
  // and the still image shows from then on.
  return RunLoop::main().now() - animationStart_ < roundDuration() * animationRepeatCount_;
}

Image ImageView::displayedImage() const {
  if (isAnimating()) {
    const double round = roundDuration();
    // A hair of tolerance: clock values are large and their differences inexact.
    const double elapsed = std::max(0.0, RunLoop::main().now() - animationStart_) + 1e-9;
    const size_t count = animationImages_.size();
    const double phase = round > 0 ? std::fmod(elapsed, round) / round : 0;
    // With 12 frames, a round of 0.4 s and 0.25 s elapsed, the phase is 0.625 and the index is
    // floor(7.5) = 7. The 1e-6 moves an exact boundary into the later frame, and min keeps the
    // index at most count - 1.
    const size_t index = std::min(count - 1, size_t(std::floor(phase * double(count) + 1e-6)));
    return animationImages_[index];
  }
  if (highlighted_ && !highlightedImage_.isNull()) return highlightedImage_;
  return image_;
}

Size ImageView::sizeThatFits(Size) const { return displayedImage().size(); }

Size ImageView::intrinsicContentSize() const {
  // The size comes only from image_, not from animation frames or the highlighted image.
  return image_.isNull() ? Size(NoIntrinsicMetric, NoIntrinsicMetric) : image_.size();
}

void ImageView::paint(DrawingContext& context) const {
  const Image shown = displayedImage();
  if (shown.isNull()) return;
  if (isAnimating()) {
    // Drawn again when the next image is due (or the animation ends and the still image shows).
    const double frame = roundDuration() / double(animationImages_.size());
    const double elapsed = std::max(0.0, RunLoop::main().now() - animationStart_);
    // With frames of 0.4/12 s and 0.25 s elapsed, the next redraw is at start + 8 frames, about
    // 0.267 s. For finite repeats it is capped at the end, so the still image gets drawn.
    double next = animationStart_ + (std::floor(elapsed / frame + 1e-6) + 1) * frame;
    if (animationRepeatCount_ > 0) next = std::min(next, animationStart_ + roundDuration() * animationRepeatCount_);
    if (frame > 0) layer()->setNeedsRedrawAt(next);
  }
  context.drawImage(shown, placeContent(contentMode(), shown.size(), bounds()));
}

bool ImageView::paintsContent() const { return !displayedImage().isNull(); }

Rect ImageView::paintExtent() const {
  const Image shown = displayedImage();
  const Rect b = bounds();
  // A content mode may place the image beyond the bounds, so the extent covers both.
  return shown.isNull() ? b : b.united(placeContent(contentMode(), shown.size(), b));
}

}  // namespace kit
