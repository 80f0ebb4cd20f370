#pragma once

#include <memory>

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

namespace kit {
class PageControl;
class ScrollView;
}  // namespace kit

// A horizontal strip that pages through full-width pictures with page dots at its bottom, for a
// guess-you-like section: items count two to a page. The user of the strip puts image views
// into its scroll view; the strip sizes and places them, one a page. Main thread.
class GuessLikeView : public kit::View, public kit::ScrollViewDelegate {
  struct Key {
    explicit Key() = default;
  };

public:
  GuessLikeView(Key, const kit::Rect& frame);
  // Builds the scroll view and the page dots.
  [[nodiscard]] static std::shared_ptr<GuessLikeView> make(const kit::Rect& frame);

  // Builds the subviews (what the interface-file loader calls).
  void awakeFromNib();
  // Sets the page count from the item count, adds the heading picture when asked and sets up
  // the dots; it makes nothing else.
  void initWithArrayCount(long count, bool showLikeImg, bool showPageCtrl);

  void layoutSubviews() override;
  void scrollViewDidEndDecelerating(kit::ScrollView& scrollView) override;

  [[nodiscard]] const std::shared_ptr<kit::ScrollView>& scrollView() const { return scrollView_; }
  void setScrollView(std::shared_ptr<kit::ScrollView> view) { scrollView_ = std::move(view); }
  [[nodiscard]] const std::shared_ptr<kit::PageControl>& pageCtrl() const { return pageCtrl_; }
  [[nodiscard]] long totalPageNum() const { return totalPageNum_; }

private:
  int pageWidth_ = 0;
  int pageHeight_ = 0;
  std::shared_ptr<kit::PageControl> pageCtrl_;
  long totalPageNum_ = 0;
  std::shared_ptr<kit::ScrollView> scrollView_;
};
