/*
 * Shows one content view centred on a shaded overlay the size of its host, and takes it away
 * again. showWithContentView sizes the container to the host and adds it there. It stacks the
 * content above a clear full-size shade button and the drawn close button above both, and makes
 * the shade the dialog's cancel key. hideAnimated undoes this, after a fade when asked. The shade,
 * the close button and the account's end all close through hideAnimated, and a show counter shared
 * by both keeps a late fade-out from removing a newer show.
 */
#include "shell/HomePopupContainer.h"

#include <algorithm>

#include "core/service/AccountEnd.h"
#include "platform/graphics/DrawingContext.h"
#include "platform/graphics/Gradient.h"
#include "platform/ui/Button.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/ViewAnimation.h"

namespace {

// The close button's side in points; placeCloseButton also uses half of it to hang the button over
// the content's corner.
constexpr double kCloseSize = 30;

// The close button's face: a white ring with a cross, drawn so that no picture is needed.
class CloseCross : public kit::View {
public:
  explicit CloseCross(const kit::Rect& frame) : kit::View(frame) {
    setBackgroundColor(kit::Color::clearColor());
    // It takes no touches of its own, so a tap on the cross lands on the button that holds it.
    setUserInteractionEnabled(false);
  }
  // The 2-point inset keeps the ring's 2-point stroke, which straddles the ellipse, inside the
  // bounds. The cross runs from 34 % to 66 % of the width: on a 30-point button, from 10.2 to 19.8
  // each way. save and restore keep the colours and caps from leaking into later drawing.
  void drawRect(kit::DrawingContext& context, const kit::Rect&) override {
    const kit::Rect b = bounds();
    const double inset = 2;
    context.save();
    context.setFillColor(kit::Color::fromWhite(0, 0.35));
    context.fillEllipseInRect(kit::Rect(inset, inset, b.width() - 2 * inset, b.height() - 2 * inset));
    context.setStrokeColor(kit::Color::whiteColor());
    context.setLineWidth(2);
    context.strokeEllipseInRect(kit::Rect(inset, inset, b.width() - 2 * inset, b.height() - 2 * inset));
    context.setLineCap(kit::LineCap::Round);
    const double a = b.width() * 0.34;
    const double z = b.width() - a;
    context.beginPath();
    context.moveTo(kit::Point(a, a));
    context.addLineTo(kit::Point(z, z));
    context.moveTo(kit::Point(z, a));
    context.addLineTo(kit::Point(a, z));
    context.strokePath();
    context.restore();
  }
};

}  // namespace

std::shared_ptr<HomePopupContainer> HomePopupContainer::shared() {
  static const std::shared_ptr<HomePopupContainer> container = std::make_shared<HomePopupContainer>();
  return container;
}

HomePopupContainer::HomePopupContainer() {
  setBackgroundColor(kit::Color::clearColor());
  setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);

  shadeButton_ = std::make_shared<kit::Button>();
  shadeButton_->setBackgroundColor(kit::Color::clearColor());
  // A tap on the shade, which lies under the content, closes with a fade.
  shadeButton_->addTarget(kit::TouchUpInside, [this](kit::Control&) { hideAnimated(true); });
  addSubview(shadeButton_);

  closeButton_ = std::make_shared<kit::Button>(kit::Rect(0, 0, kCloseSize, kCloseSize));
  closeButton_->addSubview(std::make_shared<CloseCross>(closeButton_->bounds()));
  closeButton_->addTarget(kit::TouchUpInside, [this](kit::Control&) { hideAnimated(true); });
  closeButton_->setHidden(true);
  addSubview(closeButton_);

  // Main thread, as the container; the handle goes with it.
  accountObserver_ = AccountEnd::join([this] { hideAnimated(false); });
}

void HomePopupContainer::setShade(Shade shade) {
  shade_ = shade;
  setNeedsDisplay();
}

void HomePopupContainer::setCloseButtonPosition(CloseButtonPosition position) {
  closePosition_ = position;
  placeCloseButton();
}

void HomePopupContainer::showWithContentView(std::shared_ptr<kit::View> content, const std::shared_ptr<kit::View>& host,
                                             bool animated, const std::shared_ptr<kit::Control>& confirming) {
  // Without a host or a content nothing changes, the show counter included, so a fade-out already
  // under way still finishes.
  if (!host || !content) return;
  // A hide begun before this show now sees a different count when its fade ends, and leaves this
  // show up.
  ++generation_;
  // A different content replaces the old one, which leaves the screen; the same content passed
  // again stays and is only re-centred.
  if (content_ && content_ != content) content_->removeFromSuperview();
  content_ = std::move(content);
  setFrame(host->bounds());
  host->addSubview(sharedView());
  shadeButton_->setFrame(bounds());
  // The content sits just above the shade, so taps on it never reach the shade; only taps around
  // it close the container.
  insertSubviewAbove(content_, shadeButton_.get());
  const kit::Rect frame = content_->frame();
  // The content keeps its own size and is only moved: a 300 by 400 content on a 375 by 667 host
  // lands at (37.5, 133.5).
  content_->setFrame(kit::Rect((bounds().width() - frame.width()) / 2, (bounds().height() - frame.height()) / 2,
                               frame.width(), frame.height()));
  placeCloseButton();
  bringSubviewToFront(closeButton_.get());
  // The shade gives up as the close button does, shown or not.
  kit::DialogKeys keys;
  keys.cancel = shadeButton_;
  if (confirming) keys.confirming = {confirming};
  setDialogKeys(std::move(keys));
  showing_ = true;
  setNeedsDisplay();
  if (!animated) {
    // Setting alpha to 1 here also undoes the 0 that an earlier fade-out left behind.
    setAlpha(1);
    return;
  }
  setAlpha(0);
  kit::ViewAnimation::animate(kShowSeconds, [this] { setAlpha(1); });
}

void HomePopupContainer::hideAnimated(bool animated, std::function<void()> completion) {
  if (!showing_) {
    // Nothing is showing, so the completion runs at once, before this call returns, and nothing is
    // removed.
    if (completion) completion();
    return;
  }
  showing_ = false;
  // The count is taken now so that finish can tell whether a newer show came during the fade.
  const unsigned generation = generation_;
  auto finish = [this, generation, completion = std::move(completion)](bool) {
    // A show that came meanwhile keeps the container up.
    if (generation == generation_ && !showing_) {
      removeFromSuperview();
      if (content_) content_->removeFromSuperview();
      content_.reset();
    }
    if (completion) completion();
  };
  if (!animated) {
    // The unanimated path runs the same finish at once, so removal and the completion follow the
    // same rules in both cases.
    finish(true);
    return;
  }
  kit::ViewAnimation::animate(
      kHideSeconds, [this] { setAlpha(0); }, std::move(finish));
}

void HomePopupContainer::layoutSubviews() {
  // Repeats the show's layout whenever the container resizes with its host: the shade fills it
  // again, the content is re-centred and the close button follows.
  shadeButton_->setFrame(bounds());
  if (content_) {
    const kit::Rect frame = content_->frame();
    content_->setFrame(kit::Rect((bounds().width() - frame.width()) / 2, (bounds().height() - frame.height()) / 2,
                                 frame.width(), frame.height()));
  }
  placeCloseButton();
}

void HomePopupContainer::placeCloseButton() {
  if (!content_ || closePosition_ == CloseButtonPosition::None) {
    closeButton_->setHidden(true);
    return;
  }
  const kit::Rect frame = content_->frame();
  // Half over the content's corner, so it stays on screen for a content as wide as the window.
  const double x =
      closePosition_ == CloseButtonPosition::TopLeft ? frame.minX() - kCloseSize / 2 : frame.maxX() - kCloseSize / 2;
  const double y = frame.minY() - kCloseSize / 2;
  // x is kept between 0 and width minus 30, and std::max keeps that upper bound from going below 0
  // in a container narrower than the button. For example, TopRight content ending at x 375 in a
  // 375-wide container gives x 360, pulled back to 345; content at y 0 gives y -15, raised to 0.
  closeButton_->setFrame(kit::Rect(std::clamp(x, 0.0, std::max(0.0, bounds().width() - kCloseSize)), std::max(0.0, y),
                                   kCloseSize, kCloseSize));
  closeButton_->setHidden(false);
}

void HomePopupContainer::drawRect(kit::DrawingContext& context, const kit::Rect&) {
  const kit::Rect b = bounds();
  if (shade_ == Shade::Plain) {
    // The plain shade is black at kShadeAlpha over the whole container.
    context.fillRect(b, kit::Color::fromWhite(0, kShadeAlpha));
    return;
  }
  // Lighter in the middle, darker at the edges; 50 % on average.
  const kit::Gradient gradient({kit::Color::fromWhite(0, 0.3), kit::Color::fromWhite(0, 0.7)});
  // The radius is half the longer side: 333.5 for 375 by 667. The corners lie beyond it, and
  // DrawsAfterEndLocation paints them in the darker end colour.
  const double radius = std::max(b.width(), b.height()) / 2;
  context.drawRadialGradient(gradient, b.center(), 0, b.center(), radius, kit::Gradient::DrawsAfterEndLocation);
}
