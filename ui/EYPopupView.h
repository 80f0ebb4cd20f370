#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace kit {
class Button;
class Label;
class ViewController;
}  // namespace kit

// What the input and text popups share: a white card centred over the view of the top-most
// presented screen on a black backdrop that rises to 50 %, a pop-in (scale 0.01, 1.1, 0.9, 1
// over 0.4 s), a 0.4 s fade-out before the card leaves, and the dismissal order (the dismiss
// callback, then the button's own). The card is held only by the view it is added to.
class EYPopupView : public kit::View {
public:
  using Block = std::function<void()>;
  static constexpr double kAppearSeconds = 0.4;
  static constexpr double kFadeSeconds = 0.4;
  static constexpr double kBackdropAlpha = 0.5;

  // The key window's root screen, followed through what it presents.
  [[nodiscard]] static std::shared_ptr<kit::ViewController> appRootViewController();

  // Centres the card in the root screen's view and adds it there (with its backdrop).
  void show();
  // Fades the card and its backdrop out, then removes the card (the backdrop stays, clear).
  void removeFromSuperviewAnimated();
  // Removes the card (animated) and runs the dismiss callback.
  void dismissAlert();

  [[nodiscard]] const std::shared_ptr<kit::View>& backImageView() const { return backImageView_; }
  [[nodiscard]] bool leftLeave() const { return leftLeave_; }
  void setLeftLeave(bool left) { leftLeave_ = left; }
  [[nodiscard]] const Block& dismissBlock() const { return dismissBlock_; }
  void setDismissBlock(Block block) { dismissBlock_ = std::move(block); }

  // Backdrop and pop-in when the card is added somewhere.
  void willMoveToSuperview(kit::View* newSuperview) override;

  // The card's width on this screen: 245 design points.
  [[nodiscard]] static double popupWidth();
  // A button's width: 107 design points.
  [[nodiscard]] static double buttonWidth();

protected:
  EYPopupView();
  // The title label and a flat button as both popups make them.
  [[nodiscard]] static std::shared_ptr<kit::Label> makeTitleLabel(const QString& title);
  [[nodiscard]] static std::shared_ptr<kit::Button> makeButton(const QString& title, const char* hexColor);

private:
  std::shared_ptr<kit::View> backImageView_;
  Block dismissBlock_;
  bool leftLeave_ = false;
};
