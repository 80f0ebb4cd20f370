// Touches, typed text and the swipe-back gesture of a web view: the page gets them as the mouse
// and keyboard events the engine understands.
#include <QApplication>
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

// A finger that moves further than this scrolls instead of clicking.
constexpr double kDragThreshold = 10;
// Swipes back start this close to the left edge.
constexpr double kEdgeWidth = 20;

double pixelScale() { return std::clamp(Screen::main().scale(), 0.25, 5.0); }

QPointF toPixels(Point point) { return QPointF(point.x * pixelScale(), point.y * pixelScale()); }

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

void sendMouse(QWidget* target, QEvent::Type type, Point at) {
  const QPointF local = toPixels(at);
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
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
}

void WebViewCore::touchesMoved(const TouchSet& touches) {
  WebViewCore& c = *this;
  if (touches.empty() || !c.touchActive || !owner) return;
  const Point at = touches.front()->locationInView(owner);
  if (!c.touchDragging && std::hypot(at.x - c.touchStart.x, at.y - c.touchStart.y) > kDragThreshold) {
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
  if (c.touchDragging) return;
  QWidget* target = c.inputTarget();
  if (!target) return;
  const Point at = touches.front()->locationInView(owner);
  target->setFocus(Qt::MouseFocusReason);
  c.lastTapTime = c.seconds();
  sendMouse(target, QEvent::MouseMove, at);
  sendMouse(target, QEvent::MouseButtonPress, at);
  sendMouse(target, QEvent::MouseButtonRelease, at);
}

void WebViewCore::scrollWheel(Point location, Point delta) {
  // A wheel turned towards the page's end moves its content up, as a finger moving up would.
  if (QWidget* target = inputTarget()) sendScroll(target, location, Point(-delta.x, -delta.y));
}

void WebViewCore::blurPage() {
  if (page) page->runJavaScript(QStringLiteral("document.activeElement && document.activeElement.blur()"));
}

void WebViewCore::touchesCancelled() {
  touchActive = false;
  touchDragging = false;
}

void WebViewCore::insertText(const QString& text) {
  QWidget* target = inputTarget();
  if (!target || text.isEmpty()) return;
  for (const QChar c : text) {
    const QString one(c);
    if (c == u'\n' || c == u'\r') {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
      QApplication::sendEvent(target, &press);
      QApplication::sendEvent(target, &release);
      continue;
    }
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, one);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, one);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
  }
}

void WebViewCore::deleteBackward() {
  QWidget* target = inputTarget();
  if (!target) return;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Backspace, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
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
