#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "ui/CustomNoFriendPopShowViewDelegate.h"
#include "ui/PopupCardView.h"

namespace kit {
class Button;
}

// The pop-up that invites the user to add a friend: the custom alert's twin (same transitions,
// show and hide, same tag) with a fixed 246 x 150 card centred on the screen, a line of text and
// picture buttons; taps report to the delegate only. One shared instance. Main thread.
class CustomNoFriendPopShowView : public PopupCardView {
  struct Key {
    explicit Key() = default;
  };

public:
  static constexpr double kCardWidth = 246;
  static constexpr double kCardHeight = 150;

  CustomNoFriendPopShowView(Key, const kit::Rect& frame);
  [[nodiscard]] static std::shared_ptr<CustomNoFriendPopShowView> sharedInstance();

  // Builds the card on the shared instance; the title and the cancel title are not used, the
  // second text is what the card shows. Not shown.
  static std::shared_ptr<CustomNoFriendPopShowView> initWithTitle(
      const QString& title, const QString& messages, const std::weak_ptr<CustomNoFriendPopShowViewDelegate>& delegate,
      const QString& cancelButtonTitle, const QStringList& otherButtonTitles);

  // Transition out, fade, removal; no callback of any kind.
  void hide() override;
  void reset() override;
  void btn(kit::Button& button);
  void closeBtn() { hide(); }
  void tap() { hide(); }

  [[nodiscard]] std::shared_ptr<CustomNoFriendPopShowViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<CustomNoFriendPopShowViewDelegate> delegate) { delegate_ = std::move(delegate); }
  [[nodiscard]] const std::shared_ptr<kit::Button>& closeButton() const { return closeButton_; }

private:
  std::weak_ptr<CustomNoFriendPopShowViewDelegate> delegate_;
  std::shared_ptr<kit::Button> closeButton_;
};
