#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"
#include "ui/ScrollPageViewDelegate.h"

namespace kit {
class GestureRecognizer;
class ScrollView;
}  // namespace kit

// A horizontally paging strip of the caller's views, two side by side on each page, each
// reporting taps by its index; image views placed in its scroll view take a full page each.
class ScrollPageView : public kit::View, public kit::ScrollViewDelegate {
  struct Key {
    explicit Key() = default;
  };

public:
  [[nodiscard]] static std::shared_ptr<ScrollPageView> make(const kit::Rect& frame);
  // Made only through the class's factory, which finishes the set-up.
  ScrollPageView(Key, const kit::Rect& frame);

  // Builds the paging scroll view over the bounds (no indicators, no bounce).
  void awakeFromNib();
  // Lays the views out two a page (spacing between the two of a page, left spacing at the
  // page's sides, the height given); each is painted blue, tagged with its index and tappable.
  // Views of an earlier call stay where they are.
  void ScrollPageViewWithViewArray(const std::vector<std::shared_ptr<kit::View>>& views, double viewSpacing,
                                   double leftSpacing, double viewHeight);
  void layoutSubviews() override;
  void ClickView(kit::GestureRecognizer& recognizer);

  [[nodiscard]] std::int64_t totalPageNum() const { return totalPageNum_; }
  [[nodiscard]] const std::vector<std::shared_ptr<kit::View>>& currentViewsArr() const { return currentViewsArr_; }
  [[nodiscard]] const std::shared_ptr<kit::ScrollView>& scrollView() const { return scrollView_; }
  void setScrollView(std::shared_ptr<kit::ScrollView> scrollView) { scrollView_ = std::move(scrollView); }
  [[nodiscard]] std::shared_ptr<ScrollPageViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ScrollPageViewDelegate> delegate) { delegate_ = std::move(delegate); }

private:
  std::int64_t totalPageNum_ = 0;
  std::vector<std::shared_ptr<kit::View>> currentViewsArr_;
  std::shared_ptr<kit::ScrollView> scrollView_;
  std::weak_ptr<ScrollPageViewDelegate> delegate_;
};
