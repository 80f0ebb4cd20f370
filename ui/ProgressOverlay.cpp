/*
 * Builds a full-size overlay that starts hidden and holds a dark rounded box with a spinner, a
 * label, a details label and an optional custom view. Each content setter stores its value and
 * calls contentChanged, which works out which parts show and whether the spinner spins, then asks
 * for layout. show and hide move the overlay between the Hidden, Showing and Hiding states. Each
 * call bumps a generation counter, so a delayed hide or the end of a fade that was scheduled
 * earlier finds the counter changed and does nothing.
 */
#include "ui/ProgressOverlay.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/foundation/Dispatch.h"
#include "platform/ui/ViewAnimation.h"

namespace {

constexpr double kMargin = 16;  // inside the box, around its content
constexpr double kPadding = 4;  // between the parts of the box
constexpr double kEdge = 12;    // between the box and the overlay's edges
constexpr double kFade = 0.3;   // seconds of the fade in and out
constexpr double kCornerRadius = 10;

}  // namespace

// The overlay starts hidden, in state Hidden, sized to the host and resizing with it. The box
// takes no touches, so they reach the overlay itself.
ProgressOverlay::ProgressOverlay(const kit::View& host) : kit::View(host.bounds()) {
  setAutoresizingMask(kit::FlexibleWidth | kit::FlexibleHeight);
  setBackgroundColor(kit::Color::clearColor());
  setHidden(true);

  box_ = std::make_shared<kit::View>();
  box_->setBackgroundColor(kit::Color::fromWhite(0, 0.8));
  box_->layer()->setCornerRadius(kCornerRadius);
  box_->setUserInteractionEnabled(false);
  addSubview(box_);

  indicator_ = std::make_shared<kit::ActivityIndicatorView>(kit::ActivityIndicatorView::Style::WhiteLarge);
  box_->addSubview(indicator_);

  label_ = std::make_shared<kit::Label>();
  label_->setFont(kit::Font::boldSystemFont(16));
  label_->setTextColor(kit::Color::whiteColor());
  label_->setTextAlignment(kit::TextAlignment::Center);
  label_->setNumberOfLines(1);
  box_->addSubview(label_);

  detailsLabel_ = std::make_shared<kit::Label>();
  detailsLabel_->setFont(kit::Font::boldSystemFont(12));
  detailsLabel_->setTextColor(kit::Color::whiteColor());
  detailsLabel_->setTextAlignment(kit::TextAlignment::Center);
  detailsLabel_->setNumberOfLines(0);
  box_->addSubview(detailsLabel_);

  // Applies the default Indeterminate mode, so the spinner is already spinning when the overlay
  // first shows.
  contentChanged();
}

std::shared_ptr<ProgressOverlay> ProgressOverlay::overlayForView(const kit::View& view) {
  const auto& subviews = view.subviews();
  // Walks back from the last subview, the one drawn on top, so the top-most of several overlays is
  // found first.
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(*it)) return overlay;
  }
  return nullptr;
}

void ProgressOverlay::setMode(Mode mode) {
  mode_ = mode;
  contentChanged();
}

void ProgressOverlay::setLabelText(const QString& text) {
  labelText_ = text;
  contentChanged();
}

void ProgressOverlay::setDetailsText(const QString& text) {
  detailsText_ = text;
  contentChanged();
}

void ProgressOverlay::setCustomView(std::shared_ptr<kit::View> view) {
  if (customView_ == view) return;
  if (customView_) customView_->removeFromSuperview();
  customView_ = std::move(view);
  if (customView_) box_->addSubview(customView_);
  contentChanged();
}

void ProgressOverlay::contentChanged() {
  label_->setText(labelText_);
  // An empty text hides its label, and layoutSubviews then leaves that label out of the stack.
  label_->setHidden(labelText_.isEmpty());
  detailsLabel_->setText(detailsText_);
  detailsLabel_->setHidden(detailsText_.isEmpty());
  const bool spinning = mode_ == Mode::Indeterminate;
  indicator_->setHidden(!spinning);
  // Starts or stops the spinner only when the mode changes it, so repeated content updates don't
  // restart it.
  if (spinning && !indicator_->isAnimating()) {
    indicator_->startAnimating();
  } else if (!spinning && indicator_->isAnimating()) {
    indicator_->stopAnimating();
  }
  if (customView_) customView_->setHidden(mode_ != Mode::CustomView);
  setNeedsLayout();
}

void ProgressOverlay::layoutSubviews() {
  const kit::Rect area = bounds();
  // The widest any part may be: both edge gaps and both box margins come off the width, e.g. 320 −
  // 2 × (12 + 16) = 264. The result is never negative.
  const double maxWidth = std::max(0.0, area.width() - 2 * (kEdge + kMargin));

  // The parts that show, top to bottom, with their sizes.
  struct Part {
    kit::View* view;
    kit::Size size;
  };
  std::vector<Part> parts;
  if (mode_ == Mode::Indeterminate) {
    parts.push_back({indicator_.get(), indicator_->sizeThatFits(kit::Size())});
  } else if (mode_ == Mode::CustomView && customView_) {
    kit::Size size = customView_->frame().size;
    // A custom view whose frame has an empty size is fitted into a square maxWidth on each side.
    if (size.isEmpty()) size = customView_->sizeThatFits(kit::Size(maxWidth, maxWidth));
    parts.push_back({customView_.get(), size});
  }
  if (!label_->isHidden()) {
    kit::Size size = label_->sizeThatFits(kit::Size(maxWidth, std::numeric_limits<double>::max()));
    size.width = std::min(size.width, maxWidth);
    parts.push_back({label_.get(), size});
  }
  if (!detailsLabel_->isHidden()) {
    kit::Size size = detailsLabel_->sizeThatFits(kit::Size(maxWidth, std::numeric_limits<double>::max()));
    size.width = std::min(size.width, maxWidth);
    parts.push_back({detailsLabel_.get(), size});
  }

  double contentWidth = 0;
  double contentHeight = 0;
  for (const Part& part : parts) {
    contentWidth = std::max(contentWidth, part.size.width);
    contentHeight += part.size.height;
  }
  // Worked example: a 37×37 spinner over an 80×20 label gives content 80 wide and 37 + 20 + 4 = 61
  // high. That makes a 112×93 box, which in a 320×480 overlay lands at (104, round(193.5) = 194).
  if (parts.size() > 1) contentHeight += kPadding * double(parts.size() - 1);
  const double boxWidth = std::ceil(contentWidth + 2 * kMargin);
  const double boxHeight = std::ceil(contentHeight + 2 * kMargin);
  box_->setFrame(kit::Rect(std::round((area.width() - boxWidth) / 2), std::round((area.height() - boxHeight) / 2),
                           boxWidth, boxHeight));

  double y = kMargin;
  for (const Part& part : parts) {
    // Each part is centred across the box (the 37-wide spinner sits at round(75 / 2) = 38) and
    // stacked down from the top margin with the padding between parts.
    part.view->setFrame(kit::Rect(std::round((boxWidth - part.size.width) / 2), y, part.size.width, part.size.height));
    y += part.size.height + kPadding;
  }
}

void ProgressOverlay::show(bool animated) {
  // The new generation cancels any delayed hide, and any fade-out ending, that is still to come.
  ++generation_;
  pendingHide_ = false;
  const State previous = state_;
  state_ = State::Showing;
  setHidden(false);
  setUserInteractionEnabled(true);
  // Lays out now, outside the fade animation, so the box's frame is set at once rather than
  // animated.
  layoutIfNeeded();
  // Already showing: the content is brought up to date, and the fade-in, running or finished, is
  // left alone.
  if (previous == State::Showing) return;
  if (animated) {
    // A fade-out in progress turns round from where it is; a hidden overlay fades in from clear.
    // Only the box fades: the overlay itself stays still, so it takes the touches meant for the
    // view under it from the first moment (animated views take no touches).
    if (previous == State::Hidden) kit::ViewAnimation::performWithoutAnimation([this] { box_->setAlpha(0); });
    kit::ViewAnimation::animate(kFade, [this] { box_->setAlpha(1); });
  } else {
    kit::ViewAnimation::performWithoutAnimation([this] { box_->setAlpha(1); });
  }
}

void ProgressOverlay::hide(bool animated) {
  ++generation_;
  pendingHide_ = false;
  if (state_ == State::Hidden) {
    // Made but never shown (or already gone): hiding still takes it off its view.
    if (removeOnHide_ && superviewPointer()) removeFromSuperview();
    return;
  }
  state_ = State::Hiding;
  // What is under it takes the touches again as soon as it starts to go.
  setUserInteractionEnabled(false);
  if (!animated) {
    kit::ViewAnimation::performWithoutAnimation([this] { box_->setAlpha(0); });
    finishHiding();
    return;
  }
  // The fade's end finishes hiding only if no show or hide came after it. A later hide runs its
  // own fade and its own finish.
  const std::uint64_t generation = generation_;
  auto weak = std::weak_ptr<kit::View>(sharedView());
  kit::ViewAnimation::animate(
      kFade, [this] { box_->setAlpha(0); },
      [weak, generation](bool) {
        auto self = std::static_pointer_cast<ProgressOverlay>(weak.lock());
        if (self && self->generation_ == generation && self->state_ == State::Hiding) self->finishHiding();
      });
}

void ProgressOverlay::hide(bool animated, double delay) {
  ++generation_;
  const std::uint64_t generation = generation_;
  // The state does not change until the delay has passed; until then only pendingHide_ tells that
  // a hide is waiting.
  pendingHide_ = true;
  auto weak = std::weak_ptr<kit::View>(sharedView());
  kit::after(delay, [weak, generation, animated] {
    auto self = std::static_pointer_cast<ProgressOverlay>(weak.lock());
    // Any show or hide in the meantime has moved the generation, so this hide is dropped. The weak
    // pointer keeps a waiting hide from keeping the overlay alive.
    if (self && self->generation_ == generation) self->hide(animated);
  });
}

void ProgressOverlay::finishHiding() {
  // Ends each hide that got past the Hidden check: the state becomes Hidden, the view is hidden,
  // and the overlay leaves its superview when removeOnHide_ is set.
  state_ = State::Hidden;
  pendingHide_ = false;
  setHidden(true);
  if (removeOnHide_) removeFromSuperview();
}
