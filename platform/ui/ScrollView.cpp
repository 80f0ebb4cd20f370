/*
 * Scrolls content by moving its bounds origin, driven by its own pan, by the wheel, and by a
 * ScrollAnimator for decelerations and timed scrolls. Each offset change passes through
 * setOffsetAndNotify, which updates indicators, refresh controls and the delegate. The flags
 * dragging_, decelerating_ and animating_ record which motion owns the offset, and stopMotion
 * clears them along with the animator. The refresh header and footer add room through refreshTop_
 * and refreshBottom_ to the adjusted inset, which sets the offset limits.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/RefreshHeader.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/WheelEvent.h"

namespace kit {

namespace {

constexpr double kAnimatedScrollDuration = 0.3;
constexpr double kPagingDuration = 0.3;
constexpr double kRefreshScrollDuration = 0.25;
// Below this release speed (points per second) a drag just stops.
constexpr double kFlickSpeed = 10;
// A paging release faster than this moves on a page even short of the half-way point.
constexpr double kPageFlickSpeed = 200;
constexpr double kIndicatorThickness = 2.5;
constexpr double kIndicatorMargin = 3;
constexpr double kIndicatorMinimumLength = 36;
constexpr double kIndicatorSquashedLength = 7;
constexpr double kIndicatorHideDelay = 0.5;
// A run of touchpad steps ends when none came for this long.
constexpr double kWheelRunGap = 0.25;
// How far a touchpad run scrolls a paging view before it turns the page.
constexpr double kWheelPageDistance = 50;

// How far content dragged `excess` points past an edge shows, for a view `dimension` long.
double rubberBand(double excess, double dimension) {
  // Shows less than dimension and nears it as excess grows: for dimension 100 and excess 100, it
  // is (1 - 1/1.55) × 100 ≈ 35.5.
  if (dimension <= 0) return 0;
  return (1.0 - 1.0 / (excess * 0.55 / dimension + 1.0)) * dimension;
}

double inverseRubberBand(double shown, double dimension) {
  if (dimension <= 0) return 0;
  // The ratio is capped below 1 so the division stays finite; shown 35.5 of 100 gives (1/0.645 -
  // 1) × 100/0.55 ≈ 100, which undoes rubberBand.
  const double ratio = std::min(shown / dimension, 0.999);
  return (1.0 / (1.0 - ratio) - 1.0) * dimension / 0.55;
}

}  // namespace

// The scroll view's own pan: it begins only along an axis the content can move on, and a finger
// coming down stops a running deceleration.
class ScrollPan : public PanGestureRecognizer {
public:
  void touchesBegan(const TouchSet& touches, const Event& event) override {
    // Runs before the base class handles the touch, so motion stops as soon as the finger lands,
    // before any movement.
    if (auto* scroll = dynamic_cast<ScrollView*>(view())) scroll->panTouchedDown();
    PanGestureRecognizer::touchesBegan(touches, event);
  }

protected:
  bool shouldBegin() override {
    auto* scroll = dynamic_cast<ScrollView*>(view());
    // The translation at the moment of beginning picks the axis.
    return scroll && scroll->panShouldBegin(translationInView(scroll));
  }
};

ScrollView::ScrollView(const Rect& frame) : View(frame) {
  // Content outside the bounds is not shown.
  setClipsToBounds(true);
  pan_ = std::make_shared<ScrollPan>();
  pan_->addTarget([](GestureRecognizer& g) {
    if (auto* scroll = dynamic_cast<ScrollView*>(g.view())) scroll->handlePan();
  });
  addGestureRecognizer(pan_);
  auto makeIndicator = [] {
    auto layer = std::make_shared<Layer>();
    layer->setBackgroundColor(Color::fromWhite(0, 0.35));
    layer->setCornerRadius(kIndicatorThickness / 2);
    layer->setHidden(true);
    return layer;
  };
  verticalIndicator_ = makeIndicator();
  horizontalIndicator_ = makeIndicator();
  // The indicators are layers, not subviews, so they are untouched by subview layout and removal.
  layer()->addSublayer(verticalIndicator_);
  layer()->addSublayer(horizontalIndicator_);
}

ScrollView::~ScrollView() {
  animator_.stop();
  if (indicatorTimer_) indicatorTimer_->invalidate();
  // Leaves tracking mode if the view goes away in the middle of a drag.
  if (dragging_) RunLoop::main().setTracking(false);
}

// --- Content ---

void ScrollView::setContentSize(Size size) {
  // An unchanged size neither places the controls again nor calls contentSizeDidChange.
  if (size == contentSize_) return;
  contentSize_ = size;
  placeRefreshControls();
  updateIndicators();
  contentSizeDidChange();
}

void ScrollView::setContentOffset(Point offset) { setContentOffset(offset, false); }

void ScrollView::setContentOffset(Point offset, bool animated) {
  stopMotion();
  if (!animated) {
    // Not clamped: a direct set may put the offset outside the limits.
    setOffsetAndNotify(offset);
    return;
  }
  // A zero-length animated scroll does nothing and reports no end.
  if (offset == contentOffset()) return;
  animateTo(offset, kAnimatedScrollDuration, ScrollAnimator::Curve::EaseInOut, Ending::ScrollingAnimation);
}

void ScrollView::setContentInset(const EdgeInsets& inset) {
  contentInset_ = inset;
  placeRefreshControls();
  updateIndicators();
}

EdgeInsets ScrollView::adjustedContentInset() const {
  // Refresh room is added only at the top and bottom.
  return EdgeInsets(contentInset_.top + refreshTop_, contentInset_.left, contentInset_.bottom + refreshBottom_,
                    contentInset_.right);
}

Point ScrollView::minimumContentOffset() const {
  const EdgeInsets in = adjustedContentInset();
  return Point(-in.left, -in.top);
}

Point ScrollView::maximumContentOffset() const {
  const EdgeInsets in = adjustedContentInset();
  const Point min = minimumContentOffset();
  const Size b = bounds().size;
  // Never below the minimum: content 300 tall in bounds 500 with no insets gives 300 - 500 = -200,
  // so the maximum becomes 0 and nothing scrolls.
  return Point(std::max(min.x, contentSize_.width + in.right - b.width),
               std::max(min.y, contentSize_.height + in.bottom - b.height));
}

Point ScrollView::clampedOffset(Point offset) const {
  const Point min = minimumContentOffset();
  const Point max = maximumContentOffset();
  return Point(std::clamp(offset.x, min.x, max.x), std::clamp(offset.y, min.y, max.y));
}

void ScrollView::scrollRectToVisible(const Rect& rectIn, bool animated) {
  const Rect rect = rectIn.standardized();
  const EdgeInsets in = adjustedContentInset();
  const Rect b = bounds();
  Point offset = contentOffset();
  auto axis = [](double& origin, double visibleLength, double insetLow, double insetHigh, double low, double high) {
    const double viewLow = origin + insetLow;
    const double viewHigh = origin + visibleLength - insetHigh;
    // A rect longer than the visible span, or starting before it, gets its low edge aligned;
    // otherwise a rect running past the end gets its high edge aligned; a rect already inside
    // leaves the origin alone.
    if (high - low > viewHigh - viewLow || low < viewLow) {
      origin = low - insetLow;
    } else if (high > viewHigh) {
      origin = high - visibleLength + insetHigh;
    }
  };
  axis(offset.x, b.width(), in.left, in.right, rect.minX(), rect.maxX());
  axis(offset.y, b.height(), in.top, in.bottom, rect.minY(), rect.maxY());
  offset = clampedOffset(offset);
  if (offset == contentOffset()) return;
  setContentOffset(offset, animated);
}

void ScrollView::setOffsetAndNotify(Point offset) {
  if (offset == contentOffset()) return;
  // The delegate call at the end may release this view; the local reference keeps it alive until
  // the method returns.
  const auto keep = sharedView();
  Rect b = bounds();
  // The content offset is the bounds origin.
  b.origin = offset;
  setBounds(b);
  setNeedsLayout();
  updateIndicators();
  contentOffsetDidChange();
  // Refresh controls see the new offset before the delegate does.
  for (RefreshControl* control : refreshControls()) control->scrollViewOffsetDidChange();
  if (const auto d = delegate()) d->scrollViewDidScroll(*this);
}

// --- Behaviour ---

void ScrollView::setScrollEnabled(bool on) {
  scrollEnabled_ = on;
  pan_->setEnabled(on);
}

void ScrollView::setShowsVerticalScrollIndicator(bool on) {
  showsVertical_ = on;
  updateIndicators();
}

void ScrollView::setShowsHorizontalScrollIndicator(bool on) {
  showsHorizontal_ = on;
  updateIndicators();
}

// True as soon as a finger is on the pan, even before the pan has begun.
bool ScrollView::isTracking() const { return pan_->numberOfTouches() > 0; }

bool ScrollView::canScrollHorizontally() const {
  if (!scrollEnabled_) return false;
  // When the content fits, alwaysBounce still allows scrolling, but only with bounces on.
  return maximumContentOffset().x > minimumContentOffset().x || (bounces_ && alwaysBounceHorizontal_);
}

bool ScrollView::canScrollVertically() const {
  if (!scrollEnabled_) return false;
  return maximumContentOffset().y > minimumContentOffset().y || (bounces_ && alwaysBounceVertical_);
}

// --- Dragging ---

bool ScrollView::panShouldBegin(Point translation) const {
  if (!scrollEnabled_) return false;
  // A mostly vertical translation, ties included, asks about the vertical axis.
  if (std::abs(translation.y) >= std::abs(translation.x)) return canScrollVertically();
  return canScrollHorizontally();
}

void ScrollView::panTouchedDown() {
  // A finger on moving content holds it where it is.
  if (decelerating_ || animating_) {
    stopMotion();
    decelerating_ = false;
    animating_ = false;
  }
}

void ScrollView::stopMotion() {
  animator_.stop();
  decelerating_ = false;
  animating_ = false;
  wheelPageTarget_.reset();
}

void ScrollView::handlePan() {
  const auto keep = sharedView();
  switch (pan_->state()) {
    case GestureRecognizer::State::Began: {
      stopMotion();
      dragging_ = true;
      // The start is un-rubber-banded so that a translation of zero maps back to the current,
      // possibly bounced, offset without a jump.
      dragStartOffset_ = unRubberBanded(contentOffset());
      RunLoop::main().setTracking(true);
      showIndicators();
      if (const auto d = delegate()) d->scrollViewWillBeginDragging(*this);
      // Applied at once, as the pan has already moved some way when it begins.
      panChanged();
      break;
    }
    case GestureRecognizer::State::Changed: panChanged(); break;
    // Negated: a finger moving down moves the offset toward smaller values.
    case GestureRecognizer::State::Ended: releaseDrag(pan_->velocityInView(this) * -1.0); break;
    // Zero velocity leaves the content where it is, or settles it if it is outside the limits.
    case GestureRecognizer::State::Cancelled: releaseDrag(Point()); break;
    default: break;
  }
}

Point ScrollView::rubberBanded(Point raw) const {
  const Point min = minimumContentOffset();
  const Point max = maximumContentOffset();
  const Size b = bounds().size;
  auto axis = [&](double v, double lo, double hi, double dimension) {
    if (!bounces_) return std::clamp(v, lo, hi);
    if (v < lo) return lo - rubberBand(lo - v, dimension);
    if (v > hi) return hi + rubberBand(v - hi, dimension);
    return v;
  };
  return Point(axis(raw.x, min.x, max.x, b.width), axis(raw.y, min.y, max.y, b.height));
}

Point ScrollView::unRubberBanded(Point offset) const {
  const Point min = minimumContentOffset();
  const Point max = maximumContentOffset();
  const Size b = bounds().size;
  auto axis = [&](double v, double lo, double hi, double dimension) {
    if (v < lo) return lo - inverseRubberBand(lo - v, dimension);
    if (v > hi) return hi + inverseRubberBand(v - hi, dimension);
    return v;
  };
  return Point(axis(offset.x, min.x, max.x, b.width), axis(offset.y, min.y, max.y, b.height));
}

void ScrollView::panChanged() {
  const Point t = pan_->translationInView(this);
  // Dragging down by 10 lowers the offset by 10, showing earlier content.
  Point raw = dragStartOffset_ - t;
  if (!canScrollHorizontally()) raw.x = dragStartOffset_.x;
  if (!canScrollVertically()) raw.y = dragStartOffset_.y;
  setOffsetAndNotify(rubberBanded(raw));
}

Point ScrollView::pageTarget(Point velocity) const {
  const Point offset = contentOffset();
  const Size page = bounds().size;
  // Example: page width 320, offset 400 (1.25 pages), drag started at 320; speed 300 gives
  // floor(1.25) + 1 = page 2 (640), and speed 0 gives round(1.25) = page 1 (320).
  auto axis = [](double at, double start, double v, double size) {
    if (size <= 0) return at;
    const double current = at / size;
    const double startPage = std::round(start / size);
    double target;
    if (v > kPageFlickSpeed) {
      target = std::floor(current) + 1;
    } else if (v < -kPageFlickSpeed) {
      target = std::ceil(current) - 1;
    } else {
      target = std::round(current);
    }
    // A release never moves more than one page from the page where the drag started.
    target = std::clamp(target, startPage - 1, startPage + 1);
    return target * size;
  };
  return clampedOffset(Point(axis(offset.x, dragStartOffset_.x, velocity.x, page.width),
                             axis(offset.y, dragStartOffset_.y, velocity.y, page.height)));
}

void ScrollView::releaseDrag(Point velocity) {
  const auto keep = sharedView();
  dragging_ = false;
  RunLoop::main().setTracking(false);
  // The refresh controls see the release first: one that starts refreshing takes its room
  // before the content settles.
  for (RefreshControl* control : refreshControls()) control->scrollViewDidEndDragging();
  // Locked axes carry no speed into the target or the deceleration.
  if (!canScrollHorizontally()) velocity.x = 0;
  if (!canScrollVertically()) velocity.y = 0;
  const Point offset = contentOffset();
  const Point target = pagingEnabled_
                           ? pageTarget(velocity)
                           : clampedOffset(ScrollAnimator::projectedRest(offset, velocity, decelerationRate_));
  Point wanted = target;
  // The delegate may change wanted; any change makes the release animate to that exact point.
  if (const auto d = delegate()) d->scrollViewWillEndDragging(*this, velocity, wanted);
  const bool redirected = !(wanted == target);
  const bool outside = !(clampedOffset(offset) == offset);
  const bool moving = std::hypot(velocity.x, velocity.y) >= kFlickSpeed;
  // A paged or redirected release moves only if the target differs from the current offset; a free
  // one moves if it is fast enough or has to spring back from beyond an edge.
  const bool willDecelerate = (pagingEnabled_ || redirected) ? !(wanted == offset) : (moving || outside);
  if (const auto d = delegate()) d->scrollViewDidEndDragging(*this, willDecelerate);
  if (!willDecelerate) {
    hideIndicatorsLater(kIndicatorHideDelay);
    return;
  }
  decelerating_ = true;
  if (const auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
  if (!decelerating_) return;  // the delegate scrolled elsewhere
  // A paged or redirected release eases to its exact point; a free one decelerates with springs at
  // the edges.
  if (pagingEnabled_ || redirected) {
    animateTo(wanted, kPagingDuration, ScrollAnimator::Curve::EaseOut, Ending::Deceleration);
  } else {
    startDeceleration(velocity);
  }
}

void ScrollView::startDeceleration(Point velocity) {
  ScrollAnimator::Limits limits;
  // The limits are taken now; if they change later, endDeceleration settles into the new ones.
  limits.minimum = minimumContentOffset();
  limits.maximum = maximumContentOffset();
  limits.bounceX = bounces_;
  limits.bounceY = bounces_;
  decelerating_ = true;
  showIndicators();
  // The closures capture this; the destructor stops the animator so they cannot run afterwards.
  animator_.decelerate(
      contentOffset(), velocity, decelerationRate_, limits, [this](Point p) { setOffsetAndNotify(p); },
      [this] { endDeceleration(); });
}

void ScrollView::animateTo(Point target, double duration, ScrollAnimator::Curve curve, Ending ending) {
  // Silent sets neither flag, so refresh scrolls never reach the delegate's end callbacks.
  if (ending == Ending::Deceleration) {
    decelerating_ = true;
  } else if (ending == Ending::ScrollingAnimation) {
    animating_ = true;
  }
  showIndicators();
  animator_.animate(
      contentOffset(), target, duration, curve, [this](Point p) { setOffsetAndNotify(p); },
      [this, ending] {
        const auto keep = sharedView();
        if (ending == Ending::Deceleration) {
          endDeceleration();
          return;
        }
        if (ending == Ending::ScrollingAnimation) {
          animating_ = false;
          if (const auto d = delegate()) d->scrollViewDidEndScrollingAnimation(*this);
        }
        // Both the scrolling animation and Silent endings hide the indicators after a delay.
        hideIndicatorsLater(kIndicatorHideDelay);
      });
}

void ScrollView::endDeceleration() {
  const auto keep = sharedView();
  // The limits may have changed while it moved (a refresh control ended): settle into them.
  const Point settled = clampedOffset(contentOffset());
  if (!(settled == contentOffset())) {
    // This ends in endDeceleration again, so the delegate hears of the end only once the offset
    // lies inside the limits.
    animateTo(settled, kAnimatedScrollDuration, ScrollAnimator::Curve::EaseOut, Ending::Deceleration);
    return;
  }
  decelerating_ = false;
  wheelPageTarget_.reset();
  if (const auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
  hideIndicatorsLater(kIndicatorHideDelay);
}

// --- Wheel ---

Point ScrollView::scrollWheel(const WheelEvent& event) {
  // When scrolling is disabled, the whole delta is handed back for something else to use.
  if (!scrollEnabled_) return event.delta;
  // A finger holds the content: the wheel moves neither it nor what lies around it.
  if (dragging_) return Point();
  const auto keep = sharedView();
  if (pagingEnabled_) return pageByWheel(event);
  const Point min = minimumContentOffset();
  const Point max = maximumContentOffset();
  // Starting from the clamped offset means a wheel step taken while the content is bounced
  // continues from the limit.
  const Point from = clampedOffset(contentOffset());
  Point to = from;
  Point rest = event.delta;
  // An axis the content does not fill, or whose end the content is at already, hands its part
  // on; otherwise the content moves, stopping at the end (no rubber band: nothing holds it there).
  auto axis = [](double at, double delta, double lo, double hi, double& target, double& left) {
    // Example: limits 0 to 500; at 0 with delta -30 the axis is skipped and -30 is passed on; at
    // 480 with delta 40 the target is 500 and nothing is passed on.
    if (delta == 0 || hi <= lo || (delta > 0 && at >= hi) || (delta < 0 && at <= lo)) return;
    target = std::clamp(at + delta, lo, hi);
    left = 0;
  };
  axis(from.x, event.delta.x, min.x, max.x, to.x, rest.x);
  axis(from.y, event.delta.y, min.y, max.y, to.y, rest.y);
  // The content moves only if at least one axis took its part.
  if (!(rest == event.delta)) moveByWheel(to);
  // Down to the end, or on at it: the load-more footer starts as a drag past the end would start
  // it. The pull-to-refresh header stays a drag's alone.
  if (event.delta.y > 0 && footer_ && to.y >= max.y) {
    // The local copy keeps the footer alive through its call.
    const std::shared_ptr<RefreshControl> footer = footer_;
    if (footer->scrollViewWheeledToEnd()) rest.y = 0;
  }
  return rest;
}

void ScrollView::moveByWheel(Point offset) {
  stopMotion();
  showIndicators();
  wheelScrolling_ = true;
  setOffsetAndNotify(offset);
  wheelScrolling_ = false;
  hideIndicatorsLater(kIndicatorHideDelay);
}

Point ScrollView::pageByWheel(const WheelEvent& event) {
  const double now = RunLoop::main().now();
  // A gap longer than kWheelRunGap starts a new run with nothing gathered and no page turned yet.
  if (now - wheelLastTime_ > kWheelRunGap) {
    wheelGathered_ = Point();
    wheelTurnedInRun_ = false;
  }
  wheelLastTime_ = now;
  const Size page = bounds().size;
  const Point min = minimumContentOffset();
  const Point max = maximumContentOffset();
  // A turn goes on from the page the last one heads for while it still moves there, else from
  // the page in view.
  auto nearestPage = [](double at, double size) { return size > 0 ? std::round(at / size) * size : at; };
  // wheelPageTarget_ is used only while decelerating_ is set, which the page animation sets until
  // it ends.
  const Point base = wheelPageTarget_ && decelerating_
                         ? *wheelPageTarget_
                         : clampedOffset(Point(nearestPage(contentOffset().x, page.width),
                                               nearestPage(contentOffset().y, page.height)));
  Point target = base;
  Point rest = event.delta;
  bool turn = false;
  auto axis = [&](double delta, double across, double at, double size, double lo, double hi, double& gathered,
                  double& to, double& left) {
    if (delta == 0 || size <= 0 || hi <= lo) return;
    // A touchpad step mostly along the other axis is not meant for this one.
    if (event.continuous && std::abs(across) > std::abs(delta)) return;
    const double direction = delta > 0 ? 1 : -1;
    // No page further that way: the wheel goes on.
    if ((direction > 0 && at >= hi) || (direction < 0 && at <= lo)) return;
    left = 0;
    if (event.continuous) {
      // One page per run of touchpad steps, once it has gone far enough.
      if (wheelTurnedInRun_) return;
      // A change of direction throws away what had been gathered: +30 followed by -10 leaves -10.
      if (gathered * direction < 0) gathered = 0;
      gathered += delta;
      // With a distance of 50, touchpad steps of 20 turn the page on the third step (60).
      if (std::abs(gathered) < kWheelPageDistance) return;
    }
    // A discrete wheel step turns a page at once, clamped to the limits.
    to = std::clamp(at + direction * size, lo, hi);
    turn = true;
  };
  axis(event.delta.x, event.delta.y, base.x, page.width, min.x, max.x, wheelGathered_.x, target.x, rest.x);
  axis(event.delta.y, event.delta.x, base.y, page.height, min.y, max.y, wheelGathered_.y, target.y, rest.y);
  if (!turn) return rest;
  if (event.continuous) {
    wheelTurnedInRun_ = true;
    // Both axes start gathering again from zero.
    wheelGathered_ = Point();
  }
  stopMotion();
  // Remembered so that a further turn during this animation builds on it; endDeceleration clears
  // it.
  wheelPageTarget_ = target;
  animateTo(target, kPagingDuration, ScrollAnimator::Curve::EaseOut, Ending::Deceleration);
  return rest;
}

// --- Refresh controls ---

std::vector<RefreshControl*> ScrollView::refreshControls() const {
  std::vector<RefreshControl*> controls;
  // The header comes first, so it handles the release before the footer does.
  if (header_) controls.push_back(header_.get());
  if (footer_) controls.push_back(footer_.get());
  return controls;
}

void ScrollView::placeRefreshControls() {
  for (RefreshControl* control : refreshControls()) control->placeInScrollView();
}

void ScrollView::setRefreshHeader(std::shared_ptr<RefreshHeader> header) {
  if (header == header_) return;
  // Removing the old control runs willRemoveSubview, which clears header_ and its room.
  if (header_) header_->removeFromSuperview();
  // A null header only removes the current one.
  if (!header) return;
  // Inserted at index 0, beneath the other subviews.
  insertSubview(header, 0);
  header_ = std::move(header);
  placeRefreshControls();
}

void ScrollView::setRefreshFooter(std::shared_ptr<RefreshFooter> footer) {
  if (footer == footer_) return;
  if (footer_) footer_->removeFromSuperview();
  if (!footer) return;
  insertSubview(footer, 0);
  footer_ = std::move(footer);
  placeRefreshControls();
}

void ScrollView::willRemoveSubview(View* subview) {
  // Removal by any route drops the control and takes its room away.
  if (header_ && subview == header_.get()) {
    header_.reset();
    setRefreshInset(0, refreshBottom_);
  } else if (footer_ && subview == footer_.get()) {
    footer_.reset();
    setRefreshInset(refreshTop_, 0);
  }
}

void ScrollView::setRefreshInset(double top, double bottom) {
  if (top == refreshTop_ && bottom == refreshBottom_) return;
  refreshTop_ = top;
  refreshBottom_ = bottom;
  updateIndicators();
  // While something is moving, no settling happens here; endDeceleration settles after a
  // deceleration.
  if (dragging_ || decelerating_ || animating_) return;
  const Point settled = clampedOffset(contentOffset());
  if (!(settled == contentOffset()))
    animateTo(settled, kRefreshScrollDuration, ScrollAnimator::Curve::EaseOut, Ending::Silent);
}

void ScrollView::scrollForRefresh(Point target) {
  if (target == contentOffset()) return;
  animator_.stop();
  // Silent: the delegate hears of neither the start nor the end of this scroll.
  animateTo(target, kRefreshScrollDuration, ScrollAnimator::Curve::EaseOut, Ending::Silent);
}

// --- Indicators ---

void ScrollView::showIndicators() {
  // Showing cancels a pending hide.
  if (indicatorTimer_) indicatorTimer_->invalidate();
  indicatorTimer_.reset();
  indicatorsShown_ = true;
  updateIndicators();
}

void ScrollView::hideIndicatorsLater(double delay) {
  if (indicatorTimer_) indicatorTimer_->invalidate();
  const std::weak_ptr<View> weak = sharedView();
  // The timer holds only a weak reference, so it does nothing if the view has gone.
  indicatorTimer_ = Timer::make(delay, false, [weak](Timer&) {
    const auto self = std::static_pointer_cast<ScrollView>(weak.lock());
    // While something is moving the hide is skipped; the end of that motion schedules it again.
    if (!self || self->dragging_ || self->decelerating_ || self->animating_) return;
    self->indicatorsShown_ = false;
    self->indicatorTimer_.reset();
    self->updateIndicators();
  });
  // Common mode lets it fire during tracking.
  RunLoop::main().addTimer(indicatorTimer_, RunLoopMode::Common);
}

void ScrollView::flashScrollIndicators() {
  showIndicators();
  hideIndicatorsLater(1.0);
}

void ScrollView::updateIndicators() {
  if (!verticalIndicator_) return;
  const Rect b = bounds();
  const EdgeInsets in = adjustedContentInset();
  const Point offset = contentOffset();
  const Point min = minimumContentOffset();
  const Point max = maximumContentOffset();
  const double contentH = contentSize_.height + in.top + in.bottom;
  const double contentW = contentSize_.width + in.left + in.right;
  const bool showV = indicatorsShown_ && showsVertical_ && contentH > b.height() && b.height() > 0;
  const bool showH = indicatorsShown_ && showsHorizontal_ && contentW > b.width() && b.width() > 0;

  // Length in proportion to the part shown, squashed while the content is pulled past an edge.
  auto place = [](double visible, double content, double track, double at, double lo, double hi) {
    // Example: visible 500, content 2000, track 494 gives 123.5; pulled 30 past an edge, that
    // becomes 93.5, but never less than 7.
    double length = std::max(kIndicatorMinimumLength, track * visible / content);
    double overshoot = 0;
    if (at < lo) overshoot = lo - at;
    if (at > hi) overshoot = at - hi;
    length = std::max(kIndicatorSquashedLength, std::min(length, track) - overshoot);
    // With no range to scroll, the indicator stays at the start of the track.
    const double fraction = hi > lo ? std::clamp((at - lo) / (hi - lo), 0.0, 1.0) : 0;
    return std::pair<double, double>((track - length) * fraction, length);
  };
  verticalIndicator_->setHidden(!showV);
  if (showV) {
    // Leaves room for the corner where the other indicator runs.
    const double track = b.height() - 2 * kIndicatorMargin - (showH ? kIndicatorMargin : 0);
    const auto [pos, length] = place(b.height(), contentH, track, offset.y, min.y, max.y);
    // The bounds origin is added because the indicators sit in content coordinates, which move
    // with the offset.
    verticalIndicator_->setFrame(Rect(b.x() + b.width() - kIndicatorThickness - kIndicatorMargin,
                                      b.y() + kIndicatorMargin + pos, kIndicatorThickness, length));
  }
  horizontalIndicator_->setHidden(!showH);
  if (showH) {
    const double track = b.width() - 2 * kIndicatorMargin - (showV ? kIndicatorMargin : 0);
    const auto [pos, length] = place(b.width(), contentW, track, offset.x, min.x, max.x);
    horizontalIndicator_->setFrame(Rect(b.x() + kIndicatorMargin + pos,
                                        b.y() + b.height() - kIndicatorThickness - kIndicatorMargin, length,
                                        kIndicatorThickness));
  }
}

// --- Layout ---

void ScrollView::layoutSubviews() {
  placeRefreshControls();
  updateIndicators();
}

void ScrollView::didAddSubview(View*) {
  // The indicators stay above every subview.
  layer()->addSublayer(verticalIndicator_);
  layer()->addSublayer(horizontalIndicator_);
}

void ScrollView::willMoveToWindow(View* newWindow) {
  // Leaving the window in the middle of a drag leaves tracking mode without releasing the drag, so
  // no delegate calls are made.
  if (!newWindow && dragging_) {
    dragging_ = false;
    RunLoop::main().setTracking(false);
  }
}

}  // namespace kit
