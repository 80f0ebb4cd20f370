#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace kit {

class Button;
class Control;

// Shows one custom view (a card, an alert of the app's own) centred over the key window on a
// shade that covers everything behind it and takes every touch. A tap on the shade closes it
// unless that is switched off; the owner closes it with dismiss(). Showing fades the shade in
// and lets the content grow in; dismissing fades both out and then leaves the window. While it
// shows, the window holds it. On a computer's keyboard it is a dialog (DialogKeys): Escape is the
// content's cancel control, else the shade's tap; Return the content's one confirming control.
// Main thread.
class ModalShadeContainer : public View {
public:
  static constexpr double kShowSeconds = 0.25;
  static constexpr double kDismissSeconds = 0.2;

  explicit ModalShadeContainer(std::shared_ptr<View> contentView);

  [[nodiscard]] const std::shared_ptr<View>& contentView() const { return content_; }
  // Black at 50 % by default.
  [[nodiscard]] const Color& shadeColor() const { return shadeColor_; }
  void setShadeColor(const Color& color);
  [[nodiscard]] bool closesOnBackgroundTap() const { return closesOnBackgroundTap_; }
  void setClosesOnBackgroundTap(bool on);
  // The content's controls that close it as giving up (its close mark) and that go on, for the
  // keyboard's Escape and Return.
  void setContentControls(std::shared_ptr<Control> cancel, std::vector<std::shared_ptr<Control>> confirming = {});

  // Over the key window; over the host when one is given. A container already showing stays.
  void show(const std::shared_ptr<View>& host = nullptr);
  // Fades out, leaves its host, then runs the completion (at once when it is not showing).
  void dismiss(bool animated = true, std::function<void()> completion = {});
  [[nodiscard]] bool isShowing() const { return showing_; }
  // The shade whose tap closes the container (when allowed).
  [[nodiscard]] const std::shared_ptr<Button>& shade() const { return shade_; }

  void layoutSubviews() override;

private:
  void declareKeys();

  std::shared_ptr<View> content_;
  std::weak_ptr<Control> contentCancel_;
  std::vector<std::weak_ptr<Control>> contentConfirming_;
  std::shared_ptr<Button> shade_;
  Color shadeColor_ = Color::fromWhite(0, 0.5);
  bool closesOnBackgroundTap_ = true;
  bool showing_ = false;
  // Counts shows, so the end of an earlier fade-out does not take a later show away.
  unsigned generation_ = 0;
};

}  // namespace kit
