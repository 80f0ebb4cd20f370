/*
 * A full-window paging viewer of pictures, with one shared instance built from an interface file
 * that is registered in code and then resized by setUp to the running screen. Both loaders resize
 * the parallel page and spinner lists, fill them, add one blank screen width past the last page
 * and slide the viewer in. Landing on that blank page, a tap (by the tap rules) or autoCloseAfter
 * leads to close. close fades the viewer out on the main queue and then removes and resets it. The
 * counter showing_ ties each close to the showing it was asked in, so a showing started during the
 * fade is not closed by it.
 */
#include "ui/CommicView.h"

#include <cmath>

#include "Categories/UIView_Common.h"
#include "core/util/CommonUtil.h"
#include "core/util/Stashbox.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Nib.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace {

const QString kNib = QStringLiteral("CommicView");

// The interface file: the viewer with its paging scroll view and page dots, the dots' value
// change and a tap on the pages connected to the viewer.
void registerInterfaceFile() {
  // Registration is done once per name, so later calls return here and the registered builder
  // stays as it is.
  if (kit::Nib::exists(kNib)) return;
  kit::Nib::registerNib(kNib, [] {
    // The builder lays out a 320 by 568 viewer; setUp then resizes it and its scroll view to the
    // screen.
    auto viewer = std::make_shared<CommicView>(kit::Rect(0, 0, 320, 568));
    auto scroll = std::make_shared<kit::ScrollView>(viewer->bounds());
    scroll->setPagingEnabled(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    viewer->addSubview(scroll);
    viewer->setBackScrollView(scroll);
    auto dots = std::make_shared<kit::PageControl>(kit::Rect(0, 0, 200, 20));
    dots->setCurrentPageIndicatorTintColor(kit::Color::fromRGBA(0.071, 0.718, 0.961));
    dots->setPageIndicatorTintColor(kit::Color::fromWhite(0.6));
    viewer->addSubview(dots);
    viewer->setPageCtl(dots);
    // The handlers hold the viewer weakly, so they do not keep it alive; once it is gone they do
    // nothing.
    std::weak_ptr<CommicView> weak = viewer;
    dots->addTarget(kit::ValueChanged, [weak](kit::Control& sender) {
      if (auto self = weak.lock()) self->pageChanged(static_cast<kit::PageControl&>(sender));
    });
    scroll->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer&) {
      if (auto self = weak.lock()) self->onScrollViewTaped();
    }));
    // makeForSystem uses only the front view, so the viewer must stay first in this list.
    return std::vector<std::shared_ptr<kit::View>>{viewer};
  });
}

}  // namespace

CommicView::CommicView(const kit::Rect& frame) : kit::View(frame) {}

std::shared_ptr<CommicView> CommicView::makeForSystem(unsigned majorVersion) {
  registerInterfaceFile();
  const auto views = kit::Nib::instantiate(kNib);
  // If the file yields nothing, or its first view is not a CommicView, a bare viewer is used
  // instead; it has no scroll view or dots, so every step below that needs them is skipped.
  auto viewer = views.empty() ? nullptr : std::dynamic_pointer_cast<CommicView>(views.front());
  if (!viewer) viewer = std::make_shared<CommicView>();
  viewer->setUp(majorVersion);
  return viewer;
}

std::shared_ptr<CommicView> CommicView::sharedInstance() {
  // A function-local static is built on the first call only; every later call returns that same
  // viewer.
  static const std::shared_ptr<CommicView> instance = makeForSystem(CommonUtil::SystemVersion());
  return instance;
}

void CommicView::setUp(unsigned majorVersion) {
  systemVersion_ = majorVersion;
  const kit::Size screen = kit::Screen::main().size();
  const double w = screen.width;
  const double h = screen.height;
  // On a 320 by 568 screen, version 6 gives pages 548 high and version 7 gives 568.
  pageHeight_ = majorVersion <= 6 ? h - 20 : h;
  setFrame(kit::Rect(0, 0, w, pageHeight_));
  setBackgroundColor(kit::Color::fromWhite(0.7, 0.9));

  if (auto dots = pageCtl()) {
    UIView_Common::setCenterX(*dots, UIView_Common::centerX(*this));
    // This is measured from the screen height h, not from pageHeight_: on a 568 screen the dots'
    // bottom edge sits at 538.
    UIView_Common::setBottom(*dots, h - 20 - 10);
    dots->setNumberOfPages(0);
    dots->setCurrentPage(0);
  }
  if (auto scroll = backScrollView()) {
    scroll->setClipsToBounds(true);
    scroll->setBounds(kit::Rect(0, 0, w, pageHeight_));
    scroll->setCenter(center());
    // The width starts at zero; addimgViewsWithCount sets it to the width of the pages.
    scroll->setContentSize(kit::Size(0, frame().height()));
    scroll->setUserInteractionEnabled(true);
    // The viewer is its own scroll delegate, which is how scrollViewDidEndDecelerating learns
    // where a swipe ended.
    scroll->setDelegate(
        std::static_pointer_cast<kit::ScrollViewDelegate>(std::static_pointer_cast<CommicView>(sharedView())));
  }
}

// Pages are only added or removed at the end, and an equal count changes nothing. For example, 3
// pages with count 5 adds 2 pages, and 3 pages with count 1 removes 2.
void CommicView::changeImgViewsWithCount(long count) {
  const long current = long(imgViews_.size());
  if (current < count) addimgViewsWithCount(count - current);
  if (current > count) removeImgviewsWithCount(current - count);
}

void CommicView::addimgViewsWithCount(long count) {
  auto scroll = backScrollView();
  if (!scroll) return;
  const double w = kit::Screen::main().size().width;
  for (long n = 0; n < count; ++n) {
    // The new page's index fixes its place: with w 320, the third page (i 2) starts at x 640.
    const long i = long(imgViews_.size());
    auto page = std::make_shared<kit::ImageView>(kit::Rect(w * double(i), 0, w, pageHeight_));
    page->setBackgroundColor(kit::Color::clearColor());
    page->setContentMode(kit::ContentMode::ScaleAspectFit);
    imgViews_.push_back(page);
    scroll->addSubview(page);

    auto spinner = std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorView::Style::Gray);
    spinner->setFrame(kit::Rect(0, 0, 37, 37));
    spinner->setCenter(page->center());
    spinner->startAnimating();
    spinner->setHidden(false);
    indiViews_.push_back(spinner);
    // Each spinner sits above its own page in the same scroll view; the two lists stay paired by
    // index.
    scroll->insertSubviewAbove(spinner, page.get());
  }
  if (auto dots = pageCtl()) dots->setNumberOfPages(long(imgViews_.size()));
  // The content covers exactly the pages here; the loaders then widen it by one more page.
  scroll->setContentSize(kit::Size(w * double(imgViews_.size()), scroll->frame().height()));
}

void CommicView::removeImgviewsWithCount(long count) {
  auto scroll = backScrollView();
  // Pages are removed from the end together with their spinners. The loop stops early once no
  // pages remain, so a count larger than the page count is harmless.
  for (long n = 0; n < count && !imgViews_.empty(); ++n) {
    imgViews_.back()->removeFromSuperview();
    imgViews_.pop_back();
    if (!indiViews_.empty()) {
      auto spinner = indiViews_.back();
      spinner->stopAnimating();
      spinner->setHidden(true);
      spinner->removeFromSuperview();
      indiViews_.pop_back();
    }
  }
  if (!scroll) return;
  const double w = kit::Screen::main().size().width;
  const long remaining = long(imgViews_.size());
  if (auto dots = pageCtl()) dots->setNumberOfPages(remaining);
  scroll->setContentSize(kit::Size(w * double(remaining), scroll->frame().height()));
  // Back to the last page there is; with none left, to the start (never before it, where the
  // next showing's first page would be out of sight).
  const double last = std::max(0.0, scroll->contentSize().width - w);
  // Suppose 2 pages remain and w is 320: the content is 640 wide and last is 320, so an offset of
  // 960 goes back to 320 and the dots to page 1.
  if (scroll->contentOffset().x > last) {
    scroll->setContentOffset(kit::Point(last, 0), true);
    if (auto dots = pageCtl()) dots->setCurrentPage(std::max(0L, remaining - 1));
  }
}

// Adds the blank page past the last picture. A swipe that ends there gives page equal to the page
// count in scrollViewDidEndDecelerating, which closes the viewer.
void CommicView::widenContentByOnePage() {
  if (auto scroll = backScrollView()) {
    const kit::Size size = scroll->contentSize();
    scroll->setContentSize(kit::Size(size.width + kit::Screen::main().size().width, size.height));
  }
}

// Makes one page per address. The dots are hidden for fewer than two addresses.
void CommicView::loadingImgsWithURLs(const QStringList& urls) {
  urls_ = urls;
  setPageControlHidden(urls.size() < 2);
  changeImgViewsWithCount(long(urls.size()));
  // Downloads still in flight hold the viewer weakly, so a finished download cannot keep it alive.
  std::weak_ptr<CommicView> weak = std::static_pointer_cast<CommicView>(sharedView());
  for (size_t i = 0; i < imgViews_.size(); ++i) {
    // The callback finds its page by the view, not by i, because the page list may have shrunk or
    // been rebuilt before the image arrives. A page that is gone, or a failed download, leaves its
    // spinner as it is.
    Stashbox::StashboxImageWithURL(
        imgViews_[i], urls[qsizetype(i)],
        [weak](const std::shared_ptr<kit::ImageView>& view, const QString&, const kit::Image&, bool succeeded) {
          auto self = weak.lock();
          if (!self || !succeeded) return;
          const auto& pages = self->imgViews_;
          const auto found = std::find(pages.begin(), pages.end(), view);
          if (found == pages.end()) return;
          const size_t index = size_t(found - pages.begin());
          if (index < self->indiViews_.size()) {
            self->indiViews_[index]->stopAnimating();
            self->indiViews_[index]->setHidden(true);
          }
        });
  }
  // This must follow changeImgViewsWithCount, which sets the content width to exactly the pages;
  // widening first would be undone.
  widenContentByOnePage();
  addToWindowAnimated(true);
}

void CommicView::loadingImgs(const std::vector<kit::Image>& images) {
  // Ready images are set at once, so each page's spinner is stopped in the same pass.
  changeImgViewsWithCount(long(images.size()));
  for (size_t i = 0; i < imgViews_.size() && i < images.size(); ++i) {
    imgViews_[i]->setImage(images[i]);
    indiViews_[i]->stopAnimating();
    indiViews_[i]->setHidden(true);
  }
  setPageControlHidden(images.size() < 2);
  widenContentByOnePage();
  addToWindowAnimated(true);
}

void CommicView::addToWindowAnimated(bool animated) {
  // The app's window is preferred and the key window is the fallback; with neither, nothing is
  // shown and showing_ keeps its value.
  auto window = CommonUtil::getAppWindow();
  if (!window) window = kit::Window::keyWindow();
  if (!window) return;
  // Systems before version 7 place the viewer 20 points down.
  const double y0 = systemVersion_ < 7 ? 20 : 0;
  const double w = kit::Screen::main().size().width;
  const double h = frame().height();
  // A new showing: a close still fading the one before belongs to that one and ends here. Its
  // reset never comes, so the new showing starts on its first picture by itself, and the tap
  // rules of the showing that was being closed go.
  if (closePending_) {
    closePending_ = false;
    isTapToClose_ = false;
    isTapLastPageToClose_ = false;
  }
  // A new showing number makes any pending close or auto-close from an earlier showing find a
  // mismatch and do nothing.
  ++showing_;
  // This cancels the opacity animation and restores alpha 1, so a fade started by an earlier close
  // cannot leave this showing invisible.
  layer()->removeAnimation(QStringLiteral("opacity"));
  setAlpha(1);
  if (auto scroll = backScrollView()) scroll->setContentOffset(kit::Point(0, 0), false);
  if (auto dots = pageCtl()) dots->setCurrentPage(0);
  if (animated) {
    // The viewer starts one screen width to the right and slides to x 0 in 0.4 seconds.
    setFrame(kit::Rect(w, y0, w, h));
    window->addSubview(sharedView());
    std::weak_ptr<kit::View> weak = sharedView();
    kit::ViewAnimation::animate(0.4, 0, kit::AnimationOptionNone, [weak, y0, w, h] {
      if (auto self = weak.lock()) self->setFrame(kit::Rect(0, y0, w, h));
    });
  } else {
    window->addSubview(sharedView());
  }
  // The viewer is brought to the front even when it was already in the window.
  window->bringSubviewToFront(this);
}

void CommicView::close() {
  std::weak_ptr<CommicView> weak = std::static_pointer_cast<CommicView>(sharedView());
  // The close belongs to the showing it was asked in: a showing started before the fade ends
  // (or before it begins) is neither faded nor removed nor reset by it.
  const unsigned long showing = showing_;
  // The flag stays set until the fade completes; addToWindowAnimated clears it if a new showing
  // comes first.
  closePending_ = true;
  // The fade is deferred to the main queue, and the showing is checked again when it runs.
  kit::mainQueue().async([weak, showing] {
    auto viewer = weak.lock();
    if (!viewer || viewer->showing_ != showing) return;
    kit::ViewAnimation::animate(
        0.4,
        [weak] {
          if (auto self = weak.lock()) self->setAlpha(0);
        },
        [weak, showing](bool) {
          auto self = weak.lock();
          // The showing is checked again after the 0.4-second fade, because a new showing may have
          // started during it.
          if (!self || self->showing_ != showing) return;
          self->closePending_ = false;
          self->removeFromWindow();
          self->reset();
          // Alpha goes back to 1 so that the next showing is visible.
          self->setAlpha(1);
        });
  });
}

// Dots and offset return to the start, then every page and spinner is removed, leaving a content
// width of 0. The tap rules go off, while urls_ is kept.
void CommicView::reset() {
  if (auto dots = pageCtl()) dots->setCurrentPage(0);
  if (auto scroll = backScrollView()) scroll->setContentOffset(kit::Point(0, 0), false);
  removeImgviewsWithCount(long(imgViews_.size()));
  isTapToClose_ = false;
  isTapLastPageToClose_ = false;
}

void CommicView::setPageControlHidden(bool hidden) {
  if (auto dots = pageCtl()) dots->setHidden(hidden);
}

void CommicView::autoCloseAfter(double seconds) {
  std::weak_ptr<CommicView> weak = std::static_pointer_cast<CommicView>(sharedView());
  // The delay belongs to this showing: a later showing of the shared viewer is not closed by it.
  kit::after(seconds, [weak, showing = showing_] {
    auto self = weak.lock();
    if (self && self->showing_ == showing) self->close();
  });
}

// The offset is page times the scroll view's width, with no animation: page 2 at width 320 gives
// 640.
void CommicView::gotoPage(long page) {
  if (auto dots = pageCtl()) dots->setCurrentPage(page);
  if (auto scroll = backScrollView())
    scroll->setContentOffset(kit::Point(double(page) * scroll->frame().width(), 0), false);
}

void CommicView::pageChanged(kit::PageControl& sender) {
  // Tapping the dots scrolls with animation to the page they now show.
  if (auto scroll = backScrollView())
    scroll->setContentOffset(kit::Point(double(sender.currentPage()) * scroll->frame().width(), 0), true);
}

void CommicView::onScrollViewTaped() {
  // isTapToClose_ closes on any tap. isTapLastPageToClose_ closes only when the dots show the last
  // page, so it does nothing without dots.
  if (isTapToClose_) close();
  auto dots = pageCtl();
  if (isTapLastPageToClose_ && dots && dots->currentPage() == dots->numberOfPages() - 1) close();
}

void CommicView::scrollViewDidEndDecelerating(kit::ScrollView& scrollView) {
  // The offset is rounded to the nearest page: 650 / 320 is 2.03, which gives page 2.
  const long page = long(std::lround(float(scrollView.contentOffset().x / scrollView.bounds().width())));
  // A page index equal to the page count is the blank page added by widenContentByOnePage.
  // Example: with 3 pictures, landing on page 3 closes the viewer, and reset clears the pages at
  // once, before the fade ends.
  if (page == long(imgViews_.size())) {
    close();
    reset();
  } else if (auto dots = pageCtl()) {
    dots->setCurrentPage(page);
  }
}
