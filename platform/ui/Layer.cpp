/*
 * Keeps a layer's model properties, its sublayer tree, its mask and its keyed animations, and
 * records damage for redrawing. Setters turn non-finite input into a fallback, many skip unchanged
 * values, and then call invalidate or changed; invalidate ORs flags into this layer, flags
 * ancestors up to the first one already flagged and bumps a process-wide change counter. Taking a
 * layer out of the tree records where it was last drawn at the damage root, so that area is
 * redrawn. Presentation values come from running every animation over the model values, and
 * updateAnimations drops finished ones across the tree before telling them. Drawn content is made
 * lazily by displayIfNeeded into a bitmap at the contents scale.
 */
#include "platform/ui/Layer.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/LayerChangeSignal.h"
#include "platform/ui/View.h"

namespace kit {

namespace {

// Shared by all layers: each markChanged adds one, and changeCount reads it.
std::atomic<unsigned long long> gChangeCount{0};
// One hook for the whole process, called by willChangeModel before the model changes; null means
// no call.
Layer::ModelObserver gModelObserver = nullptr;

// The largest backing bitmap side in pixels; a drawing bigger than this gets no backing.
constexpr double kMaxBackingPixels = 16384;

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// Each part falls back on its own, so a NaN width still keeps a finite origin.
Rect finiteRect(const Rect& r) {
  return Rect(finiteOr(r.x(), 0), finiteOr(r.y(), 0), finiteOr(r.width(), 0), finiteOr(r.height(), 0));
}

}  // namespace

Layer::Layer() = default;

Layer::~Layer() {
  // Animations still here are not told: their owners may be half gone by now.
  for (const auto& sub : sublayers_) sub->superlayer_ = nullptr;
  // The mask's back pointer is cleared only if it still names this layer, the same check setMask
  // makes.
  if (mask_ && mask_->maskOwner_ == this) mask_->maskOwner_ = nullptr;
}

unsigned long long Layer::changeCount() { return gChangeCount.load(); }

void Layer::markChanged() {
  gChangeCount.fetch_add(1);
  LayerChangeSignal::changed();
}

void Layer::setModelObserver(ModelObserver observer) { gModelObserver = observer; }

// --- Damage ---

void Layer::invalidate(unsigned char flags) {
  // Flags are ORed in. The walk below stops at the first ancestor already flagged, relying on
  // every ancestor above it having been flagged by an earlier walk.
  drawn_.flags |= flags;
  // Up to the first layer that already knows of a change below it.
  for (Layer* up = damageParent(); up && !(up->drawn_.flags & kSublayerChanged); up = up->damageParent()) {
    up->drawn_.flags |= kSublayerChanged;
  }
  markChanged();
}

// Follows damageParent rather than superlayer_ all the way to the top.
Layer* Layer::damageRoot() {
  Layer* root = this;
  while (Layer* up = root->damageParent()) root = up;
  return root;
}

Layer::RootDamage& Layer::rootDamage() {
  // Made on first use, so only layers that act as damage roots carry one.
  if (!rootDamage_) rootDamage_ = std::make_unique<RootDamage>();
  return *rootDamage_;
}

void Layer::setNeedsRedraw() { invalidate(kDrawingChanged); }

void Layer::setNeedsRedrawAt(double time) {
  // Only an earlier time is kept: an equal or later time, or NaN, makes the comparison false and
  // is ignored.
  if (!(time < drawn_.redrawAt)) return;
  drawn_.redrawAt = time;
  for (Layer* up = damageParent(); up && !(up->drawn_.flags & kSublayerChanged); up = up->damageParent()) {
    up->drawn_.flags |= kSublayerChanged;
  }
  RootDamage& root = damageRoot()->rootDamage();
  // The root's wake time is the earliest pending redraw time in its whole tree.
  root.wake = std::min(root.wake, time);
  // Nothing to draw yet: the windows hear of it without counting a change, and wait for the time.
  LayerChangeSignal::changed();
}

void Layer::willChangeModel() {
  if (gModelObserver) gModelObserver(*this);
}

// --- Geometry ---

void Layer::setBounds(const Rect& bounds) {
  const Rect b = finiteRect(bounds);
  // Bounds equal after the fallbacks skip both the observer and the damage.
  if (b == model_.bounds) return;
  willChangeModel();
  model_.bounds = b;
  invalidate(kPlaceChanged);
}

void Layer::setPosition(Point position) {
  const Point p(finiteOr(position.x, 0), finiteOr(position.y, 0));
  if (p == model_.position) return;
  willChangeModel();
  model_.position = p;
  invalidate(kPlaceChanged);
}

void Layer::setAnchorPoint(Point anchor) {
  // A non-finite anchor coordinate falls back to the centre, 0.5, where position falls back to 0.
  const Point a(finiteOr(anchor.x, 0.5), finiteOr(anchor.y, 0.5));
  if (a == model_.anchorPoint) return;
  model_.anchorPoint = a;
  invalidate(kPlaceChanged);
}

void Layer::setTransform(const AffineTransform& transform) {
  willChangeModel();
  if (transform == model_.transform) return;
  model_.transform = transform;
  invalidate(kPlaceChanged);
}

void Layer::setFrame(const Rect& frameIn) {
  const Rect f = finiteRect(frameIn).standardized();
  willChangeModel();
  Size size = f.size;
  // The frame is the transformed bounds, so the bounds size is recovered by undoing the scale: a
  // frame 100 wide under scale 2 gives bounds 50 wide. Under a rotation or a zero scale it cannot
  // be recovered this way, and the old bounds size is kept.
  if (!model_.transform.isIdentity()) {
    const auto parts = model_.transform.decompose();
    if (std::abs(parts.rotation) < 1e-9 && parts.scaleX != 0 && parts.scaleY != 0) {
      size = Size(f.width() / std::abs(parts.scaleX), f.height() / std::abs(parts.scaleY));
    } else {
      size = model_.bounds.size;
    }
  }
  // Position is where the anchor falls in the frame: frame (10, 20, 100, 40) with anchor (0.5,
  // 0.5) gives (60, 40).
  const Point position(f.x() + model_.anchorPoint.x * f.width(), f.y() + model_.anchorPoint.y * f.height());
  if (size == model_.bounds.size && position == model_.position) return;
  model_.bounds.size = size;
  model_.position = position;
  invalidate(kPlaceChanged);
}

// --- Appearance ---

void Layer::setOpacity(double opacity) {
  willChangeModel();
  // NaN or infinite opacity becomes 1, and the result is clamped: 1.5 gives 1, -0.2 gives 0.
  const double o = std::clamp(finiteOr(opacity, 1), 0.0, 1.0);
  if (o == model_.opacity) return;
  model_.opacity = o;
  invalidate(kPlaceChanged);
}

void Layer::setHidden(bool hidden) {
  if (hidden == model_.hidden) return;
  model_.hidden = hidden;
  invalidate(kPlaceChanged);
}

void Layer::setBackgroundColor(std::optional<Color> color) {
  willChangeModel();
  if (color == model_.backgroundColor) return;
  model_.backgroundColor = std::move(color);
  changed();
}

void Layer::setCornerRadius(double radius) {
  model_.cornerRadius = std::max(0.0, finiteOr(radius, 0));
  // The corners also cut the sublayers of a layer that masks to its bounds.
  invalidate(kPlaceChanged);
}

void Layer::setBorderWidth(double width) {
  model_.borderWidth = std::max(0.0, finiteOr(width, 0));
  changed();
}

void Layer::setBorderColor(const Color& color) {
  model_.borderColor = color;
  changed();
}

void Layer::setMasksToBounds(bool masks) {
  if (masks == masksToBounds_) return;
  masksToBounds_ = masks;
  invalidate(kPlaceChanged);
}

void Layer::setShadowColor(std::optional<Color> color) {
  model_.shadowColor = std::move(color);
  changed();
}

void Layer::setShadowOpacity(double opacity) {
  model_.shadowOpacity = std::clamp(finiteOr(opacity, 0), 0.0, 1.0);
  changed();
}

void Layer::setShadowOffset(Size offset) {
  model_.shadowOffset = offset;
  changed();
}

void Layer::setShadowRadius(double radius) {
  model_.shadowRadius = std::max(0.0, finiteOr(radius, 0));
  changed();
}

void Layer::setShadowPath(std::optional<Path> path) {
  shadowPath_ = std::move(path);
  changed();
}

void Layer::setMask(std::shared_ptr<Layer> mask) {
  // A mask is not part of the tree; a layer cannot mask itself or an ancestor.
  if (mask.get() == this || (mask && mask->isAncestorOf(this))) return;
  // The mask leaves whatever tree it was in.
  if (mask) mask->removeFromSuperlayer();
  if (mask_ && mask_->maskOwner_ == this) mask_->maskOwner_ = nullptr;
  mask_ = std::move(mask);
  if (mask_) mask_->maskOwner_ = this;
  invalidate(kPlaceChanged);
}

// --- Content ---

void Layer::setContents(const Image& image) {
  contents_ = image;
  changed();
}

void Layer::setContentsGravity(ContentMode gravity) {
  contentsGravity_ = gravity;
  changed();
}

// 0 means unset, and the main screen's scale is then read on every call.
double Layer::contentsScale() const { return contentsScale_ > 0 ? contentsScale_ : Screen::main().scale(); }

void Layer::setContentsScale(double scale) {
  // Any non-finite or non-positive scale goes back to unset; the bitmap is drawn again at the new
  // scale by the next displayIfNeeded.
  contentsScale_ = std::isfinite(scale) && scale > 0 ? scale : 0;
  needsDisplay_ = true;
  changed();
}

void Layer::setNeedsDisplay() {
  needsDisplay_ = true;
  changed();
}

void Layer::drawInContext(DrawingContext&) {}

void Layer::displayIfNeeded() {
  if (!needsDisplay_) return;
  // Cleared before drawing, so a setNeedsDisplay made during the drawing stays set for the next
  // pass.
  needsDisplay_ = false;
  const Rect b = model_.bounds;
  const double scale = contentsScale();
  // Pixel size is the bounds times the scale, rounded up: 100.3 by 50 points at scale 2 gives 201
  // by 100. Empty or oversized bounds are not drawable; their drawing still runs, into a 1 by 1
  // bitmap that is then dropped.
  const double w = std::ceil(b.width() * scale);
  const double h = std::ceil(b.height() * scale);
  const bool drawable = w >= 1 && h >= 1 && w <= kMaxBackingPixels && h <= kMaxBackingPixels;
  QImage pixels;
  std::unique_ptr<QPainter> painter;
  {
    // The bitmap is only made when the drawing code draws something.
    DrawingContext context([&]() -> QPainter* {
      pixels = drawable ? QImage(int(w), int(h), QImage::Format_ARGB32_Premultiplied)
                        : QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
      pixels.fill(Qt::transparent);
      painter = std::make_unique<QPainter>(&pixels);
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setRenderHint(QPainter::SmoothPixmapTransform);
      if (drawable) {
        // Drawing code works in bounds coordinates: scale to pixels, then shift so the bounds
        // origin lands on the bitmap's corner.
        painter->scale(scale, scale);
        painter->translate(-b.x(), -b.y());
      }
      return painter.get();
    });
    // A layer with a view draws through the view's drawRect with the whole bounds as the
    // rectangle; others use drawInContext, which does nothing here.
    if (view_) {
      view_->drawRect(context, b);
    } else {
      drawInContext(context);
    }
  }
  // Painting ends before the bitmap is wrapped into the backing image.
  if (painter) painter->end();
  const bool hadDrawing = !backing_.isNull();
  // With no drawing (the painter never asked for) or an undrawable size the backing is cleared; a
  // change is reported only if there was or now is a backing, so a layer that never draws reports
  // nothing.
  backing_ = (painter && drawable) ? Image(pixels, scale) : Image();
  if (hadDrawing || !backing_.isNull()) changed();
}

// --- Hierarchy ---

bool Layer::isAncestorOf(const Layer* layer) const {
  // The walk starts at the given layer itself, so a layer counts as its own ancestor.
  for (const Layer* l = layer; l; l = l->superlayer_) {
    if (l == this) return true;
  }
  return false;
}

void Layer::detachFromSuperlayer() {
  Layer* parent = superlayer_;
  if (!parent) return;
  // Where the layer showed is drawn again without it; wherever it goes next, it shows anew.
  if (!drawn_.tree.isEmpty()) {
    RootDamage& root = parent->damageRoot()->rootDamage();
    root.removed.push_back(drawn_.tree);
    // A tree taken apart while out of a window gathers no more than a bounding rectangle.
    constexpr size_t kMostKept = 32;
    // Past 32 rectangles they are folded into one, their union.
    if (root.removed.size() > kMostKept) {
      QRectF all;
      for (const QRectF& r : root.removed) all = all.united(r);
      root.removed.assign(1, all);
    }
  }
  // Nothing of it shows any more, so a later detach adds no old area again.
  drawn_.own = drawn_.tree = QRectF();
  auto& subs = parent->sublayers_;
  const auto it = std::find_if(subs.begin(), subs.end(), [&](const auto& l) { return l.get() == this; });
  superlayer_ = nullptr;
  if (it != subs.end()) {
    // Keep this layer alive until the erase is done.
    const std::shared_ptr<Layer> keep = *it;
    subs.erase(it);
  }
  // A shadow cast by what the layers above draw changes with it.
  parent->invalidate(kSublayerChanged);
}

void Layer::attachSublayer(const std::shared_ptr<Layer>& layer, size_t index) {
  // Null, this layer and any of its ancestors are refused, as each would make a cycle.
  if (!layer || layer.get() == this || layer->isAncestorOf(this)) return;
  const std::shared_ptr<Layer> keep = layer;
  if (layer->superlayer_ == this) {
    // Moving within the same superlayer: take it out first, then the index counts without it.
    const auto it = std::find(sublayers_.begin(), sublayers_.end(), layer);
    const size_t old = size_t(it - sublayers_.begin());
    sublayers_.erase(it);
    // Moving the one at index 1 to index 4 among five: after it is taken out the others shift
    // down, so it goes in at 3, just before the layer that was at 4.
    if (old < index) --index;
  } else {
    layer->detachFromSuperlayer();
  }
  // An index past the end appends.
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + long(index), layer);
  layer->superlayer_ = this;
  // What was noted for it as the root of a tree of its own means nothing in this one.
  layer->rootDamage_.reset();
  // Damage is marked from the layer itself, so the walk now reaches its new ancestors.
  layer->invalidate(kPlaceChanged);
}

// The index comes as a function so it is worked out only once the layer has left its old place; a
// sibling's index read before that could still count the moving layer.
void Layer::placeSublayer(const std::shared_ptr<Layer>& layer, const std::function<size_t()>& index) {
  if (!layer || layer.get() == this || layer->isAncestorOf(this)) return;
  if (View* child = layer->view_) {
    if (view_) {
      // A view's layer into a view's layer: the view becomes a subview where its layer lands.
      if (auto shared = child->sharedView()) {
        view_->attach(shared, [&] { attachSublayer(layer, index()); });
        return;
      }
    }
    // A view's layer that does not become a subview leaves its view's superview first.
    if (child->superview_) child->removeFromSuperview();
  }
  attachSublayer(layer, index());
}

size_t Layer::indexOf(const Layer* layer) const {
  const auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](const auto& l) { return l.get() == layer; });
  // A layer not found gives the count, one past the end.
  return it == sublayers_.end() ? sublayers_.size() : size_t(it - sublayers_.begin());
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) {
  placeSublayer(layer, [this] { return sublayers_.size(); });
}

void Layer::insertSublayer(std::shared_ptr<Layer> layer, size_t index) {
  placeSublayer(layer, [index] { return index; });
}

void Layer::insertSublayerBelow(std::shared_ptr<Layer> layer, const Layer* sibling) {
  placeSublayer(layer, [this, sibling] {
    const size_t i = indexOf(sibling);
    // An unknown sibling puts the layer at the bottom.
    return i == sublayers_.size() ? 0 : i;
  });
}

void Layer::insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer* sibling) {
  placeSublayer(layer, [this, sibling] {
    const size_t i = indexOf(sibling);
    // An unknown sibling puts the layer on top.
    return i == sublayers_.size() ? i : i + 1;
  });
}

void Layer::replaceSublayer(const Layer* old, std::shared_ptr<Layer> replacement) {
  const size_t index = indexOf(old);
  if (index == sublayers_.size() || !replacement || replacement.get() == old) return;
  // Held so the old layer outlives its own removal.
  const std::shared_ptr<Layer> keep = sublayers_[index];
  keep->removeFromSuperlayer();
  // The old one is already out, so this index is the place it held.
  placeSublayer(replacement, [index] { return index; });
}

void Layer::removeFromSuperlayer() {
  // A view's layer leaves through its view, so the view leaves its superview as well.
  if (view_ && view_->superview_) {
    view_->removeFromSuperview();
    return;
  }
  detachFromSuperlayer();
}

// --- Coordinates ---

AffineTransform Layer::transformToRoot() const {
  AffineTransform t;
  // Combines each layer's model transform into its superlayer, from this layer up to the root;
  // animations are not applied.
  for (const Layer* l = this; l; l = l->superlayer_) t = t.concat(l->model_.toSuperlayer());
  return t;
}

Point Layer::convertPointTo(Point point, const Layer* to) const {
  const Point inRoot = transformToRoot().apply(point);
  // A null target means the root's space.
  if (!to) return inRoot;
  const auto back = to->transformToRoot().inverted();
  // When the target's transform cannot be inverted the point stays in root space.
  return back ? back->apply(inRoot) : inRoot;
}

Point Layer::convertPointFrom(Point point, const Layer* from) const {
  const Point inRoot = from ? from->transformToRoot().apply(point) : point;
  const auto back = transformToRoot().inverted();
  return back ? back->apply(inRoot) : inRoot;
}

Rect Layer::convertRectTo(const Rect& rect, const Layer* to) const {
  // A null rectangle is returned as it is.
  if (rect.isNull()) return rect;
  AffineTransform t = transformToRoot();
  if (to) {
    if (const auto back = to->transformToRoot().inverted()) t = t.concat(*back);
  }
  return t.apply(rect);
}

Rect Layer::convertRectFrom(const Rect& rect, const Layer* from) const {
  if (rect.isNull()) return rect;
  AffineTransform t = from ? from->transformToRoot() : AffineTransform();
  if (const auto back = transformToRoot().inverted()) t = t.concat(*back);
  return t.apply(rect);
}

// --- Animations ---

void Layer::addAnimation(const QString& key, std::shared_ptr<LayerAnimation> animation) {
  if (!animation) return;
  QString k = key;
  // An empty key gets a new generated key; its leading control character sets it apart from
  // ordinary keys.
  if (k.isEmpty()) k = QStringLiteral("\x01anim%1").arg(++nextAnimationKey_);
  // An animation under the same key is replaced, and the old one is told it stopped unfinished.
  removeAnimation(k);
  animations_.emplace_back(k, animation);
  animation->didStart(*this, RunLoop::main().now());
  invalidate(kPlaceChanged);
}

void Layer::removeAnimation(const QString& key) {
  const auto it = std::find_if(animations_.begin(), animations_.end(), [&](const auto& a) { return a.first == key; });
  if (it == animations_.end()) return;
  const std::shared_ptr<LayerAnimation> gone = it->second;
  animations_.erase(it);
  invalidate(kPlaceChanged);
  // Told only after the erase and the damage, so a callback that changes the list finds it already
  // updated.
  gone->didStop(false);
}

void Layer::removeAllAnimations() {
  // Moved out first, so animations added by the callbacks below stay on the layer.
  auto gone = std::move(animations_);
  animations_.clear();
  if (!gone.empty()) invalidate(kPlaceChanged);
  for (auto& [key, animation] : gone) animation->didStop(false);
}

std::shared_ptr<LayerAnimation> Layer::animationForKey(const QString& key) const {
  for (const auto& [k, a] : animations_) {
    if (k == key) return a;
  }
  return nullptr;
}

bool Layer::hasRunningAnimations(double now) const {
  // Animations that are finished but kept on the layer do not count.
  return std::any_of(animations_.begin(), animations_.end(), [&](const auto& a) { return !a.second->isFinished(now); });
}

bool Layer::hasTouchBlockingAnimations(double now) const {
  return std::any_of(animations_.begin(), animations_.end(),
                     [&](const auto& a) { return a.second->blocksTouches() && !a.second->isFinished(now); });
}

QStringList Layer::animationKeys() const {
  QStringList keys;
  for (const auto& [k, a] : animations_) keys << k;
  return keys;
}

void Layer::updateAnimations(double now) {
  std::vector<std::shared_ptr<LayerAnimation>> finished;
  for (auto it = animations_.begin(); it != animations_.end();) {
    // Only animations removed on completion leave; others stay even when finished.
    if (it->second->isRemovedOnCompletion() && it->second->isFinished(now)) {
      finished.push_back(it->second);
      it = animations_.erase(it);
    } else {
      ++it;
    }
  }
  if (!finished.empty()) invalidate(kPlaceChanged);
  // Copy: a finishing animation may change the tree.
  const auto subs = sublayers_;
  for (const auto& sub : subs) sub->updateAnimations(now);
  // The mask is not a sublayer, so it is advanced here on its own.
  if (mask_) mask_->updateAnimations(now);
  // The stop callbacks run last, after the whole tree has advanced, each told it finished.
  for (const auto& a : finished) a->didStop(true);
}

LayerProperties Layer::presentationAt(double now) const {
  LayerProperties values = model_;
  // Animations run in the order they were added, each on the values so far.
  for (const auto& [key, animation] : animations_) animation->apply(values, now);
  return values;
}

LayerProperties Layer::presentation() const { return presentationAt(RunLoop::main().now()); }

// --- Rendering hooks ---

void Layer::renderContent(DrawingContext& context, const LayerProperties& values) const {
  if (!contents_.isNull()) {
    // The contents are placed by gravity, the backing is drawn over the full bounds, and then the
    // view paints on top.
    context.drawImage(contents_, placeContent(contentsGravity_, contents_.size(), values.bounds));
  }
  if (!backing_.isNull()) context.drawImage(backing_, values.bounds);
  if (view_) view_->paint(context);
}

Rect Layer::contentExtent(const LayerProperties& values) const {
  Rect extent = values.bounds;
  if (!contents_.isNull()) extent = extent.united(placeContent(contentsGravity_, contents_.size(), values.bounds));
  // A view may paint past its bounds, so its own extent is added.
  if (view_) extent = extent.united(view_->paintExtent());
  return extent;
}

bool Layer::hasContent() const {
  return !contents_.isNull() || !backing_.isNull() || (view_ && view_->paintsContent());
}

}  // namespace kit
