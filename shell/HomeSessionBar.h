#pragma once

#include <QString>

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace kit {
class Button;
class Label;
}  // namespace kit

// The strip at the top of the home page while the stored session could not be renewed for want
// of an answer about it (no network, the server away or busy), or while the page has no figures
// of the account signed in because its home data failed to come: why, in the user's words, and a
// "重试" button. Main thread.
class HomeSessionBar : public kit::View {
public:
  static constexpr double kHeight = 40;
  static inline const QString kRetryTitle = QStringLiteral("重试");
  // However soon a retry fails, its progress shows this long before the reason comes back, so the
  // user sees that it ran.
  static constexpr double kLeastRetrySeconds = 0.8;

  explicit HomeSessionBar(const kit::Rect& frame);

  void setText(const QString& text);
  [[nodiscard]] QString text() const;
  // What a tap on the button does; a later call replaces it.
  void setRetryHandler(std::function<void()> handler) { retry_ = std::move(handler); }
  // While a retry runs the button is off (dimmed), so that a second tap does not look like one.
  void setRetrying(bool retrying);
  [[nodiscard]] bool isRetrying() const { return retrying_; }

  [[nodiscard]] const std::shared_ptr<kit::Label>& textLabel() const { return label_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& retryButton() const { return button_; }

private:
  std::shared_ptr<kit::Label> label_;
  std::shared_ptr<kit::Button> button_;
  std::function<void()> retry_;
  bool retrying_ = false;
};
