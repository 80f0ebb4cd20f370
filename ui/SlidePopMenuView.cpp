/*
 * Runs a draggable fold-out control. make folds it to a 38×52 tab at the right end of its frame,
 * and gestures drive the rest. tap unfolds to the original frame or folds back through
 * transformToRect, whose completion redraws the face for isfold_ and calls the tap block.
 * handlePan drags vertically, then on release moves both resting rectangles to the new height and
 * hands a decay glide to a spring. Press events run scale animations under three keys, each of
 * which first stops the other two.
 */
#include "ui/SlidePopMenuView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Categories/UIColor_Common.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/TextMeasure.h"
#include "platform/ui/AnimatableProperty.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/DecayAnimation.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/SpringAnimation.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextLayer.h"
#include "platform/ui/TweenAnimation.h"
#include "ui/CircleImgLayer.h"

namespace {

// Glide and spring share one position key, so scaleToSmall can stop whichever is running; the fold
// tween's key is also its name, which glideApplied checks.
const QString kPosition = QStringLiteral("layerPositionAnimation");
const QString kFrameX = QStringLiteral("XAnimation");

kit::Point centerOf(const kit::Rect& r) { return kit::Point(r.x() + r.width() / 2, r.y() + r.height() / 2); }

// The view's place as its centre and size: unlike the frame, it does not change with the press
// animations' scale, which may run while the menu folds or unfolds.
void place(kit::View& view, const kit::Rect& r) {
  // Keeps the bounds origin and sets size, then centre: a 100×40 rectangle at (10, 20) gives
  // centre (60, 40).
  view.setBounds(kit::Rect(view.bounds().origin, r.size));
  view.setCenter(centerOf(r));
}

// Exposes the view's place as four values (x, y, width, height), read from centre and bounds and
// written back through place. The view is held weakly, so once it is released, reads give no value
// and writes do nothing.
kit::AnimatableProperty placeProperty(const std::shared_ptr<kit::View>& view) {
  std::weak_ptr<kit::View> weak = view;
  return kit::AnimatableProperty(
      QStringLiteral("view.frame"),
      [weak]() -> std::optional<kit::AnimatableProperty::Values> {
        auto v = weak.lock();
        if (!v) return std::nullopt;
        const kit::Size size = v->bounds().size;
        const kit::Point c = v->center();
        return kit::AnimatableProperty::values(
            kit::Rect(c.x - size.width / 2, c.y - size.height / 2, size.width, size.height));
      },
      [weak](const kit::AnimatableProperty::Values& values) {
        auto v = weak.lock();
        if (v && values.size() == 4) place(*v, kit::Rect(values[0], values[1], values[2], values[3]));
      },
      0.01);
}

const QString kScaleSmall = QStringLiteral("layerScaleSmallAnimation");
const QString kScaleSpring = QStringLiteral("layerScaleSpringAnimation");
const QString kScaleDefault = QStringLiteral("layerScaleDefaultAnimation");

// The press animations replace one another, so the last press decides the size.
void stopPressAnimations(const kit::Layer* layer) {
  for (const auto& key : {kScaleSmall, kScaleSpring, kScaleDefault})
    kit::AnimationEngine::shared().removeAnimation(layer, key);
}

}  // namespace

SlidePopMenuView::SlidePopMenuView(Key, const kit::Rect& frame) : kit::Control(frame) {}

// Removes every animation still registered for this layer, so none keeps running after the menu is
// gone.
SlidePopMenuView::~SlidePopMenuView() { kit::AnimationEngine::shared().removeAllAnimations(layer().get()); }

std::shared_ptr<SlidePopMenuView> SlidePopMenuView::make(const kit::Rect& frame) {
  auto menu = std::make_shared<SlidePopMenuView>(Key(), frame);
  // initial runs after construction because addGestue needs sharedView(), which exists only once
  // make_shared has returned.
  menu->initial();
  return menu;
}

void SlidePopMenuView::initial() {
  oriRect_ = frame();
  // The tab hugs the frame's right edge: a frame (0, 100, 375, 52) folds to (337, 100, 38, 52).
  foldRect_ = kit::Rect(oriRect_.x() + oriRect_.width() - kFoldWidth, oriRect_.y(), kFoldWidth, kFoldHeight);
  isfold_ = true;
  setFrame(foldRect_);
  setBackgroundColor(kit::Color::clearColor());
  addGestue();
  // Clips the drawn face and its sublayers to the bounds while the size animates.
  layer()->setMasksToBounds(true);
}

void SlidePopMenuView::addGestue() {
  std::weak_ptr<SlidePopMenuView> weak = std::static_pointer_cast<SlidePopMenuView>(sharedView());
  addGestureRecognizer(std::make_shared<kit::PanGestureRecognizer>([weak](kit::GestureRecognizer& recognizer) {
    if (auto self = weak.lock()) self->handlePan(recognizer);
  }));
  addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& recognizer) {
    if (auto self = weak.lock()) self->tap(recognizer);
  }));
  // Pressing, or dragging back in, shrinks the control; leaving, lifting outside or cancelling
  // grows it back. A lift inside goes to the tap recognizer, which springs the scale back.
  addTarget(kit::TouchDown | kit::TouchDragEnter, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->scaleToSmall();
  });
  addTarget(kit::TouchDragExit | kit::TouchUpOutside | kit::TouchCancel, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->scaleToDefault();
  });
}

void SlidePopMenuView::fillMenuWithImg(const kit::Image&, const QString& title) {
  img_ = kit::Image::named(QStringLiteral("unfoldcircle"));
  titleString_ = title;
  setNeedsDisplay();
}

void SlidePopMenuView::drawRect(kit::DrawingContext& context, const kit::Rect& rect) {
  // Each pass removes the sublayers the previous pass added, looping over a copy because removal
  // changes the layer's list.
  for (const auto& sublayer : std::vector<std::shared_ptr<kit::Layer>>(layer()->sublayers())) {
    sublayer->removeFromSuperlayer();
  }
  if (isfold_) {
    drawSorrow(rect);
    return;
  }
  drawBackGround(context, rect);
  drawImg(rect);
  drawString(rect);
}

// Fills a pill: a rectangle from x = h/2 to the right edge plus a full circle of radius h/2 in the
// left h×h square. For 375×52 that is x 26..375 and a circle at (26, 26); the stroke is clear, so
// only the yellow fill shows.
void SlidePopMenuView::drawBackGround(kit::DrawingContext& context, const kit::Rect& rect) {
  const double w = rect.width();
  const double h = rect.height();
  context.setLineWidth(5);
  context.setLineJoin(kit::LineJoin::Round);
  context.setLineCap(kit::LineCap::Round);
  context.beginPath();
  context.moveTo(kit::Point(w, 0));
  context.addLineTo(kit::Point(w, h));
  context.addLineTo(kit::Point(h / 2, h));
  context.addLineTo(kit::Point(h / 2, 0));
  context.addLineTo(kit::Point(w, 0));
  context.addArc(kit::Point(h / 2, h / 2), h / 2, 0, 2 * std::numbers::pi, true);
  context.closePath();
  context.setStrokeColor(kit::Color::clearColor());
  context.setFillColor(kit::Color::fromRGBA(1.0, 228 / 255.0, 0, 0.9));
  context.drawPath(kit::PathDrawingMode::FillStroke);
}

void SlidePopMenuView::drawImg(const kit::Rect& rect) {
  if (img_.isNull()) return;
  const double h = rect.height();
  // A 28-point round picture centred in the left h×h square, the area whose tap folds the menu.
  auto circle = std::make_shared<CircleImgLayer>();
  circle->setBounds(kit::Rect(0, 0, 28, 28));
  circle->setPosition(kit::Point(h / 2, h / 2));
  circle->fillWithImg(img_);
  layer()->addSublayer(circle);
}

void SlidePopMenuView::drawString(const kit::Rect& rect) {
  if (titleString_.isNull()) return;
  const double w = rect.width();
  const double h = rect.height();
  const kit::Font font = kit::Font::systemFont(14);
  auto text = std::make_shared<kit::TextLayer>();
  // The text box leaves 8 points after the left square and at the right: for 375×52 it is 307 wide
  // and starts at x 60.
  const double width = w - h - 16;
  text->setBounds(kit::Rect(0, 0, width, 40));
  text->setPosition(kit::Point(h + 8 + width / 2, h / 2));
  text->setContentsScale(kit::Screen::main().scale());
  text->setAlignmentMode(kit::TextAlignment::Justified);
  text->setTruncationMode(kit::TextLayer::Truncation::None);
  text->setWrapped(true);

  kit::TextAttributes attributes;
  attributes.foregroundColor = UIColor_Common::colorFromHexString(QStringLiteral("#252525"));
  attributes.font = font;
  attributes.backgroundColor = kit::Color::clearColor();
  const kit::AttributedString title(titleString_, attributes);
  const double measured =
      std::min(kit::text::boundingRect(title, kit::Size(width, 40), kit::UsesLineFragmentOrigin).height(), 40.0);
  const double xHeight = font.xHeight();
  // The measured height, capped at 40, is rounded to a whole number of x-heights, and the frame is
  // centred on h/2: measured 17 with x-height 7.5 gives 2, so height 15 at y 18.5.
  const double lines = xHeight > 0 ? double(std::lround(float(measured / xHeight))) : 0;
  text->setFrame(kit::Rect(h + 8, h / 2 - lines * xHeight / 2, width, lines * xHeight));
  text->setString(title);
  layer()->addSublayer(text);
}

void SlidePopMenuView::drawSorrow(const kit::Rect&) {
  // The folded face is only the arrow image; no background is drawn.
  auto arrow = std::make_shared<CircleImgLayer>();
  arrow->setFrame(kit::Rect(0, 0, kFoldWidth, kFoldHeight));
  arrow->setPosition(kit::Point(22, 26));
  arrow->fillWithImg(kit::Image::named(QStringLiteral("fold_saorrow")), false);
  layer()->addSublayer(arrow);
}

void SlidePopMenuView::tap(kit::GestureRecognizer& recognizer) {
  // Springs back from the press shrink on every tap, folded or not.
  scaleAnimation();
  // The size without the press scale.
  const double w = bounds().width();
  const double h = bounds().height();
  if (isfold_) {
    // When folded, any tap state unfolds to the original rectangle.
    isfold_ = false;
    transformToRect(oriRect_);
    return;
  }
  if (recognizer.state() != kit::GestureRecognizer::State::Ended) return;
  const kit::Point at = recognizer.locationInView(this);
  // The left h×h square folds the menu to the right end of its current width, so a 375-wide menu
  // folds to ori.x + 337.
  if (kit::Rect(0, 0, h, h).contains(at)) {
    isfold_ = true;
    transformToRect(kit::Rect(oriRect_.x() + w - kFoldWidth, oriRect_.y(), foldRect_.width(), foldRect_.height()));
  } else if (tapBlock_) {
    // A copy: the callback may set another callback while it runs.
    const auto keep = sharedView();
    const TapBlock block = tapBlock_;
    block(1, isfold_);
  }
}

void SlidePopMenuView::handlePan(kit::GestureRecognizer& recognizer) {
  auto& pan = static_cast<kit::PanGestureRecognizer&>(recognizer);
  const auto* parent = superviewPointer();
  switch (pan.state()) {
    case kit::GestureRecognizer::State::Changed: {
      const kit::Point moved = pan.translationInView(parent);
      // Only vertical movement applies; resetting the translation makes each change add just the
      // new delta.
      setCenter(kit::Point(center().x, center().y + moved.y));
      pan.setTranslation(kit::Point(), parent);
      break;
    }
    case kit::GestureRecognizer::State::Ended: {
      // The top is clamped between 0 and the screen height less 20 and the unfolded height: 595
      // for a 667-point screen and a 52-point menu. A negative limit becomes 0, and both
      // rectangles take this top.
      const double lowest = kit::Screen::main().size().height - 20 - oriRect_.height();
      const double y = std::clamp(center().y - foldRect_.height() / 2, 0.0, std::max(0.0, lowest));
      foldRect_.origin.y = y;
      oriRect_.origin.y = y;
      auto glide = kit::DecayAnimation::make(kit::AnimatableProperty::layerPosition(layer()));
      glide->setVelocity(pan.velocityInView(parent));
      std::weak_ptr<SlidePopMenuView> weak = std::static_pointer_cast<SlidePopMenuView>(sharedView());
      glide->setDidApply([weak](kit::DynamicAnimation& animation) {
        if (auto self = weak.lock()) self->glideApplied(animation);
      });
      kit::AnimationEngine::shared().addAnimation(layer(), kPosition, glide);
      break;
    }
    default: break;
  }
}

void SlidePopMenuView::glideApplied(kit::DynamicAnimation& animation) {
  if (animation.name() == kFrameX) return;
  // Fold and unfold tweens are ignored. The spring carries the decay's current velocity, with y
  // negated, towards the centre of the rectangle for the current state.
  const auto& velocity = animation.currentVelocity();
  auto spring = kit::SpringAnimation::make(kit::AnimatableProperty::layerPosition(layer()));
  if (velocity.size() >= 2) spring->setVelocity(kit::Point(velocity[0], -velocity[1]));
  spring->setMass(1);
  spring->setToValue(centerOf(isfold_ ? foldRect_ : oriRect_));
  kit::AnimationEngine::shared().addAnimation(layer(), kPosition, spring);
}

void SlidePopMenuView::transformToRect(const kit::Rect& rect) {
  // Animating centre and size keeps a running press scale from skewing the 0.4 s move.
  auto move = kit::TweenAnimation::make(placeProperty(sharedView()));
  move->setName(kFrameX);
  move->setDuration(double(0.4f));
  move->setToValue(rect);
  std::weak_ptr<SlidePopMenuView> weak = std::static_pointer_cast<SlidePopMenuView>(sharedView());
  move->setCompletion([weak, rect](kit::DynamicAnimation&, bool) {
    auto self = weak.lock();
    if (!self) return;
    // The face slides in by its own width and comes to rest on the rectangle: from (x - w) to the
    // rectangle. (A settle towards (x - w), then a jump back to the rectangle, would end every fold
    // and unfold with a visible jump.)
    auto settle = kit::TweenAnimation::make(placeProperty(self->sharedView()));
    settle->setName(QStringLiteral("frameAnimation"));
    settle->setDuration(double(0.2f));
    settle->setFromValue(
        kit::AnimatableProperty::values(kit::Rect(rect.x() - rect.width(), rect.y(), rect.width(), rect.height())));
    settle->setToValue(rect);
    kit::AnimationEngine::shared().addAnimation(self->layer(), QStringLiteral("frameAnimation"), settle);
    // Taking the final place at once makes the redraw build the face for the new isfold_ at the
    // new size.
    place(*self, rect);
    self->setNeedsDisplay();
    const TapBlock block = self->tapBlock_;  // the callback may set another
    // Kind 0 reports a finished fold or unfold, along with the state now shown.
    if (block) block(0, self->isfold_);
  });
  kit::AnimationEngine::shared().addAnimation(layer(), kFrameX, move);
}

void SlidePopMenuView::scaleToSmall() {
  // A press also stops any glide or spring, so the menu halts under the finger.
  kit::AnimationEngine::shared().removeAnimation(layer().get(), kPosition);
  stopPressAnimations(layer().get());
  auto shrink = kit::TweenAnimation::make(kit::AnimatableProperty::layerScaleXY(layer()));
  shrink->setToValue(kit::Size(double(0.95f), double(0.95f)));
  kit::AnimationEngine::shared().addAnimation(layer(), kScaleSmall, shrink);
}

void SlidePopMenuView::scaleAnimation() {
  stopPressAnimations(layer().get());
  auto spring = kit::SpringAnimation::make(kit::AnimatableProperty::layerScaleXY(layer()));
  // A spring to full size with an initial push of 2.2 and bounciness 14 gives the release a
  // bounce.
  spring->setVelocity(kit::AnimatableProperty::values(kit::Size(double(2.2f), double(2.2f))));
  spring->setSpringBounciness(14);
  spring->setToValue(kit::Size(1, 1));
  kit::AnimationEngine::shared().addAnimation(layer(), kScaleSpring, spring);
}

void SlidePopMenuView::scaleToDefault() {
  stopPressAnimations(layer().get());
  auto grow = kit::TweenAnimation::make(kit::AnimatableProperty::layerScaleXY(layer()));
  // A plain tween back to full size, without a bounce.
  grow->setToValue(kit::Size(1, 1));
  kit::AnimationEngine::shared().addAnimation(layer(), kScaleDefault, grow);
}
