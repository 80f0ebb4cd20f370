#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/View.h"

// An indeterminate progress strip placed with a host view, left-aligned and as wide as the host:
// it opens from zero height to its height, a coloured front strip sweeps across it from left to
// right again and again, and on hiding it closes to zero height and leaves. One shared line
// serves the process. Main thread.
class LinePopProgressView : public kit::View {
  struct Key {
    explicit Key() = default;
  };

public:
  explicit LinePopProgressView(Key);
  [[nodiscard]] static std::shared_ptr<LinePopProgressView> sharedInstance();
  // A line of its own (the shared one is made the same way).
  [[nodiscard]] static std::shared_ptr<LinePopProgressView> make();

  void initialize();
  // Beside the host (in its superview, else in the host), left-aligned, the host's width; a
  // second show first takes the line off the first host at once.
  void showProgressUponView(const std::shared_ptr<kit::View>& host);
  void hideProgressView();

  [[nodiscard]] const kit::Color& color() const { return color_; }
  void setColor(const kit::Color& color);
  [[nodiscard]] const std::vector<kit::Color>& gradientColors() const { return gradientColors_; }
  // Adds a further gradient layer under the strip's content, left to right.
  void setGradientColors(const std::vector<kit::Color>& colors);
  [[nodiscard]] const kit::Color& backColor() const { return backColor_; }
  void setBackColor(const kit::Color& color);
  [[nodiscard]] double height() const { return height_; }
  // Used by the next showing.
  void setHeight(double height) { height_ = height; }
  [[nodiscard]] std::shared_ptr<kit::View> onView() const { return onView_.lock(); }
  void setOnView(const std::shared_ptr<kit::View>& view) { onView_ = view; }
  [[nodiscard]] const std::shared_ptr<kit::View>& frontView() const { return frontView_; }
  void setFrontView(std::shared_ptr<kit::View> view) { frontView_ = std::move(view); }

private:
  void removePlacement();

  std::weak_ptr<kit::View> onView_;
  std::shared_ptr<kit::View> frontView_;
  kit::Color color_;
  std::vector<kit::Color> gradientColors_;
  kit::Color backColor_;
  double height_ = 50;
  std::shared_ptr<kit::LayoutConstraint> beforeConstraint_;
  std::shared_ptr<kit::LayoutConstraint> afterConstraint_;
  std::vector<std::shared_ptr<kit::LayoutConstraint>> placement_;
  unsigned long long showCount_ = 0;
};
