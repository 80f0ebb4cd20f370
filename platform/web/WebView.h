#pragma once

#include <QImage>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

#include "platform/ui/KeyInput.h"
#include "platform/ui/View.h"
#include "platform/web/URLRequest.h"
#include "platform/web/WebViewDelegate.h"

namespace kit {

class WebViewEngine;

// A view that shows a web page through the browser engine (loaded with the first web view, see
// WebEngine): loads a request or HTML text, keeps
// the page's history, asks its delegate before every navigation of the page and its frames, tells
// it when main-frame loads start, finish or fail, and runs script in the page.
//
// The page renders into an engine widget that is never on screen but counts as shown (so the
// page's timers run at full speed); the view draws the page's latest frame in its bounds, at the
// device scale, wherever the view tree is drawn (a window or a PNG), and passes touches, the wheel
// and typed text on to the page: a tap clicks, a drag or the wheel scrolls, and a tap that puts
// the page's focus in a text field makes the web view the window's first responder, so the
// window's keys reach it. The page's own pop-ups (a select's list, a date field's chooser) show
// inside the view at their field, never as windows of their own: while one is open it takes the
// taps on it, a tap elsewhere closes it, the keys go to it through the page, and Escape closes it
// leaving its field as it was when it opened.
class WebView : public View, public KeyInput {
public:
  explicit WebView(const Rect& frame = Rect());
  ~WebView() override;

  // --- The engine ---
  // Call in main() before the QApplication is made (WebEngine::prepareEnvironment: loads
  // nothing; the scheme itself is registered when the engine loads). Web views are made and used
  // on the main thread, once the QApplication exists.
  static void registerSchemes();
  // The engine's own user agent (the "UserAgent" default is built from it; loads the engine).
  [[nodiscard]] static QString systemUserAgent();

  // --- Delegates ---
  [[nodiscard]] std::shared_ptr<WebViewDelegate> delegate() const;
  void setDelegate(std::weak_ptr<WebViewDelegate> delegate);
  [[nodiscard]] std::shared_ptr<WebViewPanDelegate> panDelegate() const;
  void setPanDelegate(std::weak_ptr<WebViewPanDelegate> delegate);

  // --- Loading ---
  // Loads the request with its header fields; a load that has not finished after the request's
  // time-out fails with web_error::TimedOut. The user agent comes from the "UserAgent" default
  // when one is registered, unless the request sets a "User-Agent" field itself.
  void loadRequest(const URLRequest& request);
  // Shows HTML text; with no base address the page has an address of its own and links in it
  // that are not absolute lead nowhere.
  void loadHTMLString(const QString& html, const QString& baseURL = QString());
  // Ends the current load; the delegate hears didFailLoad with web_error::Cancelled.
  void stopLoading();
  void reload();
  [[nodiscard]] bool isLoading() const;

  // --- History ---
  [[nodiscard]] bool canGoBack() const;
  [[nodiscard]] bool canGoForward() const;
  // Each call steps once more: two calls in a row go back two pages.
  void goBack();
  void goForward();

  // --- The page ---
  // The address of the page shown (or being loaded), empty before the first load.
  [[nodiscard]] URLRequest request() const;
  [[nodiscard]] QString url() const;
  // The document's title; empty when it has none.
  [[nodiscard]] QString title() const;

  // --- Script ---
  using ScriptCallback = std::function<void(const QVariant& result)>;
  // Runs the script in the page's main frame; the callback gets its value (invalid for
  // undefined, null or a script error) on the main thread, unless the web view is gone by then.
  void evaluateJavaScript(const QString& script, ScriptCallback done = {});
  // Runs the script and returns its value as text (scriptResultText), or an empty text after a
  // script error or when no answer came within waitSeconds of real time.
  //
  // Re-entrancy: the engine answers asynchronously, so this spins a local event loop until the
  // answer comes. Other events (timers, main-queue blocks, the page's own navigations and so
  // other delegate calls) may run meanwhile; user input does not. The engine cannot answer while
  // one of its own tasks waits on the caller: every delegate call and script callback of this
  // class comes from the event loop and may use it, except shouldStartLoad for an address the
  // engine loads, where the script runs but the answer is empty at once.
  QString stringByEvaluatingJavaScript(const QString& script, double waitSeconds = defaultScriptWaitSeconds);
  static constexpr double defaultScriptWaitSeconds = 5;
  // A script's value as the page's own String() would give it, with undefined and null as "":
  // whole numbers without a fraction, true/false, arrays and objects as JSON.
  [[nodiscard]] static QString scriptResultText(const QVariant& value);

  // --- Swipe back through the history ---
  // When on, a drag from the left edge goes back a page; when there is no page to go back to,
  // the drag is handed to the pan delegate.
  [[nodiscard]] bool enablePanGesture() const;
  void setEnablePanGesture(bool enabled);

  // --- Drawing ---
  // The page's current frame, at the device scale (null before the engine drew anything).
  [[nodiscard]] QImage snapshot();
  void paint(DrawingContext& context) const override;
  [[nodiscard]] bool paintsContent() const override { return true; }
  void layoutSubviews() override;

  // --- Input ---
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;
  // The wheel scrolls the page as a drag would; the page takes all of it.
  [[nodiscard]] Point scrollWheel(const WheelEvent& event) override;
  [[nodiscard]] bool canBecomeFirstResponder() const override { return true; }
  // Leaving the first responder also takes the focus from the page's field.
  bool resignFirstResponder() override;
  // A web view that leaves its window while its page's field is edited stops being its first
  // responder, so the window's keyboard goes with it.
  void willMoveToWindow(View* newWindow) override;
  // Typed text ("\n" is the return key) and the editing keys of a computer's keyboard, for the
  // focused element of the page: each key goes to the page as the desktop's own key, so that the
  // page edits, selects and uses the clipboard as its own editing does.
  [[nodiscard]] bool hasText() const override { return true; }
  void insertText(const QString& text) override;
  void deleteBackward() override;
  void deleteForward() override;
  void moveCaret(CaretMove move, bool extend) override;
  void selectAll() override;
  bool takeClipboardKey(KeyCommand command) override;
  // Tab and Shift+Tab move between the page's fields; past the last (or first) they go round.
  bool takeTabKey(bool forward) override;

private:
  // Null when the engine cannot be loaded.
  std::shared_ptr<WebViewEngine> engine_;
  std::weak_ptr<WebViewDelegate> delegate_;
  std::weak_ptr<WebViewPanDelegate> panDelegate_;
};

}  // namespace kit
