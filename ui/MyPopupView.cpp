#include "ui/MyPopupView.h"

#include <algorithm>

#include "Categories/UIColor_Common.h"
#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ViewAnimation.h"

namespace {

constexpr double kPadding = 20;
constexpr double kTitleHeight = 24;
constexpr double kButtonHeight = 40;
constexpr double kCloseSide = 36;
constexpr double kMaxContentHeight = 320;

}  // namespace

MyPopupView::MyPopupView(const kit::Rect& frame) : kit::View(frame) {}

std::shared_ptr<MyPopupView> MyPopupView::popupInView(const std::shared_ptr<kit::View>& view, const QString& title,
                                                      const QString& content, const QString& leftButtonTitle,
                                                      const QString& rightButtonTitle,
                                                      OnButtonClicked onButtonClicked) {
  if (!view) return nullptr;
  auto popup = std::make_shared<MyPopupView>(view->bounds());
  popup->onButtonClicked_ = std::move(onButtonClicked);
  popup->build(title, content, leftButtonTitle, rightButtonTitle);
  view->addSubview(popup);

  // Pops in: the card grows from a little smaller while the shade fades in.
  popup->setAlpha(0);
  popup->card_->setTransform(kit::AffineTransform::makeScale(0.8, 0.8));
  std::weak_ptr<MyPopupView> weak = popup;
  kit::ViewAnimation::animate(kPopDuration, [weak] {
    if (auto p = weak.lock()) {
      p->setAlpha(1);
      p->card_->setTransform(kit::AffineTransform::identity());
    }
  });
  return popup;
}

void MyPopupView::build(const QString& title, const QString& content, const QString& left, const QString& right) {
  setBackgroundColor(kit::Color::fromWhite(0, 0.4));
  setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  const double width = std::min(kCardWidth, bounds().width() - 2 * kPadding);
  const double inner = width - 2 * kPadding;

  titleLabel_ =
      std::make_shared<kit::Label>(kit::Rect(kPadding + kCloseSide / 2, kPadding, inner - kCloseSide, kTitleHeight));
  titleLabel_->setFont(kit::Font::boldSystemFont(17));
  titleLabel_->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#333333")));
  titleLabel_->setTextAlignment(kit::TextAlignment::Center);
  titleLabel_->setText(title);

  contentLabel_ = std::make_shared<kit::Label>();
  contentLabel_->setFont(kit::Font::systemFont(15));
  contentLabel_->setTextColor(UIColor_Common::colorFromHexString(QStringLiteral("#666666")));
  contentLabel_->setTextAlignment(kit::TextAlignment::Center);
  contentLabel_->setNumberOfLines(0);
  contentLabel_->setText(content);
  const double contentHeight = std::min(
      kMaxContentHeight, std::max(20.0, contentLabel_->sizeThatFits(kit::Size(inner, kMaxContentHeight)).height));
  const double contentTop = kPadding + kTitleHeight + 14;
  contentLabel_->setFrame(kit::Rect(kPadding, contentTop, inner, contentHeight));

  const double buttonsTop = contentTop + contentHeight + 20;
  const double buttonWidth = (inner - 12) / 2;
  auto makeButton = [this](const QString& text, const kit::Rect& frame, bool primary, int index) {
    auto button = kit::Button::make(kit::Button::Type::Custom);
    button->setFrame(frame);
    button->setTitle(text);
    button->setFont(kit::Font::systemFont(16));
    button->setTitleColor(primary ? kit::Color::whiteColor()
                                  : UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5")));
    button->setBackgroundColor(primary ? UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5"))
                                       : kit::Color::whiteColor());
    button->layer()->setCornerRadius(4);
    button->layer()->setBorderWidth(1);
    button->layer()->setBorderColor(UIColor_Common::colorFromHexString(QStringLiteral("#12B7F5")));
    std::weak_ptr<MyPopupView> weak = std::static_pointer_cast<MyPopupView>(sharedView());
    button->addTarget(kit::TouchUpInside, [weak, index](kit::Control&) {
      if (auto p = weak.lock()) p->clicked(index);
    });
    return button;
  };
  leftButton_ = makeButton(left, kit::Rect(kPadding, buttonsTop, buttonWidth, kButtonHeight), false, 1);
  rightButton_ =
      makeButton(right, kit::Rect(kPadding + buttonWidth + 12, buttonsTop, buttonWidth, kButtonHeight), true, 2);

  closeButton_ = kit::Button::make(kit::Button::Type::Custom);
  closeButton_->setFrame(kit::Rect(width - kCloseSide - 4, 4, kCloseSide, kCloseSide));
  closeButton_->setTitle(QStringLiteral("×"));
  closeButton_->setFont(kit::Font::systemFont(24));
  closeButton_->setTitleColor(UIColor_Common::colorFromHexString(QStringLiteral("#999999")));
  std::weak_ptr<MyPopupView> weak = std::static_pointer_cast<MyPopupView>(sharedView());
  closeButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto p = weak.lock()) p->clicked(0);
  });

  const double height = buttonsTop + kButtonHeight + kPadding;
  card_ = std::make_shared<kit::View>(
      kit::Rect((bounds().width() - width) / 2, (bounds().height() - height) / 2, width, height));
  card_->setBackgroundColor(kit::Color::whiteColor());
  card_->layer()->setCornerRadius(8);
  card_->setAutoresizingMask(kit::FlexibleLeftMargin | kit::FlexibleRightMargin | kit::FlexibleTopMargin |
                             kit::FlexibleBottomMargin);
  for (const auto& part : std::initializer_list<std::shared_ptr<kit::View>>{titleLabel_, contentLabel_, leftButton_,
                                                                            rightButton_, closeButton_}) {
    card_->addSubview(part);
  }
  addSubview(card_);
}

void MyPopupView::clicked(int index) {
  if (dismissing_) return;
  // The owner may dismiss (and so release) the popup from inside its callback.
  const auto keep = sharedView();
  if (onButtonClicked_) onButtonClicked_(*this, index);
}

void MyPopupView::dismiss() {
  if (dismissing_) return;
  dismissing_ = true;
  std::weak_ptr<MyPopupView> weak = std::static_pointer_cast<MyPopupView>(sharedView());
  kit::ViewAnimation::animate(
      kDismissDuration,
      [weak] {
        if (auto p = weak.lock()) {
          p->setAlpha(0);
          p->card_->setTransform(kit::AffineTransform::makeScale(0.9, 0.9));
        }
      },
      [weak](bool) {
        if (auto p = weak.lock()) p->removeFromSuperview();
      });
}
