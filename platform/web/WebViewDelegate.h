#pragma once

#include <QString>

#include "platform/foundation/Error.h"

namespace kit {

class PanGestureRecognizer;
class WebView;

// What started a navigation the web view asks its delegate about.
enum class WebNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// Told about the loads of a web view's main frame, and asked before any navigation of the page
// or one of its frames. All calls come on the main thread.
class WebViewDelegate {
public:
  virtual ~WebViewDelegate() = default;

  // The URL is the text the page wrote where the page's script could be watched (links, frame
  // sources, script navigations), with the case of every part after the scheme kept; otherwise
  // the engine's form of it. False refuses the navigation: nothing loads and no load callback
  // follows.
  //
  // "jscall" navigations and schemes the engine cannot load are never loaded: for them the call
  // comes just after the engine dropped the navigation, and true only makes a main-frame load
  // that fails with web_error::UnsupportedURL. For all others the engine waits for the answer:
  // loading calls made meanwhile run right after it, and a synchronous script gets no answer.
  virtual bool shouldStartLoad(WebView& webView, const QString& url, WebNavigationType type, bool isMainFrame) {
    return true;
  }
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
