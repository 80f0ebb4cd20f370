/*
 * Shows one indeterminate progress strip against a host view and takes it away again. A show
 * detaches the line from any earlier host and starts a repeating sweep of the front strip. It then
 * adds the line to the host's superview (or to the host) and pins it with width, left and top
 * constraints. Finally it swaps a zero-height constraint for one at height_ and animates the
 * layout, so the line opens. A hide swaps the height back in an animated layout and, when that
 * ends, detaches the line unless a newer show has happened. placement_, beforeConstraint_,
 * afterConstraint_ and showCount_ are the state that show, hide and removePlacement share.
 */
#include "ui/LinePopProgressView.h"

#include "Categories/UIView_LytConstraint.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/ViewAnimation.h"

namespace {

kit::Color systemRed() { return kit::Color::fromRGBA(1, 0.231, 0.188); }

}  // namespace

// Only make() can pass the private Key, and it runs initialize() straight after, so every instance
// has its front strip.
LinePopProgressView::LinePopProgressView(Key) : kit::View(kit::Rect()) {}

std::shared_ptr<LinePopProgressView> LinePopProgressView::make() {
  auto line = std::make_shared<LinePopProgressView>(Key());
  line->initialize();
  return line;
}

std::shared_ptr<LinePopProgressView> LinePopProgressView::sharedInstance() {
  // A function-local static is built once, on the first call, and lives for the rest of the
  // process.
  static const std::shared_ptr<LinePopProgressView> line = make();
  return line;
}

void LinePopProgressView::initialize() {
  // The strip starts at the line's current bounds; the constraints below then keep it at the
  // line's size.
  frontView_ = std::make_shared<kit::View>(bounds());
  addSubview(frontView_);
  // The line is placed only by the constraints that a show adds.
  setTranslatesAutoresizingMaskIntoConstraints(false);
  frontView_->setTranslatesAutoresizingMaskIntoConstraints(false);
  UIView_LytConstraint::lyt_alignToParent(frontView_);
  // Clipping hides the strip while the sweep carries it outside the line, and while the line is at
  // zero height.
  setClipsToBounds(true);
  setHeight(50.0);
  setBackColor(kit::Color::blackColor());
  setColor(systemRed());
}

void LinePopProgressView::setColor(const kit::Color& color) {
  color_ = color;
  // The front strip carries the colour; color_ only records it.
  frontView_->setBackgroundColor(color);
}

void LinePopProgressView::setBackColor(const kit::Color& color) {
  backColor_ = color;
  setBackgroundColor(color);
}

void LinePopProgressView::setGradientColors(const std::vector<kit::Color>& colors) {
  gradientColors_ = colors;
  // The gradient's frame is fixed at the strip's bounds as they are at call time, and each call
  // inserts another layer at index 0.
  auto gradient = std::make_shared<kit::GradientLayer>();
  gradient->setFrame(frontView_->bounds());
  gradient->setColors(colors);
  gradient->setStartPoint(kit::Point(0, 0));
  gradient->setEndPoint(kit::Point(1, 0));
  frontView_->layer()->insertSublayer(gradient, 0);
}

// Placement constraints are removed from both the superview and the line, because the helper may
// have installed them on either.
void LinePopProgressView::removePlacement() {
  for (const auto& constraint : placement_) {
    if (auto* holder = superviewPointer()) holder->removeConstraint(constraint.get());
    removeConstraint(constraint.get());
  }
  placement_.clear();
  // The height constraints are taken off but kept, so a hide can add beforeConstraint_ back.
  if (afterConstraint_) removeConstraint(afterConstraint_.get());
  if (beforeConstraint_) removeConstraint(beforeConstraint_.get());
}

void LinePopProgressView::showProgressUponView(const std::shared_ptr<kit::View>& host) {
  if (!host) return;
  // Showing again takes the line off its first host at once, so its constraints do not pile up.
  removePlacement();
  removeFromSuperview();
  // A pending hide captured the earlier count, so its completion leaves this showing alone.
  ++showCount_;
  onView_ = host;

  // The sweep runs over the host's width, the width the line takes.
  const double w = host->frame().width();
  // For example, with a host 300 wide the strip's centre x runs from -300 to 600 every 1.2 s,
  // without end.
  auto sweep = kit::BasicAnimation::make(QStringLiteral("position.x"));
  sweep->setFromValue(-w);
  sweep->setToValue(2 * w);
  sweep->setDuration(1.2);
  sweep->setFillMode(kit::KeyPathAnimation::FillMode::Both);
  sweep->setRepeatCount(kit::KeyPathAnimation::RepeatForever);
  frontView_->layer()->addAnimation(QStringLiteral("animation"), sweep);

  // With no superview the line goes inside the host and aligns to the top of its parent; otherwise
  // it aligns to the host's top within the superview.
  auto parent = host->superview() ? host->superview() : host;
  parent->addSubview(sharedView());
  auto self = sharedView();
  placement_.push_back(UIView_LytConstraint::lyt_setWidth(self, w));
  placement_.push_back(UIView_LytConstraint::lyt_alignLeftToParent(self));
  // It sits along the host's top edge.
  placement_.push_back(parent == host ? UIView_LytConstraint::lyt_alignTopToParent(self)
                                      : UIView_LytConstraint::lyt_alignTopToView(self, host));

  // The line is laid out at zero height first, so the animated pass starts from closed rather than
  // at full height.
  beforeConstraint_ = UIView_LytConstraint::lyt_constraintBySettingHeight(self, 0);
  addConstraint(beforeConstraint_);
  parent->setNeedsLayout();
  parent->layoutIfNeeded();
  removeConstraint(beforeConstraint_.get());
  afterConstraint_ = UIView_LytConstraint::lyt_constraintBySettingHeight(self, height_);
  addConstraint(afterConstraint_);
  // The parent places the line: its next layout pass, inside the animation, opens it.
  parent->setNeedsLayout();
  // The parent is held weakly, so an animation never keeps it alive.
  std::weak_ptr<kit::View> weakParent = parent;
  kit::ViewAnimation::animate(0.3, [weakParent] {
    if (auto p = weakParent.lock()) p->layoutIfNeeded();
  });
}

void LinePopProgressView::hideProgressView() {
  auto* parent = superviewPointer();
  // A line that is not shown has nothing to hide.
  if (!parent) return;
  if (afterConstraint_) removeConstraint(afterConstraint_.get());
  // Re-adding the zero-height constraint makes the animated layout close the line.
  if (beforeConstraint_) addConstraint(beforeConstraint_);
  parent->setNeedsLayout();
  std::weak_ptr<LinePopProgressView> weak = std::static_pointer_cast<LinePopProgressView>(sharedView());
  std::weak_ptr<kit::View> weakParent = parent->sharedView();
  // The count is captured now and compared when the animation ends.
  const auto shownAt = showCount_;
  kit::ViewAnimation::animate(
      0.3,
      [weakParent] {
        if (auto p = weakParent.lock()) p->layoutIfNeeded();
      },
      [weak, shownAt](bool) {
        // If the line is gone, nothing is left to detach.
        auto self = weak.lock();
        // A show that came meanwhile keeps the line.
        if (!self || self->showCount_ != shownAt) return;
        self->removePlacement();
        self->removeFromSuperview();
        self->onView_.reset();
      });
}
