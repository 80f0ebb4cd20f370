/*
 * A test driver that replaces the main screen's size and scale and the run loop's clock with its
 * own, owns one key window, and feeds that window synthetic touches, wheel events, text and key
 * commands. After each input it runs the run loop until idle, so the effects are in place before
 * the next call. Finding walks the view tree back to front with collect and leaves out hidden,
 * nearly transparent and clipped-away views. tap hit-tests its chosen point to make sure it really
 * reaches the view before sending touches. The destructor undoes the constructor: it cancels
 * touches, drops the window, discards pending run-loop work, then restores the screen and the
 * clock.
 */
#include "platform/host/Driver.h"

#include <QKeyEvent>
#include <QKeySequence>

#include <cmath>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Screen.h"
#include "platform/host/KeyBindings.h"
#include "platform/host/OffscreenRenderer.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/KeyPathAnimation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WheelEvent.h"
#include "platform/ui/Window.h"

namespace kit::testing {

namespace {

// Every synthetic gesture uses this single finger id, so each gesture is a one-finger gesture.
constexpr int kFinger = 0;
// One frame at 60 per second, about 0.0167 s; settle moves time in steps of this size.
constexpr double kFrame = 1.0 / 60.0;
// Below this a view counts as transparent (the platform's hit-testing rule).
constexpr double kClear = 0.01;

// Animations with an end still running in the tree (repeating ones never end and are skipped).
bool hasEndingAnimations(const Layer& layer) {
  for (const auto& key : layer.animationKeys()) {
    const auto a = layer.animationForKey(key);
    const auto* timed = dynamic_cast<const KeyPathAnimation*>(a.get());
    // Only KeyPathAnimations that repeat forever are skipped; an animation of any other kind is
    // checked even when it repeats.
    if (!timed || !timed->repeatsForever()) {
      // An animation counts as running while it is unfinished at the virtual clock's current time,
      // or when it is finished but is still waiting to be removed on completion. A finished
      // animation that stays on the layer counts as at rest.
      if (!a->isFinished(RunLoop::main().now()) || a->isRemovedOnCompletion()) return true;
    }
  }
  // Depth first through the sublayers; the first running animation found ends the search.
  for (const auto& sub : layer.sublayers()) {
    if (hasEndingAnimations(*sub)) return true;
  }
  return false;
}

// The text a view shows itself: a label's, or a button's title.
QString textOf(const View& view) {
  // Only labels give text; a button's title is reached through its title label.
  if (const auto* label = dynamic_cast<const Label*>(&view)) return label->text();
  return QString();
}

}  // namespace

// The previous screen and clock settings are read in the initializer list, before the body
// overwrites them, so the destructor can put them back.
Driver::Driver(Size screen, double scale)
    : previousSize_(Screen::main().size()),
      previousScale_(Screen::main().scale()),
      previousVirtual_(RunLoop::main().usesVirtualClock()) {
  Screen::main().setSize(screen);
  Screen::main().setScale(scale);
  RunLoop::main().setVirtualClockForTesting(true);
  // The window covers the screen from the origin, so the window's points and the screen's points
  // line up.
  window_ = Window::make(Rect(Point(), screen));
  window_->makeKeyAndVisible();
}

Driver::~Driver() {
  window_->cancelAllTouches();
  window_.reset();
  // Work still queued for the dropped window is thrown away instead of being run later.
  RunLoop::main().discardPending();
  Screen::main().setSize(previousSize_);
  Screen::main().setScale(previousScale_);
  RunLoop::main().setVirtualClockForTesting(previousVirtual_);
}

void Driver::setRootViewController(std::shared_ptr<ViewController> controller) {
  window_->setRootViewController(std::move(controller));
  // Work queued by installing the controller runs before this returns, without moving time.
  idle();
}

// --- Time ---

void Driver::advance(double seconds) { RunLoop::main().advance(seconds); }

void Driver::idle() { RunLoop::main().runUntilIdle(); }

// With the default limit of 5 s this takes about 300 frame steps. Each step lays the window out
// first, so animations started by layout are counted. Returns true as soon as neither the layer
// tree nor the AnimationEngine has anything running, and false if something is still running at
// the limit.
bool Driver::settle(double limitSeconds) {
  idle();
  for (double waited = 0; waited < limitSeconds; waited += kFrame) {
    window_->layoutIfNeeded();
    if (!hasEndingAnimations(*window_->layer()) && AnimationEngine::shared().runningCount() == 0) return true;
    advance(kFrame);
  }
  return false;
}

// --- Pictures ---

QImage Driver::render(double scale) const { return OffscreenRenderer::renderToQImage(*window_, scale); }

bool Driver::writePng(const QString& path, double scale) const {
  return OffscreenRenderer::writePng(*window_, path, nullptr, scale);
}

// --- Finding ---

void Driver::collect(const std::shared_ptr<View>& view, const Rect& clip, double alpha,
                     std::vector<std::shared_ptr<View>>& out) const {
  if (view->isHidden()) return;
  // Alpha multiplies down the tree: a view at 0.5 inside a parent at 0.01 shows at 0.005, so it
  // and its whole subtree are skipped.
  const double shown = alpha * view->alpha();
  if (shown < kClear) return;
  // Frames are compared in window coordinates, the same space the clip is in.
  const Rect frame = view->convertRect(view->bounds(), nullptr);
  const Rect visible = frame.intersection(clip);
  // A view is listed only when a part of it with positive area lies inside the clip. A zero-size
  // view is not listed, but its subviews are still visited, since they may extend beyond it.
  if (!visible.isNull() && visible.width() > 0 && visible.height() > 0) out.push_back(view);
  // Only a clipping view narrows the clip for its subviews; other views pass on whatever their
  // ancestors imposed.
  const Rect inner = view->clipsToBounds() ? visible : clip;
  if (inner.isNull()) return;
  for (const auto& sub : view->subviews()) collect(sub, inner, shown, out);
}

std::vector<std::shared_ptr<View>> Driver::visibleViews() const {
  window_->layoutIfNeeded();
  std::vector<std::shared_ptr<View>> out;
  // The walk starts with the window's own bounds as the clip and with full opacity.
  collect(window_, window_->convertRect(window_->bounds(), nullptr), 1, out);
  return out;
}

Rect Driver::visibleRect(const View& view) const {
  // A view in another window, or in no window, gets an empty rect.
  if (view.window() != window_) return Rect();
  window_->layoutIfNeeded();
  Rect r = view.convertRect(view.bounds(), nullptr);
  double alpha = 1;
  // Walks up to the root, multiplying alpha and cutting the rect by each clipping ancestor's
  // bounds; any hidden view on the way hides the view. The view's own clipsToBounds is not
  // applied, because it clips only the view's subviews.
  for (const View* v = &view; v; v = v->superviewPointer()) {
    if (v->isHidden()) return Rect();
    alpha *= v->alpha();
    if (v != &view && v->clipsToBounds()) r = r.intersection(v->convertRect(v->bounds(), nullptr));
  }
  if (alpha < kClear) return Rect();
  // The rect is cut by the window last, so any part off screen does not count.
  r = r.intersection(window_->convertRect(window_->bounds(), nullptr));
  if (r.isNull() || r.width() <= 0 || r.height() <= 0) return Rect();
  return r;
}

bool Driver::isVisible(const View& view) const { return !visibleRect(view).isEmpty(); }

std::vector<std::shared_ptr<View>> Driver::findViewsWithText(const QString& text) const {
  std::vector<std::shared_ptr<View>> found;
  for (const auto& v : visibleViews()) {
    // Only a Label whose text is exactly equal matches. Results keep visibleViews' back-to-front
    // order, so the front-most match comes last and findViewWithText returns the back-most one.
    if (!dynamic_cast<const Label*>(v.get()) || textOf(*v) != text) continue;
    // A button's title label stands for its button.
    auto owner = v;
    if (auto button = std::dynamic_pointer_cast<Button>(v->superview())) {
      // Only a button's own title label is replaced by the button; any other label placed inside a
      // button is returned as itself.
      if (button->titleLabel() == v) owner = button;
    }
    found.push_back(owner);
  }
  return found;
}

std::shared_ptr<View> Driver::findViewWithText(const QString& text) const {
  auto all = findViewsWithText(text);
  return all.empty() ? nullptr : all.front();
}

std::shared_ptr<View> Driver::findViewWithTag(long tag) const {
  for (const auto& v : visibleViews()) {
    // Only visible views are searched, so a hidden view with the tag is not found, and the
    // back-most visible match is the one returned.
    if (v->tag() == tag) return v;
  }
  return nullptr;
}

QStringList Driver::visibleTexts() const {
  QStringList texts;
  for (const auto& v : visibleViews()) {
    const QString t = textOf(*v);
    if (!t.isEmpty()) texts << t;
  }
  return texts;
}

// --- Touch ---

bool Driver::tap(const View& view) {
  const Rect r = visibleRect(view);
  if (r.isEmpty()) return false;
  const Point p = r.center();
  // The centre of the visible part is hit-tested after conversion from window coordinates into the
  // window's own space.
  const auto hit = window_->hitTest(window_->convertPointFrom(p, nullptr));
  // The touch must land on the view, inside it, or on the control it sits in.
  const bool reaches = hit && (hit.get() == &view || hit->isDescendantOf(&view) ||
                               (!view.isUserInteractionEnabled() && view.isDescendantOf(hit.get())));
  // Any other hit, such as an overlay covering the centre, refuses the tap without sending any
  // touch.
  if (!reaches) return false;
  tapAt(p);
  return true;
}

bool Driver::tapText(const QString& text) {
  const auto view = findViewWithText(text);
  return view && tap(*view);
}

std::shared_ptr<View> Driver::tapAt(Point point) {
  window_->layoutIfNeeded();
  // The hit view is taken before the finger goes down, so the result is what was under the point
  // when the touch started.
  const auto hit = window_->hitTest(window_->convertPointFrom(point, nullptr));
  window_->touchBegan(kFinger, point);
  // Down and up are 0.05 s apart on the virtual clock; idle then delivers what the tap caused.
  advance(0.05);
  window_->touchEnded(kFinger, point);
  idle();
  return hit;
}

void Driver::press(Point point, double seconds) {
  window_->layoutIfNeeded();
  window_->touchBegan(kFinger, point);
  advance(seconds);
  window_->touchEnded(kFinger, point);
  idle();
}

void Driver::swipe(Point from, Point to, double duration, int steps) {
  // A step count below 1 is raised to 1, so the divisions below never divide by zero.
  if (steps < 1) steps = 1;
  window_->layoutIfNeeded();
  window_->touchBegan(kFinger, from);
  // From (0,0) to (0,100) over 0.25 s in 12 steps moves about 8.33 points every 0.0208 s; the last
  // move lands exactly on the end point.
  for (int i = 1; i <= steps; ++i) {
    advance(duration / steps);
    const double t = double(i) / steps;
    window_->touchMoved(kFinger, Point(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
  }
  window_->touchEnded(kFinger, to);
  idle();
}

// --- Wheel ---

bool Driver::wheel(Point at, Point delta) {
  WheelEvent event;
  event.location = at;
  event.delta = delta;
  const bool used = dispatchWheel(*window_, event);
  idle();
  return used;
}

bool Driver::touchpadScroll(Point at, Point delta, double duration, int steps) {
  if (steps < 1) steps = 1;
  bool used = false;
  for (int i = 0; i < steps; ++i) {
    WheelEvent event;
    event.location = at;
    // Each event carries delta/steps: ten steps of (0, 100) deliver 10 points each.
    event.delta = Point(delta.x / steps, delta.y / steps);
    event.continuous = true;
    // The dispatch comes first in the expression so that every step is delivered, even after one
    // step has been used.
    used = dispatchWheel(*window_, event) || used;
    advance(duration / steps);
  }
  idle();
  return used;
}

// --- Keys ---

bool Driver::type(const QString& text) {
  for (int i = 0; i < text.size(); ++i) {
    // A character outside the basic plane is typed whole.
    const int n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    // Stops at the first refusal; the characters sent before it stay inserted.
    if (!window_->insertText(text.mid(i, n))) return false;
    // Steps over the low surrogate that was just sent; the loop's ++i then moves past it.
    i += n - 1;
    idle();
  }
  return true;
}

bool Driver::deleteBackward(int times) {
  // A count of zero or less deletes nothing and returns true.
  for (int i = 0; i < times; ++i) {
    if (!window_->deleteBackward()) return false;
    idle();
  }
  return true;
}

bool Driver::pressKey(const QString& keys) {
  const QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
  // Only the first key of a sequence is used, so "Ctrl+K, Ctrl+C" presses Ctrl+K alone. An unknown
  // name fails before any event is built.
  if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown) return false;
  const QKeyEvent event(QEvent::KeyPress, sequence[0].key(), sequence[0].keyboardModifiers());
  const auto command = keyCommandFor(event);
  // A key with no binding under the desktop's key bindings returns false without reaching the
  // window.
  if (!command) return false;
  const bool taken = window_->performKeyCommand(*command);
  idle();
  return taken;
}

// --- Controllers ---

std::shared_ptr<ViewController> Driver::topViewController() const { return window_->topViewController(); }

std::shared_ptr<ViewController> Driver::presentedViewController() const {
  const auto top = window_->topViewController();
  // When nothing is presented, the window's top controller is the root itself, and none is
  // returned.
  return top == window_->rootViewController() ? nullptr : top;
}

std::shared_ptr<ViewController> Driver::visibleViewController() const {
  auto c = window_->topViewController();
  for (;;) {
    // Descends through containers: a navigation controller gives its top screen, and a drawer
    // gives the controller of its open side, or else its centre. The walk stops at the first
    // controller that is neither, or at a container that has nothing to show.
    if (auto nav = std::dynamic_pointer_cast<NavigationController>(c)) {
      if (!nav->topViewController()) return c;
      c = nav->topViewController();
    } else if (auto drawer = std::dynamic_pointer_cast<DrawerController>(c)) {
      const auto side = drawer->openSide();
      auto next = side == DrawerSide::Left    ? drawer->leftDrawerViewController()
                  : side == DrawerSide::Right ? drawer->rightDrawerViewController()
                                              : drawer->centerViewController();
      if (!next) return c;
      c = next;
    } else {
      return c;
    }
  }
}

}  // namespace kit::testing
