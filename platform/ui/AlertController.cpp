/*
 * Builds the action-sheet style alert card and its slide transition. make pairs the controller
 * with its own Animator as transitioning delegate. loadView builds a clear root holding a dim view
 * and a rounded card with the title label and, if there is a message, a message label.
 * viewDidLayoutSubviews pins the card to the bottom margin at the height cardHeight gives. On
 * presentation or dismissal, Slide moves the card between its laid-out frame and a frame just
 * below the root's bottom edge while fading the dim, then completes the transition.
 */
#include "platform/ui/AlertController.h"

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AnimatedTransitioning.h"
#include "platform/ui/Label.h"
#include "platform/ui/TransitionContext.h"
#include "platform/ui/TransitioningDelegate.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"

namespace kit {

namespace {
constexpr double kCorner = 13;
constexpr double kDimAlpha = 0.4;
}  // namespace

// Fades the dim in and slides the card up when the sheet is presented; the reverse on dismissal.
class AlertController::Animator : public TransitioningDelegate {
public:
  // One instance per direction: presenting_ picks whether the alert is the To side or the From
  // side of the transition.
  class Slide : public AnimatedTransitioning {
  public:
    explicit Slide(bool presenting) : presenting_(presenting) {}
    [[nodiscard]] double transitionDuration(const std::shared_ptr<TransitionContext>&) const override {
      return kSlideDuration;
    }
    void animateTransition(const std::shared_ptr<TransitionContext>& context) override {
      const auto key = presenting_ ? TransitionContext::Key::To : TransitionContext::Key::From;
      const auto controller = std::dynamic_pointer_cast<AlertController>(context->viewControllerForKey(key));
      const auto view = context->viewForKey(key);
      // With no alert controller or no view there is nothing to move, so the transition is
      // completed at once rather than left open.
      if (!controller || !view) {
        context->completeTransition(true);
        return;
      }
      const auto container = context->containerView();
      if (presenting_) {
        // The presented view must be in the container, at its final frame and laid out, before the
        // card's frame is read below, because viewDidLayoutSubviews is what places the card.
        ViewAnimation::performWithoutAnimation([&] {
          view->setFrame(context->finalFrameForViewController(controller.get()));
          container->addSubview(view);
          view->layoutIfNeeded();
        });
      }
      const Rect shown = controller->card_->frame();
      // Moves the card down until its top sits on the root's bottom edge: with a root 800 tall and
      // the card at minY 600, the offset is 200.
      const Rect hidden = shown.offsetBy(0, view->bounds().height() - shown.minY());
      ViewAnimation::performWithoutAnimation([&] {
        controller->card_->setFrame(presenting_ ? hidden : shown);
        controller->dim_->setAlpha(presenting_ ? 0 : 1);
      });
      const bool presenting = presenting_;
      ViewAnimation::animate(
          kSlideDuration, 0, presenting ? AnimationOptionCurveEaseOut : AnimationOptionCurveEaseIn,
          [&] {
            controller->card_->setFrame(presenting ? shown : hidden);
            controller->dim_->setAlpha(presenting ? 1 : 0);
          },
          [context](bool) { context->completeTransition(!context->transitionWasCancelled()); });
    }

  private:
    bool presenting_;
  };

  std::shared_ptr<AnimatedTransitioning> animationControllerForPresented(
      const std::shared_ptr<ViewController>&, const std::shared_ptr<ViewController>&,
      const std::shared_ptr<ViewController>&) override {
    return std::make_shared<Slide>(true);
  }
  std::shared_ptr<AnimatedTransitioning> animationControllerForDismissed(
      const std::shared_ptr<ViewController>&) override {
    return std::make_shared<Slide>(false);
  }
};

std::shared_ptr<AlertController> AlertController::make(const QString& title, const std::optional<QString>& message,
                                                       Style style) {
  auto controller = std::make_shared<AlertController>(title, message, style);
  // The constructor alone sets no transitioning delegate, so only controllers built through make
  // get the Slide animation.
  controller->setTransitioningDelegate(controller->animator_);
  return controller;
}

AlertController::AlertController(const QString& title, const std::optional<QString>& message, Style style)
    : title_(title), message_(message), style_(style), animator_(std::make_shared<Animator>()) {
  setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
}

AlertController::~AlertController() = default;

// Empty text counts as no lines; otherwise it is one more than the number of line breaks, so both
// "a\nb" and "a\n" give 2.
int AlertController::lineCount(const QString& text) { return text.isEmpty() ? 0 : int(text.count(u'\n')) + 1; }

double AlertController::cardHeight(double) const {
  // Title and message lines are all measured at the bold title font's line height. With a line
  // height of 16, a two-line title and a one-line message give 28 + 48 = 76.
  const double line = Font::boldSystemFont(kTitleFontSize).lineHeight();
  const int lines = lineCount(title_) + (message_ ? lineCount(*message_) : 0);
  return 2 * kPadding + lines * line;
}

const std::shared_ptr<View>& AlertController::contentView() {
  // Loads the view first, so card_ exists before the reference to it is returned.
  loadViewIfNeeded();
  return card_;
}

void AlertController::loadView() {
  // The controller's own root view, which reports its layout passes.
  ViewController::loadView();
  const std::shared_ptr<View> root = view();
  // The root stays clear and dim_ does the dimming, so the dim can fade on its own while the card
  // slides.
  root->setBackgroundColor(Color::clearColor());
  dim_ = std::make_shared<View>();
  dim_->setBackgroundColor(Color::fromWhite(0, kDimAlpha));
  root->addSubview(dim_);
  card_ = std::make_shared<View>();
  card_->setBackgroundColor(Color::fromWhite(0.97));
  card_->layer()->setCornerRadius(kCorner);
  root->addSubview(card_);
  titleLabel_ = std::make_shared<Label>();
  titleLabel_->setFont(Font::boldSystemFont(kTitleFontSize));
  titleLabel_->setTextColor(Color::fromWhite(0.56));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setNumberOfLines(0);
  titleLabel_->setText(title_);
  // The title label spans the extra lines that callers fill with views of their own, so it takes
  // no touches.
  titleLabel_->setUserInteractionEnabled(false);
  card_->addSubview(titleLabel_);
  if (message_) {
    messageLabel_ = std::make_shared<Label>();
    messageLabel_->setFont(Font::systemFont(kTitleFontSize));
    messageLabel_->setTextColor(Color::fromWhite(0.56));
    messageLabel_->setTextAlignment(TextAlignment::Center);
    messageLabel_->setNumberOfLines(0);
    messageLabel_->setText(*message_);
    messageLabel_->setUserInteractionEnabled(false);
    card_->addSubview(messageLabel_);
  }
}

void AlertController::viewDidLayoutSubviews() {
  const Rect b = view()->bounds();
  const double width = b.width() - 2 * kMargin;
  const double height = cardHeight(width);
  dim_->setFrame(b);
  // The card sits kMargin in from the left, right and bottom edges. On a 375 by 800 root with a
  // card height of 60, the frame is x 10, y 730, width 355.
  card_->setFrame(Rect(kMargin, b.height() - kMargin - height, width, height));
  const double line = Font::boldSystemFont(kTitleFontSize).lineHeight();
  const double titleHeight = lineCount(title_) * line;
  // The height comes from the line count alone, so blank lines made by extra breaks still reserve
  // room.
  titleLabel_->setFrame(Rect(0, kPadding, width, titleHeight));
  // The message label sits directly beneath the title's lines, at the same line height.
  if (messageLabel_) messageLabel_->setFrame(Rect(0, kPadding + titleHeight, width, lineCount(*message_) * line));
}

}  // namespace kit
