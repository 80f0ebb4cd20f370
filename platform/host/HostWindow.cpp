#include "platform/host/HostWindow.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QWheelEvent>

#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Pasteboard.h"
#include "platform/host/KeyBindings.h"
#include "platform/host/KeyPressLog.h"
#include "platform/host/X11KeyWatch.h"
#include "platform/services/ApplicationNotifications.h"
#include "platform/services/ApplicationState.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerChangeSignal.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/WheelEvent.h"
#include "platform/ui/Window.h"

namespace kit {

namespace {

constexpr int kFrameMilliseconds = 16;
constexpr int kMouseFinger = 0;

bool animates(const Layer& layer) {
  if (layer.hasAnimations()) return true;
  for (const auto& sub : layer.sublayers()) {
    if (animates(*sub)) return true;
  }
  return false;
}

Point pointOf(const QMouseEvent* event) {
  const QPointF p = event->position();
  return Point(p.x(), p.y());
}

}  // namespace

HostWindow::HostWindow(std::shared_ptr<Window> window, QWidget* parent) : QWidget(parent), window_(std::move(window)) {
  // Typed on with the computer's keyboard: no keyboard of the device is drawn over the screen.
  window_->setShowsOnScreenKeyboard(false);
  const Rect b = window_->bounds();
  setFixedSize(int(std::ceil(b.width())), int(std::ceil(b.height())));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_InputMethodEnabled);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(false);
  // A change after a frame asks for the next at once: a page's paint or a reply's text shows
  // without waiting for the tick. The tick remains for animations.
  changes_ = LayerChangeSignal::subscribe([this] {
    QMetaObject::invokeMethod(
        this, [this] { update(); }, Qt::AutoConnection);
  });
  changes_->arm();
  frames_.setInterval(kFrameMilliseconds);
  QObject::connect(&frames_, &QTimer::timeout, this, [this] { refresh(); });
  frames_.start();
}

HostWindow::~HostWindow() {
  // First of all: a change on another thread must not reach a window half destroyed.
  changes_.reset();
}

void HostWindow::refresh() {
  // A change of any layer, or an animation still running, needs a new frame.
  if (Layer::changeCount() != paintedChange_ || animating_ || AnimationEngine::shared().runningCount() > 0) update();
}

void HostWindow::paintEvent(QPaintEvent*) {
  if (paintObserver_) {
    const auto observer = paintObserver_;  // it may replace itself
    observer(true);
  }
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  LayerRenderer::prepare(*window_);
  paintedChange_ = Layer::changeCount();
  LayerRenderer::render(*window_->layer(), painter, RunLoop::main().now());
  animating_ = animates(*window_->layer());
  painter.end();
  // What changed while this frame was drawn is left to the tick, as a frame that changes
  // something every time it is drawn must not draw without pause.
  changes_->arm();
  if (paintObserver_) {
    const auto observer = paintObserver_;  // it may replace itself
    observer(false);
  }
}

void HostWindow::showEvent(QShowEvent* event) {
  // Sent before the window goes on the screen: the first frame's layout, text and pictures are
  // made now, so that the window, once there, only has them drawn (it shows black until then).
  LayerRenderer::prepare(*window_);
  if (!keyWatch_) keyWatch_ = X11KeyWatch::start(winId());
  QWidget::showEvent(event);
}

void HostWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  const bool active = isActiveWindow();
  if (ApplicationState::shared().isActive() == active) return;
  ApplicationState::shared().setActive(active);
  NotificationCenter::defaultCenter().post(active ? ApplicationDidBecomeActiveNotification
                                                  : ApplicationWillResignActiveNotification);
}

void HostWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    pasteSelection(pointOf(event));
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  mouseDown_ = true;
  window_->touchBegan(kMouseFinger, pointOf(event));
}

void HostWindow::mouseMoveEvent(QMouseEvent* event) {
  if (mouseDown_) window_->touchMoved(kMouseFinger, pointOf(event));
}

void HostWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !mouseDown_) return;
  mouseDown_ = false;
  window_->touchEnded(kMouseFinger, pointOf(event));
}

double HostWindow::pointsPerWheelNotch() { return std::max(1, QApplication::wheelScrollLines()) * 20.0; }

void HostWindow::wheelEvent(QWheelEvent* event) {
  event->accept();
  scrollByWheel(*event);
}

void HostWindow::scrollByWheel(const QWheelEvent& event) {
  WheelEvent wheel;
  wheel.location = Point(event.position().x(), event.position().y());
  // Qt's deltas point towards the content's start; a touchpad's come in pixels, one a point.
  QPointF back;
  if (!event.pixelDelta().isNull()) {
    back = QPointF(event.pixelDelta());
    wheel.continuous = true;
  } else {
    const QPoint angle = event.angleDelta();
    back = QPointF(angle) / 120.0 * pointsPerWheelNotch();
    // Parts of a notch come from a touchpad or a wheel of high resolution.
    wheel.continuous = angle.x() % 120 != 0 || angle.y() % 120 != 0;
  }
  if (event.phase() != Qt::NoScrollPhase) wheel.continuous = true;
  // Shift turns a wheel that only turns up and down sideways.
  if (event.modifiers().testFlag(Qt::ShiftModifier) && back.x() == 0) back = QPointF(back.y(), 0);
  wheel.delta = Point(-back.x(), -back.y());
  dispatchWheel(*window_, wheel);
}

void HostWindow::focusOutEvent(QFocusEvent* event) {
  // A finger cannot stay down on a window that lost the mouse.
  if (mouseDown_) {
    mouseDown_ = false;
    window_->touchCancelled(kMouseFinger);
  }
  QWidget::focusOutEvent(event);
}

void HostWindow::keyPressEvent(QKeyEvent* event) {
  if (takeKey(*event)) return;
  QWidget::keyPressEvent(event);
}

bool HostWindow::takeKey(const QKeyEvent& event) {
  if (const auto command = keyCommandFor(event)) return window_->performKeyCommand(*command);
  const QString text = KeyPressLog::shared().textWhenPressed(event).value_or(event.text());
  // Text is what shows and the format characters layouts put on keys (the joiners, direction
  // marks); a control character a key brings is none.
  bool typed = !text.isEmpty();
  for (const QChar c : text) {
    typed = typed && (c.isPrint() || c.isSurrogate() || c.category() == QChar::Other_Format);
  }
  return typed && window_->insertText(text);
}

bool HostWindow::focusNextPrevChild(bool) { return false; }

void HostWindow::pasteSelection(Point at) {
  if (const auto text = Pasteboard::generalPasteboard().selectionString()) window_->pasteAt(at, *text);
}

void HostWindow::inputMethodEvent(QInputMethodEvent* event) {
  if (!event->commitString().isEmpty()) window_->insertText(event->commitString());
  event->accept();
}

QVariant HostWindow::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImEnabled) return true;
  return QWidget::inputMethodQuery(query);
}

}  // namespace kit
