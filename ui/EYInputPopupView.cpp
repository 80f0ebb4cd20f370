/*
 * Builds the input card on top of the shared popup card: a title, then a one-line field or a
 * growing text view chosen by type, then two buttons. makeAndShow sets the type and callbacks,
 * then builds, sizes and shows the card and gives the input the keys. The popup is its input's
 * delegate. It limits what goes into the field and resizes the card as the text view changes.
 * Through a keyboard observer it slides the card up while the input edits under a covering
 * keyboard, and back to centre when editing ends.
 */
#include "ui/EYInputPopupView.h"

#include <algorithm>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StringTable.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// Only replacements made solely of these characters are held to the length limit.
const QString kAllowed = QStringLiteral("0123456789n");
constexpr int kMaxLength = 11;
constexpr double kSlideSeconds = 0.2;

// A field whose text and editing area keep 9 points free on the left and right.
class InsetTextField : public kit::TextField {
public:
  using kit::TextField::TextField;
  [[nodiscard]] kit::Rect textRect(const kit::Rect& bounds) const override { return inset(bounds); }
  [[nodiscard]] kit::Rect editingRect(const kit::Rect& bounds) const override { return inset(bounds); }

private:
  // A bounds 100 wide gives a text area that starts at x 9 and is 82 wide.
  static kit::Rect inset(const kit::Rect& b) { return kit::Rect(b.x() + 9, b.y(), b.width() - 18, b.height()); }
};

const kit::Color kInputText = kit::Color::fromRGBA(127 / 255.0, 127 / 255.0, 127 / 255.0);
const kit::Color kInputBorder = kit::Color::fromRGBA(238 / 255.0, 238 / 255.0, 238 / 255.0);

}  // namespace

void EYInputPopupView::popViewWithTitle(const QString& title, const QString& contentText, int type, Block cancelBlock,
                                        ConfirmBlock confirmBlock, Block dismissBlock, kit::KeyboardType keyboard) {
  (void)makeAndShow(title, contentText, type, std::move(cancelBlock), std::move(confirmBlock), std::move(dismissBlock),
                    keyboard);
}

std::shared_ptr<EYInputPopupView> EYInputPopupView::makeAndShow(const QString& title, const QString& contentText,
                                                                int type, Block cancelBlock, ConfirmBlock confirmBlock,
                                                                Block dismissBlock, kit::KeyboardType keyboard) {
  auto popup = std::make_shared<EYInputPopupView>();
  // type_ and the callbacks are set before build, which branches on type_. resetFrame must come
  // before show, which centres the card by its frame's height.
  popup->type_ = type;
  popup->cancelBlock_ = std::move(cancelBlock);
  popup->confirmBlock_ = std::move(confirmBlock);
  popup->setDismissBlock(std::move(dismissBlock));
  popup->build(title, contentText, keyboard);
  popup->resetFrame();
  popup->show();
  // The user types at once, with no tap into the field first.
  if (popup->tfContent_) popup->tfContent_->becomeFirstResponder();
  if (popup->tvContent_) popup->tvContent_->becomeFirstResponder();
  return popup;
}

EYInputPopupView::EYInputPopupView() = default;

void EYInputPopupView::build(const QString& title, const QString& contentText, kit::KeyboardType keyboard) {
  layer()->setCornerRadius(5);
  setBackgroundColor(kit::Color::whiteColor());
  lbTitle_ = makeTitleLabel(title);
  addSubview(lbTitle_);

  // The title ends at y 40, so the input starts 6 below it at y 46, 8 in from each side.
  const kit::Rect inputFrame(8, lbTitle_->frame().maxY() + 6, popupWidth() - 16, kInputHeight);
  auto self = std::static_pointer_cast<EYInputPopupView>(sharedView());
  double inputBottom = 0;
  // A type other than 0 or 1 builds no input, so inputBottom stays 0 and the buttons go 12 from
  // the top.
  if (type_ == 1) {
    tvContent_ = std::make_shared<kit::TextView>(inputFrame);
    tvContent_->layer()->setCornerRadius(3);
    tvContent_->layer()->setBorderWidth(0.5);
    tvContent_->layer()->setBorderColor(kInputBorder);
    tvContent_->setTextAlignment(kit::TextAlignment::Left);
    tvContent_->setTextColor(kInputText);
    tvContent_->setFont(kit::Font::systemFont(15));
    tvContent_->setBackgroundColor(kit::Color::clearColor());
    tvContent_->setEditable(true);
    tvContent_->setSelectable(true);
    tvContent_->setKeyboardType(keyboard);
    tvContent_->setDelegate(std::weak_ptr<kit::TextViewDelegate>(self));
    addSubview(tvContent_);
    tvContent_->setText(contentText);
    inputBottom = inputFrame.maxY();
  } else if (type_ == 0) {
    tfContent_ = std::make_shared<InsetTextField>(inputFrame);
    tfContent_->layer()->setCornerRadius(3);
    tfContent_->layer()->setBorderWidth(0.5);
    tfContent_->layer()->setBorderColor(kInputBorder);
    tfContent_->setTextAlignment(kit::TextAlignment::Left);
    tfContent_->setTextColor(kInputText);
    tfContent_->setFont(kit::Font::systemFont(15));
    tfContent_->setBackgroundColor(kit::Color::clearColor());
    tfContent_->setKeyboardType(keyboard);
    tfContent_->setDelegate(std::weak_ptr<kit::TextFieldDelegate>(self));
    addSubview(tfContent_);
    tfContent_->setText(contentText);
    inputBottom = inputFrame.maxY();
  }

  leftBtn_ = makeButton(kit::StringTable::localizedString(QStringLiteral("取消")), "#BEBEBE");
  rightBtn_ = makeButton(kit::StringTable::localizedString(QStringLiteral("确定")), "#12B7F5");
  kit::DialogKeys keys;
  keys.cancel = leftBtn_;
  keys.confirming = {rightBtn_};
  setDialogKeys(std::move(keys));
  // The pair is centred with a gap of 15; resetFrame places a type 1 card's buttons again with a
  // gap of 10.
  placeButtons(inputBottom + 12, 15);
  std::weak_ptr<EYInputPopupView> weak = self;
  leftBtn_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto popup = weak.lock()) popup->leftBtnClicked();
  });
  rightBtn_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto popup = weak.lock()) popup->rightBtnClicked();
  });
  addSubview(leftBtn_);
  addSubview(rightBtn_);
  keyboardObserver_ = kit::NotificationCenter::defaultCenter().observe(
      kit::keyboard::WillShowNotification, [weak](const kit::Notification& notification) {
        // Notifications that arrive off the main thread are dropped; the height used is that of
        // the keyboard's end frame.
        if (!kit::isMainThread()) return;
        if (auto popup = weak.lock()) {
          popup->keyboardWillShow(notification.userInfo.value(kit::keyboard::FrameEndKey).toRectF().height());
        }
      });
}

void EYInputPopupView::placeButtons(double y, double gap) {
  const double p = popupWidth();
  const double b = buttonWidth();
  // With a 245-wide card, 107-wide buttons and a gap of 15, the left button starts at 8 and the
  // right one at 130.
  const double left = (p - 2 * b - gap) / 2;
  leftBtn_->setFrame(kit::Rect(left, y, b, 40));
  rightBtn_->setFrame(kit::Rect(left + b + gap, y, b, 40));
}

void EYInputPopupView::resetFrame() {
  const kit::Rect f = frame();
  if (type_ == 0) {
    // The one-line card has a fixed height of 34 + 108 = 142 points.
    setFrame(kit::Rect(f.x(), f.y(), popupWidth(), kInputHeight + 108));
    return;
  }
  // Any other type keeps its frame as it is.
  if (type_ != 1) return;
  const double fitted = tvContent_->sizeThatFits(kit::Size(popupWidth() - 16, 1000)).height;
  const double h = std::min(fitted, kMaxTextHeight);
  const kit::Rect tv = tvContent_->frame();
  tvContent_->setFrame(kit::Rect(tv.x(), tv.y(), tv.width(), h));
  // Example: text that fits in 60 gives a 60-high view, buttons at 118 and a 168-high card. Text
  // needing 400 is cut to 150 and scrolls.
  tvContent_->setScrollEnabled(h == kMaxTextHeight);
  placeButtons(tvContent_->frame().maxY() + 12, 10);
  setFrame(kit::Rect(f.x(), f.y(), popupWidth(), h + 108));
}

void EYInputPopupView::leftBtnClicked() {
  // keep holds the popup while dismissal and the callback run; the dismiss callback runs before
  // the cancel one.
  const auto keep = sharedView();
  setLeftLeave(true);
  dismissAlert();
  const Block block = cancelBlock_;  // a copy: the callback may drop this popup
  if (block) block();
}

void EYInputPopupView::rightBtnClicked() {
  const auto keep = sharedView();
  setLeftLeave(false);
  dismissAlert();
  const ConfirmBlock block = confirmBlock_;  // a copy: the callback may drop this popup
  // Type 0 answers the field's text; any other type answers the text view's text, or an empty
  // string when there is none.
  if (block) block(*this, type_ != 0 ? (tvContent_ ? tvContent_->text() : QString()) : tfContent_->text());
}

void EYInputPopupView::handleTapPress() {
  if (type_ == 1 || type_ == 0) {
    // build made this input for types 0 and 1, so the pointer is set here.
    kit::Responder* input =
        type_ == 1 ? static_cast<kit::Responder*>(tvContent_.get()) : static_cast<kit::Responder*>(tfContent_.get());
    // A first tap only hides the keyboard; the next one closes the card without the cancel
    // callback.
    if (input->isFirstResponder()) {
      input->resignFirstResponder();
      return;
    }
    setLeftLeave(true);
    dismissAlert();
  }
}

void EYInputPopupView::slipView(bool up, float offset) {
  const auto root = appRootViewController();
  if (!root) return;
  // The host's bounds are read when the slide starts, and the card keeps its size.
  const kit::Rect b = root->view()->bounds();
  const kit::Size size = frame().size;
  auto self = sharedView();
  kit::ViewAnimation::animate(kSlideSeconds, 0, kit::AnimationOptionCurveEaseIn, [self, up, offset, b, size] {
    // The transform is reset first so that the frame set next is not scaled by it.
    self->setTransform(kit::AffineTransform());
    const double x = (b.width() - popupWidth()) / 2;
    // Sliding up puts the card offset points below the host's top; sliding down centres it
    // vertically again.
    const double y = up ? b.y() + double(offset) : (b.height() - size.height) / 2;
    self->setFrame(kit::Rect(x, y, size.width, size.height));
  });
}

bool EYInputPopupView::shouldChangeCharacters(kit::TextField& textField, kit::TextRange range,
                                              const QString& replacement) {
  // A deletion is taken as it is, and text of other characters passes without a length check.
  if (replacement.isEmpty()) return true;
  for (const QChar c : replacement) {
    if (!kAllowed.contains(c)) return true;
  }
  const QString text = textField.text();
  // The range is clamped to the text's length before it is used to count or replace anything.
  const kit::TextRange r = kit::clampedRange(range, int(text.size()));
  // Example: 10 characters with nothing selected leave room for 1. Pasting "123" puts in "1",
  // making 11, and the caret follows it.
  const qsizetype room = kMaxLength - (text.size() - r.length);
  if (replacement.size() <= room) return true;
  // Past 11: the text stays as it is and only what fits goes in, the caret after it.
  const QString fits = kit::text::cutToLength(replacement, room);
  if (!fits.isEmpty()) {
    QString kept = text;
    kept.replace(r.location, r.length, fits);
    textField.setText(kept);
    textField.setSelectedRange(kit::TextRange{r.location + int(fits.size()), 0});
  }
  // Every path that reaches here returns false, since the field's text was either set here or left
  // alone because nothing fits.
  return false;
}

// The field slides the card to 80 points from the top, the text view to 30, while a keyboard
// that covers the screen is up; a keyboard of no height moves nothing.
void EYInputPopupView::textFieldDidBeginEditing(kit::TextField&) { inputBeganEditing(); }
void EYInputPopupView::textFieldDidEndEditing(kit::TextField&) { inputEndedEditing(); }
void EYInputPopupView::textViewDidBeginEditing(kit::TextView&) { inputBeganEditing(); }
void EYInputPopupView::textViewDidEndEditing(kit::TextView&) { inputEndedEditing(); }

bool EYInputPopupView::inputIsEditing() const {
  // Either input editing counts; a card has at most one of them.
  return (tfContent_ && tfContent_->isEditing()) || (tvContent_ && tvContent_->isEditing());
}

void EYInputPopupView::inputBeganEditing() {
  // Moving from another field keeps the keyboard up: no new notification comes.
  const auto w = std::dynamic_pointer_cast<kit::Window>(window());
  if (w && w->isKeyboardVisible()) keyboardWillShow(w->keyboardFrame().height());
}

void EYInputPopupView::keyboardWillShow(double height) {
  // slidUp_ stops repeated notifications from sliding the card again; a zero height or an input
  // that is not editing leaves the card where it is.
  if (slidUp_ || height <= 0 || !inputIsEditing()) return;
  slidUp_ = true;
  slipView(true, type_ == 1 ? 30 : 80);
}

void EYInputPopupView::inputEndedEditing() {
  // Only a card that slid up slides back to centre.
  if (!slidUp_) return;
  slidUp_ = false;
  slipView(false, 0);
}
// The card grows or shrinks with each change, keeping its current top rather than centring again.
void EYInputPopupView::textViewDidChange(kit::TextView&) { resetFrame(); }
