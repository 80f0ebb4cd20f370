#pragma once

#include <QString>

#include <memory>

#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/View.h"

namespace kit {
class Button;
class Control;
class ImageView;
class PageControl;
class ScrollView;
class Timer;
class Window;
}  // namespace kit

// The older, animated first-launch guide: four swipeable pages laid over the application window
// (three pictures chosen by the screen's height, and a last page whose two buttons close the guide
// and announce the choice), with a launch-image mask, sliding title tips, a turning sun and a
// drifting cloud. No screen shows it and nothing observes its two notifications; start-up shows
// TarnixGuideView instead.
class FirstLaunchPageView : public kit::View, public kit::ScrollViewDelegate {
public:
  static inline const QString kJumpNotification = QStringLiteral("FirstLaunchJumpNotification");
  static inline const QString kLookAroundNotification = QStringLiteral("FirstLaunchLookAroundNotification");
  static constexpr int kPageCount = 4;
  static constexpr long kFirstTipTag = 11111;
  static constexpr long kSecondTipTag = 22222;
  static constexpr double kButtonWidth = 215;
  static constexpr double kButtonHeight = 40;

  // The shared guide, made once (main thread).
  static const std::shared_ptr<FirstLaunchPageView>& sharedInstance();
  // A guide as the shared one is made: the whole screen, the pager and the page dots.
  static std::shared_ptr<FirstLaunchPageView> make();

  explicit FirstLaunchPageView(const kit::Rect& frame);
  ~FirstLaunchPageView() override;

  // --- Showing ---
  // Slides in over the window, then builds the pages.
  void LoadLaunchBgImg();
  void LoadFirst();
  // "launchOneBg", "launchTwoBg" or "launchTreeBg" (pages 1 to 3), "_" and the screen class.
  [[nodiscard]] static QString LaunchImgNameWithPageNum(int pageNum);
  // "i6s" above 667 points high, "i6" above 568, "i5" above 480, else "i4".
  [[nodiscard]] static QString screenClass(double screenHeight);
  // The launch image laid over the guide, with a spinner; the guide takes no touches meanwhile.
  void addLaunchImageAsMask();
  [[nodiscard]] static QString launchImageName(double screenHeight, unsigned systemVersion);
  // The two title tips of a page, sliding in from the sides.
  void addTitleTip(int pageIndex);
  // Placed right of the screen on the window, then (animated) slid in over 0.4 s.
  void addToWindowAnimated(bool animated);
  [[nodiscard]] static std::shared_ptr<kit::Window> getAppWindow();
  // Fades out over 0.3 s, then leaves the window.
  void close();
  void removeFromWindow();
  void setPageControlHidden(bool hidden);

  // --- Paging and actions ---
  void scrollViewDidEndDecelerating(kit::ScrollView& scrollView) override;
  // "注册领流量": closes and posts kJumpNotification.
  void clickZhuCeBtn();
  // "随便逛逛": closes and posts kLookAroundNotification.
  void clickScanBtn();
  void TapLaunchBtn(kit::Control& sender);

  // --- Animations ---
  void timerFired(kit::Timer& timer);
  void startAnimationSun();
  void endAnimationYun();
  void startYunMove();
  void endYunMove();

  // --- Parts ---
  [[nodiscard]] std::shared_ptr<kit::ScrollView> backScrollView() const { return backScrollView_.lock(); }
  [[nodiscard]] std::shared_ptr<kit::PageControl> pageCtl() const { return pageCtl_.lock(); }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& imgBg1() const { return imgBg1_; }
  [[nodiscard]] const std::shared_ptr<kit::ImageView>& maskView() const { return maskView_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& zhuCeButton() const { return zhuCeButton_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& scanButton() const { return scanButton_; }
  [[nodiscard]] double angleSun() const { return angleSun_; }
  // The sun and the cloud: none unless a caller puts its own there.
  void setSunAndCloud(std::shared_ptr<kit::ImageView> sun, std::shared_ptr<kit::ImageView> cloud);
  bool isTapToClose = false;
  bool isTapLastPageToClose = false;

private:
  // The screen's width and height (less 20 on systems before 7).
  [[nodiscard]] static kit::Size guideSize();
  void build();

  std::weak_ptr<kit::ScrollView> backScrollView_;
  std::weak_ptr<kit::PageControl> pageCtl_;
  std::shared_ptr<kit::View> launchView1_, launchView2_, launchView3_;
  std::shared_ptr<kit::ImageView> imgBg1_, imgBg2_, imgBg3_;
  std::shared_ptr<kit::ImageView> maskView_;
  std::shared_ptr<kit::ImageView> imgSun_, imgYun_;
  std::shared_ptr<kit::Button> zhuCeButton_, scanButton_;
  double angleSun_ = 0;
  unsigned long sunStep_ = 0;    // counts the sun's steps: only the newest one's end starts another
  unsigned long cloudStep_ = 0;  // the same for the cloud
  unsigned long showing_ = 0;    // counts showings: a close only closes the showing it was asked in
  std::shared_ptr<kit::Timer> lauchTimer1_;
};
