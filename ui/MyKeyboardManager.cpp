/*
 * Manages the keyboard for one scroll view and its text fields. make registers for the did-show
 * and will-hide notifications through weak callbacks. keyboardWasShown pads the scroll view's
 * bottom by the keyboard's height and scrolls the active field's bottom edge into view.
 * keyboardWillBeHidden animates that padding back to zero. As the delegate of each field, the
 * manager tracks the active field and, on Return, moves to the next field or ends editing in the
 * last one. Registering and setting fields both call shared_from_this, so the manager must already
 * be owned by a shared pointer.
 */
#include "ui/MyKeyboardManager.h"

#include <algorithm>

#include "Categories/UIView_Common.h"
#include "core/util/CommonUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewAnimation.h"

namespace {

// The keyboard notification carries its curve as view animation option bits.
unsigned curveOptions(int curve) { return unsigned(curve) & (3u << 16); }

void setInsets(const std::shared_ptr<kit::ScrollView>& scroll, const kit::EdgeInsets& insets) {
  if (!scroll) return;
  scroll->setContentInset(insets);
  // The scroll indicators follow the content inset on this platform.
}

}  // namespace

// Key is private, so only the class's own members can construct a manager; make and sharedInstance
// keep every manager in a shared pointer.
MyKeyboardManager::MyKeyboardManager(Key) {}

MyKeyboardManager::~MyKeyboardManager() {
  removeKeyboardNotifications();
  // Each field's delegate is reset to empty before the manager goes.
  for (const auto& field : textFields_) field->setDelegate({});
}

std::shared_ptr<MyKeyboardManager> MyKeyboardManager::make() {
  auto manager = std::make_shared<MyKeyboardManager>(Key());
  manager->registerForKeyboardNotifications();
  return manager;
}

std::shared_ptr<MyKeyboardManager> MyKeyboardManager::sharedInstance() {
  // The manager is built on first use; a function-local static is initialised only once, even when
  // callers arrive at the same time.
  static const std::shared_ptr<MyKeyboardManager> manager = make();
  return manager;
}

void MyKeyboardManager::registerForKeyboardNotifications() {
  auto& center = kit::NotificationCenter::defaultCenter();
  // The callbacks hold the manager weakly, so the notification center doesn't keep it alive.
  std::weak_ptr<MyKeyboardManager> weak = std::static_pointer_cast<MyKeyboardManager>(shared_from_this());
  observers_.emplace_back(
      center, center.addObserver(kit::keyboard::DidShowNotification, [weak](const kit::Notification& notification) {
        if (auto self = weak.lock()) self->keyboardWasShown(notification);
      }));
  observers_.emplace_back(
      center, center.addObserver(kit::keyboard::WillHideNotification, [weak](const kit::Notification& notification) {
        if (auto self = weak.lock()) self->keyboardWillBeHidden(notification);
      }));
}

void MyKeyboardManager::removeKeyboardNotifications() { observers_.clear(); }

void MyKeyboardManager::setTextFields(std::vector<std::shared_ptr<kit::TextField>> fields) {
  textFields_ = std::move(fields);
  auto self = std::static_pointer_cast<MyKeyboardManager>(shared_from_this());
  // Each field in the new list holds the manager as its delegate through a shared pointer.
  for (const auto& field : textFields_) field->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self));
}

void MyKeyboardManager::scrollViewTaped(kit::GestureRecognizer&) {
  if (auto field = activeField_.lock()) field->resignFirstResponder();
}

void MyKeyboardManager::textFieldDidBeginEditing(kit::TextField& field) {
  activeField_ = std::static_pointer_cast<kit::TextField>(field.sharedView());
}

void MyKeyboardManager::textFieldDidEndEditing(kit::TextField&) { activeField_.reset(); }

bool MyKeyboardManager::textFieldShouldReturn(kit::TextField& field) {
  // For example, with fields a, b and c: Return in b moves to c when autoNext is on, and does
  // nothing otherwise. Return in c ends editing and tells the delegate. A field outside the list
  // is ignored. True is returned in every case.
  const auto found = std::find_if(textFields_.begin(), textFields_.end(),
                                  [&field](const auto& candidate) { return candidate.get() == &field; });
  if (found == textFields_.end()) return true;
  if (std::next(found) == textFields_.end()) {
    field.resignFirstResponder();
    if (auto delegate = delegate_.lock()) delegate->onTextFieldReturn(field);
  } else if (autoNext_) {
    (*std::next(found))->becomeFirstResponder();
  }
  return true;
}

void MyKeyboardManager::keyboardWasShown(const kit::Notification& notification) {
  const double keyboardHeight = CommonUtil::endFrameFromKeyboardNotification(notification).height();
  const double duration = CommonUtil::animationDurationFromKeyboardNotification(notification);
  const int curve = CommonUtil::animationCurveFromKeyboardNotification(notification);
  auto scroll = scrollView_.lock();
  // The inset animation starts even when there is no scroll view; setInsets then does nothing.
  kit::ViewAnimation::animate(duration, 0, curveOptions(curve), [scroll, keyboardHeight] {
    setInsets(scroll, kit::EdgeInsets(0, 0, keyboardHeight, 0));
  });
  if (!scroll) return;

  kit::Rect visible = scroll->frame();
  // The visible area is the scroll view's frame less the keyboard's height; for example, 600 high
  // less 300 leaves 300.
  visible.size.height -= keyboardHeight;
  for (const auto& field : textFields_) {
    // The first responder among the fields replaces the field recorded when editing began. When
    // none of them is the first responder, the recorded field stays.
    if (field->isFirstResponder()) {
      activeField_ = field;
      break;
    }
  }
  auto field = activeField_.lock();
  // Only a field placed directly in the scroll view is handled, since its frame is then in the
  // scroll view's coordinates.
  if (!field || field->superviewPointer() != scroll.get()) return;
  const kit::Point bottomLeft(UIView_Common::left(*field), UIView_Common::top(*field) + UIView_Common::height(*field));
  if (!visible.contains(bottomLeft)) {
    // A one-point strip at the field's bottom edge is scrolled into view, so the field's lower
    // edge lands just inside the visible part.
    scroll->scrollRectToVisible(kit::Rect(UIView_Common::left(*field), bottomLeft.y, UIView_Common::width(*field), 1.0),
                                true);
  }
}

void MyKeyboardManager::keyboardWillBeHidden(const kit::Notification& notification) {
  const double duration = CommonUtil::animationDurationFromKeyboardNotification(notification);
  const int curve = CommonUtil::animationCurveFromKeyboardNotification(notification);
  auto scroll = scrollView_.lock();
  kit::ViewAnimation::animate(duration, 0, curveOptions(curve), [scroll] { setInsets(scroll, kit::EdgeInsets()); });
}
