#pragma once

#include <memory>

#include "platform/graphics/AffineTransform.h"
#include "platform/ui/AnimatedTransitioning.h"
#include "platform/ui/GestureRecognizerDelegate.h"
#include "platform/ui/InteractiveTransitioning.h"
#include "platform/ui/TransitioningDelegate.h"
#include "ui/Transform3D.h"

namespace kit {
class GestureRecognizer;
class PanGestureRecognizer;
class TransitionContext;
class ViewController;
}  // namespace kit

// A modal presentation in which the new screen rises from the bottom while the screen behind
// shrinks, dims and (in the default style) tilts back, with an optional drag down to dismiss.
// It is the presented screen's transitioning delegate, its animator and its interactive
// dismissal at once. Main thread.
class LHCustomModalTransition : public kit::TransitioningDelegate,
                                public kit::AnimatedTransitioning,
                                public kit::InteractiveTransitioning,
                                public kit::GestureRecognizerDelegate,
                                public std::enable_shared_from_this<LHCustomModalTransition> {
  struct Key {
    explicit Key() = default;
  };

public:
  enum Style : unsigned { Scale = 0, ScaleAndRotate = 1 };

  explicit LHCustomModalTransition(Key);
  [[nodiscard]] static std::shared_ptr<LHCustomModalTransition> initWithModalViewController(
      const std::shared_ptr<kit::ViewController>& controller);

  // --- Transitioning delegate ---
  std::shared_ptr<kit::AnimatedTransitioning> animationControllerForPresented(
      const std::shared_ptr<kit::ViewController>& presented, const std::shared_ptr<kit::ViewController>& presenting,
      const std::shared_ptr<kit::ViewController>& source) override;
  std::shared_ptr<kit::AnimatedTransitioning> animationControllerForDismissed(
      const std::shared_ptr<kit::ViewController>& dismissed) override;
  std::shared_ptr<kit::InteractiveTransitioning> interactionControllerForPresentation(
      const std::shared_ptr<kit::AnimatedTransitioning>& animator) override {
    return nullptr;
  }
  std::shared_ptr<kit::InteractiveTransitioning> interactionControllerForDismissal(
      const std::shared_ptr<kit::AnimatedTransitioning>& animator) override;

  // --- Animator ---
  [[nodiscard]] double transitionDuration(const std::shared_ptr<kit::TransitionContext>&) const override {
    return duration_;
  }
  void animateTransition(const std::shared_ptr<kit::TransitionContext>& context) override;
  void animateLHCustomScaleTransitionStyleTransition(const std::shared_ptr<kit::TransitionContext>& context);
  void animateLHCustomScaleAndRotateTransitionStyleTransition(const std::shared_ptr<kit::TransitionContext>& context);

  // --- Interactive dismissal ---
  void handlePanGesture(kit::GestureRecognizer& recognizer);
  void startInteractiveTransition(const std::shared_ptr<kit::TransitionContext>& context) override;
  void updateInteractiveTransition(double progress);
  void finishInteractiveTransition();
  void cancelInteractiveTransition();

  // The behind screen's transforms: tilted back and a little smaller, then settled smaller and
  // raised. A scale that would pass 1 with its 0.1 is set to 1 first (and kept).
  [[nodiscard]] Transform3D firstTransform();
  [[nodiscard]] Transform3D secondTransform();

  [[nodiscard]] std::shared_ptr<kit::ViewController> modalVC() const { return modalVC_; }
  [[nodiscard]] unsigned transitionStyle() const { return transitionStyle_; }
  void setTransitionStyle(unsigned style) { transitionStyle_ = style; }
  [[nodiscard]] bool isDragable() const { return dragable_; }
  // On: a pan on the modal screen's view drags it down (turning it off keeps the recogniser).
  void setDragable(bool dragable);
  [[nodiscard]] double duration() const { return duration_; }
  void setDuration(double duration) { duration_ = duration; }
  [[nodiscard]] double behindViewScale() const { return behindViewScale_; }
  void setBehindViewScale(double scale) { behindViewScale_ = scale; }
  void setReduceScale(double scale) { behindViewScale_ = scale; }
  [[nodiscard]] double behindViewAlpha() const { return behindViewAlpha_; }
  void setBehindViewAlpha(double alpha) { behindViewAlpha_ = alpha; }
  [[nodiscard]] bool isDismiss() const { return isDismiss_; }
  [[nodiscard]] bool isInteractive() const { return isInteractive_; }
  [[nodiscard]] bool isDragEnough() const { return isDragEnough_; }
  [[nodiscard]] const std::shared_ptr<kit::PanGestureRecognizer>& dragGesture() const { return dragGesture_; }
  [[nodiscard]] const kit::AffineTransform& tempTransform() const { return tempTransform_; }

private:
  std::shared_ptr<kit::ViewController> modalVC_;
  unsigned transitionStyle_ = ScaleAndRotate;
  bool dragable_ = false;
  double duration_ = double(0.6f);
  double behindViewScale_ = double(0.85f);
  double behindViewAlpha_ = double(0.8f);
  bool isDismiss_ = false;
  std::shared_ptr<kit::PanGestureRecognizer> dragGesture_;
  std::shared_ptr<kit::TransitionContext> transitionContext_;
  bool isInteractive_ = false;
  bool isDragEnough_ = false;
  kit::AffineTransform tempTransform_;
};
