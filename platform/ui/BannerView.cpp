/*
 * Lays out one image view per slot in a paging scroll view, with page dots over it, and keeps a
 * repeating timer that scrolls one page on. With looping and more than one picture there are n + 2
 * slots: slot 0 repeats the last picture and slot n + 1 the first, so a scroll past either end
 * lands on a copy and wrapAround jumps without animation to the matching real slot. The Watcher
 * delegate ties scroll events to the dots, to timer pauses and to that wrap. Changing the
 * pictures, looping or placeholder rebuilds every slot and goes back to the first picture; timer
 * settings only restart the timer.
 */
#include "platform/ui/BannerView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Timer.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace kit {

namespace {
// The dots sit 10 points above the bottom edge and are 10 points tall.
constexpr double kDotsBottom = 10;
constexpr double kDotsHeight = 10;
}  // namespace

// Pauses the timer while a finger drags, and wraps around where a scroll comes to rest.
class BannerView::Watcher : public ScrollViewDelegate {
public:
  // Holds a plain reference: the banner owns the watcher and detaches it from the scroll view in
  // its destructor.
  explicit Watcher(BannerView& banner) : banner_(banner) {}
  void scrollViewDidScroll(ScrollView&) override { banner_.updatePageControl(); }
  void scrollViewWillBeginDragging(ScrollView&) override { banner_.stopTimer(); }
  void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override {
    // When the scroll decelerates, the wrap waits for scrollViewDidEndDecelerating so the jump
    // happens where it comes to rest.
    if (!willDecelerate) banner_.wrapAround();
    // The timer starts again after every drag.
    banner_.startTimer();
  }
  void scrollViewDidEndDecelerating(ScrollView&) override { banner_.wrapAround(); }
  void scrollViewDidEndScrollingAnimation(ScrollView&) override { banner_.wrapAround(); }

private:
  BannerView& banner_;
};

BannerView::BannerView(const Rect& frame) : View(frame) {
  setBackgroundColor(Color::clearColor());
  scroll_ = std::make_shared<ScrollView>(bounds());
  scroll_->setPagingEnabled(true);
  scroll_->setShowsHorizontalScrollIndicator(false);
  scroll_->setShowsVerticalScrollIndicator(false);
  scroll_->setBounces(false);
  watcher_ = std::make_shared<Watcher>(*this);
  scroll_->setDelegate(watcher_);
  addSubview(scroll_);
  // Captures the banner as a raw pointer; the recognizer lives on the scroll view, which the
  // banner owns.
  scroll_->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { tapped(); }));

  pageControl_ = std::make_shared<PageControl>();
  pageControl_->setHidesForSinglePage(true);
  // The dots only show the page; they take no touches.
  pageControl_->setUserInteractionEnabled(false);
  addSubview(pageControl_);
}

BannerView::~BannerView() {
  stopTimer();
  // An empty weak pointer, so the scroll view stops calling the watcher once the banner is going.
  scroll_->setDelegate(std::weak_ptr<ScrollViewDelegate>());
}

// --- Settings ---

void BannerView::setInfiniteLoop(bool on) {
  infiniteLoop_ = on;
  rebuild();
}

void BannerView::setAutoScroll(bool on) {
  autoScroll_ = on;
  restartTimer();
}

void BannerView::setAutoScrollTimeInterval(double seconds) {
  interval_ = seconds;
  restartTimer();
}

void BannerView::setPageControlStyle(PageControlStyle style) {
  pageControlStyle_ = style;
  // Hidden also with fewer than two pictures, the same rule rebuild uses.
  pageControl_->setHidden(style == PageControlStyle::None || urls_.size() < 2);
}

void BannerView::setBannerImageViewContentMode(ContentMode mode) {
  imageContentMode_ = mode;
  // Existing slots take the new mode directly; no rebuild is needed.
  for (const auto& slot : slots_) slot->setContentMode(mode);
}

void BannerView::setPlaceholderImageName(const QString& name) {
  placeholderName_ = name;
  rebuild();
}

void BannerView::setImageURLStringsGroup(const QStringList& urls) {
  urls_ = urls;
  rebuild();
}

// --- Slots: with looping, the last picture stands before the first and the first after the last ---

long BannerView::slotCount() const { return loops() ? long(urls_.size()) + 2 : long(urls_.size()); }

long BannerView::itemForSlot(long slot) const {
  // Example with n = 3 and looping: slot 0 gives (0 - 1 + 3) % 3 = 2, slot 1 gives 0, slot 4 gives
  // 0. No pictures gives 0.
  const long n = long(urls_.size());
  if (n == 0) return 0;
  return loops() ? (slot - 1 + n) % n : slot;
}

long BannerView::slotForItem(long item) const { return loops() ? item + 1 : item; }

long BannerView::currentSlot() const {
  // Rounds the offset to the nearest page and clamps it to the slots: width 320, offset 500 gives
  // lround(1.5625) = 2. A zero width gives 0.
  const double width = scroll_->bounds().width();
  if (width <= 0) return 0;
  return std::clamp<long>(long(std::lround(scroll_->contentOffset().x / width)), 0, std::max<long>(0, slotCount() - 1));
}

long BannerView::currentIndex() const { return urls_.isEmpty() ? 0 : itemForSlot(currentSlot()); }

std::shared_ptr<ImageView> BannerView::imageViewForItem(long index) const {
  const long slot = slotForItem(index);
  // The slot check covers a lookup while slots_ does not yet match the pictures.
  if (index < 0 || index >= long(urls_.size()) || slot >= long(slots_.size())) return nullptr;
  return slots_[size_t(slot)];
}

void BannerView::rebuild() {
  for (const auto& slot : slots_) {
    // Pending loads are cancelled before the views are dropped so none completes into a removed
    // view.
    ImageLoader::shared().cancelImageLoad(*slot);
    slot->removeFromSuperview();
  }
  slots_.clear();
  for (long s = 0; s < slotCount(); ++s) {
    auto view = std::make_shared<ImageView>();
    view->setContentMode(imageContentMode_);
    view->setClipsToBounds(true);
    scroll_->addSubview(view);
    // With no pictures slotCount is 0 and this never runs; otherwise itemForSlot stays within
    // urls_.
    ImageLoader::shared().setImage(view, urls_[int(itemForSlot(s))], placeholderName_);
    slots_.push_back(view);
  }
  // One picture neither scrolls nor moves on.
  scroll_->setScrollEnabled(urls_.size() > 1);
  pageControl_->setNumberOfPages(long(urls_.size()));
  pageControl_->setHidden(pageControlStyle_ == PageControlStyle::None || urls_.size() < 2);
  setNeedsLayout();
  // Laid out at once so frames and content size exist before the offset below is set.
  layoutSubviews();
  // Slot 1 when looping, slot 0 otherwise.
  scroll_->setContentOffset(Point(scroll_->bounds().width() * double(slotForItem(0)), 0));
  updatePageControl();
  restartTimer();
}

void BannerView::layoutSubviews() {
  const Rect b = bounds();
  // Read before the frame changes, so after a resize the same page stays in view.
  const long slot = currentSlot();
  scroll_->setFrame(b);
  scroll_->setContentSize(Size(b.width() * double(slotCount()), b.height()));
  for (size_t s = 0; s < slots_.size(); ++s) slots_[s]->setFrame(Rect(b.width() * double(s), 0, b.width(), b.height()));
  const Size dots = PageControl::sizeForNumberOfPages(long(urls_.size()));
  pageControl_->setFrame(
      Rect((b.width() - dots.width) / 2, b.height() - kDotsBottom - kDotsHeight, dots.width, kDotsHeight));
  // Moving the offset during a drag, deceleration or scroll animation would fight that motion.
  if (!scroll_->isDragging() && !scroll_->isDecelerating() && !scroll_->isScrollingAnimated()) {
    scroll_->setContentOffset(Point(b.width() * double(slot), 0));
  }
}

// --- Moving on ---

void BannerView::didMoveToWindow() { restartTimer(); }

void BannerView::restartTimer() {
  stopTimer();
  startTimer();
}

void BannerView::startTimer() {
  // Starts only if none runs, auto scroll is on, there are two or more pictures, the banner is in
  // a window and the interval is positive. The weak capture keeps the timer from holding the
  // banner alive.
  if (timer_ || !autoScroll_ || urls_.size() < 2 || !window() || interval_ <= 0) return;
  std::weak_ptr<View> weak = sharedView();
  timer_ = Timer::scheduled(interval_, true, [weak](Timer&) {
    if (auto view = weak.lock()) static_cast<BannerView&>(*view).advanceOnePage();
  });
}

void BannerView::stopTimer() {
  if (!timer_) return;
  timer_->invalidate();
  timer_.reset();
}

void BannerView::advanceOnePage() {
  const double width = scroll_->bounds().width();
  // Skips a beat while a finger drags.
  if (width <= 0 || slotCount() < 2 || scroll_->isDragging()) return;
  long next = currentSlot() + 1;
  // With looping next can reach n + 1, the copy of the first, and wrapAround after the scroll
  // animation jumps back to slot 1; without looping the last picture scrolls back to slot 0.
  if (next >= slotCount()) next = 0;  // without looping: back to the first
  scroll_->setContentOffset(Point(width * double(next), 0), true);
}

void BannerView::wrapAround() {
  if (!loops()) return;
  const double width = scroll_->bounds().width();
  const long slot = currentSlot();
  const long n = long(urls_.size());
  // Example with n = 3: slot 0 (copy of the last) jumps to offset 3 × width, slot 4 (copy of the
  // first) to offset width.
  if (slot == 0) scroll_->setContentOffset(Point(width * double(n), 0));
  if (slot == n + 1) scroll_->setContentOffset(Point(width, 0));
  updatePageControl();
}

void BannerView::updatePageControl() { pageControl_->setCurrentPage(currentIndex()); }

void BannerView::tapped() {
  if (urls_.isEmpty()) return;
  // The index is in the list of addresses, never a slot number.
  if (auto d = delegate()) d->bannerViewDidSelectItemAtIndex(*this, currentIndex());
}

}  // namespace kit
