/*
 * Shows the text HTML in a web view that fills the screen's view, titled navTitle; viewDidLoad
 * reads both once, so they must be set before the view loads.
 */
#include "shell/XieYiViewController.h"

#include "platform/ui/View.h"
#include "platform/web/WebView.h"

XieYiViewController::XieYiViewController() = default;
XieYiViewController::~XieYiViewController() = default;

void XieYiViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  // The page's web view fills the screen's view below the navigation bar.
  webView_ = std::make_shared<kit::WebView>(view()->bounds());
  // Keeps the web view filling the view when it resizes.
  webView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  webView_->setBackgroundColor(kit::Color::whiteColor());
  view()->addSubview(webView_);
  setTitle(navTitle_);
  webView_->loadHTMLString(text_);
}

void XieYiViewController::didReceiveMemoryWarning() { BaseViewController::didReceiveMemoryWarning(); }
