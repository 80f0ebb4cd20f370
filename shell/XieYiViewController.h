#pragma once

#include <QString>

#include <memory>

#include "base/BaseViewController.h"

namespace kit {
class WebView;
}

// A second agreement page: shows given HTML text under a given title, pushed like any base screen
// once navTitle and text are set.
class XieYiViewController : public BaseViewController {
public:
  XieYiViewController();
  ~XieYiViewController() override;

  [[nodiscard]] const QString& navTitle() const { return navTitle_; }
  void setNavTitle(const QString& title) { navTitle_ = title; }
  // HTML text, loaded with no base address.
  [[nodiscard]] const QString& text() const { return text_; }
  void setText(const QString& text) { text_ = text; }

  void viewDidLoad() override;
  void didReceiveMemoryWarning() override;

  [[nodiscard]] const std::shared_ptr<kit::WebView>& webView() const { return webView_; }

private:
  QString navTitle_;
  QString text_;
  std::shared_ptr<kit::WebView> webView_;
};
