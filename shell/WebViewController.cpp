/*
 * Runs the in-app web screen. loadView builds the web view, and reloadWeb loads one source: a
 * stored request, else an http or https address rewritten by urlTransform, else inline HTML. The
 * controller also answers the web view's load and pan events. A failed load is replaced by the
 * bundled "wrong.html" page, and loadingErrorPage_ keeps that from looping. The back and
 * right-button callbacks held for a page are cleared by didStartLoad at each new load. A callback
 * given to loadUrlRequest runs once, after the next finished load.
 */
#include "shell/WebViewController.h"

#include <QUrl>

#include "base/Routing.h"
#include "core/crypto/EnvelopeCipher.h"
#include "core/profile/UserProfile.h"
#include "core/util/CommonHelper.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/web/WebView.h"

namespace {

const QString kNull = QStringLiteral("(null)");
const QString kSessionWord = QStringLiteral("sessionid");

// The query as the rewriting sees it: the text between the first and the second "?" (or the end).
QString queryOf(const QString& url) {
  // For "a?x=1?y=2" the query is "x=1". With no second "?" the query runs to the end, fragment
  // included.
  const qsizetype first = url.indexOf(QLatin1Char('?'));
  if (first < 0) return QString();
  const qsizetype second = url.indexOf(QLatin1Char('?'), first + 1);
  return second < 0 ? url.mid(first + 1) : url.mid(first + 1, second - first - 1);
}

// Case is ignored and the word may appear anywhere in the item, so both "SessionID=1" and
// "oldsessionid=2" count.
bool isSessionItem(const QString& item) { return kit::text::containsIgnoringCase(item, kSessionWord); }

}  // namespace

WebViewController::WebViewController() { commonInit(); }

WebViewController::~WebViewController() = default;

void WebViewController::commonInit() {}

void WebViewController::registerWithRouting() {
  Routing::sharedInstance().registerScreen(Routing::Route::WebPage, [](const Routing::Params& params) {
    auto screen = std::make_shared<WebViewController>();
    screen->setUrlString(params.urlString.value_or(QString()));
    if (params.enablePanGesture) screen->setEnablePanGesture(*params.enablePanGesture);
    return screen;
  });
}

std::shared_ptr<WebViewController> WebViewController::sharedSelf() {
  return std::dynamic_pointer_cast<WebViewController>(sharedController());
}

// --- Views ---

void WebViewController::loadView() {
  auto root = std::make_shared<kit::View>(kit::Screen::main().bounds());
  root->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  auto web = std::make_shared<kit::WebView>(root->bounds());
  web->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  root->addSubview(web);
  webView_ = web;

  const std::shared_ptr<WebViewController> self = sharedSelf();
  // The web view gets weak references, so it does not keep this controller alive.
  web->setDelegate(std::weak_ptr<kit::WebViewDelegate>(self));
  web->setPanDelegate(std::weak_ptr<kit::WebViewPanDelegate>(self));
  // Only at creation: a later change of the property affects the back button alone.
  web->setEnablePanGesture(enablePanGesture_);
  // The navigation controller may be absent at this point. webViewHandsOverPan looks the gesture
  // up again while this weak reference is empty.
  if (auto navigation = navigationController()) navigationBackSwipe_ = navigation->interactivePopGestureRecognizer();
  buildDatePickerPanel();
  setView(root);
}

void WebViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  auto button = kit::Button::make(kit::Button::Type::Custom);
  button->setImage(kit::Image::named(QStringLiteral("back")), kit::Normal);
  button->sizeToFit();
  std::weak_ptr<WebViewController> weakSelf = sharedSelf();
  button->addTarget(kit::TouchUpInside, [weakSelf](kit::Control&) {
    if (auto self = weakSelf.lock()) self->backTaped();
  });
  navigationItem()->setLeftBarButtonItem(kit::BarButtonItem::withCustomView(button));
  reloadWeb();
  showAppleStatement();
}

void WebViewController::viewWillAppear(bool animated) { BaseViewController::viewWillAppear(animated); }
void WebViewController::viewWillDisappear(bool animated) { BaseViewController::viewWillDisappear(animated); }
void WebViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }

// --- Loading ---

void WebViewController::reloadWeb() {
  auto web = webView();
  if (!web) return;
  loadingErrorPage_ = false;
  if (urlRequest_) {
    // A stored request is sent with its User-Agent header set, and it takes precedence over both
    // the address and the HTML.
    urlRequest_->setValueForHTTPHeaderField(kRequestUserAgent, QStringLiteral("User-Agent"));
    web->loadRequest(*urlRequest_);
  } else if (!urlString_.isEmpty()) {
    // Addresses come from server data: a web page only, never a "file:" or "data:" one.
    if (!isWebAddress(urlString_)) {
      kit::log(QStringLiteral("web view: refused an address that is not http or https (%1)")
                   .arg(kit::text::cutToLength(QUrl(urlString_).scheme(), 20)));
      loadWrongHtml();
      return;
    }
    web->loadRequest(kit::URLRequest(urlTransform(urlString_), kLoadTimeout));
  } else if (!htmlString_.isEmpty()) {
    web->loadHTMLString(htmlString_);
  }
}

void WebViewController::loadUrlRequest(kit::URLRequest request, LoadFinished loadFinished) {
  request.setValueForHTTPHeaderField(kRequestUserAgent, QStringLiteral("User-Agent"));
  onLoadFinished_ = std::move(loadFinished);
  // The load is pending only when a callback is given. If the view is not loaded yet, only the
  // callback is stored and the request is not sent here.
  loadFinishedPending_ = static_cast<bool>(onLoadFinished_);
  if (!isViewLoaded()) return;
  loadingErrorPage_ = false;
  if (auto web = webView()) web->loadRequest(request);
}

QString WebViewController::urlTransform(const QString& url) {
  if (!url.contains(QLatin1Char('?'))) return url;
  // The subscriber's number goes to the operator's pages only.
  if (!WebViewBridge::isOperatorAddress(url)) return url;

  std::optional<QString> oldValue;
  bool hasSessionItem = false;
  // Each item containing the session word is read, and the last one wins. For "?a=1&sessionid=abc"
  // the old value is "abc". An item "sessionid" with no "=" has no value, which then counts as
  // "(null)".
  for (const QString& item : queryOf(url).split(QLatin1Char('&'))) {
    if (!isSessionItem(item)) continue;
    hasSessionItem = true;
    // The text between the first and the second "="; an item without "=" has no value.
    const QStringList parts = item.split(QLatin1Char('='));
    oldValue = parts.size() >= 2 ? std::optional<QString>(parts[1]) : std::nullopt;
  }
  if (!hasSessionItem) oldValue.reset();

  std::optional<QString> mobile;
  if (const auto info = UserProfile::sharedInstance().userInfo()) mobile = info->mobile;
  const QString mobileText = mobile.value_or(kNull);
  // Without a profile or mobile number, "(null)" stands in for the mobile, both in the digest
  // input and in the mobile item. With the value above, the digest input would be "(null)abc".
  const QString digest = md532BitUpper(mobileText + oldValue.value_or(kNull));
  const QString pair = QStringLiteral("sessionid=%1&mobile=%2").arg(digest, mobileText);
  return creatNewUrlwithhandlesessionidwitholdUrl(pair, url);
}

QString WebViewController::creatNewUrlwithhandlesessionidwitholdUrl(const QString& pair, const QString& oldUrl) {
  const qsizetype first = oldUrl.indexOf(QLatin1Char('?'));
  if (first < 0) return oldUrl;
  QStringList items;
  for (const QString& item : queryOf(oldUrl).split(QLatin1Char('&'))) {
    if (!isSessionItem(item)) items << item;
  }
  items << pair;
  // Every session item is dropped and the new pair is appended. "p?a=1&sessionid=abc" becomes
  // "p?a=1&sessionid=<digest>&mobile=<number>". Text from a second "?" on is not carried over.
  return oldUrl.left(first) + QLatin1Char('?') + items.join(QLatin1Char('&'));
}

QString WebViewController::md532BitUpper(const QString& text) { return QString::fromLatin1(md5ToHex(text.toUtf8())); }

bool WebViewController::isWebAddress(const QString& url) {
  const QUrl parsed(url.trimmed(), QUrl::TolerantMode);
  const QString scheme = parsed.scheme().toLower();
  return parsed.isValid() && !parsed.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void WebViewController::loadWrongHtml() {
  auto web = webView();
  if (!web) return;
  // While the error page is loading, a second request for it returns early so the load does not
  // restart.
  if (loadingErrorPage_) return;
  const std::optional<QByteArray> page = kit::Bundle::dataForResource(QStringLiteral("wrong"), QStringLiteral("html"));
  if (!page) {
    kit::log(QStringLiteral("web view: the bundle has no error page"));
    return;
  }
  loadingErrorPage_ = true;
  // As text, without a file address: the page gets no access to files.
  web->loadHTMLString(QString::fromUtf8(*page));
}

// --- Web view delegate ---

void WebViewController::didStartLoad(kit::WebView&) {
  // A page's callbacks and its right button are cleared before the next page can run.
  backTapedCallBackName_.clear();
  rightBarItemTapedCallback_.clear();
  navigationItem()->setRightBarButtonItem(nullptr);
}

void WebViewController::didFinishLoad(kit::WebView&) {
  // This reference keeps the controller alive while page scripts and the load callback run, since
  // either may release the last other reference to it.
  const auto keep = sharedSelf();
  loadingErrorPage_ = false;
  // The bridge script is injected only when the page has no "vqz" object. A page that brings its
  // own object, or a second finish, therefore gets no second copy.
  if (stringByEvaluatingJavaScript(QStringLiteral("typeof vqz == 'object'")) != QStringLiteral("true")) {
    if (const auto script = kit::Bundle::dataForResource(QStringLiteral("myJsBridge.js"), QStringLiteral("txt"))) {
      stringByEvaluatingJavaScript(QString::fromUtf8(*script));
    }
  }
  const QString title = stringByEvaluatingJavaScript(QStringLiteral("document.title"));
  if (!CommonHelper::stringIsEmpty(title)) setTitle(title);
  if (loadFinishedPending_) {
    // The flag is cleared before the call and the callback is copied. A callback that starts
    // another load with a new callback therefore leaves that one pending and intact.
    loadFinishedPending_ = false;
    if (const LoadFinished callback = onLoadFinished_) callback(*this);
  }
}

void WebViewController::didFailLoad(kit::WebView&, const kit::Error& error) {
  // Clearing the flag means a later, unrelated failure shows the error page again.
  if (loadingErrorPage_) {
    // The error page itself did not show: stop here rather than try it again and again.
    loadingErrorPage_ = false;
    kit::log(QStringLiteral("web view: the error page failed to load (%1)").arg(error.code));
    return;
  }
  kit::log(QStringLiteral("web view: load failed (%1 %2)")
               .arg(kit::text::describe(error.domain), QString::number(error.code)));
  loadWrongHtml();
}

void WebViewController::webViewHandsOverPan(kit::WebView& webView, kit::PanGestureRecognizer& recognizer) {
  if (navigationBackSwipe_.expired()) {
    if (auto navigation = navigationController()) navigationBackSwipe_ = navigation->interactivePopGestureRecognizer();
  }
  if (navigationBackSwipe_.expired() || recognizer.state() != kit::GestureRecognizer::State::Ended) return;
  const double moved = recognizer.translationInView(&webView).x;
  // With a view 375 wide, going back takes a pan of more than 125 to the right, or a release
  // faster than 500 per second.
  const double speed = recognizer.velocityInView(&webView).x;
  // As the navigation controller's own swipe judges it: a third of the width, or a flick.
  if (moved > webView.bounds().width() / 3 || speed > 500) back();
}

// --- Navigation bar ---

void WebViewController::backTaped() {
  auto web = webView();
  // With page history, the pan gesture's being on means going back in the page. Otherwise the
  // page's back callback is run by name with "()", and only when there is no callback is the
  // screen left.
  if (web && web->canGoBack()) {
    if (enablePanGesture_) {
      web->goBack();
    } else if (!backTapedCallBackName_.isEmpty()) {
      stringByEvaluatingJavaScript(backTapedCallBackName_ + QStringLiteral("()"));
    } else {
      back();
    }
    return;
  }
  back();
}

void WebViewController::rightBarItemTaped() {
  if (rightBarItemTapedCallback_.isEmpty()) return;
  // The callback is wrapped in parentheses so that a function expression can be called as well as
  // a name. "function(){...}" runs as "(function(){...})()".
  stringByEvaluatingJavaScript(QStringLiteral("(%1)()").arg(rightBarItemTapedCallback_));
}

// --- Script ---

QString WebViewController::stringByEvaluatingJavaScript(const QString& script) {
  auto web = webView();
  // Before the web view exists, the result is an empty text.
  return web ? web->stringByEvaluatingJavaScript(script) : QString();
}
