#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/View.h"

namespace kit {

class Button;
class Label;

// The system action sheet: a list of choices that rises from the bottom of the window over a
// dimmed screen, an optional grey title above them and the cancel button apart below. Button
// indexes: the destructive button (red) first, then the others in order, the cancel button
// last. A tap on a button, or on the dimmed screen (which counts as cancel), reports the index,
// then the sheet slides away and reports its dismissal.
class ActionSheet : public View {
public:
  using Handler = std::function<void(ActionSheet& sheet, long buttonIndex)>;
  static constexpr double SlideDuration = 0.3;

  ActionSheet(const QString& title, const std::optional<QString>& cancelButtonTitle = std::nullopt,
              const std::optional<QString>& destructiveButtonTitle = std::nullopt,
              const std::vector<QString>& otherButtonTitles = {});
  static std::shared_ptr<ActionSheet> make(const QString& title,
                                           const std::optional<QString>& cancelButtonTitle = std::nullopt,
                                           const std::optional<QString>& destructiveButtonTitle = std::nullopt,
                                           const std::vector<QString>& otherButtonTitles = {}) {
    return std::make_shared<ActionSheet>(title, cancelButtonTitle, destructiveButtonTitle, otherButtonTitles);
  }

  [[nodiscard]] const QString& title() const { return title_; }
  // Added before the cancel button, which stays last.
  long addButtonWithTitle(const QString& title);
  [[nodiscard]] long numberOfButtons() const { return long(titles_.size()); }
  [[nodiscard]] QString buttonTitleAtIndex(long index) const;
  // -1 when there is none.
  [[nodiscard]] long cancelButtonIndex() const { return cancelIndex_; }
  [[nodiscard]] long destructiveButtonIndex() const { return destructiveIndex_; }

  void setClickedHandler(Handler handler) { clicked_ = std::move(handler); }
  void setDismissHandler(Handler handler) { dismissed_ = std::move(handler); }

  // Over the window of the view (the key window when the view is in none), at its alert level:
  // above its screens, overlays and keyboard.
  void showInView(const std::shared_ptr<View>& view);
  void dismissWithClickedButtonIndex(long index, bool animated);
  [[nodiscard]] bool isVisible() const { return visible_; }

  // --- Parts ---
  [[nodiscard]] std::shared_ptr<Button> buttonAtIndex(long index) const;
  [[nodiscard]] const std::shared_ptr<View>& panel() const { return panel_; }

  void layoutSubviews() override;

private:
  void rebuild();
  void tapped(long index);
  [[nodiscard]] double panelHeight() const;

  QString title_;
  std::vector<QString> titles_;
  long cancelIndex_ = -1;
  long destructiveIndex_ = -1;
  Handler clicked_;
  Handler dismissed_;
  bool visible_ = false;
  std::shared_ptr<Button> dim_;
  std::shared_ptr<View> panel_;  // everything that slides: the group and the cancel button
  std::shared_ptr<View> group_;  // title and choices
  std::shared_ptr<Label> titleLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
  std::vector<std::shared_ptr<View>> separators_;
  std::shared_ptr<View> cancelBox_;
};

}  // namespace kit
