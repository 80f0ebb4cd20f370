#pragma once

#include <memory>

#include "platform/ui/View.h"

// A horizontal bar with round ends: the view is the track and an inner view the fill, which
// grows from the left edge, animated, to the value set (a length in points, not a fraction).
// Note the colour names: setProgressTintColor colours the track, setTrackTintColor the fill.
class YSProgressView : public kit::View {
public:
  static constexpr double kMinHeight = 5.0;
  static constexpr double kMaxHeight = 100.0;

  explicit YSProgressView(const kit::Rect& frame = kit::Rect());

  [[nodiscard]] double progressHeight() const { return progressHeight_; }
  // Clamped to 5..100; sets the bar's height, rounds both ends and empties the fill at once.
  void setProgressHeight(double height);
  [[nodiscard]] double progressValue() const { return progressValue_; }
  // The fill's width: the value, or the bar's width when the value reaches it (or is not a
  // number); animated over 0.5 + 0.5 x width / bar width seconds (0.5 s on a bar of no width).
  void setProgressValue(double value);
  [[nodiscard]] const kit::Color& progressTintColor() const { return progressTintColor_; }
  void setProgressTintColor(const kit::Color& color);
  [[nodiscard]] const kit::Color& trackTintColor() const { return trackTintColor_; }
  void setTrackTintColor(const kit::Color& color);

  [[nodiscard]] const std::shared_ptr<kit::View>& progressView();
  void setProgressView(std::shared_ptr<kit::View> view) { progressView_ = std::move(view); }
  [[nodiscard]] const kit::Rect& rect_progressView() const { return rect_progressView_; }
  void setRect_progressView(const kit::Rect& rect) { rect_progressView_ = rect; }

  // How long the last value's animation runs.
  [[nodiscard]] double lastAnimationDuration() const { return lastDuration_; }

private:
  void _setHeightRestrictionOfFrame(double height);

  double progressHeight_ = kMinHeight;
  double progressValue_ = 0;
  kit::Color progressTintColor_;
  kit::Color trackTintColor_;
  std::shared_ptr<kit::View> progressView_;
  kit::Rect rect_progressView_;
  double lastDuration_ = 0;
};
