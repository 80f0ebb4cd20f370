#pragma once

#include <QRectF>
#include <QString>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/ContentMode.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/LayerProperties.h"

namespace kit {

class DrawingContext;
class View;

// A rectangle of content in a tree of layers: geometry (bounds, position, anchor point,
// transform), appearance (background, corner radius, border, shadow, opacity, clipping, a mask)
// and drawn content, cached until setNeedsDisplay(). Every view has one; layers can also be
// added on their own. A layer holds its sublayers; the superlayer pointer is a back-pointer
// that the superlayer clears when it lets go.
class Layer : public std::enable_shared_from_this<Layer> {
public:
  Layer();
  virtual ~Layer();
  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  // --- Geometry (model values) ---
  [[nodiscard]] Rect bounds() const { return model_.bounds; }
  void setBounds(const Rect& bounds);
  [[nodiscard]] Point position() const { return model_.position; }
  void setPosition(Point position);
  [[nodiscard]] Point anchorPoint() const { return model_.anchorPoint; }
  void setAnchorPoint(Point anchor);
  [[nodiscard]] const AffineTransform& transform() const { return model_.transform; }
  void setTransform(const AffineTransform& transform);
  // The transformed bounds in the superlayer. Setting it with a rotating transform only moves
  // the layer (the platform leaves that case undefined).
  [[nodiscard]] Rect frame() const { return model_.frame(); }
  void setFrame(const Rect& frame);

  // --- Appearance ---
  [[nodiscard]] double opacity() const { return model_.opacity; }
  void setOpacity(double opacity);
  [[nodiscard]] bool isHidden() const { return model_.hidden; }
  void setHidden(bool hidden);
  [[nodiscard]] const std::optional<Color>& backgroundColor() const { return model_.backgroundColor; }
  void setBackgroundColor(std::optional<Color> color);
  [[nodiscard]] double cornerRadius() const { return model_.cornerRadius; }
  void setCornerRadius(double radius);
  [[nodiscard]] double borderWidth() const { return model_.borderWidth; }
  void setBorderWidth(double width);
  [[nodiscard]] const Color& borderColor() const { return model_.borderColor; }
  void setBorderColor(const Color& color);
  [[nodiscard]] bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool masks);
  [[nodiscard]] const std::optional<Color>& shadowColor() const { return model_.shadowColor; }
  void setShadowColor(std::optional<Color> color);
  [[nodiscard]] double shadowOpacity() const { return model_.shadowOpacity; }
  void setShadowOpacity(double opacity);
  [[nodiscard]] Size shadowOffset() const { return model_.shadowOffset; }
  void setShadowOffset(Size offset);
  [[nodiscard]] double shadowRadius() const { return model_.shadowRadius; }
  void setShadowRadius(double radius);
  // The shape that casts the shadow; none: the layer's own drawn shape.
  [[nodiscard]] const std::optional<Path>& shadowPath() const { return shadowPath_; }
  void setShadowPath(std::optional<Path> path);
  // A layer whose alpha cuts this layer and its sublayers (its geometry is in this layer's space).
  [[nodiscard]] const std::shared_ptr<Layer>& mask() const { return mask_; }
  void setMask(std::shared_ptr<Layer> mask);
  [[nodiscard]] const QString& name() const { return name_; }
  void setName(const QString& name) { name_ = name; }

  // --- Content ---
  // An image shown in the bounds by the gravity.
  [[nodiscard]] const Image& contents() const { return contents_; }
  void setContents(const Image& image);
  [[nodiscard]] ContentMode contentsGravity() const { return contentsGravity_; }
  void setContentsGravity(ContentMode gravity);
  // Pixels per point of the cached drawing; 0 (the default) means the device scale.
  [[nodiscard]] double contentsScale() const;
  void setContentsScale(double scale);
  // Asks for drawInContext (or the view's drawRect) before the next frame.
  void setNeedsDisplay();
  [[nodiscard]] bool needsDisplay() const { return needsDisplay_; }
  // Draws the cached content now when it was asked for.
  void displayIfNeeded();
  // Drawing of layer subclasses; kept until the next setNeedsDisplay(). Draws nothing by default.
  virtual void drawInContext(DrawingContext& context);
  // The cached drawing (null when nothing was drawn).
  [[nodiscard]] const Image& backingImage() const { return backing_; }
  // What the layer shows changed without a change of its values or its cached drawing (a view's
  // paint() draws something else now): a window draws its area again on its next frame.
  void setNeedsRedraw();
  // As setNeedsRedraw, once the run loop's clock reaches the time (the next step of a motion
  // drawn in steps); a window waiting for nothing else sleeps until then.
  void setNeedsRedrawAt(double time);

  // --- Hierarchy ---
  [[nodiscard]] Layer* superlayer() const { return superlayer_; }
  [[nodiscard]] const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  // Adding a layer that is already a sublayer moves it to the top.
  void addSublayer(std::shared_ptr<Layer> layer);
  void insertSublayer(std::shared_ptr<Layer> layer, size_t index);
  void insertSublayerBelow(std::shared_ptr<Layer> layer, const Layer* sibling);
  void insertSublayerAbove(std::shared_ptr<Layer> layer, const Layer* sibling);
  void replaceSublayer(const Layer* old, std::shared_ptr<Layer> replacement);
  // For a view's layer this removes the view from its superview.
  void removeFromSuperlayer();
  [[nodiscard]] bool isAncestorOf(const Layer* layer) const;
  // The view this layer belongs to, if any.
  [[nodiscard]] View* view() const { return view_; }

  // --- Coordinates (model values) ---
  // Between this layer's space and another's; none means the root of this tree's superlayer
  // space (the window's space for a view in a window).
  [[nodiscard]] Point convertPointTo(Point point, const Layer* to) const;
  [[nodiscard]] Point convertPointFrom(Point point, const Layer* from) const;
  [[nodiscard]] Rect convertRectTo(const Rect& rect, const Layer* to) const;
  [[nodiscard]] Rect convertRectFrom(const Rect& rect, const Layer* from) const;
  // From this layer's space to the root's superlayer space.
  [[nodiscard]] AffineTransform transformToRoot() const;

  // --- Animations ---
  // Adds under the key, replacing (and stopping) one already there; an empty key makes a new one.
  void addAnimation(const QString& key, std::shared_ptr<LayerAnimation> animation);
  void removeAnimation(const QString& key);
  void removeAllAnimations();
  [[nodiscard]] std::shared_ptr<LayerAnimation> animationForKey(const QString& key) const;
  [[nodiscard]] QStringList animationKeys() const;
  [[nodiscard]] bool hasAnimations() const { return !animations_.empty(); }
  // Whether any animation is still moving at `now` (one that finished and stays does not count).
  [[nodiscard]] bool hasRunningAnimations(double now) const;
  // Whether an animation that blocks touches is still running at `now`.
  [[nodiscard]] bool hasTouchBlockingAnimations(double now) const;
  // Drops the finished animations of this layer and its sublayers (telling each it finished).
  void updateAnimations(double now);

  // --- Values ---
  [[nodiscard]] const LayerProperties& model() const { return model_; }
  // The model with the running animations applied at `now` (the run loop's clock).
  [[nodiscard]] LayerProperties presentationAt(double now) const;
  [[nodiscard]] LayerProperties presentation() const;

  // --- Rendering hooks (platform) ---
  // Draws the layer's content in its own space, above the background and below the sublayers.
  virtual void renderContent(DrawingContext& context, const LayerProperties& values) const;
  // The part of the layer's space its content may cover (content may reach past the bounds).
  [[nodiscard]] virtual Rect contentExtent(const LayerProperties& values) const;
  // Whether there is content to draw besides background, border and sublayers.
  [[nodiscard]] virtual bool hasContent() const;

  // Told just before the geometry, opacity or background colour of any layer changes (main
  // thread), while the old model values can still be read; view animation blocks use it to
  // learn what they changed. One observer at a time; none by default.
  using ModelObserver = void (*)(Layer& layer);
  static void setModelObserver(ModelObserver observer);

  // Counts every change that may need a frame (a visible change of any layer, a layout asked
  // for), so a window knows when to bring its tree up to date; what it draws again is what the
  // layers say changed (LayerDamage).
  static unsigned long long changeCount();
  static void markChanged();

protected:
  LayerProperties& mutableModel() { return model_; }
  // Called after a value of what the layer draws changes (its colours, path, text ...): its area
  // is drawn again.
  void changed() { invalidate(kDrawingChanged); }
  void willChangeModel();

private:
  friend class View;
  friend class LayerDamage;
  friend class LayerDamageWalk;
  // What changed since a window's last frame, kept on the layer for LayerDamage.
  enum DamageFlags : unsigned char {
    kDrawingChanged = 1,   // what the layer itself draws (its place in the window is the same)
    kPlaceChanged = 2,     // where it and its sublayers show, or how (geometry, opacity, order)
    kSublayerChanged = 4,  // some layer below has a change, or a motion, for the next frame
    kWasMoving = 8,        // an animation ran at the last frame: one more frame shows its end
  };
  struct Drawn {
    // Where the layer's own drawing and its whole tree showed at the last frame, in the
    // window's space; empty where nothing showed.
    QRectF own;
    QRectF tree;
    double redrawAt = std::numeric_limits<double>::infinity();  // setNeedsRedrawAt
    unsigned char flags = kPlaceChanged;
  };
  // What only the root of a tree keeps: the places of layers that left it since the last frame
  // and the earliest redraw asked for.
  struct RootDamage {
    std::vector<QRectF> removed;
    double wake = std::numeric_limits<double>::infinity();
  };
  void invalidate(unsigned char flags);
  // The layer whose tree this one's change shows in: its superlayer, or the layer it masks.
  [[nodiscard]] Layer* damageParent() const { return superlayer_ ? superlayer_ : maskOwner_; }
  [[nodiscard]] Layer* damageRoot();
  RootDamage& rootDamage();

  // Puts the layer at the index the function gives (asked once the layer has left its old
  // place); a view's layer brings its view along.
  void placeSublayer(const std::shared_ptr<Layer>& layer, const std::function<size_t()>& index);
  void attachSublayer(const std::shared_ptr<Layer>& layer, size_t index);
  [[nodiscard]] size_t indexOf(const Layer* layer) const;
  void detachFromSuperlayer();

  LayerProperties model_;
  bool masksToBounds_ = false;
  std::optional<Path> shadowPath_;
  std::shared_ptr<Layer> mask_;
  QString name_;
  Image contents_;
  ContentMode contentsGravity_ = ContentMode::ScaleToFill;
  double contentsScale_ = 0;
  bool needsDisplay_ = true;
  Image backing_;
  Layer* superlayer_ = nullptr;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  View* view_ = nullptr;
  std::vector<std::pair<QString, std::shared_ptr<LayerAnimation>>> animations_;
  unsigned long long nextAnimationKey_ = 0;
  Layer* maskOwner_ = nullptr;
  Drawn drawn_;
  std::unique_ptr<RootDamage> rootDamage_;
};

}  // namespace kit
