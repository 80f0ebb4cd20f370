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

std::atomic<unsigned long long> gChangeCount{0};
Layer::ModelObserver gModelObserver = nullptr;

constexpr double kMaxBackingPixels = 16384;

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

Rect finiteRect(const Rect& r) {
  return Rect(finiteOr(r.x(), 0), finiteOr(r.y(), 0), finiteOr(r.width(), 0), finiteOr(r.height(), 0));
}

}  // namespace

Layer::Layer() = default;

Layer::~Layer() {
  // Animations still here are not told: their owners may be half gone by now.
  for (const auto& sub : sublayers_) sub->superlayer_ = nullptr;
}

unsigned long long Layer::changeCount() { return gChangeCount.load(); }

void Layer::markChanged() {
  gChangeCount.fetch_add(1);
  LayerChangeSignal::changed();
}

void Layer::setModelObserver(ModelObserver observer) { gModelObserver = observer; }

void Layer::willChangeModel() {
  if (gModelObserver) gModelObserver(*this);
}

// --- Geometry ---

void Layer::setBounds(const Rect& bounds) {
  const Rect b = finiteRect(bounds);
  if (b == model_.bounds) return;
  willChangeModel();
  model_.bounds = b;
  changed();
}

void Layer::setPosition(Point position) {
  const Point p(finiteOr(position.x, 0), finiteOr(position.y, 0));
  if (p == model_.position) return;
  willChangeModel();
  model_.position = p;
  changed();
}

void Layer::setAnchorPoint(Point anchor) {
  model_.anchorPoint = Point(finiteOr(anchor.x, 0.5), finiteOr(anchor.y, 0.5));
  changed();
}

void Layer::setTransform(const AffineTransform& transform) {
  willChangeModel();
  model_.transform = transform;
  changed();
}

void Layer::setFrame(const Rect& frameIn) {
  const Rect f = finiteRect(frameIn).standardized();
  willChangeModel();
  Size size = f.size;
  if (!model_.transform.isIdentity()) {
    const auto parts = model_.transform.decompose();
    if (std::abs(parts.rotation) < 1e-9 && parts.scaleX != 0 && parts.scaleY != 0) {
      size = Size(f.width() / std::abs(parts.scaleX), f.height() / std::abs(parts.scaleY));
    } else {
      size = model_.bounds.size;
    }
  }
  model_.bounds.size = size;
  model_.position = Point(f.x() + model_.anchorPoint.x * f.width(), f.y() + model_.anchorPoint.y * f.height());
  changed();
}

// --- Appearance ---

void Layer::setOpacity(double opacity) {
  willChangeModel();
  model_.opacity = std::clamp(finiteOr(opacity, 1), 0.0, 1.0);
  changed();
}

void Layer::setHidden(bool hidden) {
  model_.hidden = hidden;
  changed();
}

void Layer::setBackgroundColor(std::optional<Color> color) {
  willChangeModel();
  model_.backgroundColor = std::move(color);
  changed();
}

void Layer::setCornerRadius(double radius) {
  model_.cornerRadius = std::max(0.0, finiteOr(radius, 0));
  changed();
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
  masksToBounds_ = masks;
  changed();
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
  if (mask) mask->removeFromSuperlayer();
  mask_ = std::move(mask);
  changed();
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

double Layer::contentsScale() const { return contentsScale_ > 0 ? contentsScale_ : Screen::main().scale(); }

void Layer::setContentsScale(double scale) {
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
  needsDisplay_ = false;
  const Rect b = model_.bounds;
  const double scale = contentsScale();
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
        painter->scale(scale, scale);
        painter->translate(-b.x(), -b.y());
      }
      return painter.get();
    });
    if (view_) {
      view_->drawRect(context, b);
    } else {
      drawInContext(context);
    }
  }
  if (painter) painter->end();
  backing_ = (painter && drawable) ? Image(pixels, scale) : Image();
  changed();
}

// --- Hierarchy ---

bool Layer::isAncestorOf(const Layer* layer) const {
  for (const Layer* l = layer; l; l = l->superlayer_) {
    if (l == this) return true;
  }
  return false;
}

void Layer::detachFromSuperlayer() {
  Layer* parent = superlayer_;
  if (!parent) return;
  auto& subs = parent->sublayers_;
  const auto it = std::find_if(subs.begin(), subs.end(), [&](const auto& l) { return l.get() == this; });
  superlayer_ = nullptr;
  if (it != subs.end()) {
    // Keep this layer alive until the erase is done.
    const std::shared_ptr<Layer> keep = *it;
    subs.erase(it);
  }
  markChanged();
}

void Layer::attachSublayer(const std::shared_ptr<Layer>& layer, size_t index) {
  if (!layer || layer.get() == this || layer->isAncestorOf(this)) return;
  const std::shared_ptr<Layer> keep = layer;
  if (layer->superlayer_ == this) {
    // Moving within the same superlayer: take it out first, then the index counts without it.
    const auto it = std::find(sublayers_.begin(), sublayers_.end(), layer);
    const size_t old = size_t(it - sublayers_.begin());
    sublayers_.erase(it);
    if (old < index) --index;
  } else {
    layer->detachFromSuperlayer();
  }
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + long(index), layer);
  layer->superlayer_ = this;
  markChanged();
}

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
    if (child->superview_) child->removeFromSuperview();
  }
  attachSublayer(layer, index());
}

size_t Layer::indexOf(const Layer* layer) const {
  const auto it = std::find_if(sublayers_.begin(), sublayers_.end(), [&](const auto& l) { return l.get() == layer; });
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
    return i == sublayers_.size() ? 0 : i;
  });
}

void Layer::insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer* sibling) {
  placeSublayer(layer, [this, sibling] {
    const size_t i = indexOf(sibling);
    return i == sublayers_.size() ? i : i + 1;
  });
}

void Layer::replaceSublayer(const Layer* old, std::shared_ptr<Layer> replacement) {
  const size_t index = indexOf(old);
  if (index == sublayers_.size() || !replacement || replacement.get() == old) return;
  const std::shared_ptr<Layer> keep = sublayers_[index];
  keep->removeFromSuperlayer();
  placeSublayer(replacement, [index] { return index; });
}

void Layer::removeFromSuperlayer() {
  if (view_ && view_->superview_) {
    view_->removeFromSuperview();
    return;
  }
  detachFromSuperlayer();
}

// --- Coordinates ---

AffineTransform Layer::transformToRoot() const {
  AffineTransform t;
  for (const Layer* l = this; l; l = l->superlayer_) t = t.concat(l->model_.toSuperlayer());
  return t;
}

Point Layer::convertPointTo(Point point, const Layer* to) const {
  const Point inRoot = transformToRoot().apply(point);
  if (!to) return inRoot;
  const auto back = to->transformToRoot().inverted();
  return back ? back->apply(inRoot) : inRoot;
}

Point Layer::convertPointFrom(Point point, const Layer* from) const {
  const Point inRoot = from ? from->transformToRoot().apply(point) : point;
  const auto back = transformToRoot().inverted();
  return back ? back->apply(inRoot) : inRoot;
}

Rect Layer::convertRectTo(const Rect& rect, const Layer* to) const {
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
  if (k.isEmpty()) k = QStringLiteral("\x01anim%1").arg(++nextAnimationKey_);
  removeAnimation(k);
  animations_.emplace_back(k, animation);
  animation->didStart(*this, RunLoop::main().now());
  changed();
}

void Layer::removeAnimation(const QString& key) {
  const auto it = std::find_if(animations_.begin(), animations_.end(), [&](const auto& a) { return a.first == key; });
  if (it == animations_.end()) return;
  const std::shared_ptr<LayerAnimation> gone = it->second;
  animations_.erase(it);
  changed();
  gone->didStop(false);
}

void Layer::removeAllAnimations() {
  auto gone = std::move(animations_);
  animations_.clear();
  if (!gone.empty()) changed();
  for (auto& [key, animation] : gone) animation->didStop(false);
}

std::shared_ptr<LayerAnimation> Layer::animationForKey(const QString& key) const {
  for (const auto& [k, a] : animations_) {
    if (k == key) return a;
  }
  return nullptr;
}

bool Layer::hasRunningAnimations(double now) const {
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
    if (it->second->isRemovedOnCompletion() && it->second->isFinished(now)) {
      finished.push_back(it->second);
      it = animations_.erase(it);
    } else {
      ++it;
    }
  }
  if (!finished.empty()) changed();
  // Copy: a finishing animation may change the tree.
  const auto subs = sublayers_;
  for (const auto& sub : subs) sub->updateAnimations(now);
  if (mask_) mask_->updateAnimations(now);
  for (const auto& a : finished) a->didStop(true);
}

LayerProperties Layer::presentationAt(double now) const {
  LayerProperties values = model_;
  for (const auto& [key, animation] : animations_) animation->apply(values, now);
  return values;
}

LayerProperties Layer::presentation() const { return presentationAt(RunLoop::main().now()); }

// --- Rendering hooks ---

void Layer::renderContent(DrawingContext& context, const LayerProperties& values) const {
  if (!contents_.isNull()) {
    context.drawImage(contents_, placeContent(contentsGravity_, contents_.size(), values.bounds));
  }
  if (!backing_.isNull()) context.drawImage(backing_, values.bounds);
  if (view_) view_->paint(context);
}

Rect Layer::contentExtent(const LayerProperties& values) const {
  Rect extent = values.bounds;
  if (!contents_.isNull()) extent = extent.united(placeContent(contentsGravity_, contents_.size(), values.bounds));
  if (view_) extent = extent.united(view_->paintExtent());
  return extent;
}

bool Layer::hasContent() const {
  return !contents_.isNull() || !backing_.isNull() || (view_ && view_->paintsContent());
}

}  // namespace kit
