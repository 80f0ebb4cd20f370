#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "platform/ui/ContentMode.h"
#include "platform/ui/View.h"

namespace kit {

class BannerView;
class ImageView;
class PageControl;
class ScrollView;
class Timer;

// What a banner tells its owner.
class BannerViewDelegate {
public:
  virtual ~BannerViewDelegate() = default;
  // Item `index` (of the addresses given) was tapped.
  virtual void bannerViewDidSelectItemAtIndex(BannerView& banner, long index) {}
};

// Pictures from addresses side by side that the user swipes through and that move on by
// themselves every few seconds, endlessly when looping is on, with page dots below. One picture
// stays put (no dots, no scrolling, no timer). Pictures load through the shared image loader with
// a bundle placeholder. The timer runs only while the banner is in a window and pauses while a
// finger drags it. Main thread.
class BannerView : public View {
public:
  enum class PageControlStyle { Classic = 0, None = 1 };
  static constexpr double kDefaultInterval = 5.0;

  explicit BannerView(const Rect& frame = Rect());
  ~BannerView() override;

  [[nodiscard]] std::shared_ptr<BannerViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<BannerViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // --- Settings ---
  [[nodiscard]] bool infiniteLoop() const { return infiniteLoop_; }
  void setInfiniteLoop(bool on);
  [[nodiscard]] bool autoScroll() const { return autoScroll_; }
  void setAutoScroll(bool on);
  [[nodiscard]] double autoScrollTimeInterval() const { return interval_; }
  void setAutoScrollTimeInterval(double seconds);
  [[nodiscard]] PageControlStyle pageControlStyle() const { return pageControlStyle_; }
  void setPageControlStyle(PageControlStyle style);
  [[nodiscard]] ContentMode bannerImageViewContentMode() const { return imageContentMode_; }
  void setBannerImageViewContentMode(ContentMode mode);
  [[nodiscard]] const QString& placeholderImageName() const { return placeholderName_; }
  void setPlaceholderImageName(const QString& name);

  // --- Content ---
  [[nodiscard]] const QStringList& imageURLStringsGroup() const { return urls_; }
  // Shows the pictures from the first one on.
  void setImageURLStringsGroup(const QStringList& urls);
  // The picture in view (0 when there is none).
  [[nodiscard]] long currentIndex() const;

  // --- Parts ---
  [[nodiscard]] const std::shared_ptr<ScrollView>& scrollView() const { return scroll_; }
  [[nodiscard]] const std::shared_ptr<PageControl>& pageControl() const { return pageControl_; }
  // The image view showing item `index` in the middle (none when there is no such item).
  [[nodiscard]] std::shared_ptr<ImageView> imageViewForItem(long index) const;
  [[nodiscard]] bool isTimerRunning() const { return timer_ != nullptr; }

  void layoutSubviews() override;
  void didMoveToWindow() override;

private:
  class Watcher;
  friend class Watcher;

  [[nodiscard]] bool loops() const { return infiniteLoop_ && urls_.size() > 1; }
  [[nodiscard]] long slotCount() const;
  [[nodiscard]] long itemForSlot(long slot) const;
  [[nodiscard]] long slotForItem(long item) const;
  [[nodiscard]] long currentSlot() const;
  void rebuild();
  void startTimer();
  void stopTimer();
  void restartTimer();
  void advanceOnePage();
  void wrapAround();
  void updatePageControl();
  void tapped();

  std::weak_ptr<BannerViewDelegate> delegate_;
  bool infiniteLoop_ = true;
  bool autoScroll_ = true;
  double interval_ = kDefaultInterval;
  PageControlStyle pageControlStyle_ = PageControlStyle::Classic;
  ContentMode imageContentMode_ = ContentMode::ScaleToFill;
  QString placeholderName_;
  QStringList urls_;

  std::shared_ptr<ScrollView> scroll_;
  std::shared_ptr<Watcher> watcher_;
  std::shared_ptr<PageControl> pageControl_;
  std::vector<std::shared_ptr<ImageView>> slots_;
  std::shared_ptr<Timer> timer_;
};

}  // namespace kit
