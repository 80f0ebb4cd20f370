#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "platform/foundation/ObserverHandle.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/TextInputTraits.h"
#include "platform/ui/TextViewDelegate.h"
#include "ui/EYPopupView.h"

namespace kit {
class Button;
class Label;
class TextField;
class TextView;
}  // namespace kit

// A modal card asking for one short text (a nickname, a friend's or a receiver's number): a
// title, a one-line field (type 0) or a text view (type 1) that grows with its text up to 150
// points, and the buttons "取消" and "确定" (Escape and Return on a computer's keyboard). The field
// takes the keys as soon as the card shows, typing with the keyboard the caller asks for (a number
// pad for a phone number: digits only). Digits and "n" go into the one-line field only as far as
// they fit in 11 characters; other text and deletions go in as they are. It slides up while a
// keyboard that covers the screen is in use (as the keyboard notifications say: a computer's
// keyboard covers nothing and the card stays); the buttons close it and then run the caller's
// callbacks.
class EYInputPopupView : public EYPopupView, public kit::TextFieldDelegate, public kit::TextViewDelegate {
public:
  using ConfirmBlock = std::function<void(EYInputPopupView& popup, const QString& text)>;
  static constexpr double kInputHeight = 34;
  static constexpr double kMaxTextHeight = 150;

  // Builds the card, lays it out and shows it over the top-most screen; the caller keeps nothing.
  static void popViewWithTitle(const QString& title, const QString& contentText, int type, Block cancelBlock,
                               ConfirmBlock confirmBlock, Block dismissBlock,
                               kit::KeyboardType keyboard = kit::KeyboardType::Default);
  // The same, answering the card (for callers that look at it, and tests).
  static std::shared_ptr<EYInputPopupView> makeAndShow(const QString& title, const QString& contentText, int type,
                                                       Block cancelBlock, ConfirmBlock confirmBlock, Block dismissBlock,
                                                       kit::KeyboardType keyboard = kit::KeyboardType::Default);

  EYInputPopupView();

  [[nodiscard]] int type() const { return type_; }
  [[nodiscard]] const std::shared_ptr<kit::Label>& lbTitle() const { return lbTitle_; }
  [[nodiscard]] const std::shared_ptr<kit::TextField>& tfContent() const { return tfContent_; }
  [[nodiscard]] const std::shared_ptr<kit::TextView>& tvContent() const { return tvContent_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& leftBtn() const { return leftBtn_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& rightBtn() const { return rightBtn_; }

  void resetFrame();
  void leftBtnClicked();
  void rightBtnClicked();
  // Resigns the input when it is editing, else closes the card as a cancel would (without the
  // cancel callback). Nothing attaches it.
  void handleTapPress();
  void slipView(bool up, float offset);

  // --- Delegates ---
  bool shouldChangeCharacters(kit::TextField& textField, kit::TextRange range, const QString& replacement) override;
  void textFieldDidBeginEditing(kit::TextField& textField) override;
  void textFieldDidEndEditing(kit::TextField& textField) override;
  void textViewDidBeginEditing(kit::TextView& textView) override;
  void textViewDidEndEditing(kit::TextView& textView) override;
  void textViewDidChange(kit::TextView& textView) override;

private:
  void build(const QString& title, const QString& contentText, kit::KeyboardType keyboard);
  void placeButtons(double y, double gap);
  // The input began editing: up now when a covering keyboard is up already, else once one comes.
  void inputBeganEditing();
  void inputEndedEditing();
  void keyboardWillShow(double height);
  [[nodiscard]] bool inputIsEditing() const;

  int type_ = 0;
  Block cancelBlock_;
  ConfirmBlock confirmBlock_;
  std::shared_ptr<kit::Label> lbTitle_;
  std::shared_ptr<kit::TextField> tfContent_;
  std::shared_ptr<kit::TextView> tvContent_;
  std::shared_ptr<kit::Button> leftBtn_;
  std::shared_ptr<kit::Button> rightBtn_;
  kit::ObserverHandle keyboardObserver_;
  bool slidUp_ = false;
};
