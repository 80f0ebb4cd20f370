/*
 * Builds, lays out and animates a centred popup card over a dimmed backdrop: a title, a message,
 * two buttons and a close mark. popupInView fills in the texts and the callback, adds the popup
 * over a host and springs it in. dismiss springs it out and removes it when the spring completes.
 * One spring per popup drives a progress value between 0 and 1 that scales, turns and fades the
 * card, and both show and dismiss retarget that same spring. Each tap reports an index to the
 * owner's callback and leaves closing to the owner.
 */
#include "ui/MyPopupView.h"

#include <algorithm>

#include "Categories/UIColor_Common.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/SpringAnimation.h"

namespace {

constexpr double kCardWidth = 280;
constexpr double kPadding = 20;
constexpr double kTitleHeight = 24;
constexpr double kButtonHeight = 40;
constexpr double kButtonGap = 12;
constexpr double kCloseSide = 36;
constexpr double kMaxContentHeight = 320;
// One full turn at progress 1.
constexpr double kFullTurn = 6.2831853;

}  // namespace

MyPopupView::MyPopupView(const kit::Rect& frame) : kit::View(frame) {}

// --- Layout ---

std::shared_ptr<MyPopupView> MyPopupView::loadFromLayout() {
  // The popup and its parts are made in code. The 320 by 568 frame is replaced by the host's
  // bounds in popupInView.
  auto popup = std::make_shared<MyPopupView>(kit::Rect(0, 0, 320, 568));
  popup->setBackgroundColor(kit::Color::fromWhite(0, 0.4));
  popup->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

  auto card = std::make_shared<kit::View>();
  card->setBackgroundColor(kit::Color::whiteColor());
  card->layer()->setCornerRadius(8);

  auto title = std::make_shared<kit::Label>();
  title->setFont(kit::Font::boldSystemFont(17));
  title->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#333333")));
  title->setTextAlignment(kit::TextAlignment::Center);

  auto content = std::make_shared<kit::Label>();
  content->setFont(kit::Font::systemFont(15));
  content->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#666666")));
  content->setTextAlignment(kit::TextAlignment::Center);
  // Zero lines lets the message wrap onto as many lines as it needs, up to the height
  // layoutSubviews allows.
  content->setNumberOfLines(0);

  const std::weak_ptr<MyPopupView> weak = popup;
  // Each button calls a member function pointer on the popup through a weak pointer. The card owns
  // the buttons, so they don't keep the popup alive.
  auto makeButton = [&weak](bool primary, void (MyPopupView::*action)()) {
    auto button = kit::Button::make(kit::Button::Type::Custom);
    button->setFont(kit::Font::systemFont(16));
    button->setTitleColor(primary ? kit::Color::whiteColor()
                                  : UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5")));
    button->setBackgroundColor(primary ? UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5"))
                                       : kit::Color::whiteColor());
    button->layer()->setCornerRadius(4);
    button->layer()->setBorderWidth(1);
    button->layer()->setBorderColor(UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5")));
    button->addTarget(kit::TouchUpInside, [weak, action](kit::Control&) {
      if (auto p = weak.lock()) ((*p).*action)();
    });
    return button;
  };
  auto left = makeButton(false, &MyPopupView::leftButtonTaped);
  auto right = makeButton(true, &MyPopupView::rightButtonTaped);

  auto close = kit::Button::make(kit::Button::Type::Custom);
  close->setTitle(QStringLiteral("×"));
  close->setFont(kit::Font::systemFont(24));
  close->setTitleColor(UIColor_Common::colorFromHexString(QStringLiteral("#999999")));
  close->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto p = weak.lock()) p->closeTaped();
  });

  for (const auto& part : std::initializer_list<std::shared_ptr<kit::View>>{title, content, left, right, close}) {
    card->addSubview(part);
  }
  popup->addSubview(card);
  popup->confirmView_ = card;
  popup->titleLabel_ = title;
  popup->contentLabel_ = content;
  popup->leftButton_ = left;
  popup->rightButton_ = right;
  popup->closeButton_ = close;
  // The close mark gives up; the right button, the filled one, is the one that confirms: the page
  // names both buttons, and the left is its way to decline.
  kit::DialogKeys keys;
  keys.cancel = close;
  keys.confirming = {right};
  popup->setDialogKeys(std::move(keys));
  return popup;
}

void MyPopupView::layoutSubviews() {
  const auto card = confirmView();
  if (!card) return;
  const kit::Rect b = bounds();
  // For example, bounds of 320 by 568 give a width of min(280, 280) = 280 and an inner width of
  // 240. With a message 40 high, contentTop is 58 and buttonsTop is 118. The buttons are 114 wide,
  // at x 20 and x 146, and the close mark sits at x 240. The card is 178 high and centred at (160,
  // 284).
  const double width = std::max(0.0, std::min(kCardWidth, b.width() - 2 * kPadding));
  const double inner = std::max(0.0, width - 2 * kPadding);
  const double contentTop = kPadding + kTitleHeight + 14;
  double contentHeight = 20;
  if (const auto content = contentLabel()) {
    contentHeight =
        std::clamp(content->sizeThatFits(kit::Size(inner, kMaxContentHeight)).height, 20.0, kMaxContentHeight);
    content->setFrame(kit::Rect(kPadding, contentTop, inner, contentHeight));
  }
  if (const auto title = titleLabel()) {
    // The title is inset by half the close mark's side, 18 points, at each end, so a centred title
    // stays clear of the close mark.
    title->setFrame(kit::Rect(kPadding + kCloseSide / 2, kPadding, std::max(0.0, inner - kCloseSide), kTitleHeight));
  }
  const double buttonsTop = contentTop + contentHeight + 20;
  const double buttonWidth = std::max(0.0, (inner - kButtonGap) / 2);
  if (const auto left = leftButton()) left->setFrame(kit::Rect(kPadding, buttonsTop, buttonWidth, kButtonHeight));
  if (const auto right = rightButton()) {
    right->setFrame(kit::Rect(kPadding + buttonWidth + kButtonGap, buttonsTop, buttonWidth, kButtonHeight));
  }
  if (const auto close = closeButton()) close->setFrame(kit::Rect(width - kCloseSide - 4, 4, kCloseSide, kCloseSide));
  // Bounds and centre, not the frame: the card carries the animation's scale and turn.
  card->setBounds(kit::Rect(0, 0, width, buttonsTop + kButtonHeight + kPadding));
  card->setCenter(kit::Point(b.midX(), b.midY()));
}

// --- Showing ---

std::shared_ptr<MyPopupView> MyPopupView::popupInView(const std::shared_ptr<kit::View>& view, const QString& title,
                                                      const QString& content, const QString& leftButtonTitle,
                                                      const QString& rightButtonTitle,
                                                      OnButtonClicked onButtonClicked) {
  // A null host gives a null popup, and nothing is shown.
  if (!view) return nullptr;
  auto popup = loadFromLayout();
  if (const auto label = popup->titleLabel()) label->setText(title);
  if (const auto label = popup->contentLabel()) label->setText(content);
  if (const auto button = popup->leftButton()) button->setTitle(leftButtonTitle, kit::Normal);
  if (const auto button = popup->rightButton()) button->setTitle(rightButtonTitle, kit::Normal);
  popup->onButtonClicked_ = std::move(onButtonClicked);
  // Starting at alpha 0 hides the popup until the spring's first step sets its progress.
  popup->setAlpha(0.0);
  popup->setFrame(view->bounds());
  view->addSubview(popup);
  popup->togglePopAnimation(true);
  return popup;
}

void MyPopupView::dismiss() {
  std::weak_ptr<MyPopupView> weak = std::static_pointer_cast<MyPopupView>(sharedView());
  // Removal waits for the spring's completion, which also fires when the animation is stopped.
  togglePopAnimation(false, [weak] {
    if (auto p = weak.lock()) p->removeFromSuperview();
  });
}

void MyPopupView::togglePopAnimation(bool show, Completion completionBlock) {
  const auto self = std::static_pointer_cast<MyPopupView>(sharedView());
  // A popup not held by a shared pointer is not animated.
  if (!self) return;
  kit::AnimationEngine& engine = kit::AnimationEngine::shared();
  // An existing spring under the key is reused and retargeted. A show during a dismiss therefore
  // reverses the same motion instead of starting a second animation.
  auto animation = engine.animationForKey(this, kPopAnimationKey);
  if (!animation) {
    // The property holds the popup weakly: a popup that goes away takes its animation along.
    const std::weak_ptr<MyPopupView> weak = self;
    auto spring = kit::SpringAnimation::make(kit::AnimatableProperty(
        kProgressPropertyName,
        [weak]() -> std::optional<kit::AnimatableProperty::Values> {
          const auto p = weak.lock();
          if (!p) return std::nullopt;
          return kit::AnimatableProperty::values(p->popAnimationProgress());
        },
        [weak](const kit::AnimatableProperty::Values& values) {
          const auto p = weak.lock();
          if (p && !values.empty()) p->setPopAnimationProgress(values.front());
        },
        kProgressThreshold));
    spring->setSpringBounciness(kSpringBounciness);
    spring->setSpringSpeed(kSpringSpeed);
    engine.addAnimation(self, kPopAnimationKey, spring);
    animation = spring;
  }
  if (completionBlock) {
    // Runs whether the animation came to rest or was stopped.
    animation->setCompletion([completionBlock](kit::DynamicAnimation&, bool) { completionBlock(); });
  } else {
    // Clearing matters: after a dismiss followed by a show, the dismiss completion would otherwise
    // remove the popup once the show comes to rest.
    animation->setCompletion({});
  }
  animation->setToValue(show ? 1.0 : 0.0);
}

void MyPopupView::setPopAnimationProgress(double progress) {
  popAnimationProgress_ = progress;
  if (const auto card = confirmView()) {
    // For example, progress 0.5 scales the card to half size and turns it half a turn, with the
    // popup half transparent. At 1 the card is full size after one full turn, so it looks
    // unturned.
    card->setTransform(kit::AffineTransform::makeScale(progress, progress).rotatedBy(progress * kFullTurn));
  }
  setAlpha(progress);
}

// --- Control actions ---

void MyPopupView::closeTaped() { clicked(0); }

// The indices are 0 for the close mark, 1 for the left button and 2 for the right button.
void MyPopupView::leftButtonTaped() { clicked(1); }

void MyPopupView::rightButtonTaped() { clicked(2); }

// Nothing here closes the popup; the owner decides, for example by calling dismiss from the
// callback.
void MyPopupView::clicked(int index) {
  if (!onButtonClicked_) return;
  // The owner may dismiss (and so release) the popup from inside its callback.
  const auto keep = sharedView();
  const OnButtonClicked callback = onButtonClicked_;
  callback(*this, index);
}
