/*
 * Turns each bar item into what a bar shows. viewForBar returns the custom view, nothing for a
 * fixed space, or a Button it makes on the first call and keeps. On every call that button is
 * restyled from the item's title, image, style, tint and enabled flag. The button's tap reaches
 * performAction through a weak reference, so the item owns its button without the button keeping
 * the item alive. Only setEnabled reaches an existing button at once; the other setters change
 * fields that show at the next viewForBar.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace kit {

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(const QString& title, Style style, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->title_ = title;
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(const Image& image, Style style, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->image_ = image;
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
  auto item = std::make_shared<BarButtonItem>();
  item->customView_ = std::move(view);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width) {
  auto item = std::make_shared<BarButtonItem>();
  item->fixedSpace_ = true;
  item->width_ = width;
  return item;
}

void BarButtonItem::setTitle(const QString& title) { title_ = title; }
void BarButtonItem::setImage(const Image& image) { image_ = image; }
void BarButtonItem::setCustomView(std::shared_ptr<View> view) { customView_ = std::move(view); }
void BarButtonItem::setStyle(Style style) { style_ = style; }
void BarButtonItem::setWidth(double width) { width_ = width; }

void BarButtonItem::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (button_) button_->setEnabled(enabled);
}

void BarButtonItem::setTintColor(std::optional<Color> color) { tint_ = std::move(color); }

void BarButtonItem::performAction() {
  // A disabled item, or one without an action, does nothing, whether it is tapped or called
  // directly.
  if (!enabled_ || !action_) return;
  // The action may drop the last reference to this item.
  auto self = weak_from_this().lock();
  // The call runs a copy, so the action can call setAction on this item without destroying the
  // function that is running.
  const auto action = action_;
  action(*this);
}

void BarButtonItem::updateButton(const Color& barTint) {
  // The item's own tint wins; when it is unset, the bar's tint is used.
  const Color tint = tint_.value_or(barTint);
  button_->setTitle(title_);
  button_->setImage(image_);
  button_->setTitleColor(tint);
  button_->setTitleColor(tint.withAlpha(0.3), Highlighted);
  button_->setTitleColor(tint.withAlpha(0.35), Disabled);
  button_->setFont(style_ == Style::Done ? Font::boldSystemFont(17) : Font::systemFont(17));
  button_->setEnabled(enabled_);
  button_->sizeToFit();
  Rect f = button_->frame();
  f.size.height = 44;
  // A positive width is kept as given. Zero or a negative width takes the fitted width, raised to
  // 30 when there is an image: a 22-point icon gives 30, while a title that fits in 48 keeps 48.
  f.size.width = width_ > 0 ? width_ : std::max(f.width(), image_.isNull() ? 0.0 : 30.0);
  button_->setFrame(f);
}

std::shared_ptr<View> BarButtonItem::viewForBar(const Color& barTint) {
  // A fixed space gives no view even if a custom view is set on it later.
  if (fixedSpace_) return nullptr;
  if (customView_) return customView_;
  if (!button_) {
    button_ = std::make_shared<Button>(Rect(), Button::Type::Custom);
    std::weak_ptr<BarButtonItem> weak = weak_from_this();
    // The closure captures a weak pointer because the item owns the button and the button owns
    // this closure, so a strong capture would keep both alive for ever.
    button_->addTarget(TouchUpInside, [weak](Control&) {
      if (auto item = weak.lock()) item->performAction();
    });
  }
  updateButton(barTint);
  return button_;
}

}  // namespace kit
