/*
 * Runs an endless progress bar: startAnimating parks three chunk views just left of the bar and
 * starts each one's pass 0.25 s after the one before, and each pass's completion schedules the
 * next, so no timer is involved. stopAnimating ends the loops by taking the chunks away, and the
 * animating_ flag turns a repeated start or stop into a no-op.
 */
#include "ui/GradualProgressView.h"

#include "Categories/UIView_Common.h"
#include "platform/ui/ViewAnimation.h"

GradualProgressView::GradualProgressView(const kit::Rect& frame) : kit::View(frame) {
  setClipsToBounds(true);
  setTrackTintColor(kit::Color::whiteColor());
  setProgressTintColor(kit::Color::blueColor());
  hidesWhenStopped_ = true;
  setHidden(true);
}

void GradualProgressView::setTrackTintColor(const kit::Color& color) {
  trackTint_ = color;
  setBackgroundColor(color);
}

void GradualProgressView::setProgressTintColor(const kit::Color& color) {
  progressTint_ = color;
  for (const auto& chunk : chunks_) chunk->setBackgroundColor(color);
}

void GradualProgressView::startAnimating() {
  if (animating_) return;
  animating_ = true;
  setHidden(false);
  const double height = bounds().height();
  chunks_.clear();
  for (int i = 0; i < 3; ++i)
    chunks_.push_back(std::make_shared<kit::View>(kit::Rect(-kChunkWidth, 0, kChunkWidth, height)));
  double delay = 0.25;
  for (const auto& chunk : chunks_) {
    chunk->setBackgroundColor(progressTint_);
    addSubview(chunk);
    animateProgressChunk(chunk, delay);
    delay += 0.25;
  }
}

void GradualProgressView::animateProgressChunk(const std::shared_ptr<kit::View>& chunk, double delay) {
  // Both captures are weak, so a pending pass keeps neither the bar nor the chunk alive, and
  // barWidth is read now, at the start of each pass.
  std::weak_ptr<GradualProgressView> weakBar = std::static_pointer_cast<GradualProgressView>(sharedView());
  std::weak_ptr<kit::View> weakChunk = chunk;
  const double barWidth = bounds().width();
  kit::ViewAnimation::animate(
      kPassDuration, delay, kit::AnimationOptionCurveEaseInOut,
      [weakChunk, barWidth] {
        if (auto c = weakChunk.lock()) UIView_Common::setLeft(*c, barWidth);
      },
      [weakBar, weakChunk](bool finished) {
        auto c = weakChunk.lock();
        if (!c) return;
        UIView_Common::setLeft(*c, -kChunkWidth);
        // A pass cut short, as by removeAllAnimations in stopAnimating, only parks the chunk and
        // schedules nothing.
        if (!finished) return;
        if (auto bar = weakBar.lock()) bar->animateProgressChunk(c, kRestartDelay);
      });
}

void GradualProgressView::stopAnimating() {
  if (!animating_) return;
  animating_ = false;
  setHidden(hidesWhenStopped_);
  const auto chunks = std::move(chunks_);
  chunks_.clear();
  for (const auto& chunk : chunks) {
    chunk->removeFromSuperview();
    // A chunk taken away stops sliding, which ends its loop.
    chunk->layer()->removeAllAnimations();
  }
}
