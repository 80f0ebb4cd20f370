#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

namespace kit {
class ActivityIndicatorView;
class ImageView;
class PageControl;
class ScrollView;
}  // namespace kit

// A full-window viewer of images side by side, one screen width each, over a light veil, with
// page dots and a spinner on each page until its image arrives (from addresses through the image
// cache, or ready images). It slides in from the right and closes with a fade on a tap (by the
// tap rules), when swiped past the last page, or after a delay. One shared instance, built from
// its interface file. Main thread.
class CommicView : public kit::View, public kit::ScrollViewDelegate {
public:
  explicit CommicView(const kit::Rect& frame = kit::Rect());

  // The shared viewer: the interface file's first view, set up for the running system.
  [[nodiscard]] static std::shared_ptr<CommicView> sharedInstance();
  // A viewer from the interface file set up as on a system of that major version (the shared
  // one uses the running system's).
  [[nodiscard]] static std::shared_ptr<CommicView> makeForSystem(unsigned majorVersion);

  void loadingImgsWithURLs(const QStringList& urls);
  void loadingImgs(const std::vector<kit::Image>& images);
  void addToWindowAnimated(bool animated);
  // Fades out on the main queue, then leaves the window and resets.
  void close();
  void removeFromWindow() { removeFromSuperview(); }
  void reset();
  void setPageControlHidden(bool hidden);
  // Closes after the delay; nothing cancels it.
  void autoCloseAfter(double seconds);
  void gotoPage(long page);
  void pageChanged(kit::PageControl& sender);
  void onScrollViewTaped();
  void scrollViewDidEndDecelerating(kit::ScrollView& scrollView) override;

  void changeImgViewsWithCount(long count);
  void addimgViewsWithCount(long count);
  void removeImgviewsWithCount(long count);

  [[nodiscard]] std::shared_ptr<kit::ScrollView> backScrollView() const { return backScrollView_.lock(); }
  void setBackScrollView(const std::shared_ptr<kit::ScrollView>& view) { backScrollView_ = view; }
  [[nodiscard]] std::shared_ptr<kit::PageControl> pageCtl() const { return pageCtl_.lock(); }
  void setPageCtl(const std::shared_ptr<kit::PageControl>& control) { pageCtl_ = control; }
  [[nodiscard]] const std::vector<std::shared_ptr<kit::ImageView>>& imgViews() const { return imgViews_; }
  [[nodiscard]] const std::vector<std::shared_ptr<kit::ActivityIndicatorView>>& indiViews() const { return indiViews_; }
  [[nodiscard]] const QStringList& urls() const { return urls_; }
  [[nodiscard]] bool isTapToClose() const { return isTapToClose_; }
  void setIsTapToClose(bool on) { isTapToClose_ = on; }
  [[nodiscard]] bool isTapLastPageToClose() const { return isTapLastPageToClose_; }
  void setIsTapLastPageToClose(bool on) { isTapLastPageToClose_ = on; }
  // The page height: 20 points less than the screen on systems of version 6 or lower.
  [[nodiscard]] double pageHeight() const { return pageHeight_; }

private:
  void setUp(unsigned majorVersion);
  void widenContentByOnePage();

  std::weak_ptr<kit::ScrollView> backScrollView_;
  std::weak_ptr<kit::PageControl> pageCtl_;
  std::vector<std::shared_ptr<kit::ImageView>> imgViews_;
  std::vector<std::shared_ptr<kit::ActivityIndicatorView>> indiViews_;
  QStringList urls_;
  bool isTapToClose_ = false;
  bool isTapLastPageToClose_ = false;
  unsigned long showing_ = 0;  // counts showings: a close only closes the showing it was asked in
  bool closePending_ = false;  // a close was asked and has not reset the viewer yet
  double pageHeight_ = 0;
  unsigned systemVersion_ = 0;
};
