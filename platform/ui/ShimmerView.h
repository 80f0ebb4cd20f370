#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace kit {

class GradientLayer;

// Shows one content view with a band of changed opacity sweeping across it from left to right,
// again and again, while shimmering is on: the content shows at `shimmeringOpacity` outside the
// band and at `shimmeringAnimationOpacity` in its middle; the band is `shimmeringHighlightLength`
// of the width wide. Off, the content shows plainly. Main thread.
class ShimmerView : public View {
public:
  explicit ShimmerView(const Rect& frame = Rect());

  [[nodiscard]] const std::shared_ptr<View>& contentView() const { return content_; }
  // Takes the view (out of its old superview) and lets it fill the shimmer view.
  void setContentView(std::shared_ptr<View> view);

  [[nodiscard]] bool isShimmering() const { return shimmering_; }
  void setShimmering(bool on);
  [[nodiscard]] double shimmeringOpacity() const { return opacity_; }
  void setShimmeringOpacity(double opacity);
  [[nodiscard]] double shimmeringAnimationOpacity() const { return animationOpacity_; }
  void setShimmeringAnimationOpacity(double opacity);
  [[nodiscard]] double shimmeringHighlightLength() const { return highlightLength_; }
  void setShimmeringHighlightLength(double length);
  // Points per second the band moves.
  [[nodiscard]] double shimmeringSpeed() const { return speed_; }
  void setShimmeringSpeed(double pointsPerSecond);

  // The mask over the content while shimmering (none while off).
  [[nodiscard]] const std::shared_ptr<GradientLayer>& maskLayer() const { return mask_; }

  void layoutSubviews() override;

private:
  void update();

  std::shared_ptr<View> content_;
  std::shared_ptr<GradientLayer> mask_;
  bool shimmering_ = false;
  double opacity_ = 0.5;
  double animationOpacity_ = 1.0;
  double highlightLength_ = 1.0;
  double speed_ = 230;
};

}  // namespace kit
