// The home screen's advertising: the activity ticker and the pop-up advertisement.
#include <cmath>

#include "Categories/UIColor_Common.h"
#include "base/ImageSizeProbe.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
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

// Fetches the picture at the address on a worker; `fetched` gets its bytes (none when nothing
// came) on that worker once the load is over.
void fetchImage(const QString& address, std::function<void(const QByteArray& data)> fetched) {
  const QUrl url = ImageSizeProbe::fetchableUrl(address);
  kit::globalQueue().async([url, fetched = std::move(fetched)] {
    QByteArray data;
    if (url.isValid()) data = ImageSizeProbe::sendSynchronousRequest(ImageSizeProbe::Request(url));
    fetched(data);
  });
}

// The text a push shows: "aps" → "alert" as text, or the body (else the title) of an alert
// given as a dictionary; empty for anything else.
QString alertText(const QVariantMap& payload) {
  const QVariant alert = payload.value(QStringLiteral("aps")).toMap().value(QStringLiteral("alert"));
  if (alert.typeId() == QMetaType::QString) return alert.toString();
  if (alert.typeId() == QMetaType::QVariantMap) {
    const QVariantMap parts = alert.toMap();
    const QString body = parts.value(QStringLiteral("body")).toString();
    return body.isEmpty() ? parts.value(QStringLiteral("title")).toString() : body;
  }
  return QString();
}

}  // namespace

std::shared_ptr<kit::View> Home_ViewController::overlayHost() {
  std::shared_ptr<kit::View> host = view()->window();
  if (!host) host = Tip::applicationWindow();
  if (!host) host = view();
  return host;
}

// ---- Ticker ----

void Home_ViewController::creatScrollerViewWithArray(const std::vector<adInfoListModel>& entries) {
  if (timer_) {
    timer_->invalidate();
    timer_.reset();
  }
  if (!actScrollView_) return;
  const std::vector<std::shared_ptr<kit::View>> old = actScrollView_->subviews();
  for (const auto& view : old) view->removeFromSuperview();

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

void Home_ViewController::popAdWithUrlStr(const QString& urlStr) {
  std::weak_ptr<Home_ViewController> weak = sharedHome();
  // The probe reads over the network; the main thread goes on meanwhile.
  getImageSizeWithURLAsync(urlStr, [weak, urlStr](kit::Size size) {
    auto self = weak.lock();
    if (!self) return;
    if (!(size.width > 0) || !(size.height > 0)) {
      // No proportions without a size: no pop-up, and the overlay must not stay up.
      kit::log(QStringLiteral("pop-up image has no size: %@"), urlStr);
      Tip::tipHideOnView(self->view());
      return;
    }
    const double width = screenWidth() - 80;
    self->contentView_ = std::make_shared<kit::View>(kit::Rect(0, 0, width, size.height / size.width * width));
    self->contentView_->setBackgroundColor(kit::Color::clearColor());
    auto imageView = std::make_shared<kit::ImageView>(self->contentView_->bounds());
    self->contentView_->addSubview(imageView);
    self->popBtn_ = std::make_shared<kit::Button>(self->contentView_->bounds());
    self->popBtn_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
      if (auto home = weak.lock()) home->closeAndBack();
    });
    self->contentView_->addSubview(self->popBtn_);
    // The picture goes into its view (if that is still there), whether one came or not the
    // home screen then shows the pop-up.
    std::weak_ptr<kit::ImageView> weakImage = imageView;
    fetchImage(urlStr, MainThread::bind(weak, [weakImage](Home_ViewController& home, const QByteArray& data) {
                 const kit::Image image = kit::Image::fromData(data, kit::Screen::main().scale());
                 if (auto view = weakImage.lock(); view && !image.isNull()) view->setImage(image);
                 home.popAdImageLoaded();
               }));
  });
}

void Home_ViewController::popAdImageLoaded() {
  Tip::tipHideOnView(view());
  if (!contentView_) return;
  popup_ = HomePopupContainer::shared();
  popup_->setShade(HomePopupContainer::Shade::Plain);
  popup_->setCloseButtonPosition(HomePopupContainer::CloseButtonPosition::TopRight);
  popup_->showWithContentView(contentView_, overlayHost(), true, popBtn_);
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
  const QString text = alertText(notification.userInfo);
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
