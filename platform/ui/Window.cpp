#include "platform/ui/Window.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Control.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"

namespace kit {

namespace {

std::weak_ptr<Window>& keyWindowSlot() {
  static std::weak_ptr<Window> slot;
  return slot;
}

// A touch that moves further than this is a drag, not a tap.
constexpr double kTapSlop = 10;

bool isInside(const View* view, const View* container) {
  return view && container && (view == container || view->isDescendantOf(container));
}

}  // namespace

Window::Window(const Rect& frame) : View(frame.isEmpty() ? Screen::main().bounds() : frame) {
  setIsWindow(true);
  Responder::setFirstResponderObserver(&Window::firstResponderChanged);
}

Window::~Window() = default;

// --- Root controller ---

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  if (controller == root_) return;
  auto old = std::move(root_);
  if (old) {
    if (visible_) old->beginAppearanceTransition(false, false);
    if (old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
    if (visible_) old->endAppearanceTransition();
  }
  root_ = std::move(controller);
  if (!root_) return;
  const auto view = root_->view();
  view->setFrame(bounds());
  view->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  insertSubview(view, 0);
  if (visible_) {
    root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition();
  }
}

std::shared_ptr<ViewController> Window::topViewController() const {
  auto top = root_;
  while (top) {
    auto next = top->presentedViewController();
    if (!next || next == top) break;
    top = next;
  }
  return top;
}

void Window::makeKeyAndVisible() {
  const auto self = std::static_pointer_cast<Window>(sharedView());
  if (self) keyWindowSlot() = self;
  setHidden(false);
  if (visible_) return;
  visible_ = true;
  if (root_) {
    root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition();
  }
}

bool Window::isKeyWindow() const { return keyWindowSlot().lock().get() == this; }

std::shared_ptr<Window> Window::keyWindow() { return keyWindowSlot().lock(); }

void Window::layoutSubviews() {
  // A transformed root screen (a custom transition shrinking or tilting it) is placed by that
  // transition: a frame set now would change its size instead.
  if (root_ && root_->isViewLoaded() && root_->view()->superview().get() == this &&
      root_->view()->transform().isIdentity()) {
    // A lifted screen (keyboard avoidance) keeps its shift.
    Rect f = bounds();
    f.origin.y = root_->view()->frame().y();
    root_->view()->setFrame(f);
  }
  if (keyboardView_ && keyboardVisible_ && showsOnScreenKeyboard_) keyboardView_->setFrame(keyboardFrame());
}

// --- Levels ---

void Window::addSubviewAtAlertLevel(std::shared_ptr<View> view) {
  if (!view) return;
  const auto it = std::find(alertLevel_.begin(), alertLevel_.end(), view.get());
  if (it != alertLevel_.end()) alertLevel_.erase(it);
  if (view->superview().get() != this) {
    // Joins the level first, so the restacking after the add already counts it.
    alertLevel_.push_back(view.get());
    addSubview(view);
    return;
  }
  alertLevel_.push_back(view.get());
  bringSubviewToFront(view.get());
}

bool Window::isAtAlertLevel(const View* view) const {
  return view && std::find(alertLevel_.begin(), alertLevel_.end(), view) != alertLevel_.end();
}

void Window::willRemoveSubview(View* subview) {
  const auto it = std::find(alertLevel_.begin(), alertLevel_.end(), subview);
  if (it != alertLevel_.end()) alertLevel_.erase(it);
}

void Window::didReorderSubviews() {
  if (restacking_) return;
  restacking_ = true;
  // The keyboard stays above the screens and overlays, the alert level above everything.
  if (keyboardView_ && keyboardView_->superviewPointer() == this && !isAtAlertLevel(keyboardView_.get())) {
    bringSubviewToFront(keyboardView_.get());
  }
  const std::vector<View*> level = alertLevel_;
  for (View* view : level) bringSubviewToFront(view);
  restacking_ = false;
}

// --- Touches ---

TouchDispatcher& Window::dispatcher() {
  if (!dispatcher_) dispatcher_ = std::make_unique<TouchDispatcher>(sharedView());
  return *dispatcher_;
}

void Window::touchBegan(int finger, Point location) {
  TouchStart start;
  start.location = location;
  start.view = hitTest(convertPointFrom(location, nullptr));
  touches_[finger] = start;
  dispatcher().touchBegan(finger, location);
}

void Window::touchMoved(int finger, Point location) {
  const auto it = touches_.find(finger);
  if (it != touches_.end()) {
    const Point d = location - it->second.location;
    if (std::hypot(d.x, d.y) > kTapSlop) it->second.moved = true;
  }
  dispatcher().touchMoved(finger, location);
}

void Window::touchEnded(int finger, Point location) {
  TouchStart start;
  bool known = false;
  if (const auto it = touches_.find(finger); it != touches_.end()) {
    start = it->second;
    known = true;
    touches_.erase(it);
  }
  dispatcher().touchEnded(finger, location);
  if (known && !start.moved) resignOnTouchOutside(start);
}

void Window::touchCancelled(int finger) {
  touches_.erase(finger);
  dispatcher().touchCancelled(finger);
}

void Window::cancelAllTouches() {
  touches_.clear();
  if (dispatcher_) dispatcher_->cancelAllTouches();
}

bool Window::isTouching() const { return dispatcher_ && dispatcher_->isTouching(); }

void Window::resignOnTouchOutside(const TouchStart& start) {
  const KeyboardManager& manager = KeyboardManager::sharedManager();
  if (!manager.isEnabled() || !manager.shouldResignOnTouchOutside()) return;
  const auto responder = firstResponder();
  const auto* field = dynamic_cast<const View*>(responder.get());
  if (!field || !dynamic_cast<const KeyInput*>(responder.get())) return;
  const auto tapped = start.view.lock();
  if (!tapped) return;
  // A tap on the field itself, another field, a control or the keyboard keeps the editing.
  if (isInside(tapped.get(), field) || isInside(tapped.get(), keyboardView_.get())) return;
  for (const View* v = tapped.get(); v; v = v->superviewPointer()) {
    if (dynamic_cast<const KeyInput*>(v) || dynamic_cast<const Control*>(v)) return;
  }
  responder->resignFirstResponder();
}

// --- Keys ---

std::shared_ptr<Responder> Window::firstResponder() const { return Responder::firstResponderOf(this); }

bool Window::insertText(const QString& text) {
  const auto responder = firstResponder();
  auto* input = dynamic_cast<KeyInput*>(responder.get());
  if (!input) return false;
  input->insertText(text);
  return true;
}

bool Window::deleteBackward() {
  const auto responder = firstResponder();
  auto* input = dynamic_cast<KeyInput*>(responder.get());
  if (!input) return false;
  input->deleteBackward();
  return true;
}

bool Window::endEditing() {
  const auto responder = firstResponder();
  if (!dynamic_cast<KeyInput*>(responder.get())) return false;
  return responder->resignFirstResponder();
}

bool Window::performKeyCommand(KeyCommand command) {
  switch (command) {
    case KeyCommand::Return: return insertText(QStringLiteral("\n"));
    case KeyCommand::Escape: return endEditing();
    case KeyCommand::Backspace: return deleteBackward();
    default: return false;
  }
}

// --- Keyboard ---

double Window::keyboardHeight() const { return showsOnScreenKeyboard_ ? keyboard::Height : 0; }

Rect Window::keyboardFrame() const {
  if (!keyboardVisible_) return Rect();
  const Rect b = bounds();
  return Rect(0, b.height() - keyboardHeight(), b.width(), keyboardHeight());
}

void Window::setShowsOnScreenKeyboard(bool shows) {
  if (shows == showsOnScreenKeyboard_) return;
  showsOnScreenKeyboard_ = shows;
  // A keyboard up now takes the new kind the next time it comes.
  if (!shows && keyboardView_) keyboardView_->removeFromSuperview();
}

void Window::firstResponderChanged(View* window) {
  if (auto* w = dynamic_cast<Window*>(window)) w->scheduleKeyboardUpdate();
}

void Window::scheduleKeyboardUpdate() {
  // Moving the focus from one field to the next resigns one before the other becomes first
  // responder: looking once the turn is over keeps the keyboard from dropping in between.
  if (keyboardUpdatePending_) return;
  keyboardUpdatePending_ = true;
  std::weak_ptr<Window> weak = std::static_pointer_cast<Window>(sharedView());
  mainQueue().async([weak] {
    if (auto w = weak.lock()) w->updateKeyboard();
  });
}

void Window::updateKeyboard() {
  keyboardUpdatePending_ = false;
  const auto responder = firstResponder();
  const bool wanted = dynamic_cast<KeyInput*>(responder.get()) != nullptr;
  if (wanted && !keyboardVisible_) {
    showKeyboard();
  } else if (!wanted && keyboardVisible_) {
    hideKeyboard();
  } else if (wanted) {
    KeyboardManager::sharedManager().keyboardDidChange(*this);
  }
}

void Window::postKeyboard(const QString& name, const Rect& frame, double duration) const {
  QVariantMap info;
  info.insert(keyboard::FrameEndKey, QRectF(frame.x(), frame.y(), frame.width(), frame.height()));
  info.insert(keyboard::AnimationDurationKey, duration);
  info.insert(keyboard::AnimationCurveKey, unsigned(AnimationOptionCurveEaseInOut));
  NotificationCenter::defaultCenter().post(name, {}, info);
}

void Window::showKeyboard() {
  keyboardVisible_ = true;
  const Rect final = keyboardFrame();
  if (!showsOnScreenKeyboard_) {
    // Nothing comes up: the screens hear of a keyboard that covers nothing.
    postKeyboard(keyboard::WillShowNotification, final, 0);
    postKeyboard(keyboard::DidShowNotification, final, 0);
    KeyboardManager::sharedManager().keyboardDidChange(*this);
    return;
  }
  postKeyboard(keyboard::WillShowNotification, final, keyboard::AnimationDuration);
  if (!keyboardView_) keyboardView_ = std::make_shared<KeyboardView>();
  ViewAnimation::performWithoutAnimation([&] { keyboardView_->setFrame(final.offsetBy(0, final.height())); });
  addSubview(keyboardView_);
  std::weak_ptr<Window> weak = std::static_pointer_cast<Window>(sharedView());
  ViewAnimation::animate(
      keyboard::AnimationDuration, [&] { keyboardView_->setFrame(final); },
      [weak, final](bool) {
        const auto w = weak.lock();
        if (w && w->keyboardVisible_)
          w->postKeyboard(keyboard::DidShowNotification, final, keyboard::AnimationDuration);
      });
  KeyboardManager::sharedManager().keyboardDidChange(*this);
}

void Window::hideKeyboard() {
  keyboardVisible_ = false;
  const Rect b = bounds();
  const Rect gone(0, b.height(), b.width(), keyboardHeight());
  if (!showsOnScreenKeyboard_ || !keyboardView_) {
    postKeyboard(keyboard::WillHideNotification, gone, 0);
    postKeyboard(keyboard::DidHideNotification, gone, 0);
    KeyboardManager::sharedManager().keyboardDidChange(*this);
    return;
  }
  postKeyboard(keyboard::WillHideNotification, gone, keyboard::AnimationDuration);
  std::weak_ptr<Window> weak = std::static_pointer_cast<Window>(sharedView());
  ViewAnimation::animate(
      keyboard::AnimationDuration, [&] { keyboardView_->setFrame(gone); },
      [weak, gone](bool) {
        const auto w = weak.lock();
        if (!w || w->keyboardVisible_) return;
        if (w->keyboardView_) w->keyboardView_->removeFromSuperview();
        w->postKeyboard(keyboard::DidHideNotification, gone, keyboard::AnimationDuration);
      });
  KeyboardManager::sharedManager().keyboardDidChange(*this);
}

}  // namespace kit
