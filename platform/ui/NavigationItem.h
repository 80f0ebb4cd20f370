#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace kit {

class BarButtonItem;
class View;

// What a navigation bar shows while a controller is on top: the title (or a title view), the
// bar button items on the left and right, and how the back button looks or whether it hides.
// The bar showing the item redraws itself when any of these change.
class NavigationItem {
public:
  NavigationItem() = default;
  explicit NavigationItem(QString title) : title_(std::move(title)) {}

  [[nodiscard]] const QString& title() const { return title_; }
  void setTitle(const QString& title);
  // Shown instead of the title.
  [[nodiscard]] const std::shared_ptr<View>& titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<View> view);

  // The first of the left (or right) items; setting one replaces them all. The animated
  // forms fade the change in.
  [[nodiscard]] std::shared_ptr<BarButtonItem> leftBarButtonItem() const;
  void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
  [[nodiscard]] const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
  void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
  [[nodiscard]] std::shared_ptr<BarButtonItem> rightBarButtonItem() const;
  void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
  // Outermost first (the first sits at the right edge).
  [[nodiscard]] const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
  void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);

  // The item the next screen's back button shows for this one (its title is used).
  [[nodiscard]] const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
  void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
  [[nodiscard]] bool hidesBackButton() const { return hidesBackButton_; }
  void setHidesBackButton(bool hides, bool animated = false);
  // With left items, the back button shows as well (before them).
  [[nodiscard]] bool leftItemsSupplementBackButton() const { return supplementBack_; }
  void setLeftItemsSupplementBackButton(bool on);

  // --- Platform ---
  // The bar that shows the item listens here (one listener; animated tells a fade is wanted).
  void setChangeHandler(std::function<void(bool animated)> handler) { changed_ = std::move(handler); }

private:
  void changed(bool animated) {
    const auto handler = changed_;  // a copy: the bar may hand the item to another listener
    if (handler) handler(animated);
  }

  QString title_;
  std::shared_ptr<View> titleView_;
  std::vector<std::shared_ptr<BarButtonItem>> left_;
  std::vector<std::shared_ptr<BarButtonItem>> right_;
  std::shared_ptr<BarButtonItem> back_;
  bool hidesBackButton_ = false;
  bool supplementBack_ = false;
  std::function<void(bool animated)> changed_;
};

}  // namespace kit
