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

// The system alert: a card in the middle of the key window, over a dimmed screen and above the
// screens, overlays and keyboard of the window (its alert level), with a bold
// title, a message and its buttons. Button indexes run in the order buttons were added, the
// cancel button (when given at creation) first. A tap on a button reports its index, then the
// alert fades out and reports its dismissal. Alerts shown while one is up stack on top of it.
class AlertView : public View {
public:
  using Handler = std::function<void(AlertView& alert, long buttonIndex)>;
  static constexpr double CardWidth = 270;
  static constexpr double FadeDuration = 0.2;

  AlertView(const QString& title, const QString& message,
            const std::optional<QString>& cancelButtonTitle = std::nullopt,
            const std::vector<QString>& otherButtonTitles = {});
  static std::shared_ptr<AlertView> make(const QString& title, const QString& message,
                                         const std::optional<QString>& cancelButtonTitle = std::nullopt,
                                         const std::vector<QString>& otherButtonTitles = {}) {
    return std::make_shared<AlertView>(title, message, cancelButtonTitle, otherButtonTitles);
  }

  [[nodiscard]] const QString& title() const { return title_; }
  void setTitle(const QString& title);
  [[nodiscard]] const QString& message() const { return message_; }
  void setMessage(const QString& message);

  // --- Buttons ---
  // Returns the new button's index.
  long addButtonWithTitle(const QString& title);
  [[nodiscard]] long numberOfButtons() const { return long(titles_.size()); }
  // Empty for an index out of range.
  [[nodiscard]] QString buttonTitleAtIndex(long index) const;
  // -1 when there is none.
  [[nodiscard]] long cancelButtonIndex() const { return cancelIndex_; }
  void setCancelButtonIndex(long index);
  [[nodiscard]] long firstOtherButtonIndex() const;

  // --- What happens ---
  // On a tap, with the button's index, before the alert goes.
  void setClickedHandler(Handler handler) { clicked_ = std::move(handler); }
  // Once the alert has gone, with the index that closed it.
  void setDismissHandler(Handler handler) { dismissed_ = std::move(handler); }

  // Over the key window (logged and ignored without one).
  void show();
  // Closes the alert as if the button had been tapped, without reporting the tap.
  void dismissWithClickedButtonIndex(long index, bool animated);
  [[nodiscard]] bool isVisible() const { return visible_; }

  // --- Parts ---
  [[nodiscard]] std::shared_ptr<Button> buttonAtIndex(long index) const;
  [[nodiscard]] const std::shared_ptr<View>& card() const { return card_; }

  void layoutSubviews() override;

private:
  void rebuildButtons();
  void tapped(long index);
  [[nodiscard]] std::vector<long> displayOrder() const;

  QString title_;
  QString message_;
  std::vector<QString> titles_;
  long cancelIndex_ = -1;
  Handler clicked_;
  Handler dismissed_;
  bool visible_ = false;
  std::shared_ptr<View> dim_;
  std::shared_ptr<View> card_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> messageLabel_;
  std::vector<std::shared_ptr<Button>> buttons_;
  std::vector<std::shared_ptr<View>> separators_;
};

}  // namespace kit
