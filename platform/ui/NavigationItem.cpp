/*
 * Setters for a navigation item's title, title view, bar button items and back-button options.
 * Each stores the new value and then calls changed() so the listening bar redraws, passing on the
 * animated flag where the setter takes one and false otherwise.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

namespace kit {

void NavigationItem::setTitle(const QString& title) {
  // An equal title returns early so no notification fires; every other setter notifies even when
  // the value is unchanged.
  if (title == title_) return;
  title_ = title;
  changed(false);
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
  titleView_ = std::move(view);
  changed(false);
}

std::shared_ptr<BarButtonItem> NavigationItem::leftBarButtonItem() const {
  // Null when no left items are set, otherwise the first of them.
  return left_.empty() ? nullptr : left_.front();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
  // A null item becomes an empty list, so setting null clears every left item.
  std::vector<std::shared_ptr<BarButtonItem>> items;
  if (item) items.push_back(std::move(item));
  setLeftBarButtonItems(std::move(items), animated);
}

void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
  left_ = std::move(items);
  changed(animated);
}

std::shared_ptr<BarButtonItem> NavigationItem::rightBarButtonItem() const {
  return right_.empty() ? nullptr : right_.front();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
  // As on the left: a null item clears every right item.
  std::vector<std::shared_ptr<BarButtonItem>> items;
  if (item) items.push_back(std::move(item));
  setRightBarButtonItems(std::move(items), animated);
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated) {
  right_ = std::move(items);
  changed(animated);
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
  back_ = std::move(item);
  changed(false);
}

void NavigationItem::setHidesBackButton(bool hides, bool animated) {
  hidesBackButton_ = hides;
  changed(animated);
}

// Only the flag changes here; the bar decides from it whether the back button shows beside the
// left items.
void NavigationItem::setLeftItemsSupplementBackButton(bool on) {
  supplementBack_ = on;
  changed(false);
}

}  // namespace kit
