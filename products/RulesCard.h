#pragma once

#include <QString>

#include <memory>

#include "platform/graphics/Geometry.h"

namespace kit {
class Button;
class ModalShadeContainer;
class TextView;
}  // namespace kit

// The "温馨提示" card of a screen's rules (the top-up centre's bean rewards, the coupon rules):
// a white card on a shade that only its close button closes, with a title and the rules in a
// read-only text view.
class RulesCard {
public:
  struct Geometry {
    kit::Size card;
    kit::Rect title;
    kit::Rect text;
  };

  // Builds a new card and shows it over the key window.
  [[nodiscard]] static std::shared_ptr<RulesCard> show(const Geometry& geometry, const QString& rules);

  [[nodiscard]] const std::shared_ptr<kit::ModalShadeContainer>& container() const { return container_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& closeButton() const { return closeButton_; }
  [[nodiscard]] const std::shared_ptr<kit::TextView>& textView() const { return textView_; }
  // Closes the container (no completion action).
  void close();

private:
  std::shared_ptr<kit::ModalShadeContainer> container_;
  std::shared_ptr<kit::Button> closeButton_;
  std::shared_ptr<kit::TextView> textView_;
};
