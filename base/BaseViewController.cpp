/*
 * Gives screens a common base: a back button and a styled navigation bar on load, a spinner slot
 * on the bar's right, routing from page ids and advertisement data onto the screen's navigation
 * controller, a share entry, remote image size probes, and a disclaimer banner near the bottom.
 * The banner's view and its repeating timer live in appleStatementView_ and timer.
 * showAppleStatement replaces both, timerCloseBtn counts TimeCount down, and removeAppleStatament
 * slides the banner off and forgets it. Closures on controls reach the screen weakly through
 * sharedBase, while the timer and the share callback hold it strongly.
 */
#include "base/BaseViewController.h"

#include "Categories/UIColor_Common.h"
#include "base/Routing.h"
#include "core/util/CommonHelper.h"
#include "core/util/MainThread.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewAnimation.h"
#include "ui/Tip.h"

namespace {

// Height of the banner in points, used both for its frame and for its close button.
constexpr double kBannerHeight = 30;
// Starting value of TimeCount; timerCloseBtn closes the banner on the tick that finds it below 1.
constexpr qint64 kBannerTicks = 5;
const QString kBannerText = QStringLiteral("所有活动与苹果公司无关");

// Converts the probe's own size type into the toolkit's, so the probe methods below can return
// kit::Size.
kit::Size toKitSize(const ImageSizeProbe::Size& size) { return {size.width, size.height}; }

// The platform's description of a parse failure, as the log line shows it.
QString describeError(const kit::Error& error) {
  return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"")
      .arg(kit::text::describe(error.domain), QString::number(error.code), error.description);
}

}  // namespace

BaseViewController::BaseViewController() = default;

BaseViewController::~BaseViewController() {
  // Stops a banner timer still scheduled on the main run loop, so it fires no more.
  if (timer) timer->invalidate();
}

std::shared_ptr<BaseViewController> BaseViewController::sharedBase() {
  // Turns this screen's shared pointer into its BaseViewController type, for the weak and strong
  // captures that the methods below make.
  return std::dynamic_pointer_cast<BaseViewController>(sharedController());
}

// --- Navigation bar ---

void BaseViewController::initBaseNav() {
  // Subclasses that override showsBackButton to return false keep the bar's default left item.
  if (!showsBackButton()) return;
  auto button = kit::Button::make(kit::Button::Type::Custom);
  button->setImage(kit::Image::named(QStringLiteral("back")), kit::Normal);
  button->sizeToFit();
  // The button lives in this screen's navigation item, so a strong capture would make the screen
  // hold itself; the weak one lets it go.
  std::weak_ptr<BaseViewController> weakSelf = sharedBase();
  button->addTarget(kit::TouchUpInside, [weakSelf](kit::Control&) {
    if (auto self = weakSelf.lock()) self->back();
  });
  navigationItem()->setLeftBarButtonItem(kit::BarButtonItem::withCustomView(button));
}

void BaseViewController::back() {
  if (auto navigation = navigationController()) navigation->popViewController(true);
}

void BaseViewController::showNavLoadingOnRight() {
  auto spinner = std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorView::Style::Gray);
  spinner->startAnimating();
  navigationItem()->setRightBarButtonItem(kit::BarButtonItem::withCustomView(spinner));
}

// Clearing the right item removes the spinner that showNavLoadingOnRight put there, and any other
// right item with it.
void BaseViewController::hideNavLoadingOnRight() { navigationItem()->setRightBarButtonItem(nullptr); }

// --- Lifecycle ---

void BaseViewController::viewDidLoad() {
  kit::ViewController::viewDidLoad();
  // The back button comes before the bar styling; on a screen without a navigation controller only
  // the background colour takes effect.
  initBaseNav();
  styleNavigationBar();
  view()->setBackgroundColor(UIColor_Common::colorFromHexString(QStringLiteral("#FBFBFB")));
}

void BaseViewController::styleNavigationBar() {
  auto navigation = navigationController();
  if (!navigation) return;
  // The bar belongs to the navigation controller, so this styling applies to every screen it
  // shows, not just this one.
  const std::shared_ptr<kit::NavigationBar>& bar = navigation->navigationBar();
  kit::TextAttributes title;
  title.font = kit::Font::boldSystemFont(17);
  title.foregroundColor = kit::Color::whiteColor();
  bar->setTitleTextAttributes(title);
  // The channels 19, 183 and 246 out of 255 make the opaque blue tint, with titles in white bold
  // 17-point type.
  bar->setBarTintColor(kit::Color::fromRGBA(19 / 255.0, 183 / 255.0, 246 / 255.0, 1));
  bar->setTranslucent(false);
}

void BaseViewController::viewWillAppear(bool animated) { kit::ViewController::viewWillAppear(animated); }
void BaseViewController::viewDidAppear(bool animated) { kit::ViewController::viewDidAppear(animated); }
void BaseViewController::viewWillDisappear(bool animated) { kit::ViewController::viewWillDisappear(animated); }
void BaseViewController::didReceiveMemoryWarning() { kit::ViewController::didReceiveMemoryWarning(); }

// --- Hooks ---

void BaseViewController::assureLoginSuccessed(std::function<void()> block) {}
void BaseViewController::loginTaped(const QVariant& sender) {}
void BaseViewController::onShareSuccess() {}
void BaseViewController::loginChangedRefresh() {}
bool BaseViewController::needCustomNavBar() { return false; }
bool BaseViewController::showsBackButton() const { return true; }

// --- Share entry ---

void BaseViewController::shareWithSourceId(std::int32_t sourceId, std::int32_t objId, const QString& objName,
                                           const QString& title, const QString& imageUrl, const QString& content,
                                           const QString& url) {
  std::shared_ptr<BaseViewController> self = sharedBase();
  Routing::ShareRequest request{sourceId, objId, objName, title, imageUrl, content, url};
  // The success callback keeps the screen until the share has ended.
  Routing::sharedInstance().share(self, request, [self] {
    if (self) self->onShareSuccess();
  });
}

// --- Routing ---

void BaseViewController::goPageId(const QVariant& pageId, const QString& paramStr) {
  std::optional<QVariantMap> parameters;
  // With an empty parameter string, a parse failure or a non-object, parameters stays empty and
  // the page opens with its defaults.
  if (!CommonHelper::stringIsEmpty(paramStr)) {
    kit::Error error;
    const QVariant parsed = kit::json::parse(paramStr.toUtf8(), &error);
    if (!parsed.isValid()) {
      kit::log(QStringLiteral("json解析失败：%@"), describeError(error));
    } else if (parsed.typeId() != QMetaType::QVariantMap) {
      // A list or a bare value has no named parameters; the page still opens with its defaults.
      kit::log(QStringLiteral("page %1: parameters are not a JSON object, ignored").arg(Routing::integerValue(pageId)));
    } else {
      parameters = parsed.toMap();
    }
  }
  // The page target comes from the integer value of pageId; an id that Routing does not know
  // yields no target, and nothing is pushed.
  const auto target = Routing::pageTarget(Routing::integerValue(pageId), parameters);
  if (target) pushRouted(Routing::sharedInstance().makeScreen(*target));
}

void BaseViewController::JumpToPageByAdInfoWithId(qint64 adId, const QString& title, qint64 openType,
                                                  qint64 clientRedirect, const QString& image, const QString& url,
                                                  qint64 objId) {
  // Routing decides from openType, clientRedirect, url and objId whether the ad opens the browser,
  // a screen or nothing.
  const Routing::AdAction action = Routing::adAction(openType, clientRedirect, url, objId);
  switch (action.kind) {
    case Routing::AdAction::Kind::ExternalBrowser: openOutside(action.url); break;
    case Routing::AdAction::Kind::Screen: pushRouted(Routing::sharedInstance().makeScreen(*action.target)); break;
    case Routing::AdAction::Kind::Nothing: break;
  }
}

bool BaseViewController::openOutside(const QString& url, const QString& failureText) {
  // An error tip with failureText shows on this screen only when the system does not take the URL;
  // the return value tells the caller which happened.
  if (Routing::sharedInstance().openExternalURL(url)) return true;
  Tip::tipError(failureText, view());
  return false;
}

void BaseViewController::pushRouted(const std::shared_ptr<kit::ViewController>& screen) {
  // A route that built no screen is ignored; a screen without a navigation controller only logs.
  if (!screen) return;
  if (auto navigation = navigationController()) {
    navigation->pushViewController(screen, true);
  } else {
    kit::log(QStringLiteral("route: no navigation controller to push on"));
  }
}

// --- Remote image size probe ---

kit::Size BaseViewController::getImageSizeWithURL(const QVariant& url) {
  return toKitSize(ImageSizeProbe::getImageSizeWithURL(url));
}

kit::Size BaseViewController::getPNGImageSizeWithRequest(ImageSizeProbe::Request& request) {
  return toKitSize(ImageSizeProbe::getPNGImageSizeWithRequest(request));
}

kit::Size BaseViewController::getGIFImageSizeWithRequest(ImageSizeProbe::Request& request) {
  return toKitSize(ImageSizeProbe::getGIFImageSizeWithRequest(request));
}

kit::Size BaseViewController::getJPGImageSizeWithRequest(ImageSizeProbe::Request& request) {
  return toKitSize(ImageSizeProbe::getJPGImageSizeWithRequest(request));
}

void BaseViewController::getImageSizeWithURLAsync(const QVariant& url, std::function<void(kit::Size)> completion,
                                                  std::function<bool()> cancelled) {
  // done is what the worker calls; the size reaches completion only when completion is set.
  const auto done =
      MainThread::bind(sharedBase(), [completion = std::move(completion)](BaseViewController&, kit::Size size) {
        if (completion) completion(size);
      });
  // The probe reads from the network, so it runs on a worker; cancelled is handed to the probe so
  // it can stop early.
  kit::globalQueue().async([url, done, cancelled = std::move(cancelled)] {
    done(toKitSize(ImageSizeProbe::getImageSizeWithURL(url, cancelled)));
  });
}

// --- Disclaimer banner ---

void BaseViewController::showAppleStatement() {
  // One banner and one timer per screen: a second request starts over.
  if (timer) {
    timer->invalidate();
    timer.reset();
  }
  if (appleStatementView_) {
    appleStatementView_->removeFromSuperview();
    appleStatementView_.reset();
  }

  const kit::Size screen = kit::Screen::main().size();
  // The banner sits 64 points plus its own height above the bottom: on a 375×667 screen it spans y
  // 573 to 603 across the full width.
  auto banner =
      std::make_shared<kit::View>(kit::Rect(0, screen.height - 64 - kBannerHeight, screen.width, kBannerHeight));
  banner->setBackgroundColor(kit::Color::fromWhite(0, 0.4));

  auto label = std::make_shared<kit::Label>(banner->bounds());
  label->setBackgroundColor(kit::Color::clearColor());
  label->setTextColor(kit::Color::whiteColor());
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setFont(kit::Font::systemFont(14));
  label->setText(kBannerText);
  banner->addSubview(label);

  auto close = kit::Button::make(kit::Button::Type::Custom);
  // On a 375-point-wide screen the close button covers x 305 to 355, the full banner height.
  close->setFrame(kit::Rect(screen.width - 70, 0, 50, kBannerHeight));
  close->setImage(kit::Image::named(QStringLiteral("tipCloseBtn")), kit::Normal);
  std::weak_ptr<BaseViewController> weakSelf = sharedBase();
  close->addTarget(kit::TouchUpInside, [weakSelf](kit::Control&) {
    if (auto self = weakSelf.lock()) self->removeAppleStatament();
  });
  banner->addSubview(close);

  view()->addSubview(banner);
  appleStatementView_ = banner;
  // Setting the count here means a banner shown again starts its countdown from kBannerTicks.
  TimeCount = kBannerTicks;
  // The timer holds the screen until its sixth tick, and fires while the user scrolls.
  std::shared_ptr<BaseViewController> self = sharedBase();
  timer = kit::Timer::make(1.0, true, [self](kit::Timer& fired) {
    if (self) self->timerCloseBtn(fired);
  });
  // The common modes let the timer keep firing while the user scrolls.
  kit::RunLoop::main().addTimer(timer, kit::RunLoopMode::Common);
}

void BaseViewController::timerCloseBtn(kit::Timer& fired) {
  // TimeCount is read, then lowered: ticks that read 5, 4, 3, 2 and 1 leave the banner in place,
  // and the sixth reads 0, so the banner slides away and the timer stops.
  const qint64 before = TimeCount--;
  if (before < 1) {
    removeAppleStatament();
    fired.invalidate();
    // The comparison clears the member only when the timer that fired is still the current one,
    // not an earlier timer passed in.
    if (timer.get() == &fired) timer.reset();
  }
}

void BaseViewController::removeAppleStatament() {
  std::shared_ptr<kit::View> banner = appleStatementView_;
  // Without a banner there is nothing to slide away, so a second close does nothing.
  if (!banner) return;
  const kit::Size screen = kit::Screen::main().size();
  std::weak_ptr<BaseViewController> weakSelf = sharedBase();
  // The banner weakly: the slide lives on the banner's own layer, so holding the banner there
  // would keep it after its screen has gone until the slide's end, and for ever when that end
  // never runs (pending work dropped).
  kit::ViewAnimation::animate(
      0.5, [&] { banner->setFrame(kit::Rect(0, screen.height, screen.width, kBannerHeight)); },
      [weakBanner = std::weak_ptr<kit::View>(banner), weakSelf](bool) {
        const auto banner = weakBanner.lock();
        // A banner already freed during the slide needs no removal.
        if (!banner) return;
        banner->removeFromSuperview();
        auto self = weakSelf.lock();
        // A banner shown again meanwhile is a new one and stays.
        if (self && self->appleStatementView_ == banner) self->appleStatementView_.reset();
      });
}
