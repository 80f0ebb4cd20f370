#pragma once

#include <memory>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/View.h"

// A thin bar across which three coloured chunks slide from left to right one after another,
// over and over, for open-ended waits (view animations of 0.75 s, restarting 0.4 s after each
// pass). Hidden while stopped unless told otherwise.
class GradualProgressView : public kit::View {
public:
  static constexpr double kChunkWidth = 36;
  static constexpr double kPassDuration = 0.75;
  static constexpr double kRestartDelay = 0.4;

  // Clipping, white track, blue chunks, hidden when stopped, hidden.
  explicit GradualProgressView(const kit::Rect& frame);

  void startAnimating();
  void stopAnimating();
  // One pass of the chunk after the delay; when it ends the chunk goes back to the left and,
  // if the pass ran to its end, starts again 0.4 s later.
  void animateProgressChunk(const std::shared_ptr<kit::View>& chunk, double delay);

  [[nodiscard]] bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides) { hidesWhenStopped_ = hides; }
  [[nodiscard]] bool isAnimating() const { return animating_; }
  [[nodiscard]] const std::vector<std::shared_ptr<kit::View>>& progressChunks() const { return chunks_; }
  [[nodiscard]] const kit::Color& progressTintColor() const { return progressTint_; }
  // Paints the chunks there are too.
  void setProgressTintColor(const kit::Color& color);
  [[nodiscard]] const kit::Color& trackTintColor() const { return trackTint_; }
  // Shown as the view's background.
  void setTrackTintColor(const kit::Color& color);

private:
  bool hidesWhenStopped_ = true;
  bool animating_ = false;
  std::vector<std::shared_ptr<kit::View>> chunks_;
  kit::Color progressTint_ = kit::Color::blueColor();
  kit::Color trackTint_ = kit::Color::whiteColor();
};
