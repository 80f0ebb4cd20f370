/*
 * A tag chip view: the factory adds a single-tap recogniser, and setTitle builds the title label
 * and, when long press is permitted, a delete segment after it, then sizes the chip. Taps, long
 * presses and the delete button become delegate calls, and shaked_ records wobble mode. shake and
 * stopShake add and remove the wobble animation and show or hide the delete segment.
 * setPermitLongPress must come before setTitle, because the segment is built only there. Each
 * delegate call holds a strong reference to the chip, so a delegate that removes it does not end
 * it mid-call.
 */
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
  // The red share is first quantised as in an 8-bit bitmap, then multiplied by 100 and truncated
  // by the int cast. Only the two listed values pick their pairs; every other colour takes the
  // third.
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
    // Clamps to 0...1 and rounds to the nearest of 256 steps. For example, 0.5 gives 127.5, which
    // rounds to 128 and is stored as 128/255 ≈ 0.502.
    const long byte = std::lround(std::clamp(channels[i], 0.0, 1.0) * 255.0);
    components[i] = float(byte) / 255.0f;
  }
}

TagItemView::TagItemView(Key, const kit::Rect& frame) : kit::View(frame) { setUserInteractionEnabled(true); }

std::shared_ptr<TagItemView> TagItemView::make(const kit::Rect& frame) {
  // Key is private, so only members can construct a chip. The weak capture keeps the recogniser,
  // which the chip holds, from keeping the chip alive.
  auto item = std::make_shared<TagItemView>(Key(), frame);
  std::weak_ptr<TagItemView> weak = item;
  item->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& g) {
    if (auto self = weak.lock()) self->tap(&g);
  }));
  return item;
}

void TagItemView::setTitle(const QString& title, const TagColorSet& colors) {
  const kit::Font font = kit::Font::systemFont(15);
  // The width is measured with word wrap within kTitleMaxWidth and an unbounded height, then
  // rounded up. For example, 62.3 becomes 63, the label becomes 65 wide, and the chip becomes 88
  // wide with the delete room.
  const double titleWidth = std::ceil(
      kit::text::sizeWithFont(title, font, kit::Size(kTitleMaxWidth, 1e6), kit::LineBreakMode::WordWrap).width);
  const double height = UIView_Common::height(*this);

  // The title label is the chip's face: its background and its half-point border.
  if (titleLabel_) titleLabel_->removeFromSuperview();
  // The label takes the chip's current height, so setTitle keeps whatever height the frame already
  // has.
  titleLabel_ = std::make_shared<kit::Label>(kit::Rect(0, 0, titleWidth + 2, height));
  titleLabel_->setFont(font);
  titleLabel_->setTextAlignment(kit::TextAlignment::Center);
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setBackgroundColor(colors.back);
  titleLabel_->layer()->setBorderColor(colors.border);
  titleLabel_->layer()->setBorderWidth(0.5);
  titleLabel_->setText(title);
  titleLabel_->setTextColor(colors.text);
  addSubview(titleLabel_);

  double width = titleWidth + 2;
  if (permitLongPress_) {
    width += kDeleteRoom;
    // The delete segment: a bordered label of the title's height after it, the button filling it.
    // It shows while the chip wobbles.
    if (deleteSegment_) deleteSegment_->removeFromSuperview();
    const kit::Rect title = titleLabel_->frame();
    deleteSegment_ = std::make_shared<kit::Label>(kit::Rect(title.maxX(), title.y(), kDeleteRoom, title.height()));
    deleteSegment_->setBackgroundColor(colors.back);
    deleteSegment_->layer()->setBorderColor(colors.border);
    deleteSegment_->layer()->setBorderWidth(0.5);
    deleteSegment_->setUserInteractionEnabled(true);
    // A chip retitled while it wobbles shows its new segment at once.
    deleteSegment_->setHidden(!shaked_);
    deleteButton_ = kit::Button::make(kit::Button::Type::Custom);
    deleteButton_->setFrame(deleteSegment_->bounds());
    deleteButton_->setBackgroundColor(kit::Color::clearColor());
    const auto [normal, pressed] = deleteImages(colors.text);
    deleteButton_->setImage(kit::Image::named(normal));
    deleteButton_->setImage(kit::Image::named(pressed), kit::Highlighted);
    // sharedView needs the chip to be owned by a shared pointer already, which make ensures. The
    // weak capture avoids a cycle through the button the chip holds.
    std::weak_ptr<TagItemView> weak = std::static_pointer_cast<TagItemView>(sharedView());
    deleteButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
      if (auto self = weak.lock()) self->deleteItem();
    });
    deleteSegment_->addSubview(deleteButton_);
    addSubview(deleteSegment_);
  }
  UIView_Common::setWidth(*this, width);
}

void TagItemView::shake() {
  if (deleteSegment_) deleteSegment_->setHidden(false);
  shaked_ = true;
  auto wobble = kit::BasicAnimation::make(QStringLiteral("transform"));
  wobble->setFromValue(kit::AffineTransform::makeRotation(-0.03));
  wobble->setToValue(kit::AffineTransform::makeRotation(0.03));
  wobble->setDuration(0.13);
  wobble->setAutoreverses(true);
  // Each swing between -0.03 and 0.03 radians takes 0.13 s, reverses, and repeats until stopShake
  // removes it under the same key.
  wobble->setRepeatCount(kit::KeyPathAnimation::RepeatForever);
  wobble->setRemovedOnCompletion(false);
  layer()->addAnimation(QStringLiteral("shakeAnimation"), wobble);
}

void TagItemView::stopShake() {
  layer()->removeAnimation(QStringLiteral("shakeAnimation"));
  if (deleteSegment_) deleteSegment_->setHidden(true);
  shaked_ = false;
}

void TagItemView::tap(kit::GestureRecognizer*) {
  // keep holds the chip alive if the delegate removes it during the call.
  const auto keep = sharedView();
  const auto delegate = delegate_.lock();
  // A tap on a wobbling chip only ends wobble mode here; stopping the animation is left to the
  // delegate. A wobbling chip without long press permitted ignores taps.
  if (shaked_ && permitLongPress_) {
    shaked_ = false;
    if (delegate) delegate->tagItemViewLongPressed(*this, false);
  } else if (!shaked_) {
    if (delegate) delegate->tagItemViewPressed(*this);
  }
}

void TagItemView::longPress(kit::GestureRecognizer*) {
  if (!permitLongPress_ || shaked_) return;
  // In wobble mode from now on: a second long press reports nothing and the next tap only ends it,
  // whether or not the delegate starts the wobble itself.
  shaked_ = true;
  const auto keep = sharedView();
  if (const auto delegate = delegate_.lock()) delegate->tagItemViewLongPressed(*this, true);
}

void TagItemView::deleteItem() {
  // TagView's handler removes the chip from its list; keep holds the chip alive until this call
  // returns.
  const auto keep = sharedView();
  if (const auto delegate = delegate_.lock()) delegate->tagItemViewDeleteBtnPressed(*this);
}
