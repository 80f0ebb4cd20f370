/*
 * Carries out the side-drawer container. The root view's layout calls back into layoutDrawers,
 * which sizes the edge containers, sets the centre's shadow and reapplies the offset. Every open
 * or close, whether by a call, a pan or a tap, moves the centre through setOffset, directly or
 * inside animateTo. Each move is bracketed by sideWillShow/sideDidShow or
 * sideWillHide/sideDidHide, which keep showing_, openSide_, the containers' hidden state and the
 * children's appearance calls in step. Completions hold the controller weakly, and children are
 * adopted only by adopt(), once a shared pointer to the controller exists.
 */
#include "platform/ui/DrawerController.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Control.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewAnimation.h"

namespace kit {

// The drawer controller's root view: lays out the centre and the drawers.
class DrawerView : public View {
public:
  using View::View;
  // Layout goes to the owning controller so that the containers and drawers follow any bounds
  // change; with no DrawerController owning it, nothing is laid out.
  void layoutSubviews() override {
    if (auto drawer = std::dynamic_pointer_cast<DrawerController>(owningController())) drawer->layoutDrawers();
  }
};

namespace {

// A pan flung faster than this (points per second) opens or closes whatever the distance.
constexpr double kFling = 200;

// Holds the centre; while a drawer is open it takes the touches itself, so that they close the
// drawer instead of reaching the centre's controls.
class CenterContainerView : public View {
public:
  using View::View;
  // Set by loadView with a weak capture; when it is unset, or its controller is gone, hit-testing
  // is left as it is.
  std::function<bool()> isOpen;
  std::shared_ptr<View> hitTest(Point point, const Event* event) override {
    auto hit = View::hitTest(point, event);
    // Only hits inside the centre are redirected; answering with the container itself keeps them
    // from the centre's controls while the tap recognizer on this container still sees them.
    if (hit && isOpen && isOpen()) return sharedView();
    return hit;
  }
};

// The menu sign: three bars in the item's colour.
class MenuButton : public Control {
public:
  // Redraw makes a bounds change draw the bars again instead of stretching the last drawing.
  explicit MenuButton(const Rect& frame) : Control(frame) { setContentMode(ContentMode::Redraw); }
  Color color = Color::whiteColor().withAlpha(0.9);
  void drawRect(DrawingContext& context, const Rect&) override {
    const Rect b = bounds();
    const double w = 20, h = 2, gap = 5;
    const double x = (b.width() - w) / 2;
    // Three 2-point bars with 5-point gaps make a 16-point block; in the 26-point button built by
    // menuBarButtonItem, x is 3 and y is 5.
    const double y = (b.height() - (3 * h + 2 * gap)) / 2;
    // While pressed, the bars drop to 40% of their alpha.
    const Color c = isHighlighted() ? color.withAlpha(color.alpha() * 0.4) : color;
    for (int i = 0; i < 3; ++i) context.fillRect(Rect(x, y + i * (h + gap), w, h), c);
  }

protected:
  // A change of highlight changes drawRect's colour, so the bars must be drawn again.
  void stateDidChange() override { setNeedsDisplay(); }
};

}  // namespace

// Only stores the children: adding them needs a live shared pointer to this controller, which
// weak_from_this cannot give inside a constructor, so adopt() does it later.
DrawerController::DrawerController(std::shared_ptr<ViewController> center, std::shared_ptr<ViewController> left,
                                   std::shared_ptr<ViewController> right)
    : center_(std::move(center)), left_(std::move(left)), right_(std::move(right)) {}

DrawerController::~DrawerController() = default;

std::shared_ptr<DrawerController> DrawerController::make(std::shared_ptr<ViewController> center,
                                                         std::shared_ptr<ViewController> left,
                                                         std::shared_ptr<ViewController> right) {
  auto drawer = std::make_shared<DrawerController>(std::move(center), std::move(left), std::move(right));
  // Adopting at once gives the children their parent before any view is loaded.
  drawer->adopt();
  return drawer;
}

std::shared_ptr<DrawerController> DrawerController::of(const ViewController& controller) {
  // A controller not owned by a shared_ptr has an empty weak_from_this, so the walk starts from
  // null and the answer is null.
  auto c = std::const_pointer_cast<ViewController>(
      std::static_pointer_cast<const ViewController>(controller.weak_from_this().lock()));
  for (; c; c = c->parentViewController()) {
    if (auto drawer = std::dynamic_pointer_cast<DrawerController>(c)) return drawer;
  }
  return nullptr;
}

void DrawerController::adopt() {
  // Runs at most once, and only once a shared pointer to this controller exists; until then each
  // caller's adopt() does nothing and a later one adopts.
  if (adopted_ || !sharedController()) return;
  adopted_ = true;
  // Only children present at this moment are added; ones set later are added by their setters.
  for (const auto* c : {&center_, &left_, &right_}) {
    if (*c) addChildViewController(*c);
  }
}

// --- Screens ---

const std::shared_ptr<ViewController>& DrawerController::controllerOf(DrawerSide side) const {
  // An empty static lets None return a reference, as the members do.
  static const std::shared_ptr<ViewController> none;
  return side == DrawerSide::Left ? left_ : side == DrawerSide::Right ? right_ : none;
}

double DrawerController::widthOf(DrawerSide side) const {
  return side == DrawerSide::Left ? leftWidth_ : side == DrawerSide::Right ? rightWidth_ : 0;
}

void DrawerController::install(const std::shared_ptr<ViewController>& controller, DrawerSide side) {
  // Does nothing before the view loads; loadView installs all three then. Reading view() below
  // loads the child's view.
  if (!controller || !isViewLoaded()) return;
  const auto& v = controller->view();
  // A drawer keeps the width that setOffset gives it and only stretches in height; the centre
  // fills its container and resizes both ways.
  v->setAutoresizingMask(FlexibleHeight);
  if (side == DrawerSide::None) {
    v->setFrame(centerContainer_->bounds());
    v->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    centerContainer_->addSubview(v);
  } else {
    (side == DrawerSide::Left ? leftContainer_ : rightContainer_)->addSubview(v);
  }
  // didMoveToParentViewController comes after the view is in place, following the
  // addChildViewController already done by adopt or the setter.
  controller->didMoveToParentViewController(this);
  layoutDrawers();
}

void DrawerController::uninstall(const std::shared_ptr<ViewController>& controller) {
  if (!controller) return;
  controller->willMoveToParentViewController(nullptr);
  // A child whose view never loaded is detached without loading it.
  if (controller->isViewLoaded()) controller->view()->removeFromSuperview();
  controller->removeFromParentViewController();
}

void DrawerController::setCenterViewController(std::shared_ptr<ViewController> controller) {
  adopt();
  if (controller == center_) return;
  auto old = std::move(center_);
  if (old) {
    // The outgoing centre is told it disappears before its view leaves, and alignChildAppearance
    // settles it afterwards.
    old->beginAppearanceTransition(false, false);
    uninstall(old);
    alignChildAppearance(*old, false, false);
  }
  center_ = std::move(controller);
  // A null controller leaves the centre empty.
  if (!center_) return;
  addChildViewController(center_);
  // The new centre begins appearing only while this controller is itself appearing or visible.
  if (isAppearingOrVisible()) center_->beginAppearanceTransition(true, false);
  install(center_, DrawerSide::None);
  alignChildAppearance(*center_, true, false);
}

void DrawerController::setLeftDrawerViewController(std::shared_ptr<ViewController> controller) {
  adopt();
  if (controller == left_) return;
  // A drawer that is open or sliding in is closed at once before the swap: an unanimated close
  // finishes synchronously, so its appearance calls end on the old controller.
  if (openSide_ == DrawerSide::Left || showing_ == DrawerSide::Left) closeDrawer(false);
  uninstall(left_);
  left_ = std::move(controller);
  if (!left_) return;
  addChildViewController(left_);
  install(left_, DrawerSide::Left);
}

void DrawerController::setRightDrawerViewController(std::shared_ptr<ViewController> controller) {
  adopt();
  if (controller == right_) return;
  if (openSide_ == DrawerSide::Right || showing_ == DrawerSide::Right) closeDrawer(false);
  uninstall(right_);
  right_ = std::move(controller);
  if (!right_) return;
  addChildViewController(right_);
  install(right_, DrawerSide::Right);
}

// The centre always counts, plus the drawer that shows or is open.
std::vector<std::shared_ptr<ViewController>> DrawerController::childrenForAppearance() const {
  std::vector<std::shared_ptr<ViewController>> shown;
  if (center_) shown.push_back(center_);
  // The side on its way in counts as well: it must not be left appearing when this controller goes.
  if (const auto& side = controllerOf(showing_ != DrawerSide::None ? showing_ : openSide_)) shown.push_back(side);
  return shown;
}

// --- Look ---

void DrawerController::setMaximumLeftDrawerWidth(double width) {
  // A non-finite or non-positive width becomes 0, which leaves the container zero-wide and makes
  // opening move the centre nowhere.
  leftWidth_ = std::isfinite(width) && width > 0 ? width : 0;
  if (isViewLoaded()) layoutDrawers();
}

void DrawerController::setMaximumRightDrawerWidth(double width) {
  rightWidth_ = std::isfinite(width) && width > 0 ? width : 0;
  if (isViewLoaded()) layoutDrawers();
}

void DrawerController::setShowsShadow(bool on) {
  showsShadow_ = on;
  if (isViewLoaded()) layoutDrawers();
}

void DrawerController::setParallaxFactor(double factor) {
  // 0 or any invalid factor turns the trailing off.
  parallax_ = std::isfinite(factor) && factor > 0 ? factor : 0;
  if (isViewLoaded()) layoutDrawers();
}

// --- The view ---

void DrawerController::loadView() {
  adopt();
  // Everything starts at the main screen's size; layoutDrawers sets the real frames when the root
  // is laid out.
  const Rect screen = Screen::main().bounds();
  auto root = std::make_shared<DrawerView>(screen);
  root->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
  root->setBackgroundColor(Color::blackColor());
  setView(root);
  leftContainer_ = std::make_shared<View>(screen);
  rightContainer_ = std::make_shared<View>(screen);
  auto center = std::make_shared<CenterContainerView>(screen);
  // Closures capture the controller weakly: it owns the views and recognizers they are stored in,
  // so a strong capture would form a cycle.
  std::weak_ptr<DrawerController> weak = std::static_pointer_cast<DrawerController>(sharedController());
  center->isOpen = [weak] {
    const auto self = weak.lock();
    return self && self->openSide_ != DrawerSide::None;
  };
  centerContainer_ = center;
  // Shown only while their drawer does: Escape then closes it, as a tap on the centre does.
  DialogKeys keys;
  keys.close = [weak] {
    if (const auto self = weak.lock()) self->closeDrawer(true);
  };
  for (const auto& c : {leftContainer_, rightContainer_}) {
    c->setHidden(true);
    // Clipping keeps a drawer view shifted by the trail inside its container.
    c->setClipsToBounds(true);
    c->setDialogKeys(keys);
    root->addSubview(c);
  }
  // Added last, the centre lies above both drawers and its shadow falls on them.
  root->addSubview(centerContainer_);

  pan_ = std::make_shared<PanGestureRecognizer>();
  // The controller decides for both recognizers through shouldReceiveTouch and
  // gestureRecognizerShouldBegin.
  pan_->setDelegate(std::static_pointer_cast<DrawerController>(sharedController()));
  pan_->addTarget([weak](GestureRecognizer& r) {
    if (auto self = weak.lock()) self->handlePan(static_cast<PanGestureRecognizer&>(r));
  });
  // The pan is on the root so that touches on an uncovered drawer can close it too; the tap is on
  // the centre only.
  root->addGestureRecognizer(pan_);
  tap_ = std::make_shared<TapGestureRecognizer>();
  tap_->setDelegate(std::static_pointer_cast<DrawerController>(sharedController()));
  tap_->addTarget([weak](GestureRecognizer& r) {
    if (auto self = weak.lock()) self->handleTap(static_cast<TapGestureRecognizer&>(r));
  });
  centerContainer_->addGestureRecognizer(tap_);

  // Installed only here because install does nothing until the view is loaded.
  install(center_, DrawerSide::None);
  install(left_, DrawerSide::Left);
  install(right_, DrawerSide::Right);
  layoutDrawers();
}

void DrawerController::layoutDrawers() {
  if (!isViewLoaded()) return;
  const Rect b = view()->bounds();
  // Each container covers its drawer's place at the screen's edge (what a key for the drawer
  // looks for there is the drawer, not the centre beside it).
  leftContainer_->setFrame(Rect(0, 0, leftWidth_, b.height()));
  // With a 375-wide root and a 280-wide right drawer, the right container starts at x 95.
  rightContainer_->setFrame(Rect(b.width() - rightWidth_, 0, rightWidth_, b.height()));
  const auto& layer = centerContainer_->layer();
  layer->setShadowColor(Color::blackColor());
  layer->setShadowOpacity(showsShadow_ ? 0.8 : 0);
  layer->setShadowRadius(10);
  layer->setShadowOffset(Size(0, 0));
  // The centre is an opaque full-size panel: naming its outline spares the renderer from drawing
  // the whole centre a second time just to find the shape that casts the shadow.
  layer->setShadowPath(Path::rect(Rect(0, 0, b.width(), b.height())));
  // While an animation runs, it owns the offset; otherwise the current offset is reapplied to the
  // new bounds, so an open drawer stays open through a bounds change.
  if (!animating_) setOffset(centerOffset());
}

double DrawerController::centerOffset() const { return centerContainer_ ? centerContainer_->frame().x() : 0; }

void DrawerController::setOffset(double offset) {
  const Rect b = view()->bounds();
  centerContainer_->setFrame(Rect(offset, 0, b.width(), b.height()));
  // The drawer trails behind by its width over the factor times the share still hidden.
  auto place = [&](const std::shared_ptr<ViewController>& drawer, DrawerSide side) {
    if (!drawer || !drawer->isViewLoaded()) return;
    const double width = widthOf(side);
    const double shown = width > 0 ? std::clamp(std::abs(offset) / width, 0.0, 1.0) : 1;
    // Only the side the offset reveals trails; the other drawer sits at 0.
    const bool active = (side == DrawerSide::Left) == (offset > 0) && offset != 0;
    // Width 280, factor 2, offset 70: shown is 0.25 and trail is 140 × 0.75 = 105, so the left
    // drawer sits at −105; fully open, trail is 0.
    const double trail = parallax_ > 0 && active ? width / parallax_ * (1 - shown) : 0;
    if (side == DrawerSide::Left) {
      drawer->view()->setFrame(Rect(-trail, 0, width, b.height()));
    } else {
      drawer->view()->setFrame(Rect(trail, 0, width, b.height()));
    }
  };
  place(left_, DrawerSide::Left);
  place(right_, DrawerSide::Right);
}

double DrawerController::animationDuration(double distance) {
  // 280 points at 840 per second take 0.333 s; 420 points are held to 0.35 s, and a few points get
  // at least 0.1 s.
  return std::clamp(std::abs(distance) / AnimationVelocity, 0.1, 0.35);
}

void DrawerController::animateTo(double offset, bool animated, std::function<void(bool)> done) {
  if (!isViewLoaded()) {
    // With no view there is nothing to move, and done reports finished at once.
    if (done) done(true);
    return;
  }
  const double distance = offset - centerOffset();
  // A zero distance or an unanimated request sets the offset in place and calls done
  // synchronously, which the unanimated closes in the setters and openDrawerSide depend on.
  if (!animated || distance == 0) {
    ViewAnimation::performWithoutAnimation([&] { setOffset(offset); });
    if (done) done(true);
    return;
  }
  // animating_ stays set until the completion: shouldReceiveTouch refuses touches meanwhile, and
  // layoutDrawers does not reset the offset mid-slide.
  animating_ = true;
  std::weak_ptr<DrawerController> weak = std::static_pointer_cast<DrawerController>(sharedController());
  ViewAnimation::animate(
      animationDuration(distance), 0, AnimationOptionCurveEaseInOut, [&] { setOffset(offset); },
      [weak, done](bool finished) {
        if (auto self = weak.lock()) self->animating_ = false;
        if (done) done(finished);
      });
}

// --- Appearance of the drawers ---

void DrawerController::sideWillShow(DrawerSide side, bool animated) {
  showing_ = side;
  if (isViewLoaded()) {
    // Only the arriving side's container is unhidden, so the other drawer cannot show through the
    // slide.
    leftContainer_->setHidden(side != DrawerSide::Left);
    rightContainer_->setHidden(side != DrawerSide::Right);
  }
  // Also while this controller is on its way in or out itself: a screen may be presented over it,
  // or come down, while the drawer slides.
  const auto& c = controllerOf(side);
  if (c && isAppearingOrVisible()) c->beginAppearanceTransition(true, animated);
}

void DrawerController::sideDidShow(DrawerSide side) {
  // Marks the side open, then settles its appearance.
  openSide_ = side;
  if (const auto& c = controllerOf(side)) alignChildAppearance(*c, true, false);
}

void DrawerController::sideWillHide(DrawerSide side, bool animated) {
  // Called before the slide back starts, while showing_ or openSide_ still name the side.
  if (const auto& c = controllerOf(side)) c->beginAppearanceTransition(false, animated);
}

void DrawerController::sideDidHide(DrawerSide side) {
  // Each state is cleared only if it still names this side; the containers hide only when nothing
  // is left showing.
  if (openSide_ == side) openSide_ = DrawerSide::None;
  if (showing_ == side) showing_ = DrawerSide::None;
  if (isViewLoaded() && showing_ == DrawerSide::None) {
    leftContainer_->setHidden(true);
    rightContainer_->setHidden(true);
  }
  if (const auto& c = controllerOf(side)) alignChildAppearance(*c, false, false);
}

void DrawerController::postClosedIfCovered() {
  // Nothing is posted if some side began showing again before this slide ended.
  if (shownSide() != DrawerSide::None) return;
  NotificationCenter::defaultCenter().post(DrawerControllerDidCloseNotification,
                                           std::static_pointer_cast<DrawerController>(sharedController()));
}

// --- Opening and closing ---

void DrawerController::toggleDrawerSide(DrawerSide side, bool animated, Completion completion) {
  // A None side goes to openDrawerSide, which refuses it with false.
  if (side != DrawerSide::None && openSide_ == side) {
    closeDrawer(animated, std::move(completion));
  } else {
    openDrawerSide(side, animated, std::move(completion));
  }
}

void DrawerController::openDrawerSide(DrawerSide side, bool animated, Completion completion) {
  adopt();
  // A None side, or a side with no controller, fails with false; the side already open succeeds
  // without moving.
  if (side == DrawerSide::None || !controllerOf(side)) {
    if (completion) completion(false);
    return;
  }
  if (openSide_ == side) {
    if (completion) completion(true);
    return;
  }
  // A different side still showing is closed at once first, so two sides never show together.
  if (showing_ != DrawerSide::None && showing_ != side) closeDrawer(false);
  // Loads the drawer's view so that setOffset can place it during the slide.
  controllerOf(side)->view();
  sideWillShow(side, animated);
  const double target = side == DrawerSide::Left ? leftWidth_ : -rightWidth_;
  std::weak_ptr<DrawerController> weak = std::static_pointer_cast<DrawerController>(sharedController());
  animateTo(target, animated, [weak, side, completion](bool finished) {
    if (auto self = weak.lock()) {
      // didShow runs only if the side is still showing_; a side hidden during the slide is not
      // marked open.
      if (self->showing_ == side) self->sideDidShow(side);
    }
    if (completion) completion(finished);
  });
}

void DrawerController::closeDrawer(bool animated, Completion completion) {
  // Closes the open side or, failing that, the one still sliding in; with neither it succeeds at
  // once.
  const DrawerSide side = openSide_ != DrawerSide::None ? openSide_ : showing_;
  if (side == DrawerSide::None) {
    if (completion) completion(true);
    return;
  }
  sideWillHide(side, animated);
  std::weak_ptr<DrawerController> weak = std::static_pointer_cast<DrawerController>(sharedController());
  animateTo(0, animated, [weak, side, completion](bool finished) {
    if (auto self = weak.lock()) {
      // sideDidHide runs even when the animation did not finish, and the notice follows only if
      // nothing else shows.
      self->sideDidHide(side);
      self->postClosedIfCovered();
    }
    if (completion) completion(finished);
  });
}

// --- Gestures ---

Rect DrawerController::navigationBarFrame() const {
  const auto nav = std::dynamic_pointer_cast<NavigationController>(center_);
  // Only a navigation-controller centre with a visible bar has a frame here; otherwise Rect::null,
  // which callers read as no bar.
  if (!nav || !nav->isViewLoaded() || nav->isNavigationBarHidden() || !isViewLoaded()) return Rect::null();
  const auto& bar = nav->navigationBar();
  // Converted into the root's coordinates, where the touch points are measured.
  return bar->convertRect(bar->bounds(), const_cast<DrawerController*>(this)->view().get());
}

bool DrawerController::inCenter(Point p) const { return centerContainer_ && centerContainer_->frame().contains(p); }

bool DrawerController::shouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) {
  // Every touch is refused during an animation or before the view exists.
  if (!isViewLoaded() || animating_) return false;
  const Point p = touch.locationInView(view().get());
  const Rect bar = navigationBarFrame();
  const bool onBar = !bar.isNull() && bar.contains(p);
  const Rect b = view()->bounds();
  // The centre's own content: the centre less its navigation bar.
  const bool inContent = inCenter(p) && !onBar;
  if (&recognizer == tap_.get()) {
    // The tap counts only while a drawer is open, on the bar or on the content as the close mask
    // allows.
    if (openSide_ == DrawerSide::None) return false;
    return ((closeMask_ & CloseDrawerGestureTapNavigationBar) && onBar) ||
           ((closeMask_ & CloseDrawerGestureTapCenterView) && inContent);
  }
  if (&recognizer != pan_.get()) return true;
  if (openSide_ == DrawerSide::None) {
    // From closed, the bezel is measured from the root's edges and needs a drawer on that side:
    // with a 375-wide root, x ≤ 20 or x ≥ 355.
    if ((openMask_ & OpenDrawerGestureBezelPanningCenterView) &&
        ((left_ && p.x - b.minX() <= BezelRange) || (right_ && b.maxX() - p.x <= BezelRange))) {
      return true;
    }
    if ((openMask_ & OpenDrawerGesturePanningCenterView) && inContent) return true;
    return (openMask_ & OpenDrawerGesturePanningNavigationBar) && onBar;
  }
  const Rect center = centerContainer_->frame();
  // Outside the centre means on the uncovered part of the open drawer.
  if ((closeMask_ & CloseDrawerGesturePanningDrawerView) && !inCenter(p)) return true;
  if ((closeMask_ & CloseDrawerGesturePanningCenterView) && inContent) return true;
  if ((closeMask_ & CloseDrawerGesturePanningNavigationBar) && onBar) return true;
  // When open, the bezel follows the centre's moved edge: its left edge for a left drawer and its
  // right edge for a right one, 20 points either way.
  const bool nearEdge = openSide_ == DrawerSide::Left ? std::abs(p.x - center.minX()) <= BezelRange
                                                      : std::abs(center.maxX() - p.x) <= BezelRange;
  return (closeMask_ & CloseDrawerGestureBezelPanningCenterView) && nearEdge;
}

bool DrawerController::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
  if (&recognizer != pan_.get()) return true;
  // An open drawer lets any allowed pan begin; its direction is handled in handlePan.
  if (openSide_ != DrawerSide::None) return true;
  // From closed only a sideways pan towards a drawer that exists begins.
  const Point t = pan_->translationInView(view().get());
  if (std::abs(t.x) <= std::abs(t.y)) return false;
  // Translation (30, 10) begins with a left drawer present; (−30, 10) with no right drawer, or
  // (10, 30), does not, which leaves vertical scrolling to the centre.
  return t.x > 0 ? left_ != nullptr : right_ != nullptr;
}

void DrawerController::handlePan(PanGestureRecognizer& recognizer) {
  switch (recognizer.state()) {
    // Began records the starting offset and falls through, so the first movement is applied as
    // well.
    case GestureRecognizer::State::Began: panStart_ = centerOffset(); [[fallthrough]];
    case GestureRecognizer::State::Changed: {
      // The offset stays within the drawers present: with only a 280-wide left drawer, it stays
      // between 0 and 280.
      const double min = right_ ? -rightWidth_ : 0;
      const double max = left_ ? leftWidth_ : 0;
      const double x = std::clamp(panStart_ + recognizer.translationInView(view().get()).x, min, max);
      // At exactly 0 the showing side is kept, so resting at zero sends no appearance calls.
      const DrawerSide side = x > 0 ? DrawerSide::Left : x < 0 ? DrawerSide::Right : showing_;
      if (side != showing_ && side != DrawerSide::None) {
        // Crossing zero hides the old side completely before the new one shows, keeping at most
        // one side showing.
        if (showing_ != DrawerSide::None) {
          sideWillHide(showing_, true);
          sideDidHide(showing_);
        }
        sideWillShow(side, true);
      }
      ViewAnimation::performWithoutAnimation([&] { setOffset(x); });
      break;
    }
    case GestureRecognizer::State::Ended:
    case GestureRecognizer::State::Cancelled: {
      const double x = centerOffset();
      const double v = recognizer.velocityInView(view().get()).x;
      const DrawerSide side = showing_;
      bool open = false;
      // A cancelled pan always closes. Left width 280 and x 150: v −100 opens (more than half
      // shown, not flung away), while v −300 closes.
      if (side == DrawerSide::Left && recognizer.state() == GestureRecognizer::State::Ended) {
        open = v > kFling || (v >= -kFling && x > leftWidth_ / 2);
      } else if (side == DrawerSide::Right && recognizer.state() == GestureRecognizer::State::Ended) {
        open = v < -kFling || (v <= kFling && -x > rightWidth_ / 2);
      }
      std::weak_ptr<DrawerController> weak = std::static_pointer_cast<DrawerController>(sharedController());
      if (open) {
        const double target = side == DrawerSide::Left ? leftWidth_ : -rightWidth_;
        animateTo(target, true, [weak, side](bool) {
          if (auto self = weak.lock()) {
            // didShow only when the side is not open yet, so a drawer that was open, dragged and
            // released stays open without a second call.
            if (self->openSide_ != side) self->sideDidShow(side);
          }
        });
      } else if (side != DrawerSide::None) {
        sideWillHide(side, true);
        animateTo(0, true, [weak, side](bool) {
          if (auto self = weak.lock()) {
            self->sideDidHide(side);
            self->postClosedIfCovered();
          }
        });
      }
      break;
    }
    default: break;
  }
}

void DrawerController::handleTap(TapGestureRecognizer& recognizer) {
  // Only a finished tap closes; shouldReceiveTouch has already limited where it may land.
  if (recognizer.state() == GestureRecognizer::State::Ended && openSide_ != DrawerSide::None) closeDrawer(true);
}

std::shared_ptr<BarButtonItem> DrawerController::menuBarButtonItem(BarButtonItem::Action action) {
  auto button = std::make_shared<MenuButton>(Rect(0, 0, 26, 26));
  auto item = BarButtonItem::withCustomView(button);
  item->setAction(std::move(action));
  // The button holds the item weakly, so it does not keep its own item alive; once the item is
  // gone, a tap does nothing.
  std::weak_ptr<BarButtonItem> weak = item;
  button->addTarget(TouchUpInside, [weak](Control&) {
    if (auto i = weak.lock()) i->performAction();
  });
  return item;
}

}  // namespace kit
