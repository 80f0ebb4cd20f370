#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace kit {
class Window;
}

// What the two full-screen pop-ups (the custom alert and the friend pop-up) share: a dimming
// view on the main window with a card in the middle that comes in and goes out with one of five
// transitions, one pop-up at a time (found by its tag), button titles by button index.
class PopupCardView : public kit::View {
public:
  // Both pop-ups carry it, so showing one hides the other.
  static constexpr long kTag = 65535876;
  enum Style : long { SlideFromBottom = 0, SlideFromTop = 1, Fade = 2, Bounce = 3, DropDown = 4 };
  using Completion = std::function<void()>;

  explicit PopupCardView(const kit::Rect& frame);

  // Onto the main window: the other pop-up, when there, is hidden first; then the transition in
  // (a card shown before starts again from its resting place).
  void show();
  // Animated: hide(); otherwise the view leaves at once with no callback.
  void dismissAnimated(bool animated);
  // Transition out, fade, removal (and whatever the pop-up reports after it).
  virtual void hide() = 0;
  // Removes every subview and forgets the titles.
  virtual void reset();

  [[nodiscard]] QString buttonTitleAtIndex(long index) const;
  // The key window, else the application's window.
  [[nodiscard]] static std::shared_ptr<kit::Window> getMainWindow();

  // The transition of the current style; the completion runs when it ends (never for a style
  // outside 0 to 4, which runs none).
  void transitionInCompletion(Completion completion);
  void transitionOutCompletion(Completion completion);

  [[nodiscard]] long style() const { return style_; }
  void setStyle(long style) { style_ = style; }
  [[nodiscard]] const std::shared_ptr<kit::View>& backView() const { return backView_; }
  void setBackView(std::shared_ptr<kit::View> view) { backView_ = std::move(view); }
  [[nodiscard]] const QStringList& btnTitiles() const { return btnTitiles_; }
  void setBtnTitiles(const QStringList& titles) { btnTitiles_ = titles; }

protected:
  // Transition out, fade to 0 in 0.2, main window key and visible, removal; then `after`.
  // A show that comes meanwhile keeps the view: the fade (when it has not begun) and the
  // removal are dropped, and `after` still runs, on the main queue.
  void leave(Completion after);
  QStringList btnTitiles_;
  std::shared_ptr<kit::View> backView_;

private:
  long style_ = Bounce;
  unsigned long long showCount_ = 0;
  std::weak_ptr<kit::View> restingCard_;
  kit::Rect restingFrame_;
};
