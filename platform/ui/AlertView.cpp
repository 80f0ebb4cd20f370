/*
 * Builds, lays out and runs the centred alert. The constructor creates the dim and the card and
 * puts the cancel title first when one is given. rebuildButtons makes one button and one separator
 * per title, each button reporting its own index to tapped, and sets the dialog keys.
 * layoutSubviews stacks the labels, then the buttons in displayOrder, and sizes and centres the
 * card to fit. show adds the alert at the key window's alert level and pops it in. A tap goes to
 * the clicked handler; dismissWithClickedButtonIndex then fades the alert out, removes it and
 * calls the dismiss handler.
 */
#include "platform/ui/AlertView.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace kit {

namespace {
constexpr double kPadding = 16;
constexpr double kButtonHeight = 44;
const Color kSeparator = Color::fromWhite(0, 0.2);
}  // namespace

AlertView::AlertView(const QString& title, const QString& message, const std::optional<QString>& cancelButtonTitle,
                     const std::vector<QString>& otherButtonTitles)
    : title_(title),
      message_(message),
      dim_(std::make_shared<View>()),
      card_(std::make_shared<View>()),
      titleLabel_(std::make_shared<Label>()),
      messageLabel_(std::make_shared<Label>()) {
  // The alert itself stays still and takes every touch outside the card, also while the dimming
  // and the card fade in (animated views take no touches).
  setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  dim_->setBackgroundColor(Color::fromWhite(0, 0.4));
  dim_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  dim_->setUserInteractionEnabled(false);
  addSubview(dim_);
  card_->setBackgroundColor(Color::fromWhite(0.98));
  card_->layer()->setCornerRadius(13);
  // Clipping keeps the buttons and separators inside the card's rounded corners.
  card_->setClipsToBounds(true);
  titleLabel_->setFont(Font::boldSystemFont(17));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setNumberOfLines(0);
  messageLabel_->setFont(Font::systemFont(13));
  messageLabel_->setTextAlignment(TextAlignment::Center);
  messageLabel_->setNumberOfLines(0);
  addSubview(card_);
  card_->addSubview(titleLabel_);
  card_->addSubview(messageLabel_);
  if (cancelButtonTitle) {
    titles_.push_back(*cancelButtonTitle);
    // A cancel title given here always takes index 0; titles added later follow it.
    cancelIndex_ = 0;
  }
  for (const auto& t : otherButtonTitles) titles_.push_back(t);
  setTitle(title);
  setMessage(message);
  rebuildButtons();
}

void AlertView::setTitle(const QString& title) {
  title_ = title;
  titleLabel_->setText(title);
  // An empty title hides the label, and layoutSubviews leaves out its space as well.
  titleLabel_->setHidden(title.isEmpty());
  setNeedsLayout();
}

void AlertView::setMessage(const QString& message) {
  message_ = message;
  messageLabel_->setText(message);
  messageLabel_->setHidden(message.isEmpty());
  setNeedsLayout();
}

long AlertView::addButtonWithTitle(const QString& title) {
  titles_.push_back(title);
  rebuildButtons();
  // The new title is always last, and the cancel index is an index rather than a position, so
  // adding a button never moves it.
  return long(titles_.size()) - 1;
}

QString AlertView::buttonTitleAtIndex(long index) const {
  return index >= 0 && index < long(titles_.size()) ? titles_[size_t(index)] : QString();
}

void AlertView::setCancelButtonIndex(long index) {
  // An index out of range, such as 5 with three titles, clears the cancel button to -1 rather than
  // keeping the old one.
  cancelIndex_ = index >= 0 && index < long(titles_.size()) ? index : -1;
  rebuildButtons();
}

long AlertView::firstOtherButtonIndex() const {
  for (long i = 0; i < long(titles_.size()); ++i) {
    // With cancel at 0 and three titles this returns 1; with a cancel title alone it returns -1.
    if (i != cancelIndex_) return i;
  }
  return -1;
}

std::shared_ptr<Button> AlertView::buttonAtIndex(long index) const {
  return index >= 0 && index < long(buttons_.size()) ? buttons_[size_t(index)] : nullptr;
}

// Two buttons sit side by side, the cancel one on the left; more stack with cancel last.
std::vector<long> AlertView::displayOrder() const {
  std::vector<long> order;
  for (long i = 0; i < long(titles_.size()); ++i) {
    if (i != cancelIndex_) order.push_back(i);
  }
  if (cancelIndex_ >= 0) {
    // For example, cancel at 1 of two titles gives [1, 0], cancel on the left; cancel at 0 of
    // three gives [1, 2, 0].
    if (titles_.size() == 2) {
      order.insert(order.begin(), cancelIndex_);
    } else {
      order.push_back(cancelIndex_);
    }
  }
  return order;
}

void AlertView::rebuildButtons() {
  // Every add or cancel change replaces all the buttons, so Buttons fetched earlier through
  // buttonAtIndex are no longer in the card.
  for (const auto& b : buttons_) b->removeFromSuperview();
  for (const auto& s : separators_) s->removeFromSuperview();
  buttons_.clear();
  separators_.clear();
  const long count = long(titles_.size());
  for (long i = 0; i < count; ++i) {
    auto button = std::make_shared<Button>();
    button->setTitle(titles_[size_t(i)]);
    button->setTitleColor(Color::systemBlueColor());
    button->setTitleColor(Color::systemBlueColor().withAlpha(0.4), Highlighted);
    button->setFont(i == cancelIndex_ ? Font::boldSystemFont(17) : Font::systemFont(17));
    // Each button reports the index i it was built with.
    button->addTarget(TouchUpInside, [this, i](Control&) { tapped(i); });
    card_->addSubview(button);
    buttons_.push_back(button);
    auto line = std::make_shared<View>();
    line->setBackgroundColor(kSeparator);
    line->setUserInteractionEnabled(false);
    card_->addSubview(line);
    separators_.push_back(line);
  }
  // A notice's only button acknowledges it, whatever its kind: it confirms and closes.
  DialogKeys keys;
  for (long i = 0; i < count; ++i) {
    if (i == cancelIndex_ && count > 1) {
      keys.cancel = buttons_[size_t(i)];
    } else {
      keys.confirming.push_back(buttons_[size_t(i)]);
    }
  }
  setDialogKeys(std::move(keys));
  setNeedsLayout();
}

void AlertView::layoutSubviews() {
  const Rect b = bounds();
  // The labels' width inside the padding: 270 - 32 = 238.
  const double inner = CardWidth - 2 * kPadding;
  // For example, a 21-high title, a 32-high message and three buttons give 20 + 21 + 4 + 32 + 20 =
  // 97 to the first button, and a card 97 + 132 = 229 tall.
  double y = 20;
  if (!title_.isEmpty()) {
    const Size s = titleLabel_->sizeThatFits(Size(inner, 0));
    titleLabel_->setFrame(Rect(kPadding, y, inner, s.height));
    y += s.height + 4;
  }
  if (!message_.isEmpty()) {
    const Size s = messageLabel_->sizeThatFits(Size(inner, 0));
    messageLabel_->setFrame(Rect(kPadding, y, inner, s.height));
    y += s.height;
  }
  y += 20;
  const auto order = displayOrder();
  if (order.size() == 2) {
    const double half = CardWidth / 2;
    for (size_t k = 0; k < 2; ++k) {
      // Two buttons share one row: x 0 and x 135, each 135 wide.
      buttons_[size_t(order[k])]->setFrame(Rect(half * double(k), y, half, kButtonHeight));
    }
    // The left button's separator is the hairline across the full width above both buttons; the
    // right one's is the vertical hairline between them.
    separators_[size_t(order[0])]->setFrame(Rect(0, y, CardWidth, 0.5));
    separators_[size_t(order[1])]->setFrame(Rect(half, y, 0.5, kButtonHeight));
    y += kButtonHeight;
  } else {
    for (const long index : order) {
      // Each stacked button's separator lies along its top edge.
      separators_[size_t(index)]->setFrame(Rect(0, y, CardWidth, 0.5));
      buttons_[size_t(index)]->setFrame(Rect(0, y, CardWidth, kButtonHeight));
      y += kButtonHeight;
    }
  }
  // Done without animation, so a layout pass run inside an animation block never animates the dim
  // or the card's size and position.
  ViewAnimation::performWithoutAnimation([&] {
    dim_->setFrame(b);
    card_->setBounds(Rect(0, 0, CardWidth, y));
    card_->setCenter(Point(b.midX(), b.midY()));
  });
}

void AlertView::show() {
  const auto window = Window::keyWindow();
  if (!window) {
    log(QStringLiteral("AlertView: no key window to show the alert \"%1\" on; ignored").arg(title_));
    return;
  }
  visible_ = true;
  // Covers the whole window, so the alert itself, not the screens under it, gets touches outside
  // the card.
  setFrame(window->bounds());
  window->addSubviewAtAlertLevel(sharedView());
  // Lays out now so the card has its size and centre before the start scale is applied.
  layoutIfNeeded();
  // Pops in: a little large and clear, settling in place.
  ViewAnimation::performWithoutAnimation([&] {
    dim_->setAlpha(0);
    card_->setAlpha(0);
    // The card starts clear at 1.2 times its size and settles to its natural size over
    // FadeDuration, 0.2 s.
    card_->setTransform(AffineTransform::makeScale(1.2, 1.2));
  });
  ViewAnimation::animate(FadeDuration, [&] {
    dim_->setAlpha(1);
    card_->setAlpha(1);
    card_->setTransform(AffineTransform());
  });
}

void AlertView::tapped(long index) {
  // Taps that arrive once dismissal has begun are ignored.
  if (!visible_) return;
  // The handlers may drop the last outside reference.
  const auto self = std::static_pointer_cast<AlertView>(sharedView());
  if (clicked_) {
    // The handler is called through a copy, so it still runs if it replaces itself with
    // setClickedHandler.
    const auto handler = clicked_;
    handler(*this, index);
  }
  // The dismiss handler then gets the same index as the clicked handler.
  dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(long index, bool animated) {
  if (!visible_) return;
  // Cleared first, so a second dismissal, or a tap during the fade, returns at once.
  visible_ = false;
  const auto self = std::static_pointer_cast<AlertView>(sharedView());
  // Holds the alert strongly, since the unanimated path runs it straight away.
  auto finish = [self, index] {
    self->removeFromSuperview();
    if (self->dismissed_) {
      const auto handler = self->dismissed_;
      handler(*self, index);
    }
  };
  if (!animated) {
    finish();
    return;
  }
  // Takes no more touches while it fades.
  setUserInteractionEnabled(false);
  // Weak: an alert taken away while it fades (its screen went) goes at once, untold; while it
  // fades, its superview keeps it.
  ViewAnimation::animate(
      FadeDuration,
      [&] {
        dim_->setAlpha(0);
        card_->setAlpha(0);
      },
      [weak = std::weak_ptr<AlertView>(self), index](bool) {
        if (const auto alert = weak.lock()) {
          alert->removeFromSuperview();
          if (alert->dismissed_) {
            const auto handler = alert->dismissed_;
            handler(*alert, index);
          }
        }
      });
}

}  // namespace kit
