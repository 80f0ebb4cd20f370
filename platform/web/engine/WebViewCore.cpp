// The engine side of a web view over QtWebEngine: loads, the navigation filter, the delegate calls
// in order from the event loop, script, drawing. Part of the engine library (see WebEngine).
#include "platform/web/engine/WebViewCore.h"

#include <QByteArray>
#include <QEvent>
#include <QEventLoop>
#include <QJsonDocument>
#include <QPixmap>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/Url.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/Layer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/web/WebError.h"
#include "platform/web/engine/EngineProfile.h"

namespace kit {

namespace {

// The engine turns HTML text without an address into a data: address, which it cannot take
// beyond this size (after percent-encoding).
constexpr qsizetype kHtmlTextLimit = 2 * 1024 * 1024;

// Tells the web view when the engine painted a new frame, so the window draws again.
class PaintWatcher : public QObject {
public:
  PaintWatcher(QObject* parent, std::function<void()> painted) : QObject(parent), painted_(std::move(painted)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted_();
    return false;
  }

private:
  std::function<void()> painted_;
};

// The hidden engine view, told when the page gives the focus away: Tab past its last field (or
// Shift+Tab past its first) hands the focus to whatever comes after the page on a desktop.
class EngineView : public QWebEngineView {
public:
  std::function<void(bool forward)> focusPassed;

protected:
  bool focusNextPrevChild(bool next) override {
    if (focusPassed) focusPassed(next);
    return true;
  }
};

// Where the page's focused field is, in the view's points (CSS pixels), looking into the frames
// of the page's own origin that hold the focus; null when nothing but the page has it. It keeps
// the field and its value as the pop-up opens, for Escape to leave them so (kKeepFieldScript).
// Run apart from the page's own script, which cannot change what it reads nor see what it keeps.
const char kFocusedFieldScript[] = R"JS(
(function () {
  var d = document, e = d.activeElement, x = 0, y = 0;
  while (e && e.contentDocument && e.contentDocument.activeElement &&
         e.contentDocument.activeElement !== e.contentDocument.body) {
    var f = e.getBoundingClientRect();
    x += f.left + e.clientLeft;
    y += f.top + e.clientTop;
    d = e.contentDocument;
    e = d.activeElement;
  }
  var kept = window.__kitPopupField;
  if (kept && kept.release) kept.release();
  window.__kitPopupField = null;
  if (!e || e === d.body || e === d.documentElement) return null;
  window.__kitPopupField = { field: e, value: e.value, index: e.selectedIndex, release: null };
  var r = e.getBoundingClientRect();
  return [x + r.left, y + r.top, r.width, r.height];
})()
)JS";

// Escape leaves the pop-up's field as it was when the pop-up opened. The engine's own Escape does
// not: a list closing applies the row the arrows reached (the page hears it as input and a
// change), and a date chooser whose day the keys moved only goes back to its first day and stays
// open. So, until the pop-up has gone, what the closing list would change is stopped before the
// page hears it and the field is put back; the answer says how many Escapes close the pop-up (2
// for a chooser whose value moved: one puts it back, the next closes it).
const char kKeepFieldScript[] = R"JS(
(function () {
  var kept = window.__kitPopupField;
  if (!kept || !kept.field || !kept.field.isConnected || kept.release) return 1;
  var f = kept.field, w = f.ownerDocument && f.ownerDocument.defaultView;
  if (!w) return 1;
  var list = f.localName === 'select';
  function same() { return list ? f.selectedIndex === kept.index : f.value === kept.value; }
  var caught = false;
  function keep(event) {
    if (event.target !== f || (!caught && same())) return;
    caught = true;
    event.stopImmediatePropagation();
    if (list) f.selectedIndex = kept.index; else f.value = kept.value;
  }
  w.addEventListener('input', keep, true);
  w.addEventListener('change', keep, true);
  kept.release = function () {
    w.removeEventListener('input', keep, true);
    w.removeEventListener('change', keep, true);
    kept.release = null;
  };
  var chooser = !list && /^(date|datetime-local|month|week|time)$/.test(f.type);
  return chooser && !same() ? 2 : 1;
})()
)JS";

// Once the pop-up has gone: the field is the page's own again.
const char kReleaseFieldScript[] = R"JS(
(function () {
  var kept = window.__kitPopupField;
  if (kept && kept.release) kept.release();
  window.__kitPopupField = null;
})()
)JS";

// How long a page may take to say where its field is before its pop-up shows where the engine
// put it, which can be off its field (by a point, or above it, or across). A page busy with its own
// script, or a loaded machine, answers late: only one whose script is stuck should reach this. It
// runs on the run loop's clock, as the load's time-out does.
constexpr double kFieldAnswerSeconds = 3;

std::optional<Rect> fieldRect(const QVariant& value) {
  const QVariantList list = value.toList();
  if (list.size() != 4) return std::nullopt;
  double n[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    n[i] = list[i].toDouble(&ok);
    if (!ok || !std::isfinite(n[i])) return std::nullopt;
  }
  if (n[2] < 0 || n[3] < 0) return std::nullopt;
  return Rect(n[0], n[1], n[2], n[3]);
}

WebNavigationType navigationType(QWebEnginePage::NavigationType type) {
  switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked: return WebNavigationType::LinkClicked;
    case QWebEnginePage::NavigationTypeFormSubmitted: return WebNavigationType::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward: return WebNavigationType::BackForward;
    case QWebEnginePage::NavigationTypeReload: return WebNavigationType::Reload;
    default: return WebNavigationType::Other;
  }
}

// A name of token characters and a value on one line: a field cannot smuggle in another.
bool isHeaderField(const QString& name, const QString& value) {
  static const QString separators = QStringLiteral("()<>@,;:\\\"/[]?={} \t");
  if (name.isEmpty()) return false;
  for (QChar c : name) {
    if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || separators.contains(c)) return false;
  }
  for (QChar c : value) {
    if (c == u'\r' || c == u'\n' || c == u'\0') return false;
  }
  return true;
}

Error engineError(const QWebEngineLoadingInfo& info) {
  const long code = info.errorCode() != 0 ? info.errorCode() : -1;
  QString text = info.errorString();
  if (text.isEmpty()) text = QStringLiteral("The page could not be loaded.");
  return web_error::make(code, text);
}

}  // namespace

void WebViewCore::perform(std::function<void()> command) {
  if (filterDepth > 0) {
    post(std::move(command));
  } else {
    command();
  }
}

void WebViewCore::post(std::function<void()> block) {
  if (!context) return;
  outbox.push_back(std::move(block));
  if (outboxArmed) return;
  outboxArmed = true;
  // A real timer, not a zero-time posted event: the engine delivers posted events while one of
  // its own tasks runs, and inside one of those it cannot answer a synchronous script.
  std::weak_ptr<WebViewCore> weak = self;
  QTimer::singleShot(1, Qt::PreciseTimer, context.get(), [weak] {
    auto core = weak.lock();
    if (!core) return;
    core->outboxArmed = false;
    // Blocks queued while these run wait for the next turn, after what the engine has in hand.
    std::deque<std::function<void()>> blocks;
    blocks.swap(core->outbox);
    for (auto& block : blocks) {
      if (!core->owner) return;
      block();
    }
  });
}

void WebViewCore::beginCommand() {
  ++requestToken;
  awaitingRequest = false;
  awaitingDecision = false;
  stopRequested = false;
}

bool WebViewCore::askDelegate(const WebNavigationAction& action) {
  auto d = (owner ? owner->delegate() : nullptr);
  if (!owner || !d) return true;
  const auto keep = owner->sharedView();
  return d->shouldStartLoad(*owner, action);
}

void WebViewCore::askLater(WebNavigationAction action) {
  post([this, action = std::move(action)] {
    if (!askDelegate(action) || !action.isMainFrame || !owner) return;
    const QString& text = action.url;
    // Let through: it fails here rather than reach the desktop or the page's scheme.
    const auto keep = owner->sharedView();
    auto d = (owner ? owner->delegate() : nullptr);
    if (d) d->didStartLoad(*owner);
    if (d && owner) {
      d->didFailLoad(*owner, web_error::make(web_error::UnsupportedURL,
                                             QStringLiteral("unsupported URL: %1").arg(text::cutToLength(text, 200))));
    }
  });
}

void WebViewCore::refuseMainFrame(const QUrl& url, bool forRequest) {
  // The engine still reports the refused navigation as a load of its own; those reports are
  // dropped by address.
  refused.push_back(url);
  if (refused.size() > 32) refused.erase(refused.begin());
  if (forRequest) awaitingRequest = false;
  if (loading && !orphaned) {
    orphaned = true;
    if (documentLoadReported) {
      finishOrphanedLoad();
    } else {
      watchOrphanedLoad();
    }
  }
}

void WebViewCore::watchOrphanedLoad() {
  if (!owner || !context) return;
  const quint64 serial = loadSerial;
  std::weak_ptr<WebViewCore> weak = self;
  QTimer::singleShot(100, context.get(), [weak, serial] {
    auto core = weak.lock();
    if (!core || !core->page || core->loadSerial != serial || !core->loading || core->finishReported) return;
    core->page->runJavaScript(QStringLiteral("document.readyState"), [weak, serial](const QVariant& state) {
      auto core = weak.lock();
      if (!core || core->loadSerial != serial) return;
      if (state.toString() == QStringLiteral("complete")) {
        core->finishOrphanedLoad();
      } else {
        core->watchOrphanedLoad();
      }
    });
  });
}

bool WebViewCore::decideNavigation(const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
  if (!owner) return false;
  // Who started it is known only when the page's script reported it.
  QString sourceOrigin;
  const QString text = tap.take(url, seconds(), &sourceOrigin).value_or(QString::fromLatin1(url.toEncoded()));
  const WebNavigationAction action{text, navigationType(type), isMainFrame, sourceOrigin};
  const bool forRequest = isMainFrame && awaitingDecision;
  if (isMainFrame) awaitingDecision = false;

  if (!EngineProfile::isLoadableScheme(url.scheme()) || url.scheme() == EngineProfile::bridgeScheme()) {
    // Bridge calls and schemes the engine cannot load never load, whatever the delegate says, so
    // it is asked once the engine has moved on: it may then use the page freely (synchronous
    // script included), which it could not while the engine waits for the answer.
    if (isMainFrame) refuseMainFrame(url, forRequest);
    askLater(action);
    return false;
  }

  ++filterDepth;
  const bool allow = askDelegate(action);
  --filterDepth;
  if (!owner) return false;
  if (!allow && isMainFrame) refuseMainFrame(url, forRequest);
  // The engine folds a new load into one still running and reports no start for it.
  if (allow && isMainFrame && loading && type != QWebEnginePage::NavigationTypeRedirect) replacing = true;
  return allow;
}

void WebViewCore::onTapReport(const NavigationTap::PromptReport& report, const QString& text, const QUrl& origin) {
  if (!owner) return;
  // The engine vouches for the origin of the frame whose script reports; what the script says
  // of itself counts only as far as that origin bears it out.
  const QString reporter = url::origin(origin.toString());
  if (const auto source = NavigationTap::sourceOf(report.kind)) {
    tap.report(*source, text, seconds(), reporter);
  } else if (report.kind == NavigationTap::Report::Call) {
    // Only the main frame's own origin may speak for the main frame.
    const QUrl main = page ? page->url() : QUrl();
    const bool mainFrame = report.mainFrame && origin.scheme() == main.scheme() && origin.host() == main.host() &&
                           origin.port(-1) == main.port(-1);
    askLater(WebNavigationAction{text, report.linkClicked ? WebNavigationType::LinkClicked : WebNavigationType::Other,
                                 mainFrame, reporter});
  } else if (report.kind == NavigationTap::Report::DocumentLoaded && loading) {
    documentLoadReported = true;
    if (orphaned) finishOrphanedLoad();
  } else if (report.kind == NavigationTap::Report::FieldFocused) {
    // As on the phone, the page's own focus calls bring no keyboard; a tap on a field does.
    if (seconds() - lastTapTime > 2) return;
    post([this] { owner->becomeFirstResponder(); });
  } else if (report.kind == NavigationTap::Report::FieldBlurred) {
    post([this] {
      if (owner->isFirstResponder()) owner->View::resignFirstResponder();
    });
  }
}

void WebViewCore::finishOrphanedLoad() {
  if (!owner || !loading || finishReported) return;
  ++loadSerial;
  loading = false;
  awaitingRequest = false;
  finishReported = true;
  pictureChanged();
  notifyFinish();
}

void WebViewCore::onLoadingChanged(const QWebEngineLoadingInfo& info) {
  if (!owner) return;
  const QUrl url = info.url();
  const bool ended = info.status() != QWebEngineLoadingInfo::LoadStartedStatus;
  for (auto it = refused.begin(); it != refused.end(); ++it) {
    if (*it == url) {
      if (ended) refused.erase(it);
      return;
    }
  }
  // Addresses the engine cannot load were answered in the filter.
  if (!EngineProfile::isLoadableScheme(url.scheme())) return;
  if (ended && swallowEnd && url == swallowUrl) {
    swallowEnd = false;
    if (url == loadingUrl) loading = false;
    return;
  }
  switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
      ++loadSerial;
      replacing = false;
      loading = true;
      loadingUrl = url;
      orphaned = false;
      documentLoadReported = false;
      finishReported = false;
      syncGeometry();
      notifyStart();
      break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
      if (replacing) {
        replacing = false;
        finishReported = false;
        notifyStart();
      }
      ++loadSerial;
      loading = false;
      awaitingRequest = false;
      documentCommitted = true;
      pictureChanged();
      syncGeometry();
      // An HTTP error status with the server's own page is a page like any other.
      if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus ||
          info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        if (finishReported) break;
        finishReported = true;
        notifyFinish();
      } else {
        notifyFail(engineError(info));
      }
      break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
      if (url == loadingUrl) loading = false;
      // A load another one replaced is no failure; only a stop asked for is.
      if (stopRequested) {
        stopRequested = false;
        awaitingRequest = false;
        notifyFail(web_error::make(web_error::Cancelled, QStringLiteral("The load was stopped.")));
      }
      break;
  }
}

void WebViewCore::startRequest(const URLRequest& request) {
  if (!page) return;
  beginCommand();
  EngineProfile::applyUserAgentDefault(*page->profile());
  const QUrl url(request.url(), QUrl::TolerantMode);
  if (!url.isValid() || url.isEmpty() || url.isRelative()) {
    notifyStart();
    notifyFail(web_error::make(web_error::UnsupportedURL,
                               QStringLiteral("bad URL: %1").arg(text::cutToLength(request.url(), 200))));
    return;
  }
  QWebEngineHttpRequest http(url);
  for (const auto& [field, value] : request.allHTTPHeaderFields()) {
    if (!isHeaderField(field, value)) {
      log(QStringLiteral("web view: header field %1 left out: not a valid field").arg(text::cutToLength(field, 40)));
      continue;
    }
    http.setHeader(field.toLatin1(), value.toUtf8());
  }
  awaitingDecision = true;
  if (request.timeoutInterval() > 0) {
    awaitingRequest = true;
    const quint64 token = requestToken;
    std::weak_ptr<WebViewCore> weak = self;
    RunLoop::main().schedule(request.timeoutInterval(), [weak, token] {
      if (auto core = weak.lock()) core->timeOut(token);
    });
  }
  page->load(http);
}

void WebViewCore::startHtml(const QString& html, const QString& baseURL) {
  if (!page) return;
  beginCommand();
  EngineProfile::applyUserAgentDefault(*page->profile());
  const QUrl base = baseURL.isEmpty() ? QUrl() : QUrl(baseURL, QUrl::TolerantMode);
  if (base.isEmpty() && QUrl::toPercentEncoding(html).size() > kHtmlTextLimit) {
    notifyStart();
    notifyFail(web_error::make(web_error::TooLarge, QStringLiteral("The HTML text is too large to show.")));
    return;
  }
  page->setHtml(html, base);
}

void WebViewCore::timeOut(quint64 token) {
  if (!owner || token != requestToken || !awaitingRequest) return;
  awaitingRequest = false;
  if (loading && page) {
    swallowEnd = true;
    swallowUrl = loadingUrl;
    page->triggerAction(QWebEnginePage::Stop);
  }
  loading = false;
  notifyFail(web_error::make(web_error::TimedOut, QStringLiteral("The request timed out.")));
}

// The engine reports loads from inside its own tasks; the delegate hears of them a moment later,
// in order, from the event loop, where it may run synchronous script in the page.
void WebViewCore::notifyStart() {
  post([this] {
    const auto keep = owner->sharedView();
    if (auto d = (owner ? owner->delegate() : nullptr)) d->didStartLoad(*owner);
  });
}

void WebViewCore::notifyFinish() {
  post([this] {
    const auto keep = owner->sharedView();
    if (auto d = (owner ? owner->delegate() : nullptr)) d->didFinishLoad(*owner);
  });
}

void WebViewCore::notifyFail(const Error& error) {
  post([this, error] {
    const auto keep = owner->sharedView();
    if (auto d = (owner ? owner->delegate() : nullptr)) d->didFailLoad(*owner, error);
  });
}

double WebViewCore::pixelScale() { return std::clamp(Screen::main().scale(), 0.25, 5.0); }

void WebViewCore::popupOpened() {
  if (!owner || !page || !popup) return;
  const quint64 serial = ++popupSerial;
  std::weak_ptr<WebViewCore> weak = self;
  page->runJavaScript(QString::fromUtf8(kFocusedFieldScript), QWebEngineScript::ApplicationWorld,
                      [weak, serial](const QVariant& value) {
                        auto core = weak.lock();
                        if (!core || !core->popup || core->popupSerial != serial) return;
                        core->popup->setField(fieldRect(value));
                      });
  RunLoop::main().schedule(kFieldAnswerSeconds, [weak, serial] {
    auto core = weak.lock();
    if (!core || !core->popup || core->popupSerial != serial || !core->popup->isOpen() || core->popup->isPlaced()) {
      return;
    }
    log(QStringLiteral("web view: the page did not say where its pop-up's field is; shown where the engine put it"));
    core->popup->setField(std::nullopt);
  });
  // The keys go to the page, which hands them to its pop-up.
  post([this, serial] {
    if (owner && popup && popupSerial == serial && popup->isOpen()) owner->becomeFirstResponder();
  });
}

void WebViewCore::cancelPopup() {
  // A second Escape while the page is asked about the first is the same one.
  if (!owner || !page || !popup || !popup->isOpen() || cancelling == popupSerial) return;
  const quint64 serial = popupSerial;
  cancelling = serial;
  keptField = serial;
  std::weak_ptr<WebViewCore> weak = self;
  page->runJavaScript(QString::fromUtf8(kKeepFieldScript), QWebEngineScript::ApplicationWorld,
                      [weak, serial](const QVariant& escapes) {
                        auto core = weak.lock();
                        if (!core || !core->owner || core->cancelling != serial) return;
                        core->cancelling = 0;
                        if (!core->popup || core->popupSerial != serial || !core->popup->isOpen()) {
                          core->popupClosed();
                          return;
                        }
                        // The keys go to the page in order: the pop-up takes them one after the other.
                        for (int i = escapes.toInt() == 2 ? 2 : 1; i > 0; --i) core->pressKey(KeyCommand::Escape);
                      });
}

void WebViewCore::popupClosed() {
  syncPopupView();
  if (keptField == 0 || !page) return;
  keptField = 0;
  // What the closing pop-up changed was done before the engine let the pop-up go.
  page->runJavaScript(QString::fromUtf8(kReleaseFieldScript), QWebEngineScript::ApplicationWorld);
}

void WebViewCore::syncPopupView() {
  if (!owner) return;
  const Rect frame = popup ? popup->frame(owner->bounds().size, pixelScale()) : Rect::null();
  if (frame.isNull()) {
    if (popupView) popupView->removeFromSuperview();
    popupView.reset();
  } else {
    if (!popupView) {
      popupView = std::make_shared<PopupView>(self);
      owner->addSubview(popupView);
    }
    if (popupView->frame() != frame) popupView->setFrame(frame);
    // The pop-up drew itself anew.
    popupView->layer()->setNeedsRedraw();
  }
}

void WebViewCore::pageGaveFocusAway(bool forward) {
  // The page is all there is: round to its first field (or its last, going back). Once for each
  // key of the user's, so that a page with no field to take the focus does not send it round
  // for ever.
  if (!tabMayWrap) return;
  tabMayWrap = false;
  std::weak_ptr<WebViewCore> weak = self;
  post([weak, forward] {
    if (auto core = weak.lock()) core->sendFocusKey(forward);
  });
}

void WebViewCore::syncGeometry() {
  if (!owner || !widget || !page) return;
  const double scale = pixelScale();
  const Size size = owner->bounds().size;
  const QSize pixels(std::max(1, int(std::lround(size.width * scale))),
                     std::max(1, int(std::lround(size.height * scale))));
  if (widget->size() != pixels) {
    widget->resize(pixels);
    pictureChanged();
  }
  // The page lays out in points (CSS pixels) and renders at the device scale. The engine may
  // drop the zoom when a navigation brings a new page process, so it is looked at each time.
  if (!qFuzzyCompare(page->zoomFactor(), scale)) page->setZoomFactor(scale);
  syncBackground();
  watchProxy();
}

void WebViewCore::syncBackground() {
  if (!owner || !page) return;
  const auto& color = owner->backgroundColor();
  const QColor wanted = color ? color->toQColor() : QColor(Qt::white);
  if (page->backgroundColor() == wanted) return;
  page->setBackgroundColor(wanted);
  pictureChanged();
}

void WebViewCore::watchProxy() {
  if (!widget) return;
  QWidget* proxy = widget->focusProxy();
  if (!proxy || proxy == watchedProxy.data()) return;
  watchedProxy = proxy;
  std::weak_ptr<WebViewCore> weak = self;
  proxy->installEventFilter(new PaintWatcher(context.get(), [weak] {
    auto core = weak.lock();
    if (!core || core->grabbing || !core->owner) return;
    core->pictureChanged();
  }));
}

QWidget* WebViewCore::inputTarget() const {
  if (!widget) return nullptr;
  return widget->focusProxy() ? widget->focusProxy() : widget.data();
}

void WebViewCore::pictureChanged() const {
  frameDirty = true;
  if (owner) owner->layer()->setNeedsRedraw();
}

QImage WebViewCore::grab() const {
  if (!widget || !documentCommitted) return frame;
  if (frameDirty) {
    grabbing = true;
    const QPixmap pixels = widget->grab();
    grabbing = false;
    if (!pixels.isNull()) frame = pixels.toImage();
    frameDirty = false;
  }
  return frame;
}

// ---------------------------------------------------------------------------------------------
// The web view's calls

WebViewCore::WebViewCore(WebView& view) : owner(&view) { clock.start(); }

std::shared_ptr<WebViewCore> WebViewCore::make(WebView& view) {
  auto core = std::make_shared<WebViewCore>(view);
  core->self = core;
  core->context = std::make_unique<QObject>();
  QWebEngineProfile& profile = EngineProfile::profile();
  EngineProfile::applyUserAgentDefault(profile);

  auto* widget = new EngineView();
  // Drawn through the web view, never as a window of its own; it still counts as shown, so the
  // page is visible to itself and its timers are not slowed down.
  widget->setAttribute(Qt::WA_DontShowOnScreen);
  std::weak_ptr<WebViewCore> weak = core;
  WebPage::Hooks hooks;
  hooks.navigation = [weak](const QUrl& url, QWebEnginePage::NavigationType type, bool isMainFrame) {
    auto core = weak.lock();
    return core ? core->decideNavigation(url, type, isMainFrame) : false;
  };
  hooks.tapReport = [weak](const NavigationTap::PromptReport& report, const QString& text, const QUrl& origin) {
    if (auto core = weak.lock()) core->onTapReport(report, text, origin);
  };
  auto* page = new WebPage(&profile, widget, std::move(hooks));
  // A failed load leaves the last page up; the delegate decides what to show instead.
  page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  // A page from a file (or from text with a file base address) reads no other file.
  page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  // Every scheme reaches the filter, script navigations included (none is handed to the desktop).
  page->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
  widget->setPage(page);
  core->widget = widget;
  core->page = page;

  QObject::connect(page, &QWebEnginePage::loadingChanged, core->context.get(),
                   [weak](const QWebEngineLoadingInfo& info) {
                     if (auto core = weak.lock()) core->onLoadingChanged(info);
                   });
  // A new document may come with its zoom reset: set it before it paints.
  QObject::connect(page, &QWebEnginePage::urlChanged, core->context.get(), [weak](const QUrl&) {
    auto core = weak.lock();
    if (!core) return;
    if (!core->documentCommitted) {
      core->documentCommitted = true;
      core->pictureChanged();
    }
    core->syncGeometry();
  });
  QObject::connect(page, &QWebEnginePage::renderProcessTerminated, core->context.get(),
                   [weak](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
                     auto core = weak.lock();
                     if (!core || !core->loading || status == QWebEnginePage::NormalTerminationStatus) return;
                     core->loading = false;
                     core->awaitingRequest = false;
                     core->notifyFail(web_error::make(-1, QStringLiteral("The page's process ended (%1).").arg(code)));
                   });
  widget->focusPassed = [weak](bool forward) {
    if (auto core = weak.lock()) core->pageGaveFocusAway(forward);
  };
  PagePopup::Hooks popupHooks;
  popupHooks.opened = [weak] {
    if (auto core = weak.lock()) core->popupOpened();
  };
  popupHooks.changed = [weak] {
    if (auto core = weak.lock()) core->syncPopupView();
  };
  popupHooks.closed = [weak] {
    if (auto core = weak.lock()) core->popupClosed();
  };
  core->popup = std::make_unique<PagePopup>(widget, std::move(popupHooks));
  core->syncGeometry();
  widget->show();
  page->setVisible(true);
  core->watchProxy();
  EngineProfile::adopt(page);
  return core;
}

void WebViewCore::detach() {
  if (edgePan && owner) owner->removeGestureRecognizer(edgePan.get());
  // The pop-up's view goes with the web view; the pop-up with the engine view it belongs to.
  popupView.reset();
  owner = nullptr;
  popup.reset();
  context.reset();
  // The engine may be inside a call of this page right now: let it unwind first.
  if (widget) widget->deleteLater();
}

void WebViewCore::loadRequest(const URLRequest& request) {
  std::weak_ptr<WebViewCore> weak = self;
  perform([weak, request] {
    if (auto core = weak.lock()) core->startRequest(request);
  });
}

void WebViewCore::loadHTMLString(const QString& html, const QString& baseURL) {
  std::weak_ptr<WebViewCore> weak = self;
  perform([weak, html, baseURL] {
    if (auto core = weak.lock()) core->startHtml(html, baseURL);
  });
}

void WebViewCore::stopLoading() {
  std::weak_ptr<WebViewCore> weak = self;
  perform([weak] {
    auto core = weak.lock();
    if (!core || !core->page) return;
    const bool wasLoading = core->loading;
    core->beginCommand();
    core->stopRequested = wasLoading;
    core->page->triggerAction(QWebEnginePage::Stop);
  });
}

void WebViewCore::reload() {
  std::weak_ptr<WebViewCore> weak = self;
  perform([weak] {
    auto core = weak.lock();
    if (!core || !core->page) return;
    core->beginCommand();
    EngineProfile::applyUserAgentDefault(*core->page->profile());
    core->page->triggerAction(QWebEnginePage::Reload);
  });
}

bool WebViewCore::canGoBack() const { return page && page->history()->canGoBack(); }
bool WebViewCore::canGoForward() const { return page && page->history()->canGoForward(); }

void WebViewCore::goBack() {
  std::weak_ptr<WebViewCore> weak = self;
  perform([weak] {
    auto core = weak.lock();
    if (!core || !core->page || !core->page->history()->canGoBack()) return;
    core->beginCommand();
    core->page->history()->back();
  });
}

void WebViewCore::goForward() {
  std::weak_ptr<WebViewCore> weak = self;
  perform([weak] {
    auto core = weak.lock();
    if (!core || !core->page || !core->page->history()->canGoForward()) return;
    core->beginCommand();
    core->page->history()->forward();
  });
}

QString WebViewCore::url() const {
  if (!page) return {};
  const QUrl current = page->url();
  return current.isEmpty() ? QString() : QString::fromLatin1(current.toEncoded());
}

QString WebViewCore::title() const {
  if (!page) return {};
  const QString title = page->title();
  // The engine stands the address in for a missing title, in one of its display forms.
  const QUrl current = page->url();
  if (current.scheme() == QStringLiteral("data") && title.startsWith(QStringLiteral("data:"))) return {};
  for (const QString& form : {current.toString(), current.toDisplayString(), QString::fromLatin1(current.toEncoded()),
                              current.toDisplayString(QUrl::RemoveScheme), current.toString(QUrl::RemoveScheme)}) {
    QString bare = form;
    if (bare.startsWith(QStringLiteral("//"))) bare = bare.mid(2);
    if (title == form || title == bare || (bare.endsWith(QLatin1Char('/')) && title == bare.chopped(1))) return {};
  }
  return title;
}

void WebViewCore::evaluateJavaScript(const QString& script, WebView::ScriptCallback done) {
  if (!page) return;
  std::weak_ptr<WebViewCore> weak = self;
  page->runJavaScript(script, [weak, done = std::move(done)](const QVariant& value) {
    auto core = weak.lock();
    if (!core || !core->owner || !done) return;
    core->post([core = core.get(), done, value] {
      const auto keep = core->owner->sharedView();
      done(value);
    });
  });
}

QString WebViewCore::stringByEvaluatingJavaScript(const QString& script, double waitSeconds) {
  if (!page) return {};
  if (filterDepth > 0) {
    // The engine is waiting for the filter's answer and cannot answer the script before it has
    // it: run the script without waiting rather than stall.
    log(QStringLiteral("web view: script asked for synchronously while deciding a navigation; run without an answer"));
    page->runJavaScript(script);
    return {};
  }
  struct Answer {
    bool done = false;
    QVariant value;
  };
  auto answer = std::make_shared<Answer>();
  QEventLoop loop;
  QPointer<QEventLoop> waiting(&loop);
  page->runJavaScript(script, [answer, waiting](const QVariant& value) {
    answer->value = value;
    answer->done = true;
    if (waiting) waiting->quit();
  });
  if (!answer->done) {
    QTimer::singleShot(int(std::max(0.0, waitSeconds) * 1000), &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  if (!answer->done) log(QStringLiteral("web view: no answer from the page's script in time"));
  return answer->done ? WebView::scriptResultText(answer->value) : QString();
}

QImage WebViewCore::snapshot() {
  syncGeometry();
  return grab();
}

void WebViewCore::paint(DrawingContext& context) {
  if (!owner) return;
  syncBackground();
  const QImage pixels = grab();
  if (pixels.isNull()) return;
  const Rect bounds = owner->bounds();
  const double scale = pixels.width() / std::max(1.0, bounds.width());
  context.drawImage(Image(pixels, scale > 0 ? scale : 1.0), bounds);
}

}  // namespace kit
