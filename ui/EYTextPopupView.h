#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "ui/EYPopupView.h"

namespace kit {
class Button;
class Label;
class TextView;
}  // namespace kit

// A modal card showing a message: a title, a read-only text that scrolls once it would be taller
// than 150 points, a grey left and a blue right button (the right one alone, half the screen
// wide, without a left title) and a close mark at the top right that the caller can hide.
class EYTextPopupView : public EYPopupView {
public:
  static constexpr double kMaxTextHeight = 150;

  static void popViewWithTitle(const QString& title, const QString& contentText,
                               const std::optional<QString>& leftButtonTitle, const QString& rightButtonTitle,
                               bool ishideButton, Block leftBlock, Block rightBlock, Block dismissBlock);
  // The same, answering the card.
  static std::shared_ptr<EYTextPopupView> makeAndShow(const QString& title, const QString& contentText,
                                                      const std::optional<QString>& leftButtonTitle,
                                                      const QString& rightButtonTitle, bool ishideButton,
                                                      Block leftBlock, Block rightBlock, Block dismissBlock);

  EYTextPopupView();

  [[nodiscard]] const std::shared_ptr<kit::Label>& lbTitle() const { return lbTitle_; }
  [[nodiscard]] const std::shared_ptr<kit::TextView>& tvContent() const { return tvContent_; }
  // None when no left title was given.
  [[nodiscard]] const std::shared_ptr<kit::Button>& leftBtn() const { return leftBtn_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& rightBtn() const { return rightBtn_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& closeButtonForTesting() const { return closeBtn_; }

  void resetFrame();
  void leftBtnClicked();
  void rightBtnClicked();
  // Closes the card as the left button would, without its callback. Nothing attaches it.
  void handleTapPress();

private:
  void build(const QString& title, const QString& contentText, const std::optional<QString>& leftTitle,
             const QString& rightTitle, bool hideClose);
  void placeButtons(double y);

  Block leftBlock_;
  Block rightBlock_;
  std::shared_ptr<kit::Label> lbTitle_;
  std::shared_ptr<kit::TextView> tvContent_;
  std::shared_ptr<kit::Button> leftBtn_;
  std::shared_ptr<kit::Button> rightBtn_;
  std::shared_ptr<kit::Button> closeBtn_;
};
