#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/ScrollAnimator.h"
#include "platform/ui/View.h"

namespace kit {

class Layer;
class PanGestureRecognizer;
class RefreshControl;
class RefreshFooter;
class RefreshHeader;
class ScrollViewDelegate;
class Timer;

// A view that shows part of a larger content: the content offset is the bounds' origin, so
// subviews placed in content coordinates move as it scrolls. A finger drags the content (with a
// rubber band past the edges when it bounces), a flick decelerates on the run loop's clock,
// paging settles on whole pages, and thin indicators show where the visible part lies. The mouse
// wheel and the touchpad move it too, up to its ends (scrollWheel). Touches that turn into a drag
// are taken from the content's views (they get touchesCancelled). It also hosts a pull-to-refresh
// header above the content and a load-more footer after it.
class ScrollView : public View {
public:
  explicit ScrollView(const Rect& frame = Rect());
  ~ScrollView() override;

  // --- Content ---
  [[nodiscard]] Size contentSize() const { return contentSize_; }
  void setContentSize(Size size);
  [[nodiscard]] Point contentOffset() const { return bounds().origin; }
  // Any offset is taken as given (also outside the limits); an animated change takes 0.3 s.
  // Either stops a deceleration or animation under way (without its ending message).
  void setContentOffset(Point offset);
  void setContentOffset(Point offset, bool animated);
  [[nodiscard]] EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(const EdgeInsets& inset);
  // The inset the limits use: the content inset plus room for a refreshing header or footer.
  [[nodiscard]] EdgeInsets adjustedContentInset() const;
  // The offsets the content rests between.
  [[nodiscard]] Point minimumContentOffset() const;
  [[nodiscard]] Point maximumContentOffset() const;
  // Scrolls as little as needed for the rectangle (content coordinates) to be in view.
  void scrollRectToVisible(const Rect& rect, bool animated);

  // --- Behaviour ---
  [[nodiscard]] bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool on);
  [[nodiscard]] bool isPagingEnabled() const { return pagingEnabled_; }
  void setPagingEnabled(bool on) { pagingEnabled_ = on; }
  [[nodiscard]] bool bounces() const { return bounces_; }
  void setBounces(bool on) { bounces_ = on; }
  [[nodiscard]] bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
  void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
  [[nodiscard]] bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
  void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
  [[nodiscard]] bool showsVerticalScrollIndicator() const { return showsVertical_; }
  void setShowsVerticalScrollIndicator(bool on);
  [[nodiscard]] bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
  void setShowsHorizontalScrollIndicator(bool on);
  // Velocity kept per millisecond while decelerating (ScrollAnimator::kNormalRate or kFastRate).
  [[nodiscard]] double decelerationRate() const { return decelerationRate_; }
  void setDecelerationRate(double rate) { decelerationRate_ = rate; }
  // Shows the indicators for a moment.
  void flashScrollIndicators();

  // --- What it is doing ---
  // A finger is down on the scroll view or its content.
  [[nodiscard]] bool isTracking() const;
  [[nodiscard]] bool isDragging() const { return dragging_; }
  [[nodiscard]] bool isDecelerating() const { return decelerating_; }
  [[nodiscard]] bool isScrollingAnimated() const { return animating_; }
  [[nodiscard]] const std::shared_ptr<PanGestureRecognizer>& panGestureRecognizer() const { return pan_; }
  // True while a turn of the mouse wheel or a touchpad scroll moves the content.
  [[nodiscard]] bool isWheelScrolling() const { return wheelScrolling_; }

  [[nodiscard]] std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // --- Pull to refresh ---
  // One header and one footer at most; setting one replaces (and removes) the old, none removes
  // it. Removing the control from its superview also empties the slot.
  [[nodiscard]] const std::shared_ptr<RefreshHeader>& refreshHeader() const { return header_; }
  void setRefreshHeader(std::shared_ptr<RefreshHeader> header);
  [[nodiscard]] const std::shared_ptr<RefreshFooter>& refreshFooter() const { return footer_; }
  void setRefreshFooter(std::shared_ptr<RefreshFooter> footer);

  void layoutSubviews() override;
  void didAddSubview(View* subview) override;
  void willRemoveSubview(View* subview) override;
  void willMoveToWindow(View* newWindow) override;
  // The wheel moves the content as a drag would, but never past its ends, and what it cannot
  // use goes on; a paging view turns one page at a time. Reaching the end by wheel lets the
  // load-more footer start loading.
  [[nodiscard]] Point scrollWheel(const WheelEvent& event) override;

protected:
  // After every change of the offset, before the delegate hears of it (subclasses re-tile).
  virtual void contentOffsetDidChange() {}
  // After the content size changed.
  virtual void contentSizeDidChange() {}

private:
  friend class ScrollPan;
  friend class RefreshHeader;
  friend class RefreshFooter;
  friend class RefreshControl;

  // Drag handling, from the scroll view's pan.
  void panChanged();
  void panTouchedDown();
  [[nodiscard]] bool panShouldBegin(Point translation) const;
  void stopMotion();
  void handlePan();
  void releaseDrag(Point velocity);
  void startDeceleration(Point velocity);
  // What ending a timed scroll reports: a deceleration's end, a scrolling animation's end, or
  // nothing (the scroll view making room for a refresh control).
  enum class Ending { Deceleration, ScrollingAnimation, Silent };
  void animateTo(Point target, double duration, ScrollAnimator::Curve curve, Ending ending);
  void endDeceleration();
  [[nodiscard]] Point unRubberBanded(Point offset) const;
  [[nodiscard]] bool canScrollHorizontally() const;
  [[nodiscard]] bool canScrollVertically() const;
  [[nodiscard]] Point clampedOffset(Point offset) const;
  [[nodiscard]] Point rubberBanded(Point raw) const;
  [[nodiscard]] Point pageTarget(Point velocity) const;
  void setOffsetAndNotify(Point offset);
  // The wheel's turn of a paging view: whole pages, the rest handed on.
  [[nodiscard]] Point pageByWheel(const WheelEvent& event);
  void moveByWheel(Point offset);

  // Indicators.
  void updateIndicators();
  void showIndicators();
  void hideIndicatorsLater(double delay);

  // Refresh controls change the extra inset while refreshing and scroll themselves into view.
  void setRefreshInset(double top, double bottom);
  void scrollForRefresh(Point target);
  [[nodiscard]] std::vector<RefreshControl*> refreshControls() const;
  void placeRefreshControls();

  Size contentSize_;
  EdgeInsets contentInset_;
  double refreshTop_ = 0;
  double refreshBottom_ = 0;
  bool scrollEnabled_ = true;
  bool pagingEnabled_ = false;
  bool bounces_ = true;
  bool alwaysBounceVertical_ = false;
  bool alwaysBounceHorizontal_ = false;
  bool showsVertical_ = true;
  bool showsHorizontal_ = true;
  double decelerationRate_ = ScrollAnimator::kNormalRate;
  bool dragging_ = false;
  bool decelerating_ = false;
  bool animating_ = false;
  Point dragStartOffset_;
  bool wheelScrolling_ = false;
  // A paging view's wheel: the page its last turn heads for while it moves there, what a
  // touchpad has scrolled so far towards the next turn, when the wheel last came, and whether
  // this run of touchpad steps turned a page already (one turn per run).
  std::optional<Point> wheelPageTarget_;
  Point wheelGathered_;
  double wheelLastTime_ = -1e9;
  bool wheelTurnedInRun_ = false;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::weak_ptr<ScrollViewDelegate> delegate_;
  ScrollAnimator animator_;
  std::shared_ptr<Layer> verticalIndicator_;
  std::shared_ptr<Layer> horizontalIndicator_;
  std::shared_ptr<Timer> indicatorTimer_;
  bool indicatorsShown_ = false;
  std::shared_ptr<RefreshHeader> header_;
  std::shared_ptr<RefreshFooter> footer_;
};

}  // namespace kit
