#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/ObserverHandle.h"
#include "platform/ui/View.h"

namespace kit {
class Button;
class Control;
}  // namespace kit

// A modal container that shows one content view centred over the whole window on a shaded
// background (black at 50 %), used for the home screen's pop-up advertisement. A tap on the
// shade outside the content, or on the close button, closes it without routing anything; so does
// Escape on a computer's keyboard, and Return presses the content's one confirming control. What
// it shows belongs to the account signed in: it closes at once, without a completion, when that
// account goes (AccountEnd).
class HomePopupContainer : public kit::View {
public:
  enum class Shade { Plain, Gradient };
  enum class CloseButtonPosition { None, TopLeft, TopRight };
  static constexpr double kShadeAlpha = 0.5;
  static constexpr double kShowSeconds = 0.3;
  static constexpr double kHideSeconds = 0.25;

  // The one container of the process, made on first use (main thread).
  static std::shared_ptr<HomePopupContainer> shared();

  HomePopupContainer();

  [[nodiscard]] Shade shade() const { return shade_; }
  void setShade(Shade shade);
  [[nodiscard]] CloseButtonPosition closeButtonPosition() const { return closePosition_; }
  void setCloseButtonPosition(CloseButtonPosition position);

  // Covers the host (a window) and shows the content in its middle; a content already showing
  // is replaced.
  // `confirming`: the content's control that takes up its offer (Return's), none when it has none.
  void showWithContentView(std::shared_ptr<kit::View> content, const std::shared_ptr<kit::View>& host,
                           bool animated = true, const std::shared_ptr<kit::Control>& confirming = nullptr);
  // Fades out, leaves the host, then calls the completion (also when nothing was showing).
  void hideAnimated(bool animated, std::function<void()> completion = {});
  [[nodiscard]] bool isShowing() const { return showing_; }
  [[nodiscard]] const std::shared_ptr<kit::View>& contentView() const { return content_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& closeButton() const { return closeButton_; }
  // The shaded area whose tap closes the container.
  [[nodiscard]] const std::shared_ptr<kit::Button>& shadeButton() const { return shadeButton_; }

  void layoutSubviews() override;
  void drawRect(kit::DrawingContext& context, const kit::Rect& rect) override;

private:
  void placeCloseButton();

  Shade shade_ = Shade::Plain;
  CloseButtonPosition closePosition_ = CloseButtonPosition::None;
  std::shared_ptr<kit::Button> shadeButton_;
  std::shared_ptr<kit::Button> closeButton_;
  std::shared_ptr<kit::View> content_;
  bool showing_ = false;
  // Counts shows, so that a late fade-out of an earlier one does not take a newer one away.
  unsigned generation_ = 0;
  kit::ObserverHandle accountObserver_;
};
