#pragma once

#include <optional>

#include "platform/ui/View.h"

namespace kit {

// A thin bar that fills from the left by the progress (0.0 to 1.0); a change may slide over
// 0.25 s on the run loop's clock. The fill takes the tint unless it has its own colour.
class ProgressView : public View {
public:
  explicit ProgressView(const Rect& frame = Rect());

  [[nodiscard]] double progress() const { return progress_; }
  void setProgress(double progress, bool animated = false);
  [[nodiscard]] Color progressTintColor() const;
  void setProgressTintColor(std::optional<Color> color);
  [[nodiscard]] const Color& trackTintColor() const { return trackTint_; }
  void setTrackTintColor(const Color& color);

  // The fraction drawn now (behind the progress while sliding).
  [[nodiscard]] double displayedProgress() const;

  [[nodiscard]] Size sizeThatFits(Size size) const override;
  void paint(DrawingContext& context) const override;
  [[nodiscard]] bool paintsContent() const override { return true; }

private:
  double progress_ = 0;
  std::optional<Color> progressTint_;
  Color trackTint_ = Color::fromRGBA(0.72, 0.72, 0.72);
  double slideStart_ = -1;
  double slideFrom_ = 0;
};

}  // namespace kit
