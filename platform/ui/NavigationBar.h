#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/TextAttributes.h"
#include "platform/ui/View.h"

namespace kit {

class Button;
class Label;
class NavigationItem;

// The bar at the top of a navigation controller: 64 points tall, the top 20 behind the status
// bar, the lower 44 showing the top item's title (or title view) in the middle, its left items
// or a back button (a chevron and the previous item's title) at the left, and its right items
// at the right. The bar tint fills it; the tint colours the back button and bar button items.
class NavigationBar : public View {
public:
  static constexpr double StatusBarHeight = 20;
  static constexpr double ContentHeight = 44;
  static constexpr double Height = StatusBarHeight + ContentHeight;

  explicit NavigationBar(const Rect& frame = Rect());

  // --- Look ---
  [[nodiscard]] const std::optional<Color>& barTintColor() const { return barTint_; }
  void setBarTintColor(std::optional<Color> color);
  // Font and colour of the title (unset parts: bold 17-point system font, black).
  [[nodiscard]] const TextAttributes& titleTextAttributes() const { return titleAttributes_; }
  void setTitleTextAttributes(const TextAttributes& attributes);
  // The title attributes every bar made afterwards starts with (the shared appearance).
  [[nodiscard]] static TextAttributes appearanceTitleTextAttributes();
  static void setAppearanceTitleTextAttributes(const TextAttributes& attributes);
  // A translucent bar lets the content run under it and lets it show through a little.
  [[nodiscard]] bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent);

  // --- Items (bottom to top) ---
  [[nodiscard]] const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
  void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
  void pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated = false);
  std::shared_ptr<NavigationItem> popNavigationItem(bool animated = false);
  [[nodiscard]] std::shared_ptr<NavigationItem> topItem() const;
  [[nodiscard]] std::shared_ptr<NavigationItem> backItem() const;
  // What a tap on the back button does (the navigation controller pops).
  void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }

  // --- Parts shown now ---
  [[nodiscard]] const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
  // None while the top item shows no back button.
  [[nodiscard]] std::shared_ptr<Button> backButton() const;
  // The title shown on the back button ("返回" when the previous item has no short title).
  [[nodiscard]] QString backTitle() const;

  void layoutSubviews() override;

protected:
  void tintColorDidChange() override;

private:
  void itemsChanged(bool animated);
  void rebuild();
  [[nodiscard]] bool showsBackButton() const;
  [[nodiscard]] Color fill() const;

  std::optional<Color> barTint_;
  TextAttributes titleAttributes_;
  bool translucent_ = true;
  std::vector<std::shared_ptr<NavigationItem>> items_;
  std::function<void()> backAction_;
  std::shared_ptr<View> content_;  // the lower 44 points, where the items sit
  std::shared_ptr<View> hairline_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Button> backButton_;
  std::vector<std::shared_ptr<View>> leftViews_;
  std::vector<std::shared_ptr<View>> rightViews_;
  std::shared_ptr<View> titleView_;
};

}  // namespace kit
