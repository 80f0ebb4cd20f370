/*
 * A choice cell whose title colour follows selection and whose scale follows highlight.
 * fromInterfaceFile builds the white, rounded content and pins the title with margins, then
 * awakeFromNib styles it. loadCell sets the text, and cellSize measures the result under those
 * constraints. Highlighting adds a tween or a spring on the view's x and y scale to the shared
 * animation engine.
 */
#include "ui/SelectCollectionViewCell.h"

#include "Categories/UIView_LytConstraint.h"
#include "platform/ui/AnimatableProperty.h"
#include "platform/ui/AnimationEngine.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpringAnimation.h"
#include "platform/ui/TweenAnimation.h"

namespace {
// Both the press and the release animation go on the view under this one key.
const QString kScaleKey = QStringLiteral("scaleAnimation");
}

kit::Color SelectCollectionViewCell::grey() { return kit::Color::fromRGBA(120 / 255.0, 120 / 255.0, 120 / 255.0); }

kit::Color SelectCollectionViewCell::red() { return kit::Color::fromRGBA(224 / 255.0, 59 / 255.0, 61 / 255.0); }

SelectCollectionViewCell::SelectCollectionViewCell(const kit::Rect& frame) : kit::CollectionViewCell(frame) {}

std::shared_ptr<SelectCollectionViewCell> SelectCollectionViewCell::fromInterfaceFile() {
  auto cell = std::make_shared<SelectCollectionViewCell>(kit::Rect(0, 0, 60, 32));
  const auto& content = cell->contentView();
  content->setBackgroundColor(kit::Color::whiteColor());
  content->layer()->setCornerRadius(4);
  content->layer()->setBorderWidth(0.5);
  content->layer()->setBorderColor(kit::Color::fromWhite(0.85));
  cell->titleLB_ = std::make_shared<kit::Label>();
  cell->titleLB_->setTextAlignment(kit::TextAlignment::Center);
  cell->titleLB_->setTranslatesAutoresizingMaskIntoConstraints(false);
  content->addSubview(cell->titleLB_);
  (void)UIView_LytConstraint::lyt_alignTopToParentWithMargin(cell->titleLB_, 6);
  (void)UIView_LytConstraint::lyt_alignBottomToParentWithMargin(cell->titleLB_, 6);
  (void)UIView_LytConstraint::lyt_alignLeftToParentWithMargin(cell->titleLB_, 12);
  (void)UIView_LytConstraint::lyt_alignRightToParentWithMargin(cell->titleLB_, 12);
  // Runs last because it styles titleLB_, which exists only from here on.
  cell->awakeFromNib();
  return cell;
}

void SelectCollectionViewCell::awakeFromNib() {
  titleLB_->setTextColor(grey());
  titleLB_->setFont(kit::Font::systemFont(16));
}

void SelectCollectionViewCell::loadCell(const QString& text) { titleLB_->setText(text); }

// A zero target size asks for the smallest fit; a title 30 by 19 with margins of 12 and 6 gives 54
// by 31.
kit::Size SelectCollectionViewCell::cellSize() const { return contentView()->systemLayoutSizeFittingSize(kit::Size()); }

void SelectCollectionViewCell::setSelected(bool selected) {
  kit::CollectionViewCell::setSelected(selected);
  // A cell made by the constructor alone has no title yet, so the check keeps early selection
  // calls from touching a null label.
  if (titleLB_) titleLB_->setTextColor(selected ? red() : grey());
}

void SelectCollectionViewCell::setHighlighted(bool highlighted) {
  kit::CollectionViewCell::setHighlighted(highlighted);
  const auto self = sharedView();
  // Without a shared owner there is no target for the animation, so the scale is left as it is.
  if (!self) return;
  std::shared_ptr<kit::DynamicAnimation> animation;
  if (highlighted) {
    // Pressed shrinks the cell to 95% over 0.1 s; released springs it back to full size, starting
    // at velocity 1.5 with bounciness 18.
    auto shrink = kit::TweenAnimation::make(kit::AnimatableProperty::viewScaleXY(self));
    shrink->setToValue(kit::Point(0.95, 0.95));
    shrink->setDuration(0.1);
    animation = shrink;
  } else {
    auto spring = kit::SpringAnimation::make(kit::AnimatableProperty::viewScaleXY(self));
    spring->setToValue(kit::Point(1.0, 1.0));
    spring->setVelocity(kit::Point(1.5, 1.5));
    spring->setSpringBounciness(18);
    animation = spring;
  }
  kit::AnimationEngine::shared().addAnimation(self, kScaleKey, animation);
}
