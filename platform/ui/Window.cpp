/*
 * Holds the root view controller, keeps its view filling the bounds and records which window is
 * key in a process-wide weak slot. Restacking keeps the on-screen keyboard above the screens and
 * the alert-level views above everything. Touches are recorded per finger before going to the
 * TouchDispatcher, so a tap that did not move can end editing. Key commands go to the first
 * responder when it is a KeyInput, or to the last edited input when the hardware keyboard remains,
 * while Return and Escape fall back to the front view with dialog keys. First-responder changes
 * come through a static observer and schedule one keyboard update per main-queue turn, which shows
 * or hides the keyboard and posts the will/did notifications.
 */
#include "platform/ui/Window.h"

#include <QRectF>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Pasteboard.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Control.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/KeyboardManager.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/KeyboardView.h"
#include "platform/ui/TouchDispatcher.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"

namespace kit {

namespace {

// A function-local static: one key window for the whole process, held weakly so a destroyed window
// stops being key.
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

// An empty frame means the main screen's bounds; the static observer is set on each construction.
Window::Window(const Rect& frame) : View(frame.isEmpty() ? Screen::main().bounds() : frame) {
  setIsWindow(true);
  Responder::setFirstResponderObserver(&Window::firstResponderChanged);
}

Window::~Window() = default;

// --- Root controller ---

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  // The old controller gets appearance calls only while the window is visible, and its view leaves
  // only if it still sits directly in this window.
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
  // Index 0 puts the root screen behind every other subview.
  insertSubview(view, 0);
  if (visible_) {
    root_->beginAppearanceTransition(true, false);
    root_->endAppearanceTransition();
  }
}

// Follows presented controllers to the top; a controller reporting itself stops the walk rather
// than looping.
std::shared_ptr<ViewController> Window::topViewController() const {
  auto top = root_;
  while (top) {
    auto next = top->presentedViewController();
    if (!next || next == top) break;
    top = next;
  }
  return top;
}

// The key slot is taken on every call, but the appearance calls are sent only the first time the
// window becomes visible.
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
    // Keeps the current y, e.g. a screen lifted by 120 keeps origin.y at -120 while taking the new
    // width and height.
    f.origin.y = root_->view()->frame().y();
    root_->view()->setFrame(f);
  }
  // The keyboard is re-placed only while shown on screen.
  if (keyboardView_ && keyboardVisible_ && showsOnScreenKeyboard_) keyboardView_->setFrame(keyboardFrame());
}

// --- Levels ---

void Window::addSubviewAtAlertLevel(std::shared_ptr<View> view) {
  if (!view) return;
  // An earlier entry is removed, so adding a view again moves it to the top of the level.
  const auto it = std::find(alertLevel_.begin(), alertLevel_.end(), view.get());
  if (it != alertLevel_.end()) alertLevel_.erase(it);
  if (view->superview().get() != this) {
    // Joins the level first, so the restacking after the add already counts it.
    alertLevel_.push_back(view.get());
    addSubview(view);
    return;
  }
  // Already a subview: it only needs raising.
  alertLevel_.push_back(view.get());
  bringSubviewToFront(view.get());
}

bool Window::isAtAlertLevel(const View* view) const {
  return view && std::find(alertLevel_.begin(), alertLevel_.end(), view) != alertLevel_.end();
}

// alertLevel_ holds raw pointers, so each departing subview is dropped here before it can dangle.
void Window::willRemoveSubview(View* subview) {
  const auto it = std::find(alertLevel_.begin(), alertLevel_.end(), subview);
  if (it != alertLevel_.end()) alertLevel_.erase(it);
}

void Window::didReorderSubviews() {
  // bringSubviewToFront reorders and calls back here; the flag stops that recursion.
  if (restacking_) return;
  restacking_ = true;
  // The keyboard stays above the screens and overlays, the alert level above everything.
  if (keyboardView_ && keyboardView_->superviewPointer() == this && !isAtAlertLevel(keyboardView_.get())) {
    bringSubviewToFront(keyboardView_.get());
  }
  // A copy is iterated, so changes to alertLevel_ made by the raising cannot invalidate the loop;
  // the level is raised after the keyboard, so it ends above it.
  const std::vector<View*> level = alertLevel_;
  for (View* view : level) bringSubviewToFront(view);
  restacking_ = false;
}

// --- Touches ---

TouchDispatcher& Window::dispatcher() {
  // Created on first use, with this window as its root.
  if (!dispatcher_) dispatcher_ = std::make_unique<TouchDispatcher>(sharedView());
  return *dispatcher_;
}

void Window::touchBegan(int finger, Point location) {
  TouchStart start;
  start.location = location;
  // The hit view and the first responder at touch-down are kept to judge the tap when it ends.
  start.view = hitTest(convertPointFrom(location, nullptr));
  start.editing = firstResponder();
  touches_[finger] = start;
  dispatcher().touchBegan(finger, location);
}

void Window::touchMoved(int finger, Point location) {
  const auto it = touches_.find(finger);
  if (it != touches_.end()) {
    const Point d = location - it->second.location;
    // A move of (6,8) is exactly 10 and still a tap; (6,9), about 10.8, marks it moved, and it
    // stays moved.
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
  // Checked after the dispatcher handled the end, so a tap that starts editing has done so first;
  // only unmoved touches with a recorded start count.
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
  const auto tapped = start.view.lock();
  // The hit view may be gone by the end of the touch.
  if (!tapped) return;
  // A tap on a field (the edited one too), a control or the keyboard keeps the editing.
  if (isInside(tapped.get(), keyboardView_.get())) return;
  // Any KeyInput or Control among the tapped view's ancestors keeps the editing too.
  for (const View* v = tapped.get(); v; v = v->superviewPointer()) {
    if (dynamic_cast<const KeyInput*>(v) || dynamic_cast<const Control*>(v)) return;
  }
  const auto responder = firstResponder();
  // The user left the text: keys no longer go back to it.
  if (!responder) lastInput_.reset();
  const KeyboardManager& manager = KeyboardManager::sharedManager();
  // Resigning on outside taps is left to the shared manager's settings.
  if (!manager.isEnabled() || !manager.shouldResignOnTouchOutside()) return;
  // Only a responder that is both a View and a KeyInput is resigned.
  if (!dynamic_cast<const View*>(responder.get()) || !dynamic_cast<const KeyInput*>(responder.get())) return;
  // An input the tap itself began editing (a row that opens a card with a field) stays.
  if (responder != start.editing.lock()) return;
  // Set around the resign so firstResponderDidChange does not keep this input as lastInput_.
  userEndsEditing_ = true;
  responder->resignFirstResponder();
  userEndsEditing_ = false;
}

// --- Keys ---

std::shared_ptr<Responder> Window::firstResponder() const { return Responder::firstResponderOf(this); }

bool Window::insertText(const QString& text) {
  const auto responder = keyInput();
  auto* input = dynamic_cast<KeyInput*>(responder.get());
  // False when no input takes keys, including no remembered one to return to.
  if (!input) return false;
  input->insertText(text);
  return true;
}

bool Window::deleteBackward() {
  const auto responder = keyInput();
  auto* input = dynamic_cast<KeyInput*>(responder.get());
  if (!input) return false;
  input->deleteBackward();
  return true;
}

bool Window::endEditing() {
  // Cleared first, so keys do not fall back to the input being closed; returns whether it
  // resigned.
  lastInput_.reset();
  const auto responder = firstResponder();
  if (!dynamic_cast<KeyInput*>(responder.get())) return false;
  userEndsEditing_ = true;
  const bool ended = responder->resignFirstResponder();
  userEndsEditing_ = false;
  return ended;
}

std::shared_ptr<Responder> Window::keyInput() {
  const auto responder = firstResponder();
  if (dynamic_cast<KeyInput*>(responder.get())) return responder;
  // Another responder holds focus, or the on-screen keyboard is in use: no fallback.
  if (responder || showsOnScreenKeyboard_) return nullptr;
  // A computer's keyboard stays when a field closes its own (it was full): its keys go back
  // to that field, as long as the user can still see and reach it.
  const auto last = lastInput_.lock();
  const auto* view = dynamic_cast<const View*>(last.get());
  // The remembered input must still be in this window and reachable, or it is forgotten.
  if (!view || !reaches(*view)) {
    lastInput_.reset();
    return nullptr;
  }
  // Keys go to it only if it takes focus again.
  if (!last->becomeFirstResponder()) return nullptr;
  return last;
}

namespace {

// Where a view shows in window points: its frame cut by every clipping view it sits in.
Rect visiblePart(const View& view) {
  // Each clipping ancestor cuts the rect, e.g. a 300-point-tall field in a 200-point-tall clipping
  // scroll view keeps at most 200 points.
  Rect r = view.convertRect(view.bounds(), nullptr);
  for (const View* v = view.superviewPointer(); v; v = v->superviewPointer()) {
    if (v->clipsToBounds()) r = r.intersection(v->convertRect(v->bounds(), nullptr));
  }
  return r;
}

}  // namespace

bool Window::reaches(const View& view) {
  if (view.window().get() != this) return false;
  const Rect r = visiblePart(view);
  // An empty or null visible part can't be reached.
  if (r.isNull() || r.width() <= 0 || r.height() <= 0) return false;
  // Hit-tests the centre of the visible part, e.g. (50,20) for a visible rect at (0,0) sized
  // 100×40; a hit on the keyboard counts, as the keyboard covering an input does not hide it.
  const auto hit = hitTest(convertPointFrom(r.center(), nullptr));
  if (!hit) return false;
  return hit.get() == &view || hit->isDescendantOf(&view) || isInside(hit.get(), keyboardView_.get());
}

bool Window::performKeyCommand(KeyCommand command) {
  // Return, Escape, Tab and Backtab are handled even with no input.
  switch (command) {
    case KeyCommand::Return: return pressReturn();
    case KeyCommand::Escape: return pressEscape();
    case KeyCommand::Tab: return moveFocus(true);
    case KeyCommand::Backtab: return moveFocus(false);
    default: break;
  }
  const auto responder = keyInput();
  auto* input = dynamic_cast<KeyInput*>(responder.get());
  if (!input) return false;
  switch (command) {
    case KeyCommand::Backspace: input->deleteBackward(); break;
    case KeyCommand::Delete: input->deleteForward(); break;
    case KeyCommand::Left: input->moveCaret(CaretMove::Left, false); break;
    case KeyCommand::Right: input->moveCaret(CaretMove::Right, false); break;
    case KeyCommand::Home: input->moveCaret(CaretMove::LineStart, false); break;
    case KeyCommand::End: input->moveCaret(CaretMove::LineEnd, false); break;
    case KeyCommand::Up: input->moveCaret(CaretMove::LineUp, false); break;
    case KeyCommand::Down: input->moveCaret(CaretMove::LineDown, false); break;
    case KeyCommand::SelectLeft: input->moveCaret(CaretMove::Left, true); break;
    case KeyCommand::SelectRight: input->moveCaret(CaretMove::Right, true); break;
    case KeyCommand::SelectHome: input->moveCaret(CaretMove::LineStart, true); break;
    case KeyCommand::SelectEnd: input->moveCaret(CaretMove::LineEnd, true); break;
    case KeyCommand::SelectUp: input->moveCaret(CaretMove::LineUp, true); break;
    case KeyCommand::SelectDown: input->moveCaret(CaretMove::LineDown, true); break;
    case KeyCommand::SelectAll: input->selectAll(); break;
    case KeyCommand::Copy:
    case KeyCommand::Cut: {
      // The input may handle the key itself; otherwise its copyable text goes to the pasteboard,
      // and nothing happens when that text is empty.
      if (input->takeClipboardKey(command)) break;
      const QString copied = input->copyableText();
      if (copied.isEmpty()) break;
      Pasteboard::generalPasteboard().setString(copied);
      if (command == KeyCommand::Cut) input->deleteBackward();
      break;
    }
    case KeyCommand::Paste: {
      if (input->takeClipboardKey(command)) break;
      const QString pasted = Pasteboard::generalPasteboard().string();
      if (!pasted.isEmpty()) input->paste(pasted);
      break;
    }
    default: break;
  }
  // Selection commands also publish the selection to the pasteboard's selection string.
  switch (command) {
    case KeyCommand::SelectLeft:
    case KeyCommand::SelectRight:
    case KeyCommand::SelectHome:
    case KeyCommand::SelectEnd:
    case KeyCommand::SelectUp:
    case KeyCommand::SelectDown:
    case KeyCommand::SelectAll: shareSelection(*input); break;
    default: break;
  }
  // True whenever an input took the command, even if nothing changed.
  return true;
}

void Window::shareSelection(const KeyInput& input) {
  const QString selected = input.copyableText();
  if (!selected.isEmpty()) Pasteboard::generalPasteboard().setSelectionString(selected);
}

bool Window::pressReturn() {
  // The input first, when it stands in front (an alert over it takes the key instead).
  if (const auto responder = keyInput()) {
    const auto* view = dynamic_cast<const View*>(responder.get());
    if (!view || reaches(*view)) {
      // keyInput returns only KeyInput responders, so the cast is non-null; when insertReturn
      // declines, the key goes on to a dialog.
      if (dynamic_cast<KeyInput*>(responder.get())->insertReturn()) return true;
    }
  }
  const auto overlay = frontDialog();
  if (!overlay) return false;
  // A copy: what the key does may declare the overlay's keys anew.
  const DialogKeys keys = *overlay->dialogKeys();
  return keys.confirm(*overlay);
}

bool Window::pressEscape() {
  // Escape offers the dialog first and ends editing only when the dialog does not use it.
  if (const auto overlay = frontDialog()) {
    const DialogKeys keys = *overlay->dialogKeys();
    if (keys.escape(*overlay)) return true;
  }
  return endEditing();
}

std::shared_ptr<View> Window::frontDialog() {
  // Front to back: the last subview first, a view's subviews before the view itself.
  std::shared_ptr<View> found;
  std::function<bool(const std::shared_ptr<View>&)> visit = [&](const std::shared_ptr<View>& view) {
    // A hidden or nearly transparent view (alpha under 0.01) hides its whole subtree from the
    // search.
    if (view->isHidden() || view->alpha() < 0.01) return false;
    const auto subviews = view->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
      if (visit(*it)) return true;
    }
    // Found only if reachable, so a dialog covered by another view is passed over.
    if (view->dialogKeys() && reaches(*view)) {
      found = view;
      return true;
    }
    return false;
  };
  visit(sharedView());
  return found;
}

bool Window::moveFocus(bool forward) {
  // An input with fields of its own goes through them first, when it stands in front.
  if (const auto responder = firstResponder()) {
    auto* input = dynamic_cast<KeyInput*>(responder.get());
    const auto* view = dynamic_cast<const View*>(responder.get());
    // It must be reachable, or a covered input would swallow Tab.
    if (input && (!view || reaches(*view)) && input->takeTabKey(forward)) return true;
  }
  // The text inputs in reading order: top to bottom, then left to right.
  std::vector<std::shared_ptr<View>> inputs;
  std::function<void(const std::shared_ptr<View>&)> collect = [&](const std::shared_ptr<View>& view) {
    // Hidden subtrees are skipped; only inputs that can become first responder are collected.
    if (view->isHidden()) return;
    if (dynamic_cast<KeyInput*>(view.get()) && view->canBecomeFirstResponder()) inputs.push_back(view);
    for (const auto& sub : view->subviews()) collect(sub);
  };
  collect(sharedView());
  // Sorted by window position: smaller y first, then smaller x; equal positions keep tree order
  // (stable sort).
  std::stable_sort(inputs.begin(), inputs.end(), [](const auto& a, const auto& b) {
    const Rect ra = a->convertRect(a->bounds(), nullptr);
    const Rect rb = b->convertRect(b->bounds(), nullptr);
    return ra.y() != rb.y() ? ra.y() < rb.y() : ra.x() < rb.x();
  });
  const int n = int(inputs.size());
  if (n == 0) return false;
  std::shared_ptr<Responder> current = firstResponder();
  // With no input focused, the remembered one is the starting point.
  if (!dynamic_cast<KeyInput*>(current.get())) current = lastInput_.lock();
  int at = -1;
  for (int i = 0; i < n; ++i) {
    if (inputs[size_t(i)] == current) at = i;
  }
  const int step = forward ? 1 : -1;
  // No starting input: forward begins at index 0, backward at n−1.
  if (at < 0) at = forward ? -1 : n;
  for (int k = 1; k <= n; ++k) {
    // Wraps both ways: with n = 3, at = 0 and a backward step, (0 − 1) % 3 = −1, + 3 = 2, so index
    // 2.
    const auto& next = inputs[size_t(((at + step * k) % n + n) % n)];
    // Coming back round to the current input stops the search.
    if (next == current) break;
    if (reaches(*next) && next->becomeFirstResponder()) return true;
  }
  // With a current input, Tab is used even when focus could not move.
  return current != nullptr;
}

bool Window::pasteAt(Point location, const QString& text) {
  std::shared_ptr<View> target;
  // The nearest KeyInput at or above the hit view receives the paste.
  for (auto v = hitTest(convertPointFrom(location, nullptr)); v; v = v->superview()) {
    if (dynamic_cast<KeyInput*>(v.get())) {
      target = v;
      break;
    }
  }
  if (!target || !target->canBecomeFirstResponder()) return false;
  if (!target->isFirstResponder() && !target->becomeFirstResponder()) return false;
  auto* input = dynamic_cast<KeyInput*>(target.get());
  // The caret goes to the location in the target's own coordinates; empty text only moves it.
  input->placeCaretAt(target->convertPointFrom(location, nullptr));
  if (!text.isEmpty()) input->paste(text);
  return true;
}

void Window::firstResponderDidChange() {
  const auto now = firstResponder();
  // A new KeyInput focus becomes the edited input and voids any remembered one.
  if (dynamic_cast<KeyInput*>(now.get())) {
    editingInput_ = now;
    lastInput_.reset();
    return;
  }
  // The input resigned: remembered for the keys, unless the user ended its editing.
  if (const auto left = editingInput_.lock(); left && !userEndsEditing_) lastInput_ = left;
  editingInput_.reset();
}

// --- Keyboard ---

double Window::keyboardHeight() const { return showsOnScreenKeyboard_ ? keyboard::Height : 0; }

// E.g. bounds 400×800 with keyboard height H give (0, 800−H, 400, H); empty while hidden, and zero
// height without the on-screen keyboard.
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
  // Only windows are handled; another view type is ignored.
  if (auto* w = dynamic_cast<Window*>(window)) {
    w->firstResponderDidChange();
    w->scheduleKeyboardUpdate();
  }
}

void Window::scheduleKeyboardUpdate() {
  // Moving the focus from one field to the next resigns one before the other becomes first
  // responder: looking once the turn is over keeps the keyboard from dropping in between.
  if (keyboardUpdatePending_) return;
  // One update per turn however many changes come in it; updateKeyboard clears the flag.
  keyboardUpdatePending_ = true;
  std::weak_ptr<Window> weak = std::static_pointer_cast<Window>(sharedView());
  mainQueue().async([weak] {
    if (auto w = weak.lock()) w->updateKeyboard();
  });
}

// Shows when an input is focused and none is up, hides in the reverse case, and otherwise tells
// the manager the focus moved with the keyboard staying.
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
  // Receivers get the end frame as a QRectF, the duration and an ease-in-out curve.
  info.insert(keyboard::FrameEndKey, QRectF(frame.x(), frame.y(), frame.width(), frame.height()));
  info.insert(keyboard::AnimationDurationKey, duration);
  info.insert(keyboard::AnimationCurveKey, unsigned(AnimationOptionCurveEaseInOut));
  NotificationCenter::defaultCenter().post(name, {}, info);
}

void Window::showKeyboard() {
  // Set first: keyboardFrame returns an empty rect while this is false.
  keyboardVisible_ = true;
  const Rect final = keyboardFrame();
  // With a hardware keyboard both notifications go out at once with a zero-height frame at the
  // bottom.
  if (!showsOnScreenKeyboard_) {
    // Nothing comes up: the screens hear of a keyboard that covers nothing.
    postKeyboard(keyboard::WillShowNotification, final, 0);
    postKeyboard(keyboard::DidShowNotification, final, 0);
    KeyboardManager::sharedManager().keyboardDidChange(*this);
    return;
  }
  postKeyboard(keyboard::WillShowNotification, final, keyboard::AnimationDuration);
  if (!keyboardView_) keyboardView_ = std::make_shared<KeyboardView>();
  // Placed just below the bottom edge without animation, then animated up into place.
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
  // The frame just below the bottom edge, where the keyboard slides to.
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
        // Shown again before the slide ended: the view stays and no DidHide is posted.
        if (!w || w->keyboardVisible_) return;
        if (w->keyboardView_) w->keyboardView_->removeFromSuperview();
        w->postKeyboard(keyboard::DidHideNotification, gone, keyboard::AnimationDuration);
      });
  KeyboardManager::sharedManager().keyboardDidChange(*this);
}

}  // namespace kit
