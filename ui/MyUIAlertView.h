#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kit {
class AlertView;
}

// The confirmation alert with any number of buttons that reports the tapped button's index to
// a block, optionally showing the alert again (with only its first button) after every tap.
// One shared instance keeps the block and flag of the alert shown last: they answer for every
// alert it has shown.
class MyUIAlertView {
public:
  using ButtonClickBlock = std::function<void(long buttonIndex)>;

  static MyUIAlertView& sharedInstance();

  // Stores the block, the flag and the first title at once, and shows the alert (title and
  // message may be null) from the main queue. Button indexes run from 0 in the order given;
  // `cancelIndex` names the button that gives up (Escape on a computer's keyboard, which then
  // takes Return to the one other), -1 none.
  void alertTitle(const QString& title, const QString& message, ButtonClickBlock finished, bool isNoDismiss,
                  const QStringList& buttons, long cancelIndex = -1);

  // A tap on one of its alerts: the block gets the index; with the flag set the alert comes
  // back with only the stored first button.
  void alertView(kit::AlertView& alertView, long buttonIndex);

  [[nodiscard]] bool isNoDismiss() const { return isNoDismiss_; }
  [[nodiscard]] const QString& buttonTitles() const { return buttonTitles_; }

  MyUIAlertView(const MyUIAlertView&) = delete;
  MyUIAlertView& operator=(const MyUIAlertView&) = delete;

  // Made once by sharedInstance only.
  class PassKey {
    friend class MyUIAlertView;
    PassKey() = default;
  };
  explicit MyUIAlertView(PassKey) {}

private:
  static const std::shared_ptr<MyUIAlertView>& sharedPointer();

  ButtonClickBlock buttonClickBlock_;
  bool isNoDismiss_ = false;
  QString buttonTitles_;
};
