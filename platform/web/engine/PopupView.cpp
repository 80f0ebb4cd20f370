/*
 * Draws the page's open pop-up picture inside its placed frame and turns taps, drags and wheel
 * turns into input for the engine's pop-up widget. Every call reaches the pop-up through a weak
 * WebViewCore, so once the core is gone nothing is drawn and the target is null. A touch that
 * stays within the drag threshold ends as a click where it lifts; past it, the list scrolls by
 * each move and no click follows.
 */
#include "platform/web/engine/PopupView.h"

#include <cmath>

#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Image.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/WheelEvent.h"
#include "platform/web/engine/WebViewCore.h"

namespace kit {

// The core is held weakly here too, so Escape does nothing once the core is gone.
PopupView::PopupView(std::weak_ptr<WebViewCore> core) : core_(std::move(core)) {
  DialogKeys keys;
  keys.close = [weak = core_] {
    auto core = weak.lock();
    if (core) core->cancelPopup();
  };
  setDialogKeys(std::move(keys));
}

QWidget* PopupView::target() const {
  auto core = core_.lock();
  return core && core->popup ? core->popup->target() : nullptr;
}

void PopupView::paint(DrawingContext& context) const {
  auto core = core_.lock();
  if (!core || !core->popup) return;
  const QImage picture = core->popup->picture();
  const Rect area = bounds();
  if (picture.isNull() || area.width() <= 0) return;
  // The picture's scale is its pixel width over the frame's width in points, e.g. 300 pixels in a
  // 150-point frame draws at 2; the check above keeps the width from being zero.
  context.drawImage(Image(picture, picture.width() / area.width()), area);
}

void PopupView::touchesBegan(const TouchSet& touches, const Event&) {
  if (touches.empty()) return;
  active_ = true;
  dragging_ = false;
  start_ = last_ = touches.front()->locationInView(this);
}

void PopupView::touchesMoved(const TouchSet& touches, const Event&) {
  if (touches.empty() || !active_) return;
  const Point at = touches.front()->locationInView(this);
  // Once past the threshold the touch stays a drag until it ends or is cancelled.
  if (!dragging_ && std::hypot(at.x - start_.x, at.y - start_.y) > WebViewCore::kDragThreshold) dragging_ = true;
  if (!dragging_) return;
  // A list longer than the pop-up follows the finger.
  WebViewCore::scrollAt(target(), at, Point(at.x - last_.x, at.y - last_.y));
  // Each move scrolls by its distance from the previous one, not from the start.
  last_ = at;
}

void PopupView::touchesEnded(const TouchSet& touches, const Event&) {
  if (touches.empty() || !active_) return;
  active_ = false;
  // A drag ends without a click.
  if (dragging_) return;
  WebViewCore::clickAt(target(), touches.front()->locationInView(this));
}

void PopupView::touchesCancelled(const TouchSet&, const Event&) {
  active_ = false;
  dragging_ = false;
}

Point PopupView::scrollWheel(const WheelEvent& event) {
  // The wheel's delta is turned round before scrolling, and the view reports no scroll of its own.
  WebViewCore::scrollAt(target(), convertPointFrom(event.location, nullptr), Point(-event.delta.x, -event.delta.y));
  return Point();
}

}  // namespace kit
