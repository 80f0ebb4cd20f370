/*
 * Builds the read-only text card on top of the shared card: a title, a centred text that sets the
 * card's height up to a cap, one or two buttons below it and a close mark in the corner.
 * makeAndShow stores the callbacks, then builds, sizes and shows the card. Each button closes the
 * card first and then runs its own callback.
 */
#include "ui/EYTextPopupView.h"

#include <algorithm>

#include "Categories/DesignScale.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"

void EYTextPopupView::popViewWithTitle(const QString& title, const QString& contentText,
                                       const std::optional<QString>& leftButtonTitle, const QString& rightButtonTitle,
                                       bool ishideButton, Block leftBlock, Block rightBlock, Block dismissBlock) {
  (void)makeAndShow(title, contentText, leftButtonTitle, rightButtonTitle, ishideButton, std::move(leftBlock),
                    std::move(rightBlock), std::move(dismissBlock));
}

std::shared_ptr<EYTextPopupView> EYTextPopupView::makeAndShow(const QString& title, const QString& contentText,
                                                              const std::optional<QString>& leftButtonTitle,
                                                              const QString& rightButtonTitle, bool ishideButton,
                                                              Block leftBlock, Block rightBlock, Block dismissBlock) {
  auto popup = std::make_shared<EYTextPopupView>();
  // The callbacks and build come before resetFrame, and resetFrame comes before show, which
  // centres the card by the height resetFrame sets.
  popup->leftBlock_ = std::move(leftBlock);
  popup->rightBlock_ = std::move(rightBlock);
  popup->setDismissBlock(std::move(dismissBlock));
  popup->build(title, contentText, leftButtonTitle, rightButtonTitle, ishideButton);
  popup->resetFrame();
  popup->show();
  return popup;
}

EYTextPopupView::EYTextPopupView() = default;

void EYTextPopupView::build(const QString& title, const QString& contentText, const std::optional<QString>& leftTitle,
                            const QString& rightTitle, bool hideClose) {
  layer()->setCornerRadius(5);
  setBackgroundColor(kit::Color::whiteColor());
  lbTitle_ = makeTitleLabel(title);
  addSubview(lbTitle_);

  // The height of 34 is only a start; resetFrame sets it from the text.
  tvContent_ = std::make_shared<kit::TextView>(kit::Rect(8, lbTitle_->frame().maxY() + 6, popupWidth() - 16, 34));
  tvContent_->setEditable(false);
  tvContent_->setSelectable(false);
  tvContent_->setTextAlignment(kit::TextAlignment::Center);
  tvContent_->setTextColor(kit::Color::fromRGBA(127 / 255.0, 127 / 255.0, 127 / 255.0));
  tvContent_->setFont(kit::Font::systemFont(15));
  tvContent_->setBackgroundColor(kit::Color::clearColor());
  addSubview(tvContent_);
  tvContent_->setText(contentText);

  std::weak_ptr<EYTextPopupView> weak = std::static_pointer_cast<EYTextPopupView>(sharedView());
  // Without a left title there is no left button, and the right button is centred on its own.
  if (leftTitle) {
    leftBtn_ = makeButton(*leftTitle, "#BEBEBE");
    leftBtn_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
      if (auto popup = weak.lock()) popup->leftBtnClicked();
    });
    addSubview(leftBtn_);
  }
  rightBtn_ = makeButton(rightTitle, "#12B7F5");
  rightBtn_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto popup = weak.lock()) popup->rightBtnClicked();
  });
  addSubview(rightBtn_);
  placeButtons(tvContent_->frame().maxY() + 12);

  // A 32-point square in the top-right corner.
  closeBtn_ = std::make_shared<kit::Button>(kit::Rect(popupWidth() - 32, 0, 32, 32));
  const kit::Image close = kit::Image::named(QStringLiteral("ticket_close"));
  closeBtn_->setImage(close, kit::Normal);
  closeBtn_->setImage(close, kit::Highlighted);
  closeBtn_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    // The close mark runs only the dismiss callback and leaves leftLeave as it was.
    if (auto popup = weak.lock()) popup->dismissAlert();
  });
  // It is set as the cancel key below whether it is hidden or not.
  closeBtn_->setHidden(hideClose);
  addSubview(closeBtn_);
  // The left button gives up, else the close mark; without either the right one closes it too.
  kit::DialogKeys keys;
  keys.cancel = leftBtn_ ? leftBtn_ : closeBtn_;
  keys.confirming = {rightBtn_};
  setDialogKeys(std::move(keys));
}

void EYTextPopupView::placeButtons(double y) {
  const double p = popupWidth();
  const double b = buttonWidth();
  if (leftBtn_) {
    // With a 245-wide card and 107-wide buttons, the pair sits at 10.5 and 127.5 with a gap of 10.
    const double left = (p - 2 * b - 10) / 2;
    leftBtn_->setFrame(kit::Rect(left, y, b, 40));
    rightBtn_->setFrame(kit::Rect(left + b + 10, y, b, 40));
    return;
  }
  // A button on its own is 160 design points wide and centred.
  const double single = DesignScale::scaled(160);
  rightBtn_->setFrame(kit::Rect((p - single) / 2, y, single, 40));
}

void EYTextPopupView::resetFrame() {
  const double fitted = tvContent_->sizeThatFits(kit::Size(popupWidth() - 16, 1000)).height;
  const double h = std::min(fitted, kMaxTextHeight);
  const kit::Rect tv = tvContent_->frame();
  tvContent_->setFrame(kit::Rect(tv.x(), tv.y(), tv.width(), h));
  // Example: text needing 200 is cut to 150 with scrolling on, which puts the buttons at 46 + 150
  // + 12 = 208 and makes the card 258 high.
  tvContent_->setScrollEnabled(h == kMaxTextHeight);
  placeButtons(tvContent_->frame().maxY() + 12);
  const kit::Rect f = frame();
  setFrame(kit::Rect(f.x(), f.y(), popupWidth(), h + 108));
}

void EYTextPopupView::leftBtnClicked() {
  // keep holds the popup through dismissal and the callback; the dismiss callback runs before the
  // left one.
  const auto keep = sharedView();
  setLeftLeave(true);
  dismissAlert();
  const Block block = leftBlock_;  // a copy: the callback may drop this popup
  if (block) block();
}

void EYTextPopupView::rightBtnClicked() {
  const auto keep = sharedView();
  // Marks a right-hand exit before closing.
  setLeftLeave(false);
  dismissAlert();
  const Block block = rightBlock_;  // a copy: the callback may drop this popup
  if (block) block();
}

void EYTextPopupView::handleTapPress() {
  // Closes the card as the left button would, but without the left callback.
  setLeftLeave(true);
  dismissAlert();
}
