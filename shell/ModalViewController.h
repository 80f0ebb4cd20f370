#pragma once

#include <QString>

#include <memory>

#include "platform/ui/ViewController.h"

namespace kit {
class Button;
class Label;
class View;
class WebView;
}  // namespace kit

// The licence and service agreement that the sign-in screen presents over itself: a blue header,
// the bundled agreement text in a web view, and a close button along the bottom.
class ModalViewController : public kit::ViewController {
public:
  // The bundle resource that holds the agreement, as HTML.
  static inline const QString kAgreementResource = QStringLiteral("xieyi");
  static inline const QString kAgreementType = QStringLiteral("txt");
  static constexpr double kHeaderHeight = 64;
  static constexpr double kCloseButtonHeight = 49;

  ModalViewController();
  ~ModalViewController() override;

  void viewDidLoad() override;
  // The close button: dismisses the page, animated.
  void tap();

  // --- Parts (tests and the tour) ---
  [[nodiscard]] const std::shared_ptr<kit::WebView>& webView() const { return webView_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& closeButton() const { return closeButton_; }
  // The agreement text as the web view was given it; empty when the resource is missing or not
  // UTF-8 (the page then stays blank while the header and the close button still work).
  [[nodiscard]] const QString& agreementHtml() const { return agreementHtml_; }

private:
  std::shared_ptr<kit::WebView> webView_;
  std::shared_ptr<kit::Label> titleLabel_;
  std::shared_ptr<kit::Button> closeButton_;
  QString agreementHtml_;
};
