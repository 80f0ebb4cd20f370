#pragma once

#include <QImage>
#include <QString>

#include "platform/ui/KeyCommand.h"
#include "platform/ui/Touch.h"
#include "platform/web/URLRequest.h"
#include "platform/web/WebView.h"

namespace kit {

class DrawingContext;

// The engine side of one web view, made by the browser engine library (see WebEngine) when the
// view is made. WebView hands each call to it; what each does is described with WebView.
class WebViewEngine {
public:
  virtual ~WebViewEngine() = default;

  // The web view goes: from here on nothing reaches it, and the page is taken down.
  virtual void detach() = 0;

  virtual void loadRequest(const URLRequest& request) = 0;
  virtual void loadHTMLString(const QString& html, const QString& baseURL) = 0;
  virtual void stopLoading() = 0;
  virtual void reload() = 0;
  [[nodiscard]] virtual bool isLoading() const = 0;

  [[nodiscard]] virtual bool canGoBack() const = 0;
  [[nodiscard]] virtual bool canGoForward() const = 0;
  virtual void goBack() = 0;
  virtual void goForward() = 0;

  [[nodiscard]] virtual QString url() const = 0;
  [[nodiscard]] virtual QString title() const = 0;

  virtual void evaluateJavaScript(const QString& script, WebView::ScriptCallback done) = 0;
  virtual QString stringByEvaluatingJavaScript(const QString& script, double waitSeconds) = 0;

  [[nodiscard]] virtual bool enablePanGesture() const = 0;
  virtual void setEnablePanGesture(bool enabled) = 0;

  virtual QImage snapshot() = 0;
  virtual void paint(DrawingContext& context) = 0;
  // After the web view's own layout.
  virtual void layoutSubviews() = 0;

  virtual void touchesBegan(const TouchSet& touches) = 0;
  virtual void touchesMoved(const TouchSet& touches) = 0;
  virtual void touchesEnded(const TouchSet& touches) = 0;
  virtual void touchesCancelled() = 0;
  // The wheel over the view, at a point of the view, moving the page by `delta` points
  // (positive: towards its end).
  virtual void scrollWheel(Point location, Point delta) = 0;
  // The web view stopped being the first responder: the page's field lets the focus go.
  virtual void blurPage() = 0;
  virtual void insertText(const QString& text) = 0;
  // An editing key, Tab, Shift+Tab (Backtab) or Escape, pressed and released as the desktop's own
  // key.
  virtual void pressKey(KeyCommand command) = 0;
};

}  // namespace kit
