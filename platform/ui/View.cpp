/*
 * Implements the view tree on top of layers: geometry and look setters forward to the view's
 * layer, while the view keeps its subviews, a raw back-pointer to its superview, its recognisers
 * and lazily made constraint state. Every insertion goes through attach, which runs the move
 * hooks, takes the view from its old parent, lets a callback place the layer, then re-sorts
 * subviews to match the layer order. Size changes cascade to autoresizing children, and
 * layoutIfNeeded walks the subtree applying constraint frames before each layoutSubviews.
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/WheelEvent.h"

namespace kit {

namespace {

// Searches the whole subtree recursively, so a dialog anywhere below the view counts.
bool carriesDialog(const View& view) {
  if (view.dialogKeys()) return true;
  return std::any_of(view.subviews().begin(), view.subviews().end(),
                     [](const std::shared_ptr<View>& sub) { return carriesDialog(*sub); });
}

// Once a view has left a window: what waited for a dialog of that window to go looks again.
void tellDialogLeft(const View& view, View* oldWindow) {
  // Nothing is posted without an old window or without dialog keys in the subtree; the old window
  // is the notification's object.
  if (!oldWindow || !carriesDialog(view)) return;
  NotificationCenter::defaultCenter().post(WindowDialogDidCloseNotification, oldWindow->sharedView());
}

}  // namespace

View::View(const Rect& frame) : View(frame, std::make_shared<Layer>()) {}

View::View(const Rect& frame, std::shared_ptr<Layer> layer)
    : layer_(layer ? std::move(layer) : std::make_shared<Layer>()) {
  // The destructor clears this back-pointer, so a layer that outlives its view holds null rather
  // than a dangling pointer.
  layer_->view_ = this;
  layer_->setFrame(frame);
}

View::~View() {
  layer_->view_ = nullptr;
  // Constraints, recognisers and children that outlive this view are detached so none keeps a raw
  // pointer to it.
  if (constraintState_) {
    for (const auto& constraint : constraintState_->constraints) constraint->holder_ = nullptr;
  }
  for (const auto& recognizer : gestureRecognizers_) recognizer->detachFromView(this);
  for (const auto& child : subviews_) child->superview_ = nullptr;
}

std::shared_ptr<View> View::sharedView() { return std::static_pointer_cast<View>(weak_from_this().lock()); }

std::shared_ptr<const View> View::sharedView() const {
  return std::static_pointer_cast<const View>(weak_from_this().lock());
}

// --- Geometry ---

void View::setFrame(const Rect& frame) {
  // Only a change of size, not of origin, calls sizeChanged; the old size is read before the layer
  // changes.
  const Size old = bounds().size;
  layer_->setFrame(frame);
  if (!(bounds().size == old)) sizeChanged(old);
}

void View::setBounds(const Rect& bounds) {
  const Size old = this->bounds().size;
  layer_->setBounds(bounds);
  if (!(this->bounds().size == old)) sizeChanged(old);
}

void View::setCenter(Point center) { layer_->setPosition(center); }

void View::setTransform(const AffineTransform& transform) { layer_->setTransform(transform); }

void View::sizeChanged(Size oldSize) {
  setNeedsLayout();
  if (contentMode_ == ContentMode::Redraw) setNeedsDisplay();
  if (!autoresizesSubviews_) return;
  const auto children = subviews_;
  for (const auto& child : children) child->resizeWithOldSuperviewSize(oldSize);
}

void View::resizeWithOldSuperviewSize(Size oldSize) {
  if (autoresizingMask_ == AutoresizingNone || !superview_) return;
  const Size newSize = superview_->bounds().size;
  Rect f = frame();
  // The change is shared among the flexible parts in proportion to their sizes (equally when
  // they are all zero).
  auto share = [](double delta, bool flexA, double a, bool flexB, double b, bool flexC, double c, double out[3]) {
    out[0] = out[1] = out[2] = 0;
    // Negative sizes weigh as zero.
    const double parts[3] = {flexA ? std::max(0.0, a) : 0, flexB ? std::max(0.0, b) : 0, flexC ? std::max(0.0, c) : 0};
    const bool flex[3] = {flexA, flexB, flexC};
    const int count = int(flexA) + int(flexB) + int(flexC);
    if (count == 0 || delta == 0) return;
    const double total = parts[0] + parts[1] + parts[2];
    for (int i = 0; i < 3; ++i) {
      if (!flex[i]) continue;
      // Example: width grows by 30 with flexible left margin 20 and width 40, right fixed: total
      // 60, so the margin gains 10 and the width 20; were both zero, each would gain 15.
      out[i] = total > 0 ? delta * parts[i] / total : delta / count;
    }
  };
  double h[3];
  // The right margin is measured against the old superview width.
  share(newSize.width - oldSize.width, autoresizingMask_ & FlexibleLeftMargin, f.x(), autoresizingMask_ & FlexibleWidth,
        f.width(), autoresizingMask_ & FlexibleRightMargin, oldSize.width - f.x() - f.width(), h);
  double v[3];
  share(newSize.height - oldSize.height, autoresizingMask_ & FlexibleTopMargin, f.y(),
        autoresizingMask_ & FlexibleHeight, f.height(), autoresizingMask_ & FlexibleBottomMargin,
        oldSize.height - f.y() - f.height(), v);
  // Only the left-margin and size shares move the frame; the right-margin share changes nothing by
  // itself.
  f.origin.x += h[0];
  f.size.width = std::max(0.0, f.size.width + h[1]);
  f.origin.y += v[0];
  // Width and height stop at zero when the superview shrinks by more than they have.
  f.size.height = std::max(0.0, f.size.height + v[1]);
  setFrame(f);
}

// --- Look ---

void View::setAlpha(double alpha) { layer_->setOpacity(alpha); }

void View::setHidden(bool hidden) { layer_->setHidden(hidden); }

void View::setBackgroundColor(std::optional<Color> color) { layer_->setBackgroundColor(std::move(color)); }

void View::setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }

Color View::tintColor() const {
  for (const View* v = this; v; v = v->superview_) {
    if (v->tintColor_) return *v->tintColor_;
  }
  return Color::systemBlueColor();
}

void View::setTintColor(std::optional<Color> color) {
  tintColor_ = std::move(color);
  notifyTintChange();
}

void View::notifyTintChange() {
  tintColorDidChange();
  setNeedsDisplay();
  const auto children = subviews_;
  for (const auto& child : children) {
    // A child with its own tint is skipped with its subtree, since nothing there inherits the
    // changed colour.
    if (!child->tintColor_) child->notifyTintChange();
  }
}

void View::setContentMode(ContentMode mode) {
  contentMode_ = mode;
  setNeedsDisplay();
}

// --- Identity ---

std::shared_ptr<View> View::viewWithTag(long tag) {
  // Every tag starts at 0, so asking for 0 returns this view unless its tag was changed.
  if (tag_ == tag) return sharedView();
  for (const auto& child : subviews_) {
    if (auto found = child->viewWithTag(tag)) return found;
  }
  return nullptr;
}

// --- Hierarchy ---

std::shared_ptr<View> View::superview() const { return superview_ ? superview_->sharedView() : nullptr; }

bool View::isDescendantOf(const View* view) const {
  for (const View* v = this; v; v = v->superview_) {
    if (v == view) return true;
  }
  return false;
}

View* View::windowPointer() const {
  // Climbs to the root; only a root marked as a window counts, so a detached subtree has none.
  const View* root = this;
  while (root->superview_) root = root->superview_;
  return root->isWindow_ ? const_cast<View*>(root) : nullptr;
}

std::shared_ptr<View> View::window() const {
  View* w = windowPointer();
  return w ? w->sharedView() : nullptr;
}

void View::notifyWindowChange(View* oldWindow, View* newWindow, bool did) {
  if (did) {
    didMoveToWindow();
  } else {
    willMoveToWindow(newWindow);
  }
  const auto children = subviews_;
  for (const auto& child : children) child->notifyWindowChange(oldWindow, newWindow, did);
}

void View::attach(std::shared_ptr<View> view, const std::function<void()>& placeLayer) {
  if (!view) return;
  // Adding this view or one of its ancestors would make a cycle.
  if (view.get() == this || isDescendantOf(view.get())) {
    log(QStringLiteral("a view cannot be added to itself or to one of its subviews"));
    return;
  }
  // Re-adding a current subview skips the hooks and detaching and only moves its layer.
  const bool sameParent = view->superview_ == this;
  View* oldWindow = view->windowPointer();
  View* newWindow = windowPointer();
  // Window hooks fire only when the root window differs, so a move within one window sends only
  // the superview hooks.
  const bool windowChanges = !sameParent && oldWindow != newWindow;
  if (!sameParent) {
    view->willMoveToSuperview(this);
    if (windowChanges) view->notifyWindowChange(oldWindow, newWindow, false);
    if (view->superview_) {
      // The old parent's detachSubview runs its willRemoveSubview hook and drops its reference;
      // the caller's shared_ptr keeps the view alive.
      view->superview_->detachSubview(view.get());
    } else {
      view->layer_->detachFromSuperlayer();
    }
  }
  placeLayer();
  if (!sameParent) {
    subviews_.push_back(view);
    view->superview_ = this;
    if (view->constraintState_) {
      // No longer a root: the tree's engine lives at the new root.
      view->constraintState_->engine.reset();
      // The subtree-has-constraints flag is carried to every new ancestor so layout finds the
      // constraints below.
      if (view->constraintState_->subtreeHasConstraints) {
        for (View* v = this; v; v = v->superview_) v->constraintState().subtreeHasConstraints = true;
      }
    }
    LayoutEngine::treeChanged(*this);
  }
  // push_back put the view last; re-sorting by layer order puts it where the callback placed its
  // layer.
  syncSubviewOrder();
  if (sameParent) {
    didReorderSubviews();
    return;
  }
  didAddSubview(view.get());
  didReorderSubviews();
  view->didMoveToSuperview();
  if (windowChanges) {
    view->notifyWindowChange(oldWindow, newWindow, true);
    // Hooks run in this order: didAddSubview, didReorderSubviews, didMoveToSuperview, then the
    // window hooks, and the dialog notice last.
    tellDialogLeft(*view, oldWindow);
  }
  // A view with no tint of its own may inherit a different one from its new ancestors.
  if (!view->tintColor_) view->notifyTintChange();
  setNeedsLayout();
  view->setNeedsLayout();
}

void View::detachSubview(View* view) {
  willRemoveSubview(view);
  LayoutEngine::treeChanged(*this);
  const auto it = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
  // Keep the view alive until it is fully detached.
  std::shared_ptr<View> keep;
  if (it != subviews_.end()) {
    keep = *it;
    subviews_.erase(it);
  }
  view->superview_ = nullptr;
  view->layer_->detachFromSuperlayer();
  setNeedsLayout();
}

void View::syncSubviewOrder() {
  std::unordered_map<const Layer*, size_t> order;
  const auto& layers = layer_->sublayers();
  for (size_t i = 0; i < layers.size(); ++i) order[layers[i].get()] = i;
  // Orders subviews by their layer's index among this view's sublayers, keeping both lists in the
  // same back-to-front order.
  std::stable_sort(subviews_.begin(), subviews_.end(),
                   [&](const auto& a, const auto& b) { return order[a->layer_.get()] < order[b->layer_.get()]; });
}

void View::addSubview(std::shared_ptr<View> view) {
  if (!view) return;
  auto layer = view->layer_;
  // Appending at the sublayer count puts the layer in front, which also brings a current subview
  // to the front.
  attach(view, [&] { layer_->attachSublayer(layer, layer_->sublayers().size()); });
}

void View::insertSubview(std::shared_ptr<View> view, size_t index) {
  if (!view) return;
  auto layer = view->layer_;
  attach(view, [&] {
    // The index counts subviews; the layer goes below the layer of the subview now there.
    std::vector<const View*> others;
    for (const auto& v : subviews_) {
      // The moving view is left out so the index counts the other subviews; with A, B, C and index
      // 1 for a new view, its layer goes at B's layer index, below B.
      if (v != view) others.push_back(v.get());
    }
    // An index past the other subviews appends the layer at the front.
    const size_t at = index < others.size() ? layer_->indexOf(others[index]->layer_.get()) : layer_->sublayers().size();
    layer_->attachSublayer(layer, at);
  });
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
  if (!view) return;
  // A missing sibling, or one that is not a direct subview, falls back to addSubview, putting the
  // view in front.
  if (!sibling || sibling->superview_ != this) {
    addSubview(std::move(view));
    return;
  }
  auto layer = view->layer_;
  attach(view, [&] { layer_->attachSublayer(layer, layer_->indexOf(sibling->layer_.get())); });
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
  if (!view) return;
  if (!sibling || sibling->superview_ != this) {
    addSubview(std::move(view));
    return;
  }
  auto layer = view->layer_;
  attach(view, [&] { layer_->attachSublayer(layer, layer_->indexOf(sibling->layer_.get()) + 1); });
}

void View::bringSubviewToFront(const View* view) {
  if (!view || view->superview_ != this) return;
  layer_->attachSublayer(view->layer_, layer_->sublayers().size());
  syncSubviewOrder();
  didReorderSubviews();
}

void View::sendSubviewToBack(const View* view) {
  if (!view || view->superview_ != this) return;
  layer_->attachSublayer(view->layer_, 0);
  syncSubviewOrder();
  didReorderSubviews();
}

void View::removeFromSuperview() {
  View* parent = superview_;
  if (!parent) {
    layer_->detachFromSuperlayer();
    return;
  }
  // The parent's subviews_ may hold this view's last reference; keep holds it so erasing there
  // does not destroy the view mid-call.
  std::shared_ptr<View> keep;
  for (const auto& v : parent->subviews_) {
    if (v.get() == this) keep = v;
  }
  // Read before detaching, since afterwards the view is its own root.
  View* oldWindow = windowPointer();
  willMoveToSuperview(nullptr);
  if (oldWindow) notifyWindowChange(oldWindow, nullptr, false);
  parent->detachSubview(this);
  didMoveToSuperview();
  if (oldWindow) {
    notifyWindowChange(oldWindow, nullptr, true);
    tellDialogLeft(*this, oldWindow);
  }
  if (!tintColor_) notifyTintChange();
}

// --- Layout ---

void View::setNeedsLayout() {
  // The layout itself waits for layoutIfNeeded; Layer::markChanged is also told.
  needsLayout_ = true;
  Layer::markChanged();
}

void View::layoutIfNeeded() {
  // When the tree has an engine, it first sets this view's own frame, then the pass walks the
  // subtree.
  const auto engine = LayoutEngine::forTree(*this);
  if (engine) engine->applyFrame(*this);
  layoutPass(engine.get());
}

void View::layoutPass(LayoutEngine* engine) {
  // Constraints place the subviews before the view's own layout code sees them.
  if (engine) engine->applyFramesOfSubviews(*this);
  // The flag is cleared before layoutSubviews, so a setNeedsLayout made inside it stays set for a
  // later pass.
  if (needsLayout_) {
    needsLayout_ = false;
    layoutSubviews();
    if (engine) engine->framesMayHaveMoved();
  }
  const auto children = subviews_;
  for (const auto& child : children) {
    // Children that left this view during layoutSubviews are skipped.
    if (child->superview_ == this) child->layoutPass(engine);
  }
}

Size View::sizeThatFits(Size) const { return bounds().size; }

void View::sizeToFit() {
  const Size fitted = sizeThatFits(bounds().size);
  const Rect f = frame();
  setFrame(Rect(f.origin, fitted));
}

// --- Constraints ---

ViewConstraintState& View::constraintState() {
  if (!constraintState_) constraintState_ = std::make_unique<ViewConstraintState>();
  return *constraintState_;
}

bool View::translatesAutoresizingMaskIntoConstraints() const {
  // Without constraint state the answer is on; the state is made only when written.
  return !constraintState_ || constraintState_->translatesAutoresizingMask;
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool on) {
  if (translatesAutoresizingMaskIntoConstraints() == on) return;
  constraintState().translatesAutoresizingMask = on;
  LayoutEngine::treeChanged(*this);
}

std::vector<std::shared_ptr<LayoutConstraint>> View::constraints() const {
  return constraintState_ ? constraintState_->constraints : std::vector<std::shared_ptr<LayoutConstraint>>();
}

void View::addConstraint(std::shared_ptr<LayoutConstraint> constraint) {
  // A constraint this view already holds is ignored; one held by another view is removed there
  // first.
  if (!constraint || constraint->holder_ == this) return;
  if (View* old = constraint->holder_) old->removeConstraint(constraint.get());
  constraint->holder_ = this;
  constraintState().constraints.push_back(std::move(constraint));
  // Marks this view and every ancestor, so layout knows which subtrees hold constraints.
  for (View* v = this; v; v = v->superview_) v->constraintState().subtreeHasConstraints = true;
  LayoutEngine::treeChanged(*this);
  setNeedsLayout();
}

void View::addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints) {
  for (const auto& constraint : constraints) addConstraint(constraint);
}

void View::removeConstraint(const LayoutConstraint* constraint) {
  if (!constraint || !constraintState_) return;
  auto& held = constraintState_->constraints;
  const auto it = std::find_if(held.begin(), held.end(), [&](const auto& c) { return c.get() == constraint; });
  // A constraint this view does not hold is ignored.
  if (it == held.end()) return;
  (*it)->holder_ = nullptr;
  held.erase(it);
  LayoutEngine::treeChanged(*this);
  setNeedsLayout();
}

Size View::intrinsicContentSize() const { return Size(NoIntrinsicMetric, NoIntrinsicMetric); }

void View::invalidateIntrinsicContentSize() {
  // Only views that take part in constraint layout record the invalid size and tell the engine.
  if (!constraintState_ || !constraintState_->participates) return;
  constraintState_->intrinsicSizeInvalid = true;
  LayoutEngine::intrinsicSizeChanged(*this);
}

double View::contentHuggingPriority(LayoutAxis axis) const {
  return constraintState_ ? constraintState_->hugging[int(axis)] : LayoutPriority::DefaultLow;
}

void View::setContentHuggingPriority(double priority, LayoutAxis axis) {
  constraintState().hugging[int(axis)] = priority;
  LayoutEngine::treeChanged(*this);
}

double View::contentCompressionResistancePriority(LayoutAxis axis) const {
  return constraintState_ ? constraintState_->compression[int(axis)] : LayoutPriority::DefaultHigh;
}

void View::setContentCompressionResistancePriority(double priority, LayoutAxis axis) {
  constraintState().compression[int(axis)] = priority;
  LayoutEngine::treeChanged(*this);
}

Size View::systemLayoutSizeFittingSize(Size target) const { return LayoutEngine::fittingSize(*this, target); }

// --- Drawing ---

void View::setNeedsDisplay() { layer_->setNeedsDisplay(); }

// --- Coordinates ---

Point View::convertPoint(Point point, const View* to) const {
  return layer_->convertPointTo(point, to ? to->layer_.get() : nullptr);
}

Point View::convertPointFrom(Point point, const View* from) const {
  return layer_->convertPointFrom(point, from ? from->layer_.get() : nullptr);
}

Rect View::convertRect(const Rect& rect, const View* to) const {
  return layer_->convertRectTo(rect, to ? to->layer_.get() : nullptr);
}

Rect View::convertRectFrom(const Rect& rect, const View* from) const {
  return layer_->convertRectFrom(rect, from ? from->layer_.get() : nullptr);
}

// --- Touches ---

bool View::pointInside(Point point, const Event*) const { return bounds().contains(point); }

std::shared_ptr<View> View::hitTest(Point point, const Event* event) {
  // Each rejection here drops the whole subtree, since subviews are asked only afterwards.
  if (!userInteractionEnabled_ || isHidden() || alpha() < 0.01) return nullptr;
  // A view under an animation that does not allow interaction takes no touches until it ends.
  if (layer_->hasTouchBlockingAnimations(RunLoop::main().now())) return nullptr;
  if (!pointInside(point, event)) return nullptr;
  const auto children = subviews_;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    // Reverse order asks the frontmost subview first; the point reaches each child through the
    // inverse of its transform to the superlayer, and a child whose transform cannot be inverted
    // is skipped.
    const auto toChild = (*it)->layer_->model().toSuperlayer().inverted();
    if (!toChild) continue;
    if (auto hit = (*it)->hitTest(toChild->apply(point), event)) return hit;
  }
  return sharedView();
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
  if (!recognizer || recognizer->view() == this) return;
  // A recogniser on another view is removed there first; one already on this view is ignored.
  if (View* old = recognizer->view()) old->removeGestureRecognizer(recognizer.get());
  gestureRecognizers_.push_back(recognizer);
  recognizer->attachToView(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
  const auto it = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                               [&](const auto& g) { return g.get() == recognizer; });
  if (it == gestureRecognizers_.end()) return;
  // keep holds the recogniser until detachFromView returns, since the vector may own its last
  // reference.
  const std::shared_ptr<GestureRecognizer> keep = *it;
  gestureRecognizers_.erase(it);
  keep->detachFromView(this);
}

void View::setDialogKeys(DialogKeys keys) { dialogKeys_ = std::make_unique<DialogKeys>(std::move(keys)); }

Point View::scrollWheel(const WheelEvent& event) { return event.delta; }

std::shared_ptr<Responder> View::nextResponder() const {
  // A controller that still exists comes first; otherwise the superview, null at the root.
  if (auto controller = owningController_.lock()) return controller;
  return superview();
}

}  // namespace kit
