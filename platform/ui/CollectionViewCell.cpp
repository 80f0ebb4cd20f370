/*
 * Implements a cell whose content view and optional backgrounds all fill its bounds, with the
 * selected background shown only while the cell is selected or highlighted.
 */
#include "platform/ui/CollectionViewCell.h"

namespace kit {

CollectionViewCell::CollectionViewCell(const Rect& frame) : CollectionReusableView(frame) {
  // Sized to the bounds at construction; layoutSubviews keeps it matched later.
  contentView_ = std::make_shared<View>(bounds());
  addSubview(contentView_);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  // Index 0 puts the background behind every other subview, including the content view.
  if (backgroundView_) insertSubview(backgroundView_, 0);
  setNeedsLayout();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  // Just below the content view, so it covers the plain background but not the content.
  if (selectedBackgroundView_) insertSubviewBelow(selectedBackgroundView_, contentView_.get());
  updateBackgrounds();
  setNeedsLayout();
}

void CollectionViewCell::setSelected(bool selected) {
  selected_ = selected;
  updateBackgrounds();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  updateBackgrounds();
}

void CollectionViewCell::updateBackgrounds() {
  // With no selected background set, there is nothing to show or hide.
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void CollectionViewCell::prepareForReuse() {
  // Goes through the virtual setters only when a state is on, so subclass overrides also reset
  // their look.
  if (selected_) setSelected(false);
  if (highlighted_) setHighlighted(false);
}

void CollectionViewCell::layoutSubviews() {
  const Rect b = bounds();
  contentView_->setFrame(b);
  if (backgroundView_) backgroundView_->setFrame(b);
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
}

}  // namespace kit
