// Touches, typed text, the editing keys and the swipe-back gesture of a web view: the page gets
// them as the mouse and keyboard events the engine understands.
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

#include "platform/graphics/Screen.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/web/engine/WebViewCore.h"

namespace kit {

namespace {

// Swipes back start this close to the left edge.
constexpr double kEdgeWidth = 20;

QPointF toPixels(Point point) {
  const double scale = WebViewCore::pixelScale();
  return QPointF(point.x * scale, point.y * scale);
}

// Scrolls the page under a point of the view: `moved` is how far its content moves on the screen,
// in points (positive: down or right, towards the page's top or left).
void sendScroll(QWidget* target, Point at, Point moved) {
  const QPointF delta = toPixels(moved);
  const QPointF local = toPixels(at);
  // The engine scrolls by wheel steps (lines of 20 pixels per 120 units of angle), not by the
  // pixel delta: give it the angle that moves the content as far.
  const double unitsPerPixel = 120.0 / (std::max(1, QApplication::wheelScrollLines()) * 20.0);
  const QPoint angle(int(std::lround(delta.x() * unitsPerPixel)), int(std::lround(delta.y() * unitsPerPixel)));
  QWheelEvent wheel(local, target->mapToGlobal(local), delta.toPoint(), angle, Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &wheel);
}

// A key pressed and released on the engine's widget.
void sendKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

void sendMouse(QWidget* target, QEvent::Type type, Point at) {
  const QPointF local = toPixels(at);
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// A click: the pointer comes, presses and lets go.
void sendClick(QWidget* target, Point at) {
  sendMouse(target, QEvent::MouseMove, at);
  sendMouse(target, QEvent::MouseButtonPress, at);
  sendMouse(target, QEvent::MouseButtonRelease, at);
}

// The swipe only starts at the left edge; drags elsewhere stay with the page.
class EdgePanDelegate : public GestureRecognizerDelegate {
public:
  bool shouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) override {
    View* view = recognizer.view();
    return view && touch.locationInView(view).x <= kEdgeWidth;
  }
  bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override {
    auto* pan = dynamic_cast<PanGestureRecognizer*>(&recognizer);
    if (!pan) return false;
    const Point moved = pan->translationInView(recognizer.view());
    return moved.x > 0 && std::abs(moved.x) >= std::abs(moved.y);
  }
};

}  // namespace

void WebViewCore::touchesBegan(const TouchSet& touches) {
  if (touches.empty() || !owner) return;
  WebViewCore& c = *this;
  c.touchActive = true;
  c.touchDragging = false;
  c.touchStart = c.touchLast = touches.front()->locationInView(owner);
  // With the page's pop-up open, a touch beside it (its own view takes those on it) closes it as
  // a click outside a pop-up does, and goes no further.
  c.touchClosedPopup = popup && popup->isOpen();
  if (c.touchClosedPopup) popup->close();
}

void WebViewCore::touchesMoved(const TouchSet& touches) {
  WebViewCore& c = *this;
  if (touches.empty() || !c.touchActive || !owner || c.touchClosedPopup) return;
  const Point at = touches.front()->locationInView(owner);
  if (!c.touchDragging && std::hypot(at.x - c.touchStart.x, at.y - c.touchStart.y) > WebViewCore::kDragThreshold) {
    c.touchDragging = true;
  }
  if (!c.touchDragging) return;
  // The content follows the finger.
  if (QWidget* target = c.inputTarget()) sendScroll(target, at, Point(at.x - c.touchLast.x, at.y - c.touchLast.y));
  c.touchLast = at;
}

void WebViewCore::touchesEnded(const TouchSet& touches) {
  WebViewCore& c = *this;
  if (touches.empty() || !c.touchActive || !owner) return;
  c.touchActive = false;
  if (c.touchDragging || c.touchClosedPopup) return;
  const Point at = touches.front()->locationInView(owner);
  QWidget* target = c.inputTarget();
  if (!target) return;
  target->setFocus(Qt::MouseFocusReason);
  c.lastTapTime = c.seconds();
  sendClick(target, at);
}

void WebViewCore::scrollWheel(Point location, Point delta) {
  // Beside the page's pop-up (its own view takes the wheel over it), the wheel closes it, as a
  // click would.
  if (popup && popup->isOpen()) {
    popup->close();
    return;
  }
  // A wheel turned towards the page's end moves its content up, as a finger moving up would.
  if (QWidget* target = inputTarget()) sendScroll(target, location, Point(-delta.x, -delta.y));
}

void WebViewCore::blurPage() {
  if (page) page->runJavaScript(QStringLiteral("document.activeElement && document.activeElement.blur()"));
}

void WebViewCore::touchesCancelled() {
  touchActive = false;
  touchDragging = false;
  touchClosedPopup = false;
}

void WebViewCore::insertText(const QString& text) {
  QWidget* target = inputTarget();
  if (!target || text.isEmpty()) return;
  // A key per character; a half of a pair that stands alone goes nowhere.
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
    const QString one = text.mid(i, n);
    i += n;
    if (one.size() == 1 && one[0].isSurrogate()) continue;
    if (one == QLatin1String("\n") || one == QLatin1String("\r")) {
      sendKey(target, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      continue;
    }
    if (n == 2) {
      // The engine takes one unit of text from a key, so a character beyond the basic plane goes
      // in whole as an input method's text, never as two halves.
      QInputMethodEvent commit;
      commit.setCommitString(one);
      QApplication::sendEvent(target, &commit);
      continue;
    }
    sendKey(target, 0, Qt::NoModifier, one);
  }
}

void WebViewCore::pressKey(KeyCommand command) {
  QWidget* target = inputTarget();
  if (!target) return;
  // The desktop's usual key for each command, which the engine's editing reads the same way.
  struct Key {
    KeyCommand command;
    int key;
    Qt::KeyboardModifiers modifiers;
  };
  static const Key keys[] = {
      {KeyCommand::Backspace, Qt::Key_Backspace, Qt::NoModifier},
      {KeyCommand::Delete, Qt::Key_Delete, Qt::NoModifier},
      {KeyCommand::Left, Qt::Key_Left, Qt::NoModifier},
      {KeyCommand::Right, Qt::Key_Right, Qt::NoModifier},
      {KeyCommand::Home, Qt::Key_Home, Qt::NoModifier},
      {KeyCommand::End, Qt::Key_End, Qt::NoModifier},
      {KeyCommand::Up, Qt::Key_Up, Qt::NoModifier},
      {KeyCommand::Down, Qt::Key_Down, Qt::NoModifier},
      {KeyCommand::SelectLeft, Qt::Key_Left, Qt::ShiftModifier},
      {KeyCommand::SelectRight, Qt::Key_Right, Qt::ShiftModifier},
      {KeyCommand::SelectHome, Qt::Key_Home, Qt::ShiftModifier},
      {KeyCommand::SelectEnd, Qt::Key_End, Qt::ShiftModifier},
      {KeyCommand::SelectUp, Qt::Key_Up, Qt::ShiftModifier},
      {KeyCommand::SelectDown, Qt::Key_Down, Qt::ShiftModifier},
      {KeyCommand::SelectAll, Qt::Key_A, Qt::ControlModifier},
      {KeyCommand::Copy, Qt::Key_C, Qt::ControlModifier},
      {KeyCommand::Cut, Qt::Key_X, Qt::ControlModifier},
      {KeyCommand::Paste, Qt::Key_V, Qt::ControlModifier},
  };
  if (command == KeyCommand::Tab || command == KeyCommand::Backtab) {
    tabMayWrap = true;
    sendFocusKey(command == KeyCommand::Tab);
    return;
  }
  if (command == KeyCommand::Escape) {
    sendKey(target, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    return;
  }
  for (const Key& key : keys) {
    if (key.command != command) continue;
    // As a window delivers a shortcut: the override first, where the engine finds its
    // editing command, then the press and the release.
    QKeyEvent shortcut(QEvent::ShortcutOverride, key.key, key.modifiers);
    QApplication::sendEvent(target, &shortcut);
    sendKey(target, key.key, key.modifiers, QString());
    return;
  }
}

void WebViewCore::clickAt(QWidget* target, Point at) {
  if (target) sendClick(target, at);
}

void WebViewCore::scrollAt(QWidget* target, Point at, Point moved) {
  if (target) sendScroll(target, at, moved);
}

void WebViewCore::sendFocusKey(bool forward) {
  if (QWidget* target = inputTarget()) {
    sendKey(target, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier, QStringLiteral("\t"));
  }
}

void WebViewCore::setEnablePanGesture(bool enabled) {
  WebViewCore& c = *this;
  if (!owner) return;
  c.panEnabled = enabled;
  if (!enabled) {
    if (c.edgePan) owner->removeGestureRecognizer(c.edgePan.get());
    c.edgePan.reset();
    return;
  }
  if (c.edgePan) return;
  c.edgePanDelegate = std::make_shared<EdgePanDelegate>();
  std::weak_ptr<WebViewCore> weak = self;
  c.edgePan = std::make_shared<PanGestureRecognizer>([weak](GestureRecognizer& recognizer) {
    auto core = weak.lock();
    if (!core || !core->owner) return;
    auto& pan = static_cast<PanGestureRecognizer&>(recognizer);
    WebView& self = *core->owner;
    const auto keep = self.sharedView();
    if (pan.state() == GestureRecognizer::State::Began) core->panHandingOver = !self.canGoBack();
    if (core->panHandingOver) {
      if (auto d = self.panDelegate()) d->webViewHandsOverPan(self, pan);
      return;
    }
    if (pan.state() != GestureRecognizer::State::Ended) return;
    const double moved = pan.translationInView(&self).x;
    const double speed = pan.velocityInView(&self).x;
    // Far enough (a third of the width) or flicked: back one page.
    if (moved > self.bounds().width() / 3 || speed > 500) self.goBack();
  });
  c.edgePan->setDelegate(c.edgePanDelegate);
  owner->addGestureRecognizer(c.edgePan);
}

}  // namespace kit
