#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace kit {
class Button;
class Label;
}  // namespace kit

// The confirmation popup over a whole host view: a card with a title, a content text, a close
// control and a left and a right button, which grows in while making one full turn, driven by a
// spring of the animation engine on its progress (0 hidden, 1 shown). Each press of a control
// goes to the callback with 0 (close), 1 (left) or 2 (right); the popup does not close by
// itself: the owner calls dismiss. Main thread.
class MyPopupView : public kit::View {
public:
  using OnButtonClicked = std::function<void(MyPopupView& popup, int index)>;
  using Completion = std::function<void()>;

  // The key the progress spring runs under, and its property's name.
  static inline const QString kPopAnimationKey = QStringLiteral("popAnimation");
  static inline const QString kProgressPropertyName = QStringLiteral("popAnimationProgress");
  static constexpr double kSpringBounciness = 5.0;
  static constexpr double kSpringSpeed = 10.0;
  static constexpr double kProgressThreshold = 0.001;

  // Loads the popup, fills in the texts and the button titles, keeps the callback, covers the
  // host view's bounds (at alpha 0) and starts the show animation. None without a host view.
  static std::shared_ptr<MyPopupView> popupInView(const std::shared_ptr<kit::View>& view, const QString& title,
                                                  const QString& content, const QString& leftButtonTitle,
                                                  const QString& rightButtonTitle, OnButtonClicked onButtonClicked);
  // Starts the hide animation; the popup leaves its superview when it ends, finished or not.
  void dismiss();
  // Aims the progress spring at 1 (show) or 0 (hide): a running one is re-aimed, not restarted.
  // The completion replaces any earlier one.
  void togglePopAnimation(bool show, Completion completionBlock = {});

  // --- Progress ---
  [[nodiscard]] double popAnimationProgress() const { return popAnimationProgress_; }
  // Applied as given, without clamping: the card scales by p and turns p full turns, and the
  // popup's alpha is p.
  void setPopAnimationProgress(double progress);

  // --- Outlets ---
  [[nodiscard]] std::shared_ptr<kit::View> confirmView() const { return confirmView_.lock(); }
  void setConfirmView(const std::shared_ptr<kit::View>& view) { confirmView_ = view; }
  [[nodiscard]] std::shared_ptr<kit::Label> titleLabel() const { return titleLabel_.lock(); }
  void setTitleLabel(const std::shared_ptr<kit::Label>& label) { titleLabel_ = label; }
  [[nodiscard]] std::shared_ptr<kit::Label> contentLabel() const { return contentLabel_.lock(); }
  void setContentLabel(const std::shared_ptr<kit::Label>& label) { contentLabel_ = label; }
  [[nodiscard]] std::shared_ptr<kit::Button> leftButton() const { return leftButton_.lock(); }
  void setLeftButton(const std::shared_ptr<kit::Button>& button) { leftButton_ = button; }
  [[nodiscard]] std::shared_ptr<kit::Button> rightButton() const { return rightButton_.lock(); }
  void setRightButton(const std::shared_ptr<kit::Button>& button) { rightButton_ = button; }
  // The close control of the layout (not an outlet).
  [[nodiscard]] std::shared_ptr<kit::Button> closeButton() const { return closeButton_.lock(); }

  // --- Control actions ---
  void closeTaped();
  void leftButtonTaped();
  void rightButtonTaped();

  void layoutSubviews() override;

  explicit MyPopupView(const kit::Rect& frame = kit::Rect());

private:
  // The popup's layout, named after the class: the card, its labels and buttons, the close
  // control, the outlets and the control actions.
  static std::shared_ptr<MyPopupView> loadFromLayout();
  void clicked(int index);

  OnButtonClicked onButtonClicked_;
  double popAnimationProgress_ = 0.0;
  std::weak_ptr<kit::View> confirmView_;
  std::weak_ptr<kit::Label> titleLabel_;
  std::weak_ptr<kit::Label> contentLabel_;
  std::weak_ptr<kit::Button> leftButton_;
  std::weak_ptr<kit::Button> rightButton_;
  std::weak_ptr<kit::Button> closeButton_;
};
