#include "ui/TagItemView.h"

#include <algorithm>
#include <cmath>

#include "Categories/UIView_Common.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

// The delete badge's pictures follow the chip's text colour: its red byte, as a bitmap of the
// colour holds it, out of 100.
std::pair<QString, QString> deleteImages(const kit::Color& text) {
  float rgb[3];
  TagItemView::getRGBComponents(rgb, text);
  switch (int(rgb[0] * 100.0f)) {
    case 49: return {QStringLiteral("del1.png"), QStringLiteral("delc1.png")};
    case 27: return {QStringLiteral("del2.png"), QStringLiteral("delc2.png")};
    default: return {QStringLiteral("del3.png"), QStringLiteral("delc3.png")};
  }
}

}  // namespace

void TagItemView::getRGBComponents(float components[3], const kit::Color& color) {
  const double channels[3] = {color.red(), color.green(), color.blue()};
  for (int i = 0; i < 3; ++i) {
    const long byte = std::lround(std::clamp(channels[i], 0.0, 1.0) * 255.0);
    components[i] = float(byte) / 255.0f;
  }
}

TagItemView::TagItemView(Key, const kit::Rect& frame) : kit::View(frame) { setUserInteractionEnabled(true); }

std::shared_ptr<TagItemView> TagItemView::make(const kit::Rect& frame) {
  auto item = std::make_shared<TagItemView>(Key(), frame);
  std::weak_ptr<TagItemView> weak = item;
  item->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& g) {
    if (auto self = weak.lock()) self->tap(&g);
  }));
  return item;
}

void TagItemView::setTitle(const QString& title, const TagColorSet& colors) {
  const kit::Font font = kit::Font::systemFont(15);
  const double titleWidth = std::ceil(
      kit::text::sizeWithFont(title, font, kit::Size(kTitleMaxWidth, 1e6), kit::LineBreakMode::WordWrap).width);
  const double height = UIView_Common::height(*this);

  if (titleLabel_) titleLabel_->removeFromSuperview();
  titleLabel_ = std::make_shared<kit::Label>(kit::Rect(0, 0, titleWidth + 2, height));
  titleLabel_->setFont(font);
  titleLabel_->setTextAlignment(kit::TextAlignment::Center);
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setText(title);
  titleLabel_->setTextColor(colors.text);
  addSubview(titleLabel_);

  setBackgroundColor(colors.back);
  layer()->setBorderColor(colors.border);
  layer()->setBorderWidth(0.5);

  double width = titleWidth + 2;
  if (permitLongPress_) {
    width += kDeleteRoom;
    if (deleteButton_) deleteButton_->removeFromSuperview();
    deleteButton_ = kit::Button::make(kit::Button::Type::Custom);
    deleteButton_->setFrame(kit::Rect(titleWidth + 2, (height - kDeleteRoom) / 2, kDeleteRoom, kDeleteRoom));
    const auto [normal, pressed] = deleteImages(colors.text);
    deleteButton_->setImage(kit::Image::named(normal));
    deleteButton_->setImage(kit::Image::named(pressed), kit::Highlighted);
    deleteButton_->setHidden(!shaked_);
    std::weak_ptr<TagItemView> weak = std::static_pointer_cast<TagItemView>(sharedView());
    deleteButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
      if (auto self = weak.lock()) self->deleteItem();
    });
    addSubview(deleteButton_);
  }
  UIView_Common::setWidth(*this, width);
}

void TagItemView::shake() {
  if (deleteButton_) deleteButton_->setHidden(false);
  shaked_ = true;
  auto wobble = kit::BasicAnimation::make(QStringLiteral("transform"));
  wobble->setFromValue(kit::AffineTransform::makeRotation(-0.03));
  wobble->setToValue(kit::AffineTransform::makeRotation(0.03));
  wobble->setDuration(0.13);
  wobble->setAutoreverses(true);
  wobble->setRepeatCount(kit::KeyPathAnimation::RepeatForever);
  wobble->setRemovedOnCompletion(false);
  layer()->addAnimation(QStringLiteral("shakeAnimation"), wobble);
}

void TagItemView::stopShake() {
  layer()->removeAnimation(QStringLiteral("shakeAnimation"));
  if (deleteButton_) deleteButton_->setHidden(true);
  shaked_ = false;
}

void TagItemView::tap(kit::GestureRecognizer*) {
  const auto keep = sharedView();
  const auto delegate = delegate_.lock();
  if (shaked_ && permitLongPress_) {
    shaked_ = false;
    if (delegate) delegate->tagItemViewLongPressed(*this, false);
  } else if (!shaked_) {
    if (delegate) delegate->tagItemViewPressed(*this);
  }
}

void TagItemView::longPress(kit::GestureRecognizer*) {
  if (!permitLongPress_ || shaked_) return;
  if (const auto delegate = delegate_.lock()) delegate->tagItemViewLongPressed(*this, true);
}

void TagItemView::deleteItem() {
  const auto keep = sharedView();
  if (const auto delegate = delegate_.lock()) delegate->tagItemViewDeleteBtnPressed(*this);
}
