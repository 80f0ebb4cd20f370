#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace kit {

class Button;

// The platform's arrow pop-up menu: a dark rounded panel of entries (an image and a title each)
// with an arrow pointing at the rectangle it hangs from. It covers the view it is shown in, so a
// tap outside the panel closes it; a tap on an entry closes it and reports the entry and its index.
class PopMenu : public View {
public:
  struct Item {
    QString title;
    Image image;
    long tag = 0;
    QVariantMap userInfo;
  };
  using Selected = std::function<void(long index, const Item& item)>;

  static constexpr double kRowHeight = 44;
  static constexpr double kWidth = 150;
  static constexpr double kArrowHeight = 8;
  static constexpr double kMargin = 8;
  static constexpr double kFadeDuration = 0.2;

  PopMenu();
  ~PopMenu() override;

  // Shows the entries in the view, the arrow under the rectangle's middle (view coordinates);
  // a menu already showing is moved there with the new entries.
  void showInView(const std::shared_ptr<View>& view, const Rect& fromRect, std::vector<Item> items, Selected selected);
  // Fades out and leaves the view; nothing is reported.
  void dismissMenu(bool animated = true);
  [[nodiscard]] bool isMenuShowing() const { return showing_; }

  // The panel's drop shadow.
  [[nodiscard]] bool hasShadow() const { return shadow_; }
  void setHasShadow(bool on);

  // --- Parts ---
  [[nodiscard]] const std::shared_ptr<View>& panel() const { return panel_; }
  [[nodiscard]] const std::vector<std::shared_ptr<Button>>& itemButtons() const { return buttons_; }
  [[nodiscard]] const std::vector<Item>& items() const { return items_; }
  // Where the arrow's tip is, in the menu's space.
  [[nodiscard]] Point arrowTip() const { return arrowTip_; }

private:
  class Panel;
  void build();
  void tapped(long index);

  std::vector<Item> items_;
  Selected selected_;
  std::shared_ptr<Button> outside_;
  std::shared_ptr<View> panel_;
  std::vector<std::shared_ptr<Button>> buttons_;
  Point arrowTip_;
  bool showing_ = false;
  bool shadow_ = false;
};

}  // namespace kit
