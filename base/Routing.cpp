/*
 * Implements the routing tables as pure functions over page ids and advertisement codes, along
 * with the process-wide registry of screen factories and service callbacks. Every registry read
 * copies the callback out under the one mutex and calls it after the lock is released, so a
 * callback may itself register or route without deadlocking. A request with nothing registered is
 * logged and reported as null or false. External addresses are checked as absolute URLs before any
 * opener sees them, and the desktop fallback accepts only web schemes.
 */
#include "base/Routing.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/host/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace {

// A missing key reads as an invalid QVariant, and the shared integer helper decides its value.
qint64 parameterInteger(const QVariantMap& parameters, const QString& key) {
  return kit::text::integerValue(parameters.value(key));
}

// The system browser, as the platform opens an address outside the app. A headless run (tests,
// tours) has no browser to hand it to.
bool openWithDesktop(const QUrl& url) {
  // Addresses come from server data: the desktop opens web pages only, never local files or
  // programs registered for other schemes.
  const QString scheme = url.scheme().toLower();
  // The scheme is lower-cased first, so "HTTPS" passes; any other scheme is refused and logged
  // without reaching the platform.
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
    kit::log(QStringLiteral("open outside the app: not a web address, refused: %1").arg(url.toString()));
    return false;
  }
  return kit::Application::openURL(url);
}

}  // namespace

Routing& Routing::sharedInstance() {
  static Routing* routing = new Routing;  // lives as long as the process, like every screen that uses it
  return *routing;
}

// --- Tables ---

qint64 Routing::integerValue(const QVariant& value) { return kit::text::integerValue(value); }

std::optional<Routing::Target> Routing::pageTarget(qint64 pageId, const std::optional<QVariantMap>& parameters) {
  // Every field starts unset, so each route below fills only its own parameters and the rest keep
  // the screen's defaults.
  Params params;
  switch (pageId) {
    case 1001: return Target{Route::TopUpEntry, params};
    case 1002:
      // Without parameters, the package detail target carries no ids at all rather than zeros.
      if (parameters) {
        params.addFlowId = parameterInteger(*parameters, QStringLiteral("addFlowId"));
        params.relationId = parameterInteger(*parameters, QStringLiteral("relationId"));
      }
      return Target{Route::PackageDetail, params};
    case 2001: return Target{Route::DailySignIn, params};
    case 3001: return Target{Route::PlayHome, params};
    case 3002:
    case 3003:
      // Unlike 1002, a missing parameter map still sets doType, to 0; a map with "doType" given as
      // the text "2" yields 2.
      params.doType = parameters ? parameterInteger(*parameters, QStringLiteral("doType")) : 0;
      return Target{Route::PlayList, params};
    case 4001: return Target{Route::Profile, params};
    default: return std::nullopt;
  }
}

Routing::AdAction Routing::adAction(qint64 openType, qint64 clientRedirect, const QString& url, qint64 objId) {
  AdAction action;
  // Open type 3 returns only the address; it is not checked here but when it is opened through
  // openExternalURL.
  if (openType == 3) {
    action.kind = AdAction::Kind::ExternalBrowser;
    action.url = url;
    return action;
  }
  Params params;
  if (openType == 2) {
    params.urlString = url;
    action.kind = AdAction::Kind::Screen;
    action.target = Target{Route::WebPage, params};
    return action;
  }
  // Any open type other than 1, 2 or 3 returns the default action: kind Nothing, no target and an
  // empty url.
  if (openType != 1) return action;
  switch (clientRedirect) {
    case 205:
      params.addFlowId = objId;
      // The relation is set to 0 explicitly, while exchange detail below leaves it unset.
      params.relationId = 0;
      action.target = Target{Route::PackageDetail, params};
      break;
    case 210:
      params.addFlowId = objId;
      action.target = Target{Route::ExchangeDetail, params};
      break;
    case 3100: action.target = Target{Route::TopUpCentre, params}; break;
    case 3200:
      params.agioType = 0;
      action.target = Target{Route::Discounts, params};
      break;
    // An unknown redirect code under open type 1 also returns Nothing, because the kind is set to
    // Screen only after a matched case.
    default: return action;
  }
  action.kind = AdAction::Kind::Screen;
  return action;
}

QString Routing::routeName(Route route) {
  switch (route) {
    case Route::TopUpEntry: return QStringLiteral("top-up entry");
    case Route::PackageDetail: return QStringLiteral("package detail");
    case Route::TopUpCentre: return QStringLiteral("top-up centre");
    case Route::Exchange: return QStringLiteral("exchange");
    case Route::ExchangeDetail: return QStringLiteral("exchange detail");
    case Route::Discounts: return QStringLiteral("discounts");
    case Route::Coupons: return QStringLiteral("coupons");
    case Route::UsageDetail: return QStringLiteral("usage detail");
    case Route::DailySignIn: return QStringLiteral("daily sign-in");
    case Route::PlayHome: return QStringLiteral("play home");
    case Route::PlayList: return QStringLiteral("play list");
    case Route::PlayRecords: return QStringLiteral("play records");
    case Route::BeanHistory: return QStringLiteral("bean history");
    case Route::ShareList: return QStringLiteral("share list");
    case Route::Profile: return QStringLiteral("profile");
    case Route::Messages: return QStringLiteral("messages");
    case Route::MessageDetail: return QStringLiteral("message detail");
    case Route::WebPage: return QStringLiteral("web page");
    case Route::Feedback: return QStringLiteral("feedback");
    case Route::Settings: return QStringLiteral("settings");
    case Route::About: return QStringLiteral("about");
    case Route::DebugLog: return QStringLiteral("debug log");
    case Route::OrderResult: return QStringLiteral("order result");
  }
  // Reached only for a value outside the enumerators, since every Route has a case above.
  return QStringLiteral("unknown");
}

// --- Screens ---

void Routing::registerScreen(Route route, Factory factory) {
  std::lock_guard lock(mutex_);
  // A null factory unregisters the route, so hasScreen turns false and makeScreen logs again.
  if (factory) {
    factories_[route] = std::move(factory);
  } else {
    factories_.erase(route);
  }
}

bool Routing::hasScreen(Route route) const {
  std::lock_guard lock(mutex_);
  return factories_.count(route) != 0;
}

std::shared_ptr<kit::ViewController> Routing::makeScreen(const Target& target) const {
  Factory factory;
  {
    std::lock_guard lock(mutex_);
    // The factory is copied so that it runs outside the lock. std::mutex is not recursive, so a
    // factory that registers or makes another screen would otherwise block.
    if (auto found = factories_.find(target.route); found != factories_.end()) factory = found->second;
  }
  std::shared_ptr<kit::ViewController> screen = factory ? factory(target.params) : nullptr;
  // A missing factory and a factory that returns null are logged the same way.
  if (!screen) kit::log(QStringLiteral("route %1: screen not available yet").arg(routeName(target.route)));
  return screen;
}

std::shared_ptr<kit::ViewController> Routing::push(const std::shared_ptr<kit::NavigationController>& navigation,
                                                   const Target& target, bool animated) const {
  // Checked before makeScreen, so no factory runs when there is nothing to push on.
  if (!navigation) {
    kit::log(QStringLiteral("route %1: no navigation controller to push on").arg(routeName(target.route)));
    return nullptr;
  }
  std::shared_ptr<kit::ViewController> screen = makeScreen(target);
  if (screen) navigation->pushViewController(screen, animated);
  return screen;
}

// --- Services ---

void Routing::setExternalOpenerForTesting(ExternalOpener opener) {
  std::lock_guard lock(mutex_);
  externalOpener_ = std::move(opener);
}

bool Routing::openExternalURL(const QString& url) const {
  ExternalOpener opener;
  {
    std::lock_guard lock(mutex_);
    opener = externalOpener_;
  }
  // Strict parsing plus the relative check means text without a scheme, such as "foo/bar", is
  // refused before any opener is asked.
  const QUrl address(url, QUrl::StrictMode);
  if (!address.isValid() || address.isRelative()) {
    kit::log(QStringLiteral("open outside the app: not an address: %1").arg(url));
    return false;
  }
  // A test opener replaces the desktop path entirely, so the web-scheme check does not apply to
  // it.
  return opener ? opener(address) : openWithDesktop(address);
}

void Routing::setShareHandler(ShareHandler handler) {
  std::lock_guard lock(mutex_);
  shareHandler_ = std::move(handler);
}

bool Routing::share(const std::shared_ptr<BaseViewController>& screen, const ShareRequest& request,
                    std::function<void()> shareSuccess) const {
  ShareHandler handler;
  {
    std::lock_guard lock(mutex_);
    handler = shareHandler_;
  }
  if (!handler) {
    kit::log(QStringLiteral("share (source %1): share coordinator not available yet").arg(request.sourceId));
    return false;
  }
  // True means only that the request was handed over; the coordinator decides whether shareSuccess
  // is ever called.
  handler(screen, request, std::move(shareSuccess));
  return true;
}

void Routing::setShareRegistration(std::function<void()> registration) {
  std::lock_guard lock(mutex_);
  shareRegistration_ = std::move(registration);
}

bool Routing::registerSocialShare() const {
  std::function<void()> registration;
  {
    std::lock_guard lock(mutex_);
    registration = shareRegistration_;
  }
  if (!registration) {
    kit::log(QStringLiteral("social share: registration not available yet"));
    return false;
  }
  registration();
  return true;
}

void Routing::setScannerOpener(ScannerOpener opener) {
  std::lock_guard lock(mutex_);
  scannerOpener_ = std::move(opener);
}

bool Routing::openScanner(const std::shared_ptr<BaseViewController>& screen, int qrType,
                          ScanCompletion completion) const {
  ScannerOpener opener;
  {
    std::lock_guard lock(mutex_);
    opener = scannerOpener_;
  }
  if (!opener) {
    kit::log(QStringLiteral("QR scanner: not available yet"));
    return false;
  }
  // As with share, true only means that the opener was called.
  opener(screen, qrType, std::move(completion));
  return true;
}

void Routing::resetForTesting() {
  std::lock_guard lock(mutex_);
  factories_.clear();
  // Empty functions restore the defaults: openExternalURL falls back to the desktop, and the
  // services report false.
  externalOpener_ = {};
  shareHandler_ = {};
  shareRegistration_ = {};
  scannerOpener_ = {};
}
