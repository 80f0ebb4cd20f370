/*
 * Builds a paging strip of pictures: make constructs the view and calls awakeFromNib to create the
 * scroll view, a screen wide, and the page dots. initWithArrayCount sets the page count, which
 * layoutSubviews uses for the content size while it lays the scroll view's image views side by
 * side a screen width apart, and the scroll delegate callback moves the dot to the page the scroll
 * settled on.
 */
#include "ui/GuessLikeView.h"

#include <cmath>

#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"

GuessLikeView::GuessLikeView(Key, const kit::Rect& frame) : kit::View(frame) {}

std::shared_ptr<GuessLikeView> GuessLikeView::make(const kit::Rect& frame) {
  auto view = std::make_shared<GuessLikeView>(Key(), frame);
  view->awakeFromNib();
  return view;
}

void GuessLikeView::awakeFromNib() {
  const double screenWidth = kit::Screen::main().size().width;
  scrollView_ = std::make_shared<kit::ScrollView>(kit::Rect(0, 0, screenWidth, frame().height()));
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setAlwaysBounceHorizontal(false);
  scrollView_->setAlwaysBounceVertical(false);
  scrollView_->setPagingEnabled(true);
  // The view is its own scroll delegate; the cast goes from the View base to the delegate base.
  scrollView_->setDelegate(std::dynamic_pointer_cast<kit::ScrollViewDelegate>(sharedView()));
  addSubview(scrollView_);
  scrollView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

  pageWidth_ = int(screenWidth);
  pageHeight_ = int(scrollView_->frame().height());

  const kit::Rect b = frame();
  // A 50 by 20 dot bar, centred, its top 15 points above the bottom edge, so it runs 5 points past
  // it.
  pageCtrl_ = std::make_shared<kit::PageControl>(kit::Rect((b.width() - 50) / 2, b.height() - 15, 50, 20));
  pageCtrl_->setCurrentPage(0);
  pageCtrl_->setCurrentPageIndicatorTintColor(kit::Color::fromRGBA(1, 0, 0));
  pageCtrl_->setPageIndicatorTintColor(kit::Color::fromWhite(0.706, 1));
  pageCtrl_->setUserInteractionEnabled(true);
  addSubview(pageCtrl_);
}

void GuessLikeView::initWithArrayCount(long count, bool showLikeImg, bool showPageCtrl) {
  if (showLikeImg) {
    auto heading = std::make_shared<kit::ImageView>(kit::Rect(0, -6, 83, 21));
    heading->setImage(kit::Image::named(QStringLiteral("shoppingGuessLike")));
    addSubview(heading);
  }
  // Two items a page, rounded up: 5 items give 2 + 1 = 3 pages, 4 give 2.
  totalPageNum_ = count / 2 + (count % 2 != 0 ? 1 : 0);
  if (showPageCtrl) {
    pageCtrl_->setNumberOfPages(totalPageNum_);
    pageCtrl_->setHidden(!(totalPageNum_ > 1));
  } else {
    pageCtrl_->setHidden(true);
  }
}

void GuessLikeView::layoutSubviews() {
  kit::View::layoutSubviews();
  pageWidth_ = int(kit::Screen::main().size().width);
  pageHeight_ = int(frame().height());
  scrollView_->setFrame(kit::Rect(0, 0, pageWidth_, pageHeight_));
  long k = 0;
  for (const auto& subview : scrollView_->subviews()) {
    // Only image views are pages; other subviews keep their frames and do not advance k.
    if (!std::dynamic_pointer_cast<kit::ImageView>(subview)) continue;
    subview->setFrame(kit::Rect(double(pageWidth_) * double(k), 0, pageWidth_, pageHeight_));
    ++k;
  }
  scrollView_->setContentSize(kit::Size(double(totalPageNum_) * pageWidth_, pageHeight_));
  const kit::Rect b = frame();
  pageCtrl_->setFrame(kit::Rect((b.width() - 50) / 2, b.height() - 15, 50, 20));
}

void GuessLikeView::scrollViewDidEndDecelerating(kit::ScrollView& scrollView) {
  if (&scrollView != scrollView_.get()) return;
  // Offset divided by width, rounded: an offset of 750 on a 375-wide page is page 2.
  const long page = long(std::lround(float(scrollView.contentOffset().x / scrollView.frame().width())));
  if (page != totalPageNum_) pageCtrl_->setCurrentPage(page);
}
