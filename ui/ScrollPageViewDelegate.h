#pragma once

class ScrollPageView;

// What the scrolling page view tells its delegate; optional (does nothing unless overridden).
class ScrollPageViewDelegate {
public:
  virtual ~ScrollPageViewDelegate() = default;
  // A view of the strip was tapped; its index in the array given.
  virtual void ScrollPageViewTapWithIndex(ScrollPageView& pageView, long clickedWithArrIndex) {}
};
