/*
 * Builds a card that invites the user to add a friend on one shared full-screen view and hides it
 * again. `initWithTitle` resets the view, places a fixed 246 x 150 card in the middle of the
 * screen, and fills it with a close button, one line of text and a row of picture buttons. Each
 * handler holds only a weak reference to the view, so the buttons the view owns through its card
 * do not keep it alive. A button tap hides the card first and then reports the button's tag to the
 * delegate.
 */
#include "ui/CustomNoFriendPopShowView.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "ui/PopupCardBackView.h"

CustomNoFriendPopShowView::CustomNoFriendPopShowView(Key, const kit::Rect& frame) : PopupCardView(frame) {}

std::shared_ptr<CustomNoFriendPopShowView> CustomNoFriendPopShowView::sharedInstance() {
  // Made on first call with the main screen's size; every later call returns the same view.
  static const std::shared_ptr<CustomNoFriendPopShowView> instance =
      std::make_shared<CustomNoFriendPopShowView>(Key(), kit::Rect(kit::Point(), kit::Screen::main().size()));
  return instance;
}

void CustomNoFriendPopShowView::reset() {
  PopupCardView::reset();
  // Drops the previous caller's delegate, so a card built for someone else never reports to it.
  delegate_.reset();
}

std::shared_ptr<CustomNoFriendPopShowView> CustomNoFriendPopShowView::initWithTitle(
    const QString&, const QString& messages, const std::weak_ptr<CustomNoFriendPopShowViewDelegate>& delegate,
    const QString&, const QStringList& otherButtonTitles) {
  auto view = sharedInstance();
  const kit::Size screen = kit::Screen::main().size();
  // The frame is set again on each build, so the view follows the current screen size, not the
  // size it had when first made.
  view->setFrame(kit::Rect(kit::Point(), screen));
  view->setBackgroundColor(kit::Color::fromWhite(0, 0.7));
  view->reset();
  view->delegate_ = delegate;

  view->backView_ = std::make_shared<PopupCardBackView>(
      kit::Rect((screen.width - kCardWidth) / 2, (screen.height - kCardHeight) / 2, kCardWidth, kCardHeight));
  auto& card = view->backView_;
  std::weak_ptr<CustomNoFriendPopShowView> weak = view;

  view->closeButton_ = std::make_shared<kit::Button>(kit::Rect(202, 2, 40, 40));
  const auto closeImage = kit::Image::named(QStringLiteral("ShopAddFriendCloseBtn.png"));
  view->closeButton_->setImage(closeImage, kit::Normal);
  view->closeButton_->setImage(closeImage, kit::Highlighted);
  view->closeButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->closeBtn();
  });
  card->addSubview(view->closeButton_);

  // Text and buttons are placed from half the card's bottom edge, so they move down within the
  // card as the screen gets taller.
  const double b = card->frame().maxY();
  // With the card at y 209, b is 359, so the text goes at 106.5 and the buttons at 139.5 within
  // the card.
  auto label = std::make_shared<kit::Label>(kit::Rect(15, b / 2 - 73, card->frame().width(), 25));
  label->setBackgroundColor(kit::Color::clearColor());
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setTextColor(kit::Color::blackColor());
  label->setFont(kit::Font::boldSystemFont(16));
  label->setText(messages);
  card->addSubview(label);

  view->btnTitiles_ = otherButtonTitles;
  for (long i = 0; i < long(otherButtonTitles.size()); ++i) {
    // Buttons are 123 points wide and laid side by side from the left edge, so two of them fill
    // the 246-point card exactly.
    auto button = std::make_shared<kit::Button>(kit::Rect(123.0 * double(i), b / 2 - 40, 123, 40));
    button->setTitle(otherButtonTitles[i], kit::Normal);
    button->setTitleColor(kit::Color::whiteColor(), kit::Normal);
    button->setFont(kit::Font::named(QStringLiteral("Arial"), 16));
    // Button i takes the picture numbered i + 1, so the first button uses
    // "ShopAddFriendPopShowBtn1".
    const auto background = kit::Image::named(QStringLiteral("ShopAddFriendPopShowBtn%1").arg(i + 1));
    button->setBackgroundImage(background, kit::Normal);
    button->setBackgroundImage(background, kit::Highlighted);
    // The tag is the button's index in otherButtonTitles; btn reports it to the delegate.
    button->setTag(i);
    button->addTarget(kit::TouchUpInside, [weak](kit::Control& sender) {
      if (auto self = weak.lock()) self->btn(static_cast<kit::Button&>(sender));
    });
    card->addSubview(button);
  }

  auto background = std::make_shared<kit::ImageView>(card->bounds());
  background->setImage(kit::Image::named(QStringLiteral("ShopAddFriendBg1.png")));
  background->setContentMode(kit::ContentMode::ScaleToFill);
  // The close button was the card's first subview, so inserting the background just below it puts
  // the background beneath everything on the card.
  card->insertSubviewBelow(background, view->closeButton_.get());
  view->addSubview(card);
  return view;
}

// The base class's leave is given an empty completion, so nothing runs once the view is gone.
void CustomNoFriendPopShowView::hide() { leave({}); }

void CustomNoFriendPopShowView::btn(kit::Button& button) {
  // Hides before reporting; if the delegate is already gone, the tap only hides the card.
  hide();
  if (auto delegate = delegate_.lock())
    delegate->CustomNoFriendPopShowViewDidDismissWithButtonIndex(*this, button.tag());
}
