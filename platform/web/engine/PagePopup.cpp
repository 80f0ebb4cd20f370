#include "platform/web/engine/PagePopup.h"

#include <QChildEvent>
#include <QEvent>
#include <QPixmap>
#include <QWidget>

#include "platform/web/PopupPlacement.h"

namespace kit {

PagePopup::PagePopup(QWidget* engineView, Hooks hooks) : engineView_(engineView), hooks_(std::move(hooks)) {
  if (engineView) engineView->installEventFilter(this);
}

bool PagePopup::isOpen() const { return shown_ && popup_; }

void PagePopup::setField(std::optional<Rect> field) {
  if (!isOpen()) return;
  field_ = field;
  placed_ = true;
  if (hooks_.changed) hooks_.changed();
}

Rect PagePopup::frame(Size view, double scale) const {
  if (!isPlaced() || !engineView_ || scale <= 0) return Rect::null();
  // The engine places the pop-up in the desktop's coordinates, from where the hidden engine view
  // is; the page's own widget is where the engine takes its place to be.
  const QWidget* page = engineView_->focusProxy() ? engineView_->focusProxy() : engineView_.data();
  const QRect global = popup_->geometry();
  const QPoint offset = global.topLeft() - page->mapToGlobal(QPoint(0, 0));
  const Rect engine(offset.x() / scale, offset.y() / scale, global.width() / scale, global.height() / scale);
  return placePopup(engine, field_, view);
}

QImage PagePopup::picture() {
  if (!isOpen()) return {};
  if (dirty_ || picture_.isNull()) {
    grabbing_ = true;
    const QPixmap pixels = popup_->grab();
    grabbing_ = false;
    if (!pixels.isNull()) picture_ = pixels.toImage();
    dirty_ = false;
  }
  return picture_;
}

void PagePopup::close() {
  // The engine hears of it as of a pop-up the window system closed, and takes it down.
  if (popup_) popup_->close();
}

void PagePopup::adopt(QWidget* popup) {
  // Off the desktop, and an ordinary window to the toolkit rather than a pop-up: the flags are
  // overridden in place, as the widget is neither made nor shown yet.
  popup->setAttribute(Qt::WA_DontShowOnScreen);
  popup->overrideWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  if (popup_ == popup) return;
  // One at a time: the engine closes a page's pop-up before it opens another.
  if (popup_) gone();
  popup_ = popup;
  connect(popup, &QObject::destroyed, this, [this, popup] {
    if (popup_.isNull() || popup_ == popup) gone();
  });
}

void PagePopup::gone() {
  const bool wasShown = shown_;
  shown_ = false;
  placed_ = false;
  field_.reset();
  picture_ = QImage();
  dirty_ = false;
  popup_ = nullptr;
  if (wasShown && hooks_.closed) hooks_.closed();
}

bool PagePopup::eventFilter(QObject* watched, QEvent* event) {
  if (watched == engineView_.data()) {
    // Each widget the engine makes in its view: the pop-ups are made there.
    if (event->type() == QEvent::ChildAdded) {
      QObject* child = static_cast<QChildEvent*>(event)->child();
      if (child->isWidgetType()) child->installEventFilter(this);
    }
    return false;
  }
  if (!watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
      // The engine has just made the widget a pop-up window (it does so right before showing it).
      if (widget->windowType() == Qt::Popup) adopt(widget);
      if (event->type() == QEvent::Show && widget == popup_.data() && !shown_) {
        shown_ = true;
        dirty_ = true;
        if (hooks_.opened) hooks_.opened();
      }
      break;
    case QEvent::Paint:
      if (widget == popup_.data() && !grabbing_) {
        dirty_ = true;
        if (hooks_.changed) hooks_.changed();
      }
      break;
    case QEvent::Move:
    case QEvent::Resize:
      if (widget == popup_.data() && shown_ && hooks_.changed) hooks_.changed();
      break;
    case QEvent::Hide:
      if (widget == popup_.data()) gone();
      break;
    default: break;
  }
  return false;
}

}  // namespace kit
