#pragma once

#include <QString>

#include "platform/foundation/Error.h"

namespace kit {

class PanGestureRecognizer;
class WebView;

// What started a navigation the web view asks its delegate about.
enum class WebNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// One navigation of the page or one of its frames, as the delegate is asked about it.
struct WebNavigationAction {
  // The text the page wrote where the page's script could be watched (links, frame sources,
  // script navigations), with the case of every part after the scheme kept; otherwise the
  // engine's form of it.
  QString url;
  WebNavigationType type = WebNavigationType::Other;
  // Whether the frame that navigates is the page's main frame.
  bool isMainFrame = true;
  // The origin (kit::url::origin) of the document that started the navigation, as the engine
  // vouches for it: known when the page's script saw the navigation start (the page's own
  // navigations, its links and the frame sources it sets); empty when the engine alone knows
  // (a navigation started by a document of another origin, a redirect, a load of the view's
  // own) or when that document has no origin of its own (a data: frame).
  QString sourceOrigin;
};

// Told about the loads of a web view's main frame, and asked before any navigation of the page
// or one of its frames. All calls come on the main thread.
class WebViewDelegate {
public:
  virtual ~WebViewDelegate() = default;

  // False refuses the navigation: nothing loads and no load callback follows.
  //
  // "jscall" navigations and schemes the engine cannot load are never loaded: for them the call
  // comes just after the engine dropped the navigation, and true only makes a main-frame load
  // that fails with web_error::UnsupportedURL. For all others the engine waits for the answer:
  // loading calls made meanwhile run right after it, and a synchronous script gets no answer.
  virtual bool shouldStartLoad(WebView& webView, const WebNavigationAction& action) { return true; }
  virtual void didStartLoad(WebView& webView) {}
  virtual void didFinishLoad(WebView& webView) {}
  // Every failure of an accepted main-frame load, a time-out or a stop included; a load that
  // another load replaces is not a failure.
  virtual void didFailLoad(WebView& webView, const Error& error) {}
};

// Takes over the web view's swipe-back gesture when the page has no history to go back to.
class WebViewPanDelegate {
public:
  virtual ~WebViewPanDelegate() = default;
  // Called with each state of a swipe that began while the web view could not go back.
  virtual void webViewHandsOverPan(WebView& webView, PanGestureRecognizer& recognizer) = 0;
};

}  // namespace kit
