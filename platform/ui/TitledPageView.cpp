/*
 * Builds a paged screen: a bar of buttons over a horizontally paging scroll view with one
 * page-wide slot per page, sharing pages_ and the selected index selected_. The selection changes
 * in two ways. A button tap calls selectPage, which scrolls to the page; a drag or scroll
 * animation coming to rest calls settleOnScrolledPage through ScrollWatcher. Both end in
 * changeSelection, which recolours the buttons, moves the indicator, sends appearance transitions
 * while the owner is visible and calls the page-changed callback. showPage loads and inserts page
 * views lazily, and layoutSubviews re-frames everything.
 */
#include "platform/ui/TitledPageView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"

namespace kit {

namespace {
constexpr double kSelectSeconds = 0.3;
}

// Follows the pages area: the indicator tracks the offset, and where a drag comes to rest
// decides the selected page.
class TitledPageView::ScrollWatcher : public ScrollViewDelegate {
public:
  explicit ScrollWatcher(TitledPageView& owner) : owner_(owner) {}
  void scrollViewDidScroll(ScrollView&) override { owner_.moveIndicator(); }
  void scrollViewDidEndDecelerating(ScrollView&) override { owner_.settleOnScrolledPage(); }
  // With deceleration the page is settled later, in scrollViewDidEndDecelerating.
  void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override {
    if (!willDecelerate) owner_.settleOnScrolledPage();
  }
  // Also reached after selectPage's animated scroll; the index then equals selected_, so
  // changeSelection returns at once.
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { owner_.settleOnScrolledPage(); }

private:
  TitledPageView& owner_;
};

TitledPageView::TitledPageView(const Rect& frame, std::vector<Page> pages, const Configuration& configuration,
                               const std::shared_ptr<ViewController>& owner)
    : View(frame), pages_(std::move(pages)), configuration_(configuration), owner_(owner) {
  setBackgroundColor(Color::whiteColor());
  setAutoresizingMask(FlexibleWidth | FlexibleHeight);

  scroll_ = std::make_shared<ScrollView>();
  scroll_->setPagingEnabled(true);
  // Paging without bouncing keeps the offset on whole pages within the content.
  scroll_->setBounces(false);
  scroll_->setShowsHorizontalScrollIndicator(false);
  scroll_->setShowsVerticalScrollIndicator(false);
  // Kept as a member because the scroll view holds its delegate weakly.
  watcher_ = std::make_shared<ScrollWatcher>(*this);
  scroll_->setDelegate(watcher_);
  addSubview(scroll_);

  bar_ = std::make_shared<View>();
  bar_->setBackgroundColor(configuration_.barColor);
  addSubview(bar_);
  for (long i = 0; i < numberOfPages(); ++i) {
    auto button = std::make_shared<Button>();
    button->setTitle(pages_[size_t(i)].barName);
    button->setFont(Font::systemFont(configuration_.titleFontSize));
    // A tap selects page i with animation.
    button->addTarget(TouchUpInside, [this, i](Control&) { selectPage(i, true); });
    bar_->addSubview(button);
    buttons_.push_back(button);
  }
  barLine_ = std::make_shared<View>();
  barLine_->setBackgroundColor(configuration_.lineColor);
  bar_->addSubview(barLine_);
  indicator_ = std::make_shared<View>();
  indicator_->setBackgroundColor(configuration_.selectedTitleColor);
  bar_->addSubview(indicator_);

  // With no owner the pages are not added as child controllers.
  if (owner) {
    for (const auto& p : pages_) {
      if (p.controller) owner->addChildViewController(p.controller);
    }
  }
  updateButtonColors();
}

// Clears the scroll view's delegate so no later scroll callback reaches this view once it is
// destroyed.
TitledPageView::~TitledPageView() { scroll_->setDelegate(std::weak_ptr<ScrollViewDelegate>()); }

std::shared_ptr<ViewController> TitledPageView::selectedController() const {
  // Empty: no controller; otherwise the page at selected_.
  if (pages_.empty()) return nullptr;
  return pages_[size_t(selected_)].controller;
}

Rect TitledPageView::barButtonFrame(long index) const {
  // Example: shared widths on a 375-wide view with 3 pages give 125 each, so button 2 starts at x
  // 250; max(1, …) avoids dividing by zero pages.
  const double width = configuration_.customBarButtonWidth
                           ? configuration_.barButtonWidth
                           : bounds().width() / double(std::max<long>(1, numberOfPages()));
  return Rect(width * double(index), 0, width, configuration_.barHeight);
}

void TitledPageView::layoutSubviews() {
  const Rect b = bounds();
  const double barHeight = configuration_.barHeight;
  bar_->setFrame(Rect(0, 0, b.width(), barHeight));
  for (long i = 0; i < numberOfPages(); ++i) buttons_[size_t(i)]->setFrame(barButtonFrame(i));
  barLine_->setFrame(Rect(0, barHeight - 0.5, b.width(), 0.5));

  // The area under the bar, never of negative height.
  const Rect area(0, barHeight, b.width(), std::max(0.0, b.height() - barHeight));
  // Checked before setFrame. Only a size change resets the offset to the selected page, so
  // ordinary layout passes leave an ongoing scroll alone. Example: width 375 becomes 667 with page
  // 2 selected, giving offset 1334.
  const bool resized = scroll_->frame().size != area.size;
  scroll_->setFrame(area);
  scroll_->setContentSize(Size(area.width() * double(numberOfPages()), area.height()));
  for (long i = 0; i < numberOfPages(); ++i) {
    const auto& controller = pages_[size_t(i)].controller;
    // Unloaded views get their frame in showPage when first shown.
    if (controller && controller->isViewLoaded()) {
      controller->view()->setFrame(Rect(area.width() * double(i), 0, area.width(), area.height()));
    }
  }
  if (resized) scroll_->setContentOffset(Point(area.width() * double(selected_), 0));
  showPage(selected_);
  moveIndicator();
}

void TitledPageView::showPage(long index) {
  if (index < 0 || index >= numberOfPages()) return;
  const auto& controller = pages_[size_t(index)].controller;
  // With empty bounds the view is not loaded yet; a later layoutSubviews calls showPage again.
  if (!controller || bounds().isEmpty()) return;
  const auto& view = controller->view();  // loads it on first show
  // Already inside the scroll view: each page view is added once.
  if (view->superviewPointer() == scroll_.get()) return;
  const Rect area = scroll_->bounds();
  view->setFrame(Rect(area.width() * double(index), 0, area.width(), area.height()));
  // Frames come from layoutSubviews, so autoresizing is turned off.
  view->setAutoresizingMask(AutoresizingNone);
  scroll_->addSubview(view);
  // The controller was made a child in the constructor; this completes that move now that its view
  // is in place.
  controller->didMoveToParentViewController(controller->parentViewController().get());
}

void TitledPageView::selectPage(long index, bool animated) {
  if (pages_.empty()) return;
  // Example with 3 pages: 7 becomes 2 and -1 becomes 0.
  index = std::clamp<long>(index, 0, numberOfPages() - 1);
  showPage(index);
  const Point target(scroll_->bounds().width() * double(index), 0);
  if (animated && !bounds().isEmpty()) {
    scroll_->setContentOffset(target, true);
  } else {
    scroll_->setContentOffset(target);
  }
  // The selection changes at once, even while an animated scroll is still moving.
  changeSelection(index);
}

void TitledPageView::settleOnScrolledPage() {
  const double width = scroll_->bounds().width();
  if (width <= 0) return;
  // Rounds to the nearest page: width 375 and offset 500 give 1.33, page 1; offset 600 gives 1.6,
  // page 2.
  const long index = std::clamp<long>(long(std::lround(scroll_->contentOffset().x / width)), 0,
                                      std::max<long>(0, numberOfPages() - 1));
  showPage(index);
  changeSelection(index);
}

void TitledPageView::changeSelection(long index) {
  // Same index: no recolouring, transitions or callback.
  if (index == selected_) return;
  const auto previous = selectedController();
  selected_ = index;
  const auto next = selectedController();
  updateButtonColors();
  moveIndicator();
  // Both transitions begin before either ends, so the outgoing and incoming pages overlap as one
  // transition. Pages hear nothing while the owner is off screen.
  if (ownerVisible()) {
    if (previous) previous->beginAppearanceTransition(false, true);
    if (next) next->beginAppearanceTransition(true, true);
    if (previous) previous->endAppearanceTransition();
    if (next) next->endAppearanceTransition();
  }
  const PageChanged changed = pageChanged_;  // a copy: the callback may set another
  if (changed) changed(index);
}

bool TitledPageView::ownerVisible() const {
  const auto owner = owner_.lock();
  return owner && owner->isVisible();
}

void TitledPageView::moveIndicator() {
  if (pages_.empty()) return;
  const double width = scroll_->bounds().width();
  // Between two buttons while the pages are between two pages.
  const double position = width > 0 ? scroll_->contentOffset().x / width : double(selected_);
  const long left = std::clamp<long>(long(std::floor(position)), 0, numberOfPages() - 1);
  // On the last page right equals left, so the indicator stays on that button.
  const long right = std::min<long>(left + 1, numberOfPages() - 1);
  const double t = std::clamp(position - double(left), 0.0, 1.0);
  const Rect a = barButtonFrame(left);
  const Rect b = barButtonFrame(right);
  const double x = a.x() + (b.x() - a.x()) * t;
  const double w = a.width() + (b.width() - a.width()) * t;
  const double h = configuration_.indicatorHeight;
  // The indicator sits at the bottom of the bar, indicatorHeight tall.
  indicator_->setFrame(Rect(x, configuration_.barHeight - h, w, h));
}

void TitledPageView::updateButtonColors() {
  for (long i = 0; i < numberOfPages(); ++i) {
    buttons_[size_t(i)]->setTitleColor(i == selected_ ? configuration_.selectedTitleColor : configuration_.titleColor);
  }
}

}  // namespace kit
