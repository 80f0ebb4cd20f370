/*
 * Holds the shared show and leave logic for full-screen pop-ups. show hides any other pop-up found
 * on the window by tag, counts the showing, puts the card back at its resting frame, adds the view
 * and runs the transition in. leave runs the transition out, then a fade and the removal, and
 * compares showCount_ with the value it captured to tell whether a new show came in meanwhile.
 * Every transition acts on backView_, picked by style_. hide is left to subclasses, and leave is
 * the sequence they have for it.
 */
#include "ui/PopupCardView.h"

#include <QRandomGenerator>

#include "core/util/CommonUtil.h"
#include "platform/foundation/Dispatch.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/AnimationCurve.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

PopupCardView::PopupCardView(const kit::Rect& frame) : kit::View(frame) {
  // show relies on this shared tag to find whichever pop-up is currently on the window.
  setTag(kTag);
  setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
}

std::shared_ptr<kit::Window> PopupCardView::getMainWindow() {
  if (auto key = kit::Window::keyWindow()) return key;
  return CommonUtil::getAppWindow();
}

void PopupCardView::reset() {
  // The loop runs over a copy because each removal changes the live subview list.
  for (const auto& subview : std::vector<std::shared_ptr<kit::View>>(subviews())) subview->removeFromSuperview();
  btnTitiles_.clear();
}

QString PopupCardView::buttonTitleAtIndex(long index) const {
  // A negative or out-of-range index gives an empty string.
  return index >= 0 && index < btnTitiles_.size() ? btnTitiles_[index] : QString();
}

void PopupCardView::show() {
  auto window = getMainWindow();
  if (!window) return;
  // A view with the tag that is not a PopupCardView comes out null and is left alone.
  auto shown = std::dynamic_pointer_cast<PopupCardView>(window->viewWithTag(kTag));
  // The other pop-up is hidden; this one, shown again, simply comes in again (hiding itself
  // here would leave it shrunk or off the window).
  if (shown && shown.get() != this) shown->hide();
  // The count goes up before anything else, so a leave still in flight sees that a newer show has
  // begun.
  ++showCount_;
  if (backView_) {
    // The first show of a card, or of a replacement card, records its frame as the resting place.
    // Later shows restore that frame, clear the transform, remove any animations and set alpha
    // back to 1.
    if (restingCard_.lock() != backView_) {
      restingCard_ = backView_;
      restingFrame_ = backView_->frame();
    } else {
      // A card shown before starts from where it rests, whatever its last transition out left.
      backView_->layer()->removeAllAnimations();
      backView_->setTransform(kit::AffineTransform::identity());
      backView_->setFrame(restingFrame_);
      backView_->setAlpha(1);
    }
  }
  // Needed because an earlier leave may have faded the whole view to 0.
  setAlpha(1);
  window->addSubview(sharedView());
  transitionInCompletion([] {});
}

void PopupCardView::dismissAnimated(bool animated) {
  if (animated) {
    hide();
    return;
  }
  // The immediate path runs no transition and no callback; it only makes the main window key and
  // removes the view.
  if (auto window = getMainWindow()) window->makeKeyAndVisible();
  removeFromSuperview();
}

void PopupCardView::leave(Completion after) {
  std::weak_ptr<PopupCardView> weak = std::static_pointer_cast<PopupCardView>(sharedView());
  // Records which showing this leave belongs to. For example: show, count 1; leave captures 1;
  // show again, count 2; the transition-out completion then sees 2 and stops.
  const auto shownAt = showCount_;
  transitionOutCompletion([weak, shownAt, after] {
    auto self = weak.lock();
    if (!self) return;
    if (self->showCount_ != shownAt) {
      // Shown again meanwhile: the fade and the removal belong to the showing that ended, and
      // would leave the new one transparent. Only what follows the leaving is still told, on a
      // turn of its own (this may run inside the new show).
      if (after) kit::mainQueue().async(after);
      return;
    }
    kit::ViewAnimation::animate(
        0.2,
        [weak] {
          if (auto view = weak.lock()) view->setAlpha(0);
        },
        [weak, shownAt, after](bool) {
          auto view = weak.lock();
          if (!view) return;
          if (auto window = getMainWindow()) window->makeKeyAndVisible();
          // Checked again because a show may come during the 0.2 second fade. In that case the
          // view stays, but the window is still made key and `after` still runs.
          if (view->showCount_ == shownAt) view->removeFromSuperview();
          if (after) after();
        });
  });
}

namespace {

// Builds a keyframe animation from values, key times given as fractions of the duration, and one
// curve per segment, so there is one curve fewer than values.
std::shared_ptr<kit::KeyframeAnimation> keyframes(const QString& keyPath, std::vector<kit::AnimatableValue> values,
                                                  std::vector<double> times, std::vector<kit::AnimationCurve> curves,
                                                  double duration, PopupCardView::Completion completion) {
  auto animation = kit::KeyframeAnimation::make(keyPath);
  animation->setValues(std::move(values));
  animation->setKeyTimes(std::move(times));
  animation->setSegmentCurves(std::move(curves));
  animation->setDuration(duration);
  // The completion rides on the animation ("handler") and runs whether or not it finished.
  animation->setCompletion([completion](bool) {
    if (completion) completion();
  });
  return animation;
}

}  // namespace

void PopupCardView::transitionInCompletion(Completion completion) {
  auto card = backView_;
  // Without a card the completion never runs.
  if (!card) return;
  const double height = bounds().height();
  const kit::Rect target = card->frame();
  auto done = [completion](bool) {
    if (completion) completion();
  };
  switch (style_) {
    case SlideFromBottom:
    case SlideFromTop: {
      kit::Rect start = target;
      // The card starts just past an edge: at y = height for bottom, or at minus its own height
      // for top. On a 667 tall view with a 300 tall card, that is 667 or -300.
      start.origin.y = style_ == SlideFromBottom ? height : -target.height();
      card->setFrame(start);
      kit::ViewAnimation::animate(
          0.3, [card, target] { card->setFrame(target); }, done);
      break;
    }
    case Fade:
      card->setAlpha(0);
      kit::ViewAnimation::animate(
          0.3, [card] { card->setAlpha(1); }, done);
      break;
    case Bounce:
      // Scales from 0.01 up to 1.2, down to 0.9 and to 1.0 at 0, 0.2, 0.3 and 0.5 seconds.
      card->layer()->addAnimation(
          QStringLiteral("bouce"),
          keyframes(QStringLiteral("transform.scale"), {0.01, 1.2, 0.9, 1.0}, {0, 0.4, 0.6, 1},
                    {kit::AnimationCurve::linear(), kit::AnimationCurve::linear(), kit::AnimationCurve::easeOut()}, 0.5,
                    completion));
      break;
    case DropDown: {
      // Starts one full view height above the resting centre, overshoots by 20 below it, bounces
      // back 10 above it and settles, at 0, 0.2, 0.3 and 0.4 seconds.
      const double cy = card->center().y;
      card->layer()->addAnimation(
          QStringLiteral("dropdown"),
          keyframes(QStringLiteral("position.y"), {cy - height, cy + 20, cy - 10, cy}, {0, 0.5, 0.75, 1},
                    {kit::AnimationCurve::easeOut(), kit::AnimationCurve::linear(), kit::AnimationCurve::easeOut()},
                    0.4, completion));
      break;
    }
    default: break;
  }
}

void PopupCardView::transitionOutCompletion(Completion completion) {
  auto card = backView_;
  if (!card) return;
  const double height = bounds().height();
  auto done = [completion](bool) {
    if (completion) completion();
  };
  switch (style_) {
    case SlideFromBottom:
    case SlideFromTop: {
      kit::Rect target = card->frame();
      // The card leaves past the same edge it came in from.
      target.origin.y = style_ == SlideFromBottom ? height : -target.height();
      kit::ViewAnimation::animate(
          0.3, 0, kit::AnimationOptionCurveEaseIn, [card, target] { card->setFrame(target); }, done);
      break;
    }
    case Fade:
      kit::ViewAnimation::animate(
          0.25, [card] { card->setAlpha(0); }, done);
      break;
    case Bounce:
      card->layer()->addAnimation(
          QStringLiteral("bounce"),
          keyframes(QStringLiteral("transform.scale"), {1.0, 1.2, 0.01}, {0, 0.4, 1},
                    {kit::AnimationCurve::easeInEaseOut(), kit::AnimationCurve::easeOut()}, 0.35, completion));
      // The model transform is set to the final 0.01 scale so the card stays shrunk after the
      // keyframes. show resets it to identity for the next showing.
      card->setTransform(kit::AffineTransform::makeScale(0.01, 0.01));
      break;
    case DropDown: {
      // bounded(100) gives 0 to 99, so the angle is -0.5 to 0.49 radians. For example, a draw of
      // 80 gives a tilt of 0.3.
      const double angle = double(int(QRandomGenerator::global()->bounded(100)) - 50) / 100.0;
      kit::Point center = card->center();
      // The centre drops by a full view height, which carries the card off the bottom while it
      // rotates.
      center.y += height;
      kit::ViewAnimation::animate(
          0.3, 0, kit::AnimationOptionCurveEaseIn,
          [card, center, angle] {
            card->setCenter(center);
            card->setTransform(kit::AffineTransform::makeRotation(angle));
          },
          done);
      break;
    }
    default: break;
  }
}
