#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "platform/ui/ViewController.h"

namespace kit {

class Label;
class View;

// The platform's alert controller in its action-sheet style: a rounded card that rises from the
// bottom edge over a dimmed screen, with a grey title and message. Line breaks in the title make
// the card taller, which is how callers make room for views of their own on it: views added to
// contentView() sit on the card, from its top left. It has no actions of its own, so nothing but
// its owner's dismissal closes it. Presented modally by its owner.
class AlertController : public ViewController {
public:
  enum class Style { ActionSheet = 0 };

  static constexpr double kMargin = 10;
  static constexpr double kPadding = 14;
  static constexpr double kTitleFontSize = 13;
  static constexpr double kSlideDuration = 0.3;

  [[nodiscard]] static std::shared_ptr<AlertController> make(const QString& title,
                                                             const std::optional<QString>& message,
                                                             Style style = Style::ActionSheet);
  AlertController(const QString& title, const std::optional<QString>& message, Style style);
  ~AlertController() override;

  [[nodiscard]] const QString& alertTitle() const { return title_; }
  [[nodiscard]] const std::optional<QString>& message() const { return message_; }
  [[nodiscard]] Style preferredStyle() const { return style_; }

  // The card: what callers add their views to.
  [[nodiscard]] const std::shared_ptr<View>& contentView();
  // The card's height for a width: the padding, the title's lines (each line break starts one)
  // and the message's.
  [[nodiscard]] double cardHeight(double width) const;
  // Lines of the title and of the message as the card counts them.
  [[nodiscard]] static int lineCount(const QString& text);

  void loadView() override;
  void viewDidLayoutSubviews() override;

private:
  class Animator;

  QString title_;
  std::optional<QString> message_;
  Style style_;
  std::shared_ptr<View> dim_;
  std::shared_ptr<View> card_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> messageLabel_;
  std::shared_ptr<Animator> animator_;
};

}  // namespace kit
