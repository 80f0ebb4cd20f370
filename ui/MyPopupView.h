#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace kit {
class Button;
class Label;
}  // namespace kit

// The app's two-button popup: a white card over the dimmed host view with a title, a message,
// a close control and a left and a right button. Each tap goes to the owner's callback with 0
// (the close control), 1 (the left button) or 2 (the right button); the popup does not close by
// itself: the owner calls dismiss. Main thread.
class MyPopupView : public kit::View {
public:
  using OnButtonClicked = std::function<void(MyPopupView& popup, int index)>;

  // Builds the popup over the view's bounds, fills it, adds it to the view and pops it in.
  static std::shared_ptr<MyPopupView> popupInView(const std::shared_ptr<kit::View>& view, const QString& title,
                                                  const QString& content, const QString& leftButtonTitle,
                                                  const QString& rightButtonTitle, OnButtonClicked onButtonClicked);
  // Pops the popup out and removes it from its superview when that ends.
  void dismiss();

  explicit MyPopupView(const kit::Rect& frame);

  // --- Parts ---
  [[nodiscard]] const std::shared_ptr<kit::View>& card() const { return card_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& contentLabel() const { return contentLabel_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& closeButton() const { return closeButton_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& leftButton() const { return leftButton_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& rightButton() const { return rightButton_; }

  static constexpr double kCardWidth = 280;
  static constexpr double kPopDuration = 0.25;
  static constexpr double kDismissDuration = 0.2;

private:
  void build(const QString& title, const QString& content, const QString& left, const QString& right);
  void clicked(int index);

  OnButtonClicked onButtonClicked_;
  bool dismissing_ = false;
  std::shared_ptr<kit::View> card_;
  std::shared_ptr<kit::Label> titleLabel_;
  std::shared_ptr<kit::Label> contentLabel_;
  std::shared_ptr<kit::Button> closeButton_;
  std::shared_ptr<kit::Button> leftButton_;
  std::shared_ptr<kit::Button> rightButton_;
};
