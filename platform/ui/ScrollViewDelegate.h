#pragma once

#include "platform/graphics/Geometry.h"

namespace kit {

class ScrollView;

// What a scroll view tells its delegate while it scrolls; every answer is optional.
class ScrollViewDelegate {
public:
  virtual ~ScrollViewDelegate() = default;

  // After every change of the content offset (dragging, deceleration, animation or code).
  virtual void scrollViewDidScroll(ScrollView& scrollView) {}
  virtual void scrollViewWillBeginDragging(ScrollView& scrollView) {}
  // When the finger lifts: the velocity (points per second of the offset) and where the
  // content will come to rest, which the delegate may change.
  virtual void scrollViewWillEndDragging(ScrollView& scrollView, Point velocity, Point& targetContentOffset) {}
  virtual void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView& scrollView) {}
  // The content came to rest after a drag (after its deceleration, paging or bounce).
  virtual void scrollViewDidEndDecelerating(ScrollView& scrollView) {}
  // An animated setContentOffset or scrollRectToVisible finished.
  virtual void scrollViewDidEndScrollingAnimation(ScrollView& scrollView) {}
};

}  // namespace kit
