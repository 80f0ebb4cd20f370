// WebView hands its calls to its engine side (engine/WebViewCore), which the browser engine
// library makes; without the library, loads fail and nothing is drawn.
#include "platform/web/WebView.h"

#include <QJsonDocument>
#include <QLocale>

#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/ui/WheelEvent.h"
#include "platform/web/WebEngine.h"
#include "platform/web/WebError.h"
#include "platform/web/WebViewEngine.h"

namespace kit {

// engine_ comes from WebEngine::makeEngine and is null when the engine cannot be loaded; every
// method below checks it and falls back to an empty or false answer, or to failWithoutEngine for
// loads.
WebView::WebView(const Rect& frame) : View(frame), engine_(WebEngine::makeEngine(*this)) {}

// Detaching first means the engine sends nothing more to this view while it is being destroyed.
WebView::~WebView() {
  if (engine_) engine_->detach();
}

void WebView::registerSchemes() { WebEngine::prepareEnvironment(); }

QString WebView::systemUserAgent() { return WebEngine::systemUserAgent(); }

// Delegates are held weakly: delegate() returns null once the owner let it go, so each caller
// checks the result before every call.
std::shared_ptr<WebViewDelegate> WebView::delegate() const { return delegate_.lock(); }
void WebView::setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
std::shared_ptr<WebViewPanDelegate> WebView::panDelegate() const { return panDelegate_.lock(); }
void WebView::setPanDelegate(std::weak_ptr<WebViewPanDelegate> delegate) { panDelegate_ = std::move(delegate); }

namespace {

// Without the engine a load starts and fails at once, from the event loop, as a load would.
void failWithoutEngine(WebView& view) {
  // Only a weak pointer goes into the block, so a view destroyed before the main queue runs it
  // gets no calls; the cast is sound because the pointer is this WebView's own.
  std::weak_ptr<View> weak = view.sharedView();
  mainQueue().async([weak] {
    auto self = std::static_pointer_cast<WebView>(weak.lock());
    if (!self) return;
    if (auto d = self->delegate()) d->didStartLoad(*self);
    // The delegate is fetched again because didStartLoad may have cleared or replaced it.
    if (auto d = self->delegate()) {
      d->didFailLoad(*self,
                     web_error::make(web_error::UnsupportedURL, QStringLiteral("The web engine is not available.")));
    }
  });
}

}  // namespace

void WebView::loadRequest(const URLRequest& request) {
  if (engine_) {
    engine_->loadRequest(request);
  } else {
    failWithoutEngine(*this);
  }
}

void WebView::loadHTMLString(const QString& html, const QString& baseURL) {
  if (engine_) {
    engine_->loadHTMLString(html, baseURL);
  } else {
    failWithoutEngine(*this);
  }
}

void WebView::stopLoading() {
  if (engine_) engine_->stopLoading();
}

void WebView::reload() {
  if (engine_) engine_->reload();
}

bool WebView::isLoading() const { return engine_ && engine_->isLoading(); }
bool WebView::canGoBack() const { return engine_ && engine_->canGoBack(); }
bool WebView::canGoForward() const { return engine_ && engine_->canGoForward(); }

void WebView::goBack() {
  if (engine_) engine_->goBack();
}

void WebView::goForward() {
  if (engine_) engine_->goForward();
}

// Built from url() alone, so the result holds only the address, and it is empty before the first
// load or without an engine.
URLRequest WebView::request() const { return URLRequest(url()); }
QString WebView::url() const { return engine_ ? engine_->url() : QString(); }
QString WebView::title() const { return engine_ ? engine_->title() : QString(); }

void WebView::evaluateJavaScript(const QString& script, ScriptCallback done) {
  if (engine_) engine_->evaluateJavaScript(script, std::move(done));
}

QString WebView::stringByEvaluatingJavaScript(const QString& script, double waitSeconds) {
  return engine_ ? engine_->stringByEvaluatingJavaScript(script, waitSeconds) : QString();
}

// Examples: invalid or null gives ""; true gives "true"; 3.0 gives "3"; -0.0 gives "0"; 0.1 gives
// "0.1" as the shortest text that reads back to the same double; NaN gives "NaN"; a list of 1 and
// "a" gives [1,"a"] as compact JSON.
QString WebView::scriptResultText(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return {};
  switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QString: return value.toString();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
      const double number = value.toDouble();
      if (std::isnan(number)) return QStringLiteral("NaN");
      if (std::isinf(number)) return number > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
      // Whole numbers below 1e21 in size are written out in full (123456789012 stays
      // "123456789012"); at 1e21 and above, and for fractions, the shortest 'g' form is used. The
      // zero test also catches -0, so it is always written "0".
      if (number == std::trunc(number) && std::abs(number) < 1e21) {
        return number == 0 ? QStringLiteral("0") : QString::number(number, 'f', 0);
      }
      return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
      return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    default: return value.toString();
  }
}

bool WebView::enablePanGesture() const { return engine_ && engine_->enablePanGesture(); }

void WebView::setEnablePanGesture(bool enabled) {
  if (engine_) engine_->setEnablePanGesture(enabled);
}

QImage WebView::snapshot() { return engine_ ? engine_->snapshot() : QImage(); }

void WebView::paint(DrawingContext& context) const {
  if (engine_) engine_->paint(context);
}

// The base layout runs first because the engine's layoutSubviews expects to follow the web view's
// own layout.
void WebView::layoutSubviews() {
  View::layoutSubviews();
  if (engine_) engine_->layoutSubviews();
}

void WebView::touchesBegan(const TouchSet& touches, const Event&) {
  if (engine_) engine_->touchesBegan(touches);
}

void WebView::touchesMoved(const TouchSet& touches, const Event&) {
  if (engine_) engine_->touchesMoved(touches);
}

void WebView::touchesEnded(const TouchSet& touches, const Event&) {
  if (engine_) engine_->touchesEnded(touches);
}

// The engine's cancel takes no touches: it drops whatever touch it was tracking.
void WebView::touchesCancelled(const TouchSet&, const Event&) {
  if (engine_) engine_->touchesCancelled();
}

// The return value is the delta left over: without an engine the whole delta is returned unused;
// with one the page takes all of it and zero is returned.
Point WebView::scrollWheel(const WheelEvent& event) {
  if (!engine_) return event.delta;
  // The event's location is converted into this view's own coordinates, which is what the engine's
  // scrollWheel expects.
  engine_->scrollWheel(convertPointFrom(event.location, nullptr), event.delta);
  return Point();
}

bool WebView::resignFirstResponder() {
  // The page's field keeps its focus when the base class refuses to resign.
  if (!View::resignFirstResponder()) return false;
  if (engine_) engine_->blurPage();
  return true;
}

void WebView::willMoveToWindow(View* newWindow) {
  View::willMoveToWindow(newWindow);
  // Only a move to a different window ends editing; when newWindow is the current window, the
  // first responder stays.
  if (newWindow != window().get() && isFirstResponder()) {
    // keep holds a strong reference to the view for the length of resignFirstResponder.
    const auto keep = sharedView();
    resignFirstResponder();
  }
}

void WebView::insertText(const QString& text) {
  if (engine_) engine_->insertText(text);
}

void WebView::deleteBackward() {
  if (engine_) engine_->pressKey(KeyCommand::Backspace);
}

void WebView::deleteForward() {
  if (engine_) engine_->pressKey(KeyCommand::Delete);
}

// extend picks the selecting form of each key: LineEnd with extend sends SelectEnd, as Shift+End
// would.
void WebView::moveCaret(CaretMove move, bool extend) {
  if (!engine_) return;
  switch (move) {
    case CaretMove::Left: engine_->pressKey(extend ? KeyCommand::SelectLeft : KeyCommand::Left); break;
    case CaretMove::Right: engine_->pressKey(extend ? KeyCommand::SelectRight : KeyCommand::Right); break;
    case CaretMove::LineStart: engine_->pressKey(extend ? KeyCommand::SelectHome : KeyCommand::Home); break;
    case CaretMove::LineEnd: engine_->pressKey(extend ? KeyCommand::SelectEnd : KeyCommand::End); break;
    case CaretMove::LineUp: engine_->pressKey(extend ? KeyCommand::SelectUp : KeyCommand::Up); break;
    case CaretMove::LineDown: engine_->pressKey(extend ? KeyCommand::SelectDown : KeyCommand::Down); break;
  }
}

void WebView::selectAll() {
  if (engine_) engine_->pressKey(KeyCommand::SelectAll);
}

// True tells the caller that the page took the key; without an engine false leaves the key to the
// caller.
bool WebView::takeClipboardKey(KeyCommand command) {
  if (!engine_) return false;
  engine_->pressKey(command);
  return true;
}

bool WebView::takeTabKey(bool forward) {
  if (!engine_) return false;
  engine_->pressKey(forward ? KeyCommand::Tab : KeyCommand::Backtab);
  return true;
}

}  // namespace kit
