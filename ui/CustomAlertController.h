#pragma once

#include <QString>

#include <memory>

#include "platform/ui/ViewController.h"

namespace kit {
class Button;
class Label;
}  // namespace kit

// A white notice card with a bold title, a wrapping detail text and a full-width orange "确定"
// along its bottom, presented over the current screen with the transition the presenting screen
// supplies (it must be the transitioning delegate and sit in a navigation controller). Main thread.
class CustomAlertController : public kit::ViewController {
public:
  // Replaces any earlier card, then presents.
  void showWithTitle(const QString& title, const QString& detail, const std::shared_ptr<kit::ViewController>& ctrl);
  void showInCtrl(const std::shared_ptr<kit::ViewController>& ctrl);
  void dismiss();
  void closeBtn() { hide(); }
  void tap() { hide(); }
  void hide() { dismiss(); }

  [[nodiscard]] const std::shared_ptr<kit::View>& backView() const { return backView_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& detailLabel() const { return detailLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& okButton() const { return okButton_; }
  // The detail's fitted height the card was sized by.
  [[nodiscard]] double detailHeight() const { return detailHeight_; }

private:
  std::shared_ptr<kit::View> backView_;
  std::shared_ptr<kit::Label> titleLabel_;
  std::shared_ptr<kit::Label> detailLabel_;
  std::shared_ptr<kit::Button> okButton_;
  double detailHeight_ = 0;
};
