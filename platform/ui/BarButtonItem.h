#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

namespace kit {

class Button;
class View;

// A button of a navigation bar: a title, an image or a custom view, with an action called when
// it is tapped (a custom view handles its own touches). A fixed space item only keeps its
// width between its neighbours (a negative width pulls them closer).
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
  enum class Style { Plain, Done };
  using Action = std::function<void(BarButtonItem& item)>;

  BarButtonItem() = default;
  static std::shared_ptr<BarButtonItem> withTitle(const QString& title, Style style = Style::Plain, Action action = {});
  static std::shared_ptr<BarButtonItem> withImage(const Image& image, Style style = Style::Plain, Action action = {});
  static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
  static std::shared_ptr<BarButtonItem> fixedSpace(double width);

  [[nodiscard]] const QString& title() const { return title_; }
  void setTitle(const QString& title);
  [[nodiscard]] const Image& image() const { return image_; }
  void setImage(const Image& image);
  [[nodiscard]] const std::shared_ptr<View>& customView() const { return customView_; }
  void setCustomView(std::shared_ptr<View> view);
  [[nodiscard]] Style style() const { return style_; }
  void setStyle(Style style);
  [[nodiscard]] bool isFixedSpace() const { return fixedSpace_; }
  // The space it takes (0: as wide as its content).
  [[nodiscard]] double width() const { return width_; }
  void setWidth(double width);
  [[nodiscard]] bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Unset: the bar's tint.
  [[nodiscard]] const std::optional<Color>& tintColor() const { return tint_; }
  void setTintColor(std::optional<Color> color);
  [[nodiscard]] long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  void setAction(Action action) { action_ = std::move(action); }
  // Calls the action as a tap would.
  void performAction();

  // --- Platform ---
  // The view the bar shows: the custom view, or a button made for the title or image (kept
  // and updated), none for a fixed space. The bar gives its tint.
  [[nodiscard]] std::shared_ptr<View> viewForBar(const Color& barTint);

private:
  void updateButton(const Color& barTint);

  QString title_;
  Image image_;
  std::shared_ptr<View> customView_;
  std::shared_ptr<Button> button_;
  Style style_ = Style::Plain;
  bool fixedSpace_ = false;
  double width_ = 0;
  bool enabled_ = true;
  std::optional<Color> tint_;
  long tag_ = 0;
  Action action_;
};

}  // namespace kit
