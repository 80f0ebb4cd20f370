#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/AffineTransform.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/ContentMode.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Responder.h"

namespace kit {

class DrawingContext;
struct DialogKeys;
class GestureRecognizer;
class LayoutEngine;
struct ViewConstraintState;
struct WheelEvent;

// Which margins and measures of a view follow its superview's size (the platform's bits).
enum AutoresizingMask : unsigned {
  AutoresizingNone = 0,
  FlexibleLeftMargin = 1,
  FlexibleWidth = 2,
  FlexibleRightMargin = 4,
  FlexibleTopMargin = 8,
  FlexibleHeight = 16,
  FlexibleBottomMargin = 32,
};

// A rectangle on screen that draws, lays out its subviews and takes touches. Its geometry and
// look live in its layer; a view holds its subviews, and the superview pointer is a back-pointer
// the superview clears when it lets go. Views are made with std::make_shared.
class View : public Responder {
public:
  explicit View(const Rect& frame = Rect());
  ~View() override;

  // This view as a shared pointer (null while it is not held by one).
  [[nodiscard]] std::shared_ptr<View> sharedView();
  [[nodiscard]] std::shared_ptr<const View> sharedView() const;

  // --- Geometry ---
  [[nodiscard]] Rect frame() const { return layer_->frame(); }
  void setFrame(const Rect& frame);
  [[nodiscard]] Rect bounds() const { return layer_->bounds(); }
  void setBounds(const Rect& bounds);
  [[nodiscard]] Point center() const { return layer_->position(); }
  void setCenter(Point center);
  [[nodiscard]] const AffineTransform& transform() const { return layer_->transform(); }
  void setTransform(const AffineTransform& transform);

  // --- Look ---
  [[nodiscard]] double alpha() const { return layer_->opacity(); }
  void setAlpha(double alpha);
  [[nodiscard]] bool isHidden() const { return layer_->isHidden(); }
  void setHidden(bool hidden);
  [[nodiscard]] const std::optional<Color>& backgroundColor() const { return layer_->backgroundColor(); }
  // Virtual: a view whose look takes the colour elsewhere (a line drawn as a border) gets it
  // however it is called.
  virtual void setBackgroundColor(std::optional<Color> color);
  [[nodiscard]] bool clipsToBounds() const { return layer_->masksToBounds(); }
  void setClipsToBounds(bool clips);
  // Controls draw in the tint; unset, it comes from the superview (system blue at the root).
  [[nodiscard]] Color tintColor() const;
  void setTintColor(std::optional<Color> color);
  [[nodiscard]] ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode);
  [[nodiscard]] const std::shared_ptr<Layer>& layer() const { return layer_; }

  // --- Identity ---
  [[nodiscard]] long tag() const { return tag_; }
  void setTag(long tag) { tag_ = tag; }
  // This view or the first descendant (depth first, back to front) with the tag.
  [[nodiscard]] std::shared_ptr<View> viewWithTag(long tag);

  // --- Hierarchy ---
  [[nodiscard]] std::shared_ptr<View> superview() const;
  [[nodiscard]] View* superviewPointer() const { return superview_; }
  // Back to front.
  [[nodiscard]] const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // Adding a view takes it from its old superview; adding a view that is already a subview
  // brings it to the front. Adding the view itself or an ancestor of it is refused (logged).
  void addSubview(std::shared_ptr<View> view);
  void insertSubview(std::shared_ptr<View> view, size_t index);
  void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
  void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  void removeFromSuperview();
  [[nodiscard]] bool isDescendantOf(const View* view) const;
  // The window this view is in: the root of its tree when that root is a window.
  [[nodiscard]] std::shared_ptr<View> window() const;
  [[nodiscard]] bool isWindow() const { return isWindow_; }

  // --- Hooks around moves in the tree ---
  virtual void willMoveToSuperview(View* newSuperview) {}
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(View* newWindow) {}
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View* subview) {}
  virtual void willRemoveSubview(View* subview) {}
  // After the order of the subviews changed (a subview added, brought to the front or sent back).
  virtual void didReorderSubviews() {}

  // --- Layout ---
  void setNeedsLayout();
  [[nodiscard]] bool needsLayout() const { return needsLayout_; }
  // Lays out this view and its subtree where a layout was asked for.
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  // The size that suits the view within the given size; by default its current size.
  [[nodiscard]] virtual Size sizeThatFits(Size size) const;
  // Resizes to sizeThatFits(current size), keeping the frame's origin.
  void sizeToFit();
  [[nodiscard]] unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  [[nodiscard]] bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool on) { autoresizesSubviews_ = on; }

  // --- Constraints ---
  // Whether the frame becomes constraints (the default); switched off, the constraints that name
  // the view place it, during its superview's layout.
  [[nodiscard]] bool translatesAutoresizingMaskIntoConstraints() const;
  void setTranslatesAutoresizingMaskIntoConstraints(bool on);
  // The constraints this view holds, in the order added. A view holds constraints between
  // itself and its descendants, or among its descendants; holding one that another view holds
  // takes it from that view.
  [[nodiscard]] std::vector<std::shared_ptr<LayoutConstraint>> constraints() const;
  void addConstraint(std::shared_ptr<LayoutConstraint> constraint);
  void addConstraints(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
  void removeConstraint(const LayoutConstraint* constraint);
  // The size the content needs by itself, NoIntrinsicMetric where it has no preference; views
  // placed by constraints keep to it by their hugging and compression priorities.
  static constexpr double NoIntrinsicMetric = -1;
  [[nodiscard]] virtual Size intrinsicContentSize() const;
  void invalidateIntrinsicContentSize();
  [[nodiscard]] double contentHuggingPriority(LayoutAxis axis) const;
  void setContentHuggingPriority(double priority, LayoutAxis axis);
  [[nodiscard]] double contentCompressionResistancePriority(LayoutAxis axis) const;
  void setContentCompressionResistancePriority(double priority, LayoutAxis axis);
  // The size the constraints held in this view's tree allow nearest the target, this view's own
  // size being free (Size() gives the smallest, as the platform's compressed fitting size).
  [[nodiscard]] Size systemLayoutSizeFittingSize(Size target) const;

  // --- Drawing ---
  // Asks for drawRect before the next frame (the drawing is kept until asked again).
  void setNeedsDisplay();
  // Custom drawing in the view's own space; the default draws nothing.
  virtual void drawRect(DrawingContext& context, const Rect& rect) {}

  // --- Coordinates ---
  // Between this view's space and another view's; none means the window's space.
  [[nodiscard]] Point convertPoint(Point point, const View* to) const;
  [[nodiscard]] Point convertPointFrom(Point point, const View* from) const;
  [[nodiscard]] Rect convertRect(const Rect& rect, const View* to) const;
  [[nodiscard]] Rect convertRectFrom(const Rect& rect, const View* from) const;

  // --- Touches ---
  [[nodiscard]] bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool on) { userInteractionEnabled_ = on; }
  // The deepest view that takes a touch at the point (in this view's space): hidden views,
  // views that take no touches, nearly transparent views (alpha below 0.01) and views under a
  // view animation that does not allow user interaction are skipped with their subtrees;
  // subviews are asked front to back; a point outside this view finds nothing.
  [[nodiscard]] virtual std::shared_ptr<View> hitTest(Point point, const Event* event = nullptr);
  [[nodiscard]] virtual bool pointInside(Point point, const Event* event = nullptr) const;
  // The controller that owns this view as its root view becomes its next responder.
  void setOwningController(std::weak_ptr<Responder> controller) { owningController_ = std::move(controller); }
  [[nodiscard]] std::shared_ptr<Responder> owningController() const { return owningController_.lock(); }
  [[nodiscard]] std::shared_ptr<Responder> nextResponder() const override;
  // Recognisers that watch the touches of this view and its subviews. The view holds them; a
  // recogniser added to another view leaves this one.
  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  [[nodiscard]] const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
    return gestureRecognizers_;
  }

  // --- Keys ---
  // What Return and Escape do while this view is a modal overlay or sheet shown in front: its
  // cancel and confirming parts, by the one rule of DialogKeys. Other views have none.
  void setDialogKeys(DialogKeys keys);
  [[nodiscard]] const DialogKeys* dialogKeys() const { return dialogKeys_.get(); }

  // --- Wheel ---
  // The mouse wheel or the touchpad scrolls over this view (or over a subview that left some of
  // it): the view moves what it can and returns the part of the delta it did not use, which goes
  // on to its superview. By default it uses none.
  [[nodiscard]] virtual Point scrollWheel(const WheelEvent& event);

  // --- Platform drawing (controls) ---
  // Draws content every frame, above the background and the cached drawRect drawing and below
  // the subviews. Platform controls use it for text and images they keep laid out.
  virtual void paint(DrawingContext& context) const {}
  // Whether paint() draws anything.
  [[nodiscard]] virtual bool paintsContent() const { return false; }
  // The part of the view's space paint() may cover.
  [[nodiscard]] virtual Rect paintExtent() const { return bounds(); }

protected:
  // For views with a layer of their own kind (a shape, gradient or text layer).
  View(const Rect& frame, std::shared_ptr<Layer> layer);
  // Made by the window class: the root of a window's tree.
  void setIsWindow(bool isWindow) { isWindow_ = isWindow; }
  virtual void tintColorDidChange() {}

private:
  friend class Layer;
  friend class LayoutEngine;
  void layoutPass(LayoutEngine* engine);
  ViewConstraintState& constraintState();
  void attach(std::shared_ptr<View> view, const std::function<void()>& placeLayer);
  void detachSubview(View* view);
  void syncSubviewOrder();
  void sizeChanged(Size oldSize);
  void resizeWithOldSuperviewSize(Size oldSize);
  void notifyWindowChange(View* oldWindow, View* newWindow, bool did);
  void notifyTintChange();
  [[nodiscard]] View* windowPointer() const;

  std::shared_ptr<Layer> layer_;
  std::unique_ptr<ViewConstraintState> constraintState_;
  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  std::weak_ptr<Responder> owningController_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
  std::unique_ptr<DialogKeys> dialogKeys_;
  std::optional<Color> tintColor_;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  long tag_ = 0;
  unsigned autoresizingMask_ = AutoresizingNone;
  bool autoresizesSubviews_ = true;
  bool userInteractionEnabled_ = true;
  bool needsLayout_ = true;
  bool isWindow_ = false;
};

}  // namespace kit
