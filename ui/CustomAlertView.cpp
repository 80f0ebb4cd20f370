/*
 * A shared full-screen popup card, derived from PopupCardView, with two builders. One builds a
 * countdown card with a picture, an optional title and a bar with seconds left. The other builds a
 * card with a title, a detail, bulleted messages and buttons. Both start from begin, stack their
 * views down a running cursor, and then centre the card at its final height and add the stretched
 * background behind it. Buttons, close and tap hide the card and report to a copied callback;
 * countdown ticks re-queue on the main queue and act only for the current timer.
 */
#include "ui/CustomAlertView.h"

#include <algorithm>
#include <cmath>

#include "Categories/UIColor_Common.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// The count is cut to whole seconds, so 5.7 shows as 5.
QString countText(double count) { return QStringLiteral("%1秒后返回首页").arg(int(count)); }

kit::Color textGrey() { return UIColor_Common::colorFromHexString(QStringLiteral("#3a3a3a")); }

// Helper for clear, multi-line labels; callers set one line where they need it.
std::shared_ptr<kit::Label> cardLabel(const kit::Rect& frame, kit::TextAlignment alignment, const kit::Color& color,
                                      const kit::Font& font) {
  auto label = std::make_shared<kit::Label>(frame);
  label->setBackgroundColor(kit::Color::clearColor());
  label->setNumberOfLines(0);
  label->setTextAlignment(alignment);
  label->setTextColor(color);
  label->setFont(font);
  return label;
}

// The close image is the same whether pressed or not.
std::shared_ptr<kit::Button> closeButtonAt(const kit::Rect& frame) {
  auto button = std::make_shared<kit::Button>(frame);
  const auto image = kit::Image::named(QStringLiteral("cavCloseBtn"));
  button->setImage(image, kit::Normal);
  button->setImage(image, kit::Highlighted);
  return button;
}

}  // namespace

// sharedInstance supplies the Key when it builds the instance.
CustomAlertView::CustomAlertView(Key, const kit::Rect& frame) : PopupCardView(frame) {}

std::shared_ptr<CustomAlertView> CustomAlertView::sharedInstance() {
  // Built once, at screen size, on the first call.
  static const std::shared_ptr<CustomAlertView> instance =
      std::make_shared<CustomAlertView>(Key(), kit::Rect(kit::Point(), kit::Screen::main().size()));
  return instance;
}

void CustomAlertView::reset() {
  // The base reset runs first. Clearing the delegate means a later card never tells the earlier
  // card's delegate of its buttons.
  PopupCardView::reset();
  delegate_.reset();
  // A countdown belongs to the card it was built with: left running, it would count down the next
  // card and dismiss it as if its first button had been pressed.
  if (countTimer_) countTimer_->invalidate();
  countIntval_ = 0;
}

// cursor is the card's starting height. The card starts 4 points from the top and is centred
// across, at (width - kCardWidth) / 2.
std::shared_ptr<CustomAlertView> CustomAlertView::begin(double cursor) {
  auto view = sharedInstance();
  // The view follows the screen, as its flexible size would on the window.
  view->setFrame(kit::Rect(kit::Point(), kit::Screen::main().size()));
  view->setClipsToBounds(true);
  // The veil is black at 0.7 alpha.
  view->setBackgroundColor(kit::Color::fromWhite(0, 0.7));
  view->reset();
  view->backView_ =
      std::make_shared<kit::View>(kit::Rect((view->bounds().width() - kCardWidth) / 2, 4, kCardWidth, cursor));
  view->backView_->setClipsToBounds(true);
  return view;
}

// The background takes the card's bounds at call time, so it must be added after the card's final
// frame is set. Index 0 keeps it behind every other card view, and rightCap is the last inset of
// the stretchable image.
void CustomAlertView::addBackground(double rightCap) {
  auto image = kit::Image::named(QStringLiteral("cavback")).resizable(kit::EdgeInsets(50, 30, 30, rightCap));
  auto background = std::make_shared<kit::ImageView>(backView_->bounds());
  background->setImage(image);
  background->setContentMode(kit::ContentMode::ScaleToFill);
  background->setClipsToBounds(true);
  backView_->insertSubview(background, 0);
  addSubview(backView_);
}

std::shared_ptr<CustomAlertView> CustomAlertView::initWithTitle(const QString& title, double count,
                                                                const std::weak_ptr<CustomAlertViewDelegate>& delegate,
                                                                ClickBlock clickBlock) {
  // cursor is the running y at which the next view is placed, and ends as the card's height.
  double cursor = 12;
  auto view = begin(cursor);
  view->delegate_ = delegate;
  // The stored callback is replaced only when one is given.
  if (clickBlock) view->clickBlock_ = std::move(clickBlock);
  auto& card = view->backView_;
  const double cardWidth = card->frame().width();

  auto mascot = std::make_shared<kit::ImageView>(kit::Rect(89.5, 12, 85, 56));
  mascot->setImage(kit::Image::named(QStringLiteral("cavcat.png")));
  mascot->setContentMode(kit::ContentMode::ScaleToFill);
  card->addSubview(mascot);
  // The picture ends at y 68, so cursor moves from 12 to 77.
  cursor += 65;
  view->addSubview(card);

  view->closeButton_ = closeButtonAt(kit::Rect(221, 2, 39, 39));
  std::weak_ptr<CustomAlertView> weak = view;
  view->closeButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->closeBtn();
  });
  card->addSubview(view->closeButton_);

  // A null title adds no label; an empty one still adds a label one line high.
  if (!title.isNull()) {
    auto label = cardLabel(kit::Rect(10, cursor, cardWidth - 20, 20), kit::TextAlignment::Left,
                           kit::Color::blackColor(), kit::Font::named(QStringLiteral("Arial"), 14));
    reSizeLabel(*label, title);
    card->addSubview(label);
    // A 34-point title takes cursor from 77 to 117, and the 40 added below takes it to 157.
    cursor += label->frame().height() + 6;
  }
  cursor += 40;

  // The bar's bottom is cursor - 28 + 40 = cursor + 12, which is exactly the card height set
  // below.
  auto bar = std::make_shared<kit::ImageView>(kit::Rect(0, cursor - 28, 263.5, 40));
  bar->setImage(kit::Image::named(QStringLiteral("cavbootmback")));
  bar->setClipsToBounds(true);
  bar->setContentMode(kit::ContentMode::ScaleToFill);
  // The bar sits below the picture in drawing order.
  card->insertSubviewBelow(bar, mascot.get());
  // The countdown text covers the bar's frame, centred in white.
  view->countLB_ =
      cardLabel(bar->frame(), kit::TextAlignment::Center, kit::Color::whiteColor(), kit::Font::boldSystemFont(18));
  view->countLB_->setNumberOfLines(1);
  card->addSubview(view->countLB_);

  // A negative count means no countdown and an empty bar label.
  if (count >= 0) {
    view->countIntval_ = count;
    view->countLB_->setText(countText(count));
    // A repeating one-second timer that holds the view weakly.
    view->countTimer_ = kit::Timer::scheduled(1.0, true, [weak](kit::Timer& timer) {
      if (auto self = weak.lock()) self->verifyTimerTick(timer);
    });
  }

  // The card is centred vertically: on a 568 screen with cursor 157, y is 203.5 and the height is
  // 169.
  card->setFrame(kit::Rect(card->frame().x(), (view->bounds().height() - cursor - 4) / 2, cardWidth, cursor + 12));
  view->addBackground(200);
  return view;
}

std::shared_ptr<CustomAlertView> CustomAlertView::initWithTitle(const QString& title, const QString& detail,
                                                                const QStringList& messages, ClickBlock clickBlock,
                                                                const QString& cancelButtonTitle,
                                                                const QStringList& otherButtonTitles) {
  double cursor = 8;
  auto view = begin(cursor);
  if (clickBlock) view->clickBlock_ = std::move(clickBlock);
  auto& card = view->backView_;
  const double cardWidth = card->frame().width();
  view->addSubview(card);

  view->closeButton_ = closeButtonAt(kit::Rect(221, 4, 39, 39));
  std::weak_ptr<CustomAlertView> weak = view;
  view->closeButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->closeBtn();
  });
  card->addSubview(view->closeButton_);

  // Content layout restarts at y 15; the 8 given to begin was only the card's starting height.
  cursor = 15;
  if (!title.isNull()) {
    auto label = cardLabel(kit::Rect(10, cursor - 5, cardWidth - 20, 25), kit::TextAlignment::Center, textGrey(),
                           kit::Font::boldSystemFont(18));
    label->setNumberOfLines(1);
    label->setText(title);
    card->addSubview(label);
    // The title label spans y 10 to 35, so the divider sits at 37 and the detail starts at 48.
    cursor += 33;
    auto line = std::make_shared<kit::ImageView>(kit::Rect(10, label->frame().maxY() + 2, cardWidth - 20, 1));
    line->setImage(kit::Image::named(QStringLiteral("line")));
    card->addSubview(line);
  }
  if (!detail.isNull()) {
    auto label = cardLabel(kit::Rect(10, cursor, cardWidth - 20, 20), kit::TextAlignment::Left, textGrey(),
                           kit::Font::named(QStringLiteral("Arial"), 14));
    reSizeLabel(*label, detail);
    card->addSubview(label);
    cursor += label->frame().height() + 6;
  }

  // A single message is centred and several are left-aligned; the bullets follow the same
  // alignment.
  const auto alignment = messages.size() == 1 ? kit::TextAlignment::Center : kit::TextAlignment::Left;
  for (const auto& message : messages) {
    auto label = cardLabel(kit::Rect(25, cursor, cardWidth - 35, 20), alignment, textGrey(),
                           kit::Font::named(QStringLiteral("Arial"), 14));
    reSizeLabel(*label, message);
    card->addSubview(label);
    // The bullet and dot are centred on the message's whole label, so for a wrapped message they
    // sit at its middle line.
    const double middle = label->center().y;

    auto bullet =
        cardLabel(kit::Rect(18, cursor, 5, 20), alignment, textGrey(), kit::Font::named(QStringLiteral("Arial"), 14));
    bullet->setText(QStringLiteral("•"));
    // A bullet wider than its 5 points is clipped, not replaced by an ellipsis.
    bullet->setNumberOfLines(1);
    bullet->setLineBreakMode(kit::LineBreakMode::Clip);
    bullet->setCenter(kit::Point(bullet->center().x, middle));
    card->addSubview(bullet);

    auto dot = std::make_shared<kit::ImageView>(kit::Rect(15, 0, 5, 5));
    dot->setImage(kit::Image::named(QStringLiteral("refreshkdot.png")));
    dot->setCenter(kit::Point(dot->center().x, middle));
    card->addSubview(dot);
    // The next message starts 5 points below this one.
    cursor += label->frame().height() + 5;
  }

  // The bar starts 10 points below the last message and is stretched to 40 high.
  auto bar = std::make_shared<kit::ImageView>(kit::Rect(0, cursor + 10, 263.5, 40));
  bar->setImage(kit::Image::named(QStringLiteral("cavbootmback")).resizable(kit::EdgeInsets(50, 30, 30, 20)));
  bar->setContentMode(kit::ContentMode::ScaleToFill);
  card->addSubview(bar);

  view->btnTitiles_ = otherButtonTitles;
  // The cancel title only decides whether the close button shows; its text is not displayed.
  view->closeButton_->setHidden(cancelButtonTitle.isNull());

  const long count = long(view->btnTitiles_.size());
  // With two buttons the cursor first drops 50, and the pair sits side by side on the bar. For
  // example, cursor 100 puts the bar at 110 to 150, cursor at 150 and the buttons at 114 to 151.
  if (count == 2) cursor += 50;
  const double pairWidth = (cardWidth - 20 - 10) / 2;
  for (long i = 0; i < count; ++i) {
    auto button = std::make_shared<kit::Button>();
    button->setTitle(view->btnTitiles_[i], kit::Normal);
    button->setTitleColor(kit::Color::whiteColor(), kit::Normal);
    button->setFont(kit::Font::named(QStringLiteral("Arial"), 16));
    // The tag is the button's index, which btn reports.
    button->setTag(i);
    button->addTarget(kit::TouchUpInside, [weak](kit::Control& sender) {
      if (auto self = weak.lock()) self->btn(static_cast<kit::Button&>(sender));
    });
    if (count == 2) {
      button->setFrame(kit::Rect(10 + double(i) * (pairWidth + 10), cursor - 36, pairWidth, 37));
    } else {
      // Each button with any other count is stacked below the last: 8 points down, placed at
      // cursor + 5, then 42 more.
      cursor += 8;
      button->setFrame(kit::Rect(0, cursor + 5, cardWidth - 20, 37));
      button->setBackgroundColor(kit::Color::clearColor());
      cursor += button->frame().height() + 5;
    }
    card->addSubview(button);
  }

  // The card's height is the final cursor, centred the same way as the countdown card.
  card->setFrame(kit::Rect(card->frame().x(), (view->bounds().height() - cursor - 4) / 2, cardWidth, cursor));
  view->addBackground(200);
  return view;
}

// The width is kept and the height comes from measuring the text up to 1000 points tall, rounded
// up: a measured 33.4 gives 34.
void CustomAlertView::reSizeLabel(kit::Label& label, const QString& text) {
  label.setText(text);
  // The lines as the label's own font lays them out (at least one): rows of a fixed height shorter
  // than the font's line would cut the last line of a wrapped text.
  double height = label.font().lineHeight();
  if (!text.isEmpty()) {
    const kit::Size measured =
        kit::text::sizeWithFont(text, label.font(), kit::Size(label.bounds().width(), 1000.0), label.lineBreakMode());
    height = std::max(height, measured.height);
  }
  label.setFrame(kit::Rect(label.frame().origin, kit::Size(label.bounds().width(), std::ceil(height))));
}

// Leaves without a callback; btn, closeBtn and tap report for themselves.
void CustomAlertView::hide2() { leave({}); }

// The callback hears index 0 with a null title.
void CustomAlertView::hide() {
  // The callback of the card being hidden, taken now: a card built before the hiding ends
  // brings its own, which must not hear of this one's end.
  leave([block = clickBlock_] {
    if (block) block(0, QString());
  });
}

void CustomAlertView::report(long index, const QString& title) {
  // A copy: the callback may build the next alert on this shared instance, which replaces the
  // stored callback while this one runs.
  const ClickBlock block = clickBlock_;
  if (block) block(index, title);
}

void CustomAlertView::btn(kit::Button& button) {
  // A strong reference keeps the shared view alive for the rest of this method, through the
  // callback.
  const auto keep = sharedView();
  hide2();
  const long index = button.tag();
  // The delegate of this card, taken before the callback may build the next card with its own.
  const auto delegate = delegate_.lock();
  report(index, buttonTitleAtIndex(index));
  if (delegate) delegate->customAlertViewDidDismissWithButtonIndex(*this, index);
}

void CustomAlertView::closeBtn() {
  // Stopping the countdown first means no later tick can dismiss the card or count it down.
  if (countTimer_) {
    countTimer_->invalidate();
    countIntval_ = 0;
  }
  hide2();
  report(-1, QStringLiteral("close"));
}

void CustomAlertView::tap() {
  // A tap reports -1 and "close", as the close button does.
  hide2();
  report(-1, QStringLiteral("close"));
}

void CustomAlertView::verifyTimerTick(kit::Timer& timer) {
  std::weak_ptr<CustomAlertView> weak = std::static_pointer_cast<CustomAlertView>(sharedView());
  std::weak_ptr<kit::Timer> fired = timer.shared_from_this();
  // Each tick queues its work on the main queue, holding the view and the timer weakly.
  kit::mainQueue().async([weak, fired] {
    auto self = weak.lock();
    const auto timer = fired.lock();
    // A tick acts only for the countdown it came from: one queued before the card was rebuilt
    // (or its countdown stopped) would count down the new card or dismiss it as if it had ended.
    if (!self || !timer || !timer->isValid() || timer != self->countTimer_) return;
    // With count 3 the label reads 3 at once, then the ticks show 3, 2 and 1, and the fourth tick
    // dismisses the card, about 4 seconds in.
    if (self->countIntval_ > 0) {
      self->countLB_->setText(countText(self->countIntval_));
      self->countIntval_ -= 1;
    } else {
      timer->invalidate();
      self->countIntval_ = 0;
      self->dismissAnimated(true);
    }
  });
}
