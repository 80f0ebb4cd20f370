#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/ObserverHandle.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextFieldDelegate.h"
#include "ui/MyKeyboardManagerDelegate.h"

namespace kit {
class GestureRecognizer;
class ScrollView;
class TextField;
struct Notification;
}  // namespace kit

// Keeps a form's fields usable while the keyboard is up: the delegate of the form's fields, it
// gives the scroll view a bottom inset as tall as the keyboard, scrolls the active field into
// view when the keyboard would cover it, moves to the next field on Return and tells its
// delegate of Return in the last field. One shared manager. Main thread.
class MyKeyboardManager : public kit::Responder, public kit::TextFieldDelegate {
  struct Key {
    explicit Key() = default;
  };

public:
  explicit MyKeyboardManager(Key);
  ~MyKeyboardManager() override;
  [[nodiscard]] static std::shared_ptr<MyKeyboardManager> sharedInstance();
  // A manager of its own (observing the keyboard from now on).
  [[nodiscard]] static std::shared_ptr<MyKeyboardManager> make();

  void registerForKeyboardNotifications();
  void removeKeyboardNotifications();
  void scrollViewTaped(kit::GestureRecognizer& recognizer);
  void keyboardWasShown(const kit::Notification& notification);
  void keyboardWillBeHidden(const kit::Notification& notification);

  void textFieldDidBeginEditing(kit::TextField& field) override;
  void textFieldDidEndEditing(kit::TextField& field) override;
  bool textFieldShouldReturn(kit::TextField& field) override;

  [[nodiscard]] std::shared_ptr<kit::ScrollView> scrollView() const { return scrollView_.lock(); }
  void setScrollView(const std::shared_ptr<kit::ScrollView>& view) { scrollView_ = view; }
  [[nodiscard]] const std::vector<std::shared_ptr<kit::TextField>>& textFields() const { return textFields_; }
  // Makes the manager the delegate of each field.
  void setTextFields(std::vector<std::shared_ptr<kit::TextField>> fields);
  [[nodiscard]] bool autoNext() const { return autoNext_; }
  void setAutoNext(bool on) { autoNext_ = on; }
  [[nodiscard]] std::shared_ptr<MyKeyboardManagerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<MyKeyboardManagerDelegate> delegate) { delegate_ = std::move(delegate); }
  [[nodiscard]] std::shared_ptr<kit::TextField> activeField() const { return activeField_.lock(); }

private:
  std::weak_ptr<kit::ScrollView> scrollView_;
  std::vector<std::shared_ptr<kit::TextField>> textFields_;
  bool autoNext_ = false;
  std::weak_ptr<MyKeyboardManagerDelegate> delegate_;
  std::weak_ptr<kit::TextField> activeField_;
  std::vector<kit::ObserverHandle> observers_;
};
