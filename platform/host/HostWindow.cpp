#include "platform/host/HostWindow.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Pasteboard.h"
#include "platform/host/KeyBindings.h"
#include "platform/host/KeyPressLog.h"
#include "platform/host/X11KeyWatch.h"
#include "platform/services/ApplicationNotifications.h"
#include "platform/services/ApplicationState.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerChangeSignal.h"
#include "platform/ui/LayerDamage.h"
#include "platform/ui/LayerRenderer.h"
#include "platform/ui/WheelEvent.h"
#include "platform/ui/Window.h"

namespace kit {

namespace {

constexpr int kFrameMilliseconds = 16;
constexpr int kMouseFinger = 0;
// A wait for a drawn motion's next step is cut at this much: the clock may jump (a test's).
constexpr double kLongestWaitSeconds = 1;

// Marks a frame being drawn for as long as it lives.
class Drawing {
public:
  explicit Drawing(std::atomic<bool>& flag) : flag_(flag) { flag_ = true; }
  ~Drawing() { flag_ = false; }
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

private:
  std::atomic<bool>& flag_;
};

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
  // without waiting for a tick. The tick runs only while something moves. What changes while a
  // frame is drawn is left to the tick (scheduleNextFrame), as a frame that changes something
  // every time it is drawn must not draw without pause.
  changes_ = LayerChangeSignal::subscribe([this] {
    if (drawing_) return;
    QMetaObject::invokeMethod(
        this, [this] { refresh(); }, Qt::QueuedConnection);
  });
  changes_->arm();
  frames_.setSingleShot(true);
  frames_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&frames_, &QTimer::timeout, this, [this] { refresh(); });
}

HostWindow::~HostWindow() {
  // First of all: a change on another thread must not reach a window half destroyed.
  changes_.reset();
}

double HostWindow::pixelScale() const { return std::max(1.0, devicePixelRatioF()); }

void HostWindow::refresh() {
  // A frame asked for while one is drawn (by the drawing code) is the next one.
  if (drawing_) return;
  frames_.stop();
  // A window not shown draws nothing; what changed meanwhile waits in the layers for its showing.
  if (!isVisible()) return;
  const Drawing drawing(drawing_);
  const QRegion drawn = drawFrame();
  // Only the part drawn again goes to the desktop, at once: the frame is drawn already. The
  // picture is whole, so whatever part of it the desktop asks for shows one frame.
  if (!drawn.isEmpty()) repaint(drawn);
}

QRegion HostWindow::drawFrame() {
  const QRegion drawn = frame_.update(*window_, pixelScale(), RunLoop::main().now());
  changes_->arm();
  scheduleNextFrame();
  return drawn;
}

void HostWindow::scheduleNextFrame() {
  if (frame_.isMoving() || Layer::changeCount() != frame_.changeCountDrawn()) {
    frames_.start(kFrameMilliseconds);
    return;
  }
  const double wake = LayerDamage::nextRedraw(*window_->layer());
  if (wake == LayerDamage::kNever) return;
  const double wait = std::clamp(wake - RunLoop::main().now(), 0.0, kLongestWaitSeconds);
  frames_.start(std::max(1, int(std::ceil(wait * 1000))));
}

void HostWindow::paintEvent(QPaintEvent* event) {
  if (paintObserver_) {
    const auto observer = paintObserver_;  // it may replace itself
    observer(true);
  }
  // The first paint, one after a change of the display's density, or a picture of the window
  // taken while it is not shown brings the picture up to date first.
  if (!drawing_ && (frame_.image().isNull() || frame_.scale() != pixelScale() || !isVisible())) {
    const Drawing drawing(drawing_);
    drawFrame();
  }
  QPainter painter(this);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QImage& picture = frame_.image();
  const double scale = frame_.scale();
  for (const QRect& r : event->region()) {
    painter.drawImage(QRectF(r), picture, QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale));
  }
  painter.end();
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
  // What changed while it was not shown.
  if (!frame_.image().isNull())
    QMetaObject::invokeMethod(
        this, [this] { refresh(); }, Qt::QueuedConnection);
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
