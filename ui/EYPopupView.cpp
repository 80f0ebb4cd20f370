/*
 * Implements the shared card. Its sizes come from design-scaled widths, and show centres it on the
 * top-most screen. Adding it anywhere fires willMoveToSuperview, which lays in a dimming backdrop
 * and runs the pop-in. Dismissal fades the card and backdrop, removes the card and runs the
 * dismiss callback.
 */
#include "ui/EYPopupView.h"

#include "Categories/DesignScale.h"
#include "Categories/UIColor_Common.h"
#include "Categories/UIImage_colorful.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

EYPopupView::EYPopupView() : kit::View(kit::Rect()) {}

std::shared_ptr<kit::ViewController> EYPopupView::appRootViewController() {
  const auto window = kit::Window::keyWindow();
  // With no key window there is no screen, and show and the slide then do nothing.
  return window ? window->topViewController() : nullptr;
}

double EYPopupView::popupWidth() { return DesignScale::scaled(245); }

double EYPopupView::buttonWidth() { return DesignScale::scaled(107); }

std::shared_ptr<kit::Label> EYPopupView::makeTitleLabel(const QString& title) {
  // The label is 24 in from each side and 25 high, so the title ends at y 40.
  auto label = std::make_shared<kit::Label>(kit::Rect(24, 15, popupWidth() - 48, 25));
  label->setFont(kit::Font::boldSystemFont(20));
  label->setTextColor(kit::Color::fromRGBA(56 / 255.0, 64 / 255.0, 71 / 255.0));
  label->setTextAlignment(kit::TextAlignment::Center);
  label->setBackgroundColor(kit::Color::clearColor());
  label->setText(title);
  return label;
}

std::shared_ptr<kit::Button> EYPopupView::makeButton(const QString& title, const char* hexColor) {
  auto button = std::make_shared<kit::Button>();
  // The background is an image of the single colour given as a hex string.
  button->setBackgroundImage(UIImage_colorful::imageWithColor(UIColor_Common::colorFromHexString(hexColor)));
  button->setTitle(title);
  button->setFont(kit::Font::boldSystemFont(14));
  button->setTitleColor(kit::Color::whiteColor());
  button->setClipsToBounds(true);
  button->layer()->setCornerRadius(3);
  return button;
}

void EYPopupView::show() {
  const auto root = appRootViewController();
  if (!root) return;
  const auto& host = root->view();
  const kit::Rect b = host->bounds();
  const kit::Rect f = frame();
  // Centres the card by its frame's current height, so the card must be sized first.
  setFrame(kit::Rect((b.width() - popupWidth()) / 2, (b.height() - f.height()) / 2, f.width(), f.height()));
  host->addSubview(sharedView());
}

void EYPopupView::willMoveToSuperview(kit::View* newSuperview) {
  // A removal (a null superview) gets no backdrop and no animation.
  if (!newSuperview) return;
  const auto root = appRootViewController();
  if (!root) return;
  const auto& host = root->view();
  // The backdrop is made once, sized to the host and resizing with it. It is added before the card
  // itself, so it lies under the card.
  if (!backImageView_) {
    backImageView_ = std::make_shared<kit::View>(host->bounds());
    backImageView_->setBackgroundColor(kit::Color::blackColor());
    backImageView_->setAlpha(0);
    backImageView_->setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  }
  host->addSubview(backImageView_);

  auto pop = kit::KeyframeAnimation::make(QStringLiteral("transform"));
  pop->setValues({kit::AffineTransform::makeScale(0.01, 0.01), kit::AffineTransform::makeScale(1.1, 1.1),
                  kit::AffineTransform::makeScale(0.9, 0.9), kit::AffineTransform()});
  // Each key time is the fraction of the 0.4 s at which the matching transform is reached; the
  // three curves shape the three spans between them.
  pop->setKeyTimes({0.2, 0.5, 0.75, 1.0});
  pop->setSegmentCurves({kit::AnimationCurve::easeInEaseOut(), kit::AnimationCurve::easeInEaseOut(),
                         kit::AnimationCurve::easeInEaseOut()});
  pop->setDuration(kAppearSeconds);
  layer()->addAnimation(QString(), pop);

  auto backdrop = backImageView_;
  kit::ViewAnimation::animate(kAppearSeconds, 0, kit::AnimationOptionCurveEaseIn,
                              [backdrop] { backdrop->setAlpha(kBackdropAlpha); });
}

void EYPopupView::removeFromSuperviewAnimated() {
  auto self = sharedView();
  auto backdrop = backImageView_;
  kit::ViewAnimation::animate(
      kFadeSeconds, 0, kit::AnimationOptionCurveEaseOut,
      [self, backdrop] {
        self->setAlpha(0);
        if (backdrop) backdrop->setAlpha(0);
      },
      // Weak: a card taken away while it fades goes at once rather than at the fade's end;
      // while it fades, its superview keeps it.
      [weak = std::weak_ptr<kit::View>(self)](bool) {
        if (auto card = weak.lock()) card->removeFromSuperview();
      });
}

void EYPopupView::dismissAlert() {
  // The fade only starts here; the callback runs at once, not after the card is gone.
  removeFromSuperviewAnimated();
  // A copy: the callback may set another callback while it runs.
  const Block block = dismissBlock_;
  if (block) block();
}
