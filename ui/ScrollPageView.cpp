/*
 * Places the caller's views in pairs across a paging scroll view and reports which one was tapped.
 * make builds the view and then the scroll view, which takes this view as its delegate.
 * ScrollPageViewWithViewArray frames, tags and wires each view and sets the page count and content
 * size. A tap reaches ClickView, which passes the view's tag to the weakly held delegate.
 */
#include "ui/ScrollPageView.h"

#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"

ScrollPageView::ScrollPageView(Key, const kit::Rect& frame) : kit::View(frame) {}

std::shared_ptr<ScrollPageView> ScrollPageView::make(const kit::Rect& frame) {
  // awakeFromNib runs only after the object is held by a shared pointer, because it hands itself
  // (sharedView) to the scroll view as delegate.
  auto view = std::make_shared<ScrollPageView>(Key(), frame);
  view->awakeFromNib();
  return view;
}

void ScrollPageView::awakeFromNib() {
  scrollView_ = std::make_shared<kit::ScrollView>(kit::Rect(0, 0, bounds().width(), bounds().height()));
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setAlwaysBounceVertical(false);
  scrollView_->setAlwaysBounceHorizontal(false);
  scrollView_->setBounces(false);
  scrollView_->setPagingEnabled(true);
  scrollView_->setDelegate(std::static_pointer_cast<ScrollPageView>(sharedView()));
  scrollView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  addSubview(scrollView_);
}

void ScrollPageView::ScrollPageViewWithViewArray(const std::vector<std::shared_ptr<kit::View>>& views,
                                                 double viewSpacing, double leftSpacing, double viewHeight) {
  currentViewsArr_.clear();
  const auto count = std::int64_t(views.size());
  // Two views a page, rounded up: 5 views give 3 pages.
  totalPageNum_ = count / 2 + (count % 2 ? 1 : 0);
  const double screenWidth = kit::Screen::main().bounds().width();
  const double width = (screenWidth - viewSpacing - 2 * leftSpacing) / 2;
  double x = leftSpacing;
  // The tap closures hold this view weakly, so the recognizers on the caller's views do not keep
  // it alive.
  std::weak_ptr<ScrollPageView> weak = std::static_pointer_cast<ScrollPageView>(sharedView());
  for (size_t i = 0; i < views.size(); ++i) {
    const auto& view = views[i];
    currentViewsArr_.push_back(view);
    view->setBackgroundColor(kit::Color::blueColor());
    view->setFrame(kit::Rect(x, 0, width, viewHeight));
    scrollView_->addSubview(view);
    view->setUserInteractionEnabled(true);
    view->setTag(long(i));
    view->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& g) {
      if (auto self = weak.lock()) self->ClickView(g);
    }));
    // Example: screen 375, spacing 15, left 10 gives width 170, and x goes 10, 195, 385, so each
    // pair advances one screen width.
    x += i % 2 == 0 ? width + viewSpacing : width + 2 * leftSpacing;
  }
  scrollView_->setContentSize(kit::Size(bounds().width() * double(totalPageNum_), bounds().height()));
}

void ScrollPageView::layoutSubviews() {
  const double width = bounds().width(), height = bounds().height();
  scrollView_->setFrame(kit::Rect(0, 0, width, height));
  int page = 0;
  for (const auto& subview : scrollView_->subviews()) {
    // Only image views are re-framed here, one full page each in subview order; this includes any
    // passed views that are image views, while other views keep the frames they were given.
    if (!std::dynamic_pointer_cast<kit::ImageView>(subview)) continue;
    subview->setFrame(kit::Rect(page * width, 0, width, height));
    ++page;
  }
  scrollView_->setContentSize(kit::Size(width * double(totalPageNum_), height));
}

void ScrollPageView::ClickView(kit::GestureRecognizer& recognizer) {
  const kit::View* view = recognizer.view();
  if (!view) return;
  const auto keep = sharedView();
  for (size_t i = 0; i < currentViewsArr_.size(); ++i) {
    // Only a tag from 0 to count - 1 is reported; keep holds this view alive while the delegate
    // runs.
    if (view->tag() == long(i)) {
      if (const auto d = delegate_.lock()) d->ScrollPageViewTapWithIndex(*this, view->tag());
      return;
    }
  }
}
