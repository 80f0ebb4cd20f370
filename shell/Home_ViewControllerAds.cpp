// The home screen's advertising: the activity ticker and the pop-up advertisement.
#include <atomic>
#include <chrono>
#include <cmath>

#include "Categories/UIColor_Common.h"
#include "base/TopScreen.h"
#include "core/profile/UserProfile.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RequestTimeLimit.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Screen.h"
#include "platform/services/RemoteNotifications.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "shell/HomePopupContainer.h"
#include "shell/HomePushBanner.h"
#include "shell/Home_ViewController.h"
#include "shell/Message_ViewController.h"
#include "ui/Tip.h"

namespace {

double screenWidth() { return kit::Screen::main().size().width; }

}  // namespace

std::shared_ptr<kit::View> Home_ViewController::overlayHost() {
  std::shared_ptr<kit::View> host = view()->window();
  if (!host) host = Tip::applicationWindow();
  if (!host) host = view();
  return host;
}

// ---- Ticker ----

void Home_ViewController::emptyTicker() {
  if (timer_) {
    timer_->invalidate();
    timer_.reset();
  }
  if (!actScrollView_) return;
  const std::vector<std::shared_ptr<kit::View>> old = actScrollView_->subviews();
  for (const auto& view : old) view->removeFromSuperview();
  actScrollView_->setContentSize(kit::Size(screenWidth() - 121, 0));
  actScrollView_->setContentOffset(kit::Point(0, 0), false);
  actScrollView_->setUserInteractionEnabled(false);
}

void Home_ViewController::creatScrollerViewWithArray(const std::vector<adInfoListModel>& entries) {
  emptyTicker();
  if (!actScrollView_) return;

  const double width = screenWidth() - 121;
  actScrollView_->setContentSize(kit::Size(width, kTickerLineHeight * double(entries.size())));
  actScrollView_->setContentOffset(kit::Point(0, 0), false);
  actScrollView_->setUserInteractionEnabled(true);

  std::weak_ptr<Home_ViewController> weak = sharedHome();
  for (size_t i = 0; i < entries.size(); ++i) {
    auto lineView = std::make_shared<kit::View>(kit::Rect(0, kTickerLineHeight * double(i), width, kTickerLineHeight));
    auto title = std::make_shared<kit::Label>(kit::Rect(10, 11, screenWidth() - 131, 20));
    title->setText(entries[i].title);
    title->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#464646")));
    title->setFont(kit::Font::systemFont(13));
    lineView->addSubview(title);
    auto button = std::make_shared<kit::Button>(kit::Rect(0, 0, width, kTickerLineHeight));
    button->setTag(kTickerTagBase + long(i));
    button->addTarget(kit::TouchUpInside, [weak](kit::Control& sender) {
      if (auto self = weak.lock()) self->ScrolBtnClick(sender);
    });
    lineView->addSubview(button);
    actScrollView_->addSubview(lineView);
  }
  addTimer();
}

void Home_ViewController::ScrolBtnClick(kit::Control& sender) {
  const long index = sender.tag() - kTickerTagBase;
  if (index < 0 || size_t(index) >= actArr_.size()) return;
  const adInfoListModel& entry = actArr_[size_t(index)];
  JumpToPageByAdInfoWithId(entry.id, entry.title, entry.openType, entry.clientRedirect, entry.image, entry.url,
                           entry.objId);
}

void Home_ViewController::addTimer() {
  std::weak_ptr<Home_ViewController> weak = sharedHome();
  timer_ = kit::Timer::make(kTickerSeconds, true, [weak](kit::Timer&) {
    if (auto self = weak.lock()) self->timerGo();
  });
  // Common mode: the ticker moves on while the user drags the page.
  kit::RunLoop::main().addTimer(timer_, kit::RunLoopMode::Common);
}

void Home_ViewController::timerGo() {
  // Without entries there is nothing to show, so the ticker stays where it is.
  if (!actScrollView_ || actArr_.empty()) return;
  const kit::Point offset = actScrollView_->contentOffset();
  const double y = offset.y;
  const double r = std::ceil(y);
  const double rest = std::fmod(r, kTickerLineHeight);
  if (rest != 0) {
    // Between two lines (a drag or an animation): on to the next line boundary.
    actScrollView_->setContentOffset(kit::Point(offset.x, r + kTickerLineHeight - rest), true);
  } else if (y / kTickerLineHeight == double(actArr_.size() - 1)) {
    actScrollView_->setContentOffset(kit::Point(0, 0), false);
  } else {
    actScrollView_->setContentOffset(kit::Point(offset.x, y + kTickerLineHeight), true);
  }
}

// ---- Pop-up advertisement ----

// One showing of the pop-up on its way: its size, then its picture, then the wait for the home
// screen to be uncovered.
struct Home_ViewController::PopAdLoading {
  // Set when the showing is dropped: the size probe's requests stop at it.
  std::shared_ptr<std::atomic<bool>> abandoned = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<kit::ImageLoader::Task> picture;
  // Built once the size is known.
  std::shared_ptr<kit::View> content;
  std::shared_ptr<kit::Button> button;
  // The picture's load has ended: the pop-up only waits to be shown.
  bool ready = false;
};

void Home_ViewController::popAdWithUrlStr(const QString& urlStr) {
  dropPopAd();
  auto loading = std::make_shared<PopAdLoading>();
  popAdLoading_ = loading;
  std::weak_ptr<Home_ViewController> weak = sharedHome();
  std::weak_ptr<PopAdLoading> weakLoading = loading;
  // The size and the picture together get the time of one request: by the time a slow server has
  // given both, the user has long moved on.
  const double limit = std::chrono::duration<double>(kit::transport::requestTimeLimit()).count();
  kit::after(limit, [weak, weakLoading, limit] {
    const auto self = weak.lock();
    const auto loading = weakLoading.lock();
    if (!self || !loading || self->popAdLoading_ != loading || loading->ready) return;
    kit::log(QStringLiteral("pop-up advertisement not loaded within %1 s; dropped").arg(limit));
    self->dropPopAd();
  });
  const auto abandoned = loading->abandoned;
  // The probe reads over the network; the main thread goes on meanwhile.
  getImageSizeWithURLAsync(
      urlStr,
      [weak, weakLoading, urlStr](kit::Size size) {
        const auto self = weak.lock();
        const auto loading = weakLoading.lock();
        if (!self || !loading || self->popAdLoading_ != loading) return;
        if (!(size.width > 0) || !(size.height > 0)) {
          // No proportions without a size: no pop-up.
          kit::log(QStringLiteral("pop-up image has no size: %@"), urlStr);
          self->dropPopAd();
          return;
        }
        const double width = screenWidth() - 80;
        loading->content = std::make_shared<kit::View>(kit::Rect(0, 0, width, size.height / size.width * width));
        loading->content->setBackgroundColor(kit::Color::clearColor());
        auto imageView = std::make_shared<kit::ImageView>(loading->content->bounds());
        loading->content->addSubview(imageView);
        loading->button = std::make_shared<kit::Button>(loading->content->bounds());
        loading->button->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
          if (auto home = weak.lock()) home->closeAndBack();
        });
        loading->content->addSubview(loading->button);
        // Through the image loader: decoded on a worker within the picture budget, and kept in its
        // cache. The pop-up follows when the load has ended, whether a picture came or not.
        std::weak_ptr<kit::ImageView> weakImage = imageView;
        loading->picture = kit::ImageLoader::shared().loadImage(
            urlStr, [weak, weakLoading, weakImage](const kit::ImageLoader::Result& result) {
              const auto home = weak.lock();
              const auto current = weakLoading.lock();
              if (!home || !current || home->popAdLoading_ != current) return;
              if (result.error)
                kit::log(QStringLiteral("pop-up picture not loaded: %1").arg(result.error->description));
              if (auto view = weakImage.lock(); view && !result.image.isNull()) view->setImage(result.image);
              current->ready = true;
              current->picture.reset();
              home->popAdImageLoaded();
            });
      },
      [abandoned] { return abandoned->load(); });
}

void Home_ViewController::popAdImageLoaded() {
  if (!popAdMayShow()) {
    // It must not cover the screen the user opened meanwhile; it shows when home is back.
    kit::log(QStringLiteral("pop-up advertisement waits for the home screen to be on top"));
    return;
  }
  showPopAdIfUncovered();
}

bool Home_ViewController::popAdMayShow() const {
  if (!isVisible() || !isScreenInFront(*this)) return false;
  const auto drawer = drawerController();
  return !drawer || drawer->shownSide() == kit::DrawerSide::None;
}

void Home_ViewController::showPopAdIfUncovered() {
  if (!popAdLoading_ || !popAdLoading_->ready || !popAdMayShow()) return;
  const std::shared_ptr<PopAdLoading> loading = std::move(popAdLoading_);
  popAdLoading_.reset();
  contentView_ = loading->content;
  popBtn_ = loading->button;
  popup_ = HomePopupContainer::shared();
  popup_->setShade(HomePopupContainer::Shade::Plain);
  popup_->setCloseButtonPosition(HomePopupContainer::CloseButtonPosition::TopRight);
  popup_->showWithContentView(contentView_, overlayHost(), true, popBtn_);
}

void Home_ViewController::dropPopAd() {
  const std::shared_ptr<PopAdLoading> loading = std::move(popAdLoading_);
  popAdLoading_.reset();
  if (!loading) return;
  loading->abandoned->store(true);
  if (loading->picture) loading->picture->cancel();
}

void Home_ViewController::closeAndBack() {
  std::weak_ptr<Home_ViewController> weak = sharedHome();
  auto container = popup_ ? popup_ : HomePopupContainer::shared();
  container->hideAnimated(true, [weak] {
    auto self = weak.lock();
    if (!self || !self->popAdMod_) return;
    const adInfoListModel entry = *self->popAdMod_;
    self->JumpToPageByAdInfoWithId(entry.id, entry.title, entry.openType, entry.clientRedirect, entry.image, entry.url,
                                   entry.objId);
  });
}

// ---- Push banner ----

void Home_ViewController::receiveNotifi(const kit::Notification& notification) {
  // A push's badge is the count of messages waiting unread: the "消息" dot comes with it, not with
  // home's next appearance.
  if (const auto unread = kit::RemoteNotifications::badgeNumber(notification.userInfo)) {
    UserProfile::sharedInstance().setMsgCount_dan(*unread);
    showMsgRedPoint();
  }
  const QString text = kit::RemoteNotifications::alertText(notification.userInfo);
  if (text.isEmpty()) {
    // Nothing to show; the payload is left alone.
    kit::log(QStringLiteral("push without alert text: %@"), QVariant(notification.userInfo));
    return;
  }
  HomePushBanner::showWithText(text, overlayHost());
  std::weak_ptr<Home_ViewController> weak = sharedHome();
  HomePushBanner::setTapHandler([weak](HomePushBanner& banner) {
    HomePushBanner::dismiss(std::static_pointer_cast<HomePushBanner>(banner.sharedView()));
    if (auto self = weak.lock()) self->pushBannerTapped();
  });
}

void Home_ViewController::pushBannerTapped() {
  const auto navigation = navigationController();
  const auto top = navigation ? navigation->topViewController() : nullptr;
  // The message centre on top (or a screen made from it) reloads instead of opening another one.
  if (dynamic_cast<const Message_ViewController*>(top.get())) {
    kit::NotificationCenter::defaultCenter().post(kRefreshMsgNotification);
    return;
  }
  pushRoute(Routing::Route::Messages);
}
