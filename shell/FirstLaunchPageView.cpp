/*
 * Shows a first-launch guide as one shared view. It holds a paging scroll view with page dots,
 * launch pictures sized by screen height, and a last page whose two buttons close the guide and
 * post a notification. addToWindowAnimated slides the guide in from the right on the app window.
 * close fades it later on the main queue, and the showing_ counter stops a stale close from
 * touching a newer showing. The sun turn and the cloud drift run as chains of animations that
 * restart from their completions, and the sunStep_ and cloudStep_ counters let only the newest
 * chain go on. Removing the guide from the window also stops its timer.
 */
#include "shell/FirstLaunchPageView.h"

#include <cmath>

#include "Categories/UIColor_Common.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace {

constexpr double kSlideSeconds = 0.4;
constexpr double kFadeSeconds = 0.3;
constexpr double kSunStepSeconds = 0.15;
constexpr double kSunStepDegrees = 6;
constexpr double kDriftSeconds = 2.5;
constexpr double kDriftPoints = 20;

// Before system 7 the guide is moved down 20 points and the launch mask up 20.
bool beforeSystem7() { return CommonUtil::SystemVersion() < 7; }

}  // namespace

// A function-local static, so the guide is built on the first call and every caller shares it.
const std::shared_ptr<FirstLaunchPageView>& FirstLaunchPageView::sharedInstance() {
  static const std::shared_ptr<FirstLaunchPageView> guide = make();
  return guide;
}

kit::Size FirstLaunchPageView::guideSize() {
  const kit::Size screen = kit::Screen::main().size();
  // Example: on a 480-point screen with system 6 the guide is 460 high.
  return kit::Size(screen.width, screen.height - (CommonUtil::SystemVersion() <= 6 ? 20 : 0));
}

std::shared_ptr<FirstLaunchPageView> FirstLaunchPageView::make() {
  const kit::Size size = guideSize();
  auto guide = std::make_shared<FirstLaunchPageView>(kit::Rect(0, 0, size.width, size.height));
  // Built after make_shared rather than in the constructor, because build passes the view's own
  // shared pointer to the pager as its delegate.
  guide->build();
  return guide;
}

FirstLaunchPageView::FirstLaunchPageView(const kit::Rect& frame) : kit::View(frame) {}

FirstLaunchPageView::~FirstLaunchPageView() {
  if (lauchTimer1_) lauchTimer1_->invalidate();
}

void FirstLaunchPageView::build() {
  const kit::Size size = guideSize();
  setBackgroundColor(kit::Color::clearColor());

  auto pager = std::make_shared<kit::ScrollView>(kit::Rect(0, 0, size.width, size.height));
  pager->setClipsToBounds(true);
  pager->setShowsHorizontalScrollIndicator(false);
  pager->setShowsVerticalScrollIndicator(false);
  // The content spans kPageCount screen widths, and paging stops the pager on whole pages.
  pager->setContentSize(kit::Size(kPageCount * size.width, 0));
  pager->setPagingEnabled(true);
  pager->setDelegate(
      std::static_pointer_cast<kit::ScrollViewDelegate>(std::static_pointer_cast<FirstLaunchPageView>(sharedView())));
  addSubview(pager);
  backScrollView_ = pager;

  auto dots = std::make_shared<kit::PageControl>(kit::Rect(0, size.height - 40, size.width, 20));
  dots->setNumberOfPages(kPageCount);
  dots->setCurrentPage(0);
  dots->setPageIndicatorTintColor(kit::Color::grayColor());
  dots->setCurrentPageIndicatorTintColor(UIColor_Common::colorFromHexString(QStringLiteral("#989898")));
  addSubview(dots);
  pageCtl_ = dots;
}

// Strict comparisons put each boundary height in the smaller class: 667 gives "i6", 568 gives "i5"
// and 736 gives "i6s".
QString FirstLaunchPageView::screenClass(double screenHeight) {
  if (screenHeight > 667) return QStringLiteral("i6s");
  if (screenHeight > 568) return QStringLiteral("i6");
  if (screenHeight > 480) return QStringLiteral("i5");
  return QStringLiteral("i4");
}

QString FirstLaunchPageView::LaunchImgNameWithPageNum(int pageNum) {
  static const QString names[] = {QStringLiteral("launchOneBg"), QStringLiteral("launchTwoBg"),
                                  QStringLiteral("launchTreeBg")};
  // Numbers below 1 or above 3 are clamped, so 0 gives "launchOneBg". Page 2 on a 568-point screen
  // gives "launchTwoBg_i5".
  const QString& name = names[std::clamp(pageNum, 1, 3) - 1];
  return name + QLatin1Char('_') + screenClass(kit::Screen::main().size().height);
}

void FirstLaunchPageView::LoadLaunchBgImg() {
  addToWindowAnimated(true);
  LoadFirst();
}

void FirstLaunchPageView::LoadFirst() {
  const auto pager = backScrollView();
  // The pager comes from build. Without it no pages are made.
  if (!pager) return;
  const kit::Size size = guideSize();
  const double width = size.width;
  const double height = size.height;
  std::shared_ptr<kit::View>* pages[] = {&launchView1_, &launchView2_, &launchView3_};
  std::shared_ptr<kit::ImageView>* pictures[] = {&imgBg1_, &imgBg2_, &imgBg3_};
  for (int i = 0; i < 3; ++i) {
    // Page i sits at x = i * width, so the pager's offset divided by the width gives the page
    // index.
    auto page = std::make_shared<kit::View>(kit::Rect(i * width, 0, width, height));
    auto picture = std::make_shared<kit::ImageView>(kit::Rect(0, 0, width, height));
    picture->setImage(kit::Image::named(LaunchImgNameWithPageNum(i + 1)));
    page->addSubview(picture);
    pager->addSubview(page);
    *pages[i] = page;
    *pictures[i] = picture;
  }

  // The fourth page at 3 * width. Interaction is enabled here so the two buttons added to it can
  // get touches.
  auto last = std::make_shared<kit::ImageView>(kit::Rect(3 * width, 0, width, height));
  last->setImage(kit::Image::named(QStringLiteral("LaunchlastBg")));
  last->setUserInteractionEnabled(true);
  pager->addSubview(last);

  // The buttons are centred across the page, with the first at 3.7/5 of the height. Example: a
  // height of 667 puts it at about 493.6, and the second button is 50 points lower.
  const double x = (width - kButtonWidth) / 2;
  const double y = height * 3.7 / 5;
  std::weak_ptr<FirstLaunchPageView> weak = std::static_pointer_cast<FirstLaunchPageView>(sharedView());
  zhuCeButton_ = kit::Button::make(kit::Button::Type::Custom);
  zhuCeButton_->setFrame(kit::Rect(x, y, kButtonWidth, kButtonHeight));
  zhuCeButton_->setBackgroundImage(kit::Image::named(QStringLiteral("launchLastBtn2")), kit::Normal);
  zhuCeButton_->setBackgroundImage(kit::Image::named(QStringLiteral("launchLastBtn2_d")), kit::Selected);
  for (unsigned state : {unsigned(kit::Normal), unsigned(kit::Highlighted)}) {
    zhuCeButton_->setTitle(QStringLiteral("注册领流量"), state);
    zhuCeButton_->setTitleColor(kit::Color::whiteColor(), state);
  }
  zhuCeButton_->setFont(kit::Font::systemFont(18));
  zhuCeButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->clickZhuCeBtn();
  });
  last->addSubview(zhuCeButton_);

  scanButton_ = kit::Button::make(kit::Button::Type::Custom);
  scanButton_->setFrame(kit::Rect(x, y + 50, kButtonWidth, kButtonHeight));
  scanButton_->setBackgroundImage(kit::Image::named(QStringLiteral("launchLastBtn1")), kit::Normal);
  scanButton_->setBackgroundImage(kit::Image::named(QStringLiteral("launchLastBtn1")), kit::Selected);
  for (unsigned state : {unsigned(kit::Normal), unsigned(kit::Highlighted)}) {
    scanButton_->setTitle(QStringLiteral("随便逛逛"), state);
    scanButton_->setTitleColor(kit::Color::fromRGBA(19 / 255.0, 183 / 255.0, 246 / 255.0, 1), state);
  }
  scanButton_->setFont(kit::Font::systemFont(18));
  scanButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->clickScanBtn();
  });
  last->addSubview(scanButton_);
}

// Chooses by height first, and then by system version for the two smaller classes. Example: 568
// with system 6 gives "LaunchImage-568h".
QString FirstLaunchPageView::launchImageName(double screenHeight, unsigned systemVersion) {
  if (screenHeight > 667) return QStringLiteral("LaunchImage-800-Portrait-736h");
  if (screenHeight > 568) return QStringLiteral("LaunchImage-800-667h");
  if (screenHeight > 480) {
    return systemVersion >= 7 ? QStringLiteral("LaunchImage-700-568h") : QStringLiteral("LaunchImage-568h");
  }
  return systemVersion >= 7 ? QStringLiteral("LaunchImage-700") : QStringLiteral("LaunchImage");
}

void FirstLaunchPageView::addLaunchImageAsMask() {
  const kit::Image image =
      kit::Image::named(launchImageName(kit::Screen::main().size().height, CommonUtil::SystemVersion()));
  maskView_ = std::make_shared<kit::ImageView>(image);
  const kit::Size size = image.size();
  // Moved up 20 before system 7 to cancel the guide's own 20-point drop, so the image lines up
  // with the screen.
  maskView_->setFrame(kit::Rect(0, beforeSystem7() ? -20 : 0, size.width, size.height));
  auto spinner = std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorView::Style::WhiteLarge);
  const kit::Rect spinnerFrame = spinner->frame();
  spinner->setFrame(kit::Rect((size.width - spinnerFrame.width()) / 2, (size.height - spinnerFrame.height()) / 2,
                              spinnerFrame.width(), spinnerFrame.height()));
  maskView_->addSubview(spinner);
  spinner->startAnimating();
  // The guide stops taking touches while the mask and its spinner cover it.
  setUserInteractionEnabled(false);
  addSubview(maskView_);
}

void FirstLaunchPageView::addTitleTip(int pageIndex) {
  const auto pager = backScrollView();
  if (!pager) return;
  // The loop removes every view with each tag, so repeated calls never stack tips.
  for (long tag : {kFirstTipTag, kSecondTipTag}) {
    while (auto old = pager->viewWithTag(tag)) old->removeFromSuperview();
  }
  const double width = guideSize().width;
  const double n = pageIndex;
  const bool wide = width > 320;
  // Example at width 375 on page 1: a = 84.5 and b = 85.5. The first tip slides in from x 666.5 to
  // 459.5, and after it ends the second slides from 171 to 460.5.
  const double a = wide ? width / 2 - 103 : width / 2 - 87;
  const double b = wide ? width / 2 - 102 : width / 2 - 85;
  const kit::Size firstSize = wide ? kit::Size(207, 41) : kit::Size(175, 35);
  const kit::Size secondSize = wide ? kit::Size(204, 21) : kit::Size(171, 18);
  const QString suffix = wide ? QStringLiteral("_2") : QString();

  // The first tip starts one tip width to the right of its end, and the second starts just left of
  // the page's left edge.
  auto first = std::make_shared<kit::ImageView>(
      kit::Rect(n * width + a + firstSize.width, 30, firstSize.width, firstSize.height));
  first->setImage(kit::Image::named(QStringLiteral("LaunchOneTip%1%2").arg(pageIndex).arg(suffix)));
  first->setTag(kFirstTipTag);
  pager->addSubview(first);
  auto second = std::make_shared<kit::ImageView>(
      kit::Rect(n * width - secondSize.width, 80, secondSize.width, secondSize.height));
  second->setImage(kit::Image::named(QStringLiteral("LaunchTwoTip%1%2").arg(pageIndex).arg(suffix)));
  second->setTag(kSecondTipTag);
  pager->addSubview(second);

  const kit::Rect firstEnd(n * width + a, 30, firstSize.width, firstSize.height);
  const kit::Rect secondEnd(n * width + b, 80, secondSize.width, secondSize.height);
  kit::ViewAnimation::animate(
      kSlideSeconds, [first, firstEnd] { first->setFrame(firstEnd); },
      [second, secondEnd](bool) {
        kit::ViewAnimation::animate(kSlideSeconds, [second, secondEnd] { second->setFrame(secondEnd); });
      });
}

std::shared_ptr<kit::Window> FirstLaunchPageView::getAppWindow() { return CommonUtil::getAppWindow(); }

void FirstLaunchPageView::addToWindowAnimated(bool animated) {
  const double y = beforeSystem7() ? 20 : 0;
  const double width = kit::Screen::main().size().width;
  // Placed one screen width to the right, so the slide below brings it in from that side.
  setFrame(kit::Rect(width, y, width, frame().height()));
  const auto window = getAppWindow();
  if (!window) return;
  // A new showing: a close still fading the one before belongs to that one and ends here.
  ++showing_;
  // Removes a fade left from an earlier close and restores full opacity, so a guide shown again
  // mid-fade is fully visible.
  layer()->removeAnimation(QStringLiteral("opacity"));
  setAlpha(1);
  window->addSubview(sharedView());
  if (animated) {
    auto self = sharedView();
    kit::ViewAnimation::animate(kSlideSeconds,
                                [self, y, width] { self->setFrame(kit::Rect(0, y, width, self->frame().height())); });
  }
  // Brought to the front even when already in the window, so it lies above views added since then.
  window->bringSubviewToFront(this);
}

void FirstLaunchPageView::close() {
  std::weak_ptr<FirstLaunchPageView> weak = std::static_pointer_cast<FirstLaunchPageView>(sharedView());
  // The close belongs to the showing it was asked in: a showing started before the fade ends is
  // neither faded nor emptied nor removed by it.
  const unsigned long showing = showing_;
  // Deferred to the main queue, so a caller that posts a notification right after close runs
  // before the fade starts.
  kit::mainQueue().async([weak, showing] {
    auto self = weak.lock();
    if (!self || self->showing_ != showing) return;
    // Weak: the fade lives on the guide's own layer, so holding the guide there would keep a
    // guide taken away meanwhile until the fade's end, and for ever when that end never runs.
    kit::ViewAnimation::animate(
        kFadeSeconds, [&] { self->setAlpha(0); },
        [weak, showing](bool) {
          const auto self = weak.lock();
          if (!self || self->showing_ != showing) return;
          for (auto* page : {&self->launchView1_, &self->launchView2_, &self->launchView3_}) {
            // The three picture pages are taken out of the pager, so the next showing needs
            // LoadFirst to build them again.
            if (*page) (*page)->removeFromSuperview();
          }
          self->removeFromWindow();
          // Full opacity again, so the guide is visible when it is shown next.
          self->setAlpha(1);
        });
  });
}

void FirstLaunchPageView::removeFromWindow() {
  if (lauchTimer1_) {
    // The timer is stopped and dropped together with the guide, so timerFired does not run for a
    // guide that is off the window.
    lauchTimer1_->invalidate();
    lauchTimer1_.reset();
  }
  removeFromSuperview();
}

void FirstLaunchPageView::setPageControlHidden(bool hidden) {
  if (auto dots = pageCtl()) dots->setHidden(hidden);
}

void FirstLaunchPageView::scrollViewDidEndDecelerating(kit::ScrollView& scrollView) {
  const double width = scrollView.frame().width();
  // A pager with no width would divide by zero.
  if (width <= 0) return;
  // Rounded to the nearest page. Example: width 375 and offset 750 give page 2.
  const long page = std::lround(scrollView.contentOffset().x / width);
  if (page == kPageCount) {
    close();
    return;
  }
  // The dots are hidden on the page before index kPageCount and shown on every other page.
  setPageControlHidden(page == kPageCount - 1);
  if (auto dots = pageCtl()) dots->setCurrentPage(page);
}

void FirstLaunchPageView::clickZhuCeBtn() {
  // The notification is posted at once, while the fade runs later from the main queue.
  close();
  kit::NotificationCenter::defaultCenter().post(kJumpNotification);
}

void FirstLaunchPageView::clickScanBtn() {
  close();
  kit::NotificationCenter::defaultCenter().post(kLookAroundNotification);
}

void FirstLaunchPageView::TapLaunchBtn(kit::Control&) { close(); }

void FirstLaunchPageView::setSunAndCloud(std::shared_ptr<kit::ImageView> sun, std::shared_ptr<kit::ImageView> cloud) {
  imgSun_ = std::move(sun);
  imgYun_ = std::move(cloud);
}

void FirstLaunchPageView::startAnimationSun() {
  // Without a sun there is nothing to turn (and no reason to keep a clock ticking).
  if (!imgSun_) return;
  std::weak_ptr<FirstLaunchPageView> weak = std::static_pointer_cast<FirstLaunchPageView>(sharedView());
  auto sun = imgSun_;
  // The angle is absolute and counted in degrees, so each step turns to a fixed position. Example:
  // 30 degrees gives -π/6.
  const double radians = angleSun_ * -M_PI / 180;
  // Only the newest step goes on: a step replaced by a newer one (the loop started again) ends its
  // loop, or the two loops would replace each other's steps without end.
  const unsigned long step = ++sunStep_;
  kit::ViewAnimation::animate(
      kSunStepSeconds, 0, kit::AnimationOptionCurveLinear,
      [sun, radians] { sun->setTransform(kit::AffineTransform::makeRotation(radians)); },
      [weak, step](bool) {
        auto self = weak.lock();
        if (self && self->sunStep_ == step) self->endAnimationYun();
      });
}

void FirstLaunchPageView::endAnimationYun() {
  // Each 0.15-second step adds 6 degrees, so one full turn takes 60 steps, which is 9 seconds.
  angleSun_ += kSunStepDegrees;
  startAnimationSun();
}

void FirstLaunchPageView::startYunMove() {
  if (!imgYun_) return;
  std::weak_ptr<FirstLaunchPageView> weak = std::static_pointer_cast<FirstLaunchPageView>(sharedView());
  auto cloud = imgYun_;
  // Each leg starts from the cloud's current frame, so the right and left legs of 20 points cancel
  // out over one round.
  const kit::Rect from = cloud->frame();
  const unsigned long step = ++cloudStep_;  // only the newest step goes on, as for the sun
  kit::ViewAnimation::animate(
      kDriftSeconds, [cloud, from] { cloud->setFrame(from.offsetBy(kDriftPoints, 0)); },
      [weak, step](bool) {
        auto self = weak.lock();
        if (self && self->cloudStep_ == step) self->endYunMove();
      });
}

void FirstLaunchPageView::endYunMove() {
  if (!imgYun_) return;
  std::weak_ptr<FirstLaunchPageView> weak = std::static_pointer_cast<FirstLaunchPageView>(sharedView());
  auto cloud = imgYun_;
  const kit::Rect from = cloud->frame();
  // Both legs bump cloudStep_, so calling either one starts a new chain and ends the old one.
  const unsigned long step = ++cloudStep_;
  kit::ViewAnimation::animate(
      kDriftSeconds, [cloud, from] { cloud->setFrame(from.offsetBy(-kDriftPoints, 0)); },
      [weak, step](bool) {
        auto self = weak.lock();
        if (self && self->cloudStep_ == step) self->startYunMove();
      });
}

void FirstLaunchPageView::timerFired(kit::Timer&) {
  if (!imgBg1_) return;
  auto picture = imgBg1_;
  // The picture moves 20 points right, then back to its starting frame, taking 2.5 seconds each
  // way.
  const kit::Rect from = picture->frame();
  // The picture weakly: the drift lives on the picture's own layer.
  kit::ViewAnimation::animate(
      kDriftSeconds, [&] { picture->setFrame(from.offsetBy(kDriftPoints, 0)); },
      [weak = std::weak_ptr<kit::View>(picture), from](bool) {
        if (const auto picture = weak.lock()) {
          kit::ViewAnimation::animate(kDriftSeconds, [&] { picture->setFrame(from); });
        }
      });
}
