/*
 * Rebuilds every tag label on each new list, placing them left to right and wrapping to a new row
 * at the preferred width. Each label's tap is forwarded, with the tag's index, to the delegate if
 * it still exists.
 */
#include "ui/DLTagsView.h"

#include <algorithm>

#include "platform/ui/TapGestureRecognizer.h"
#include "ui/DLTagItemView.h"

void DLTagsView::setTags(const QStringList& tags) {
  // Iterates a copy, since each removal changes the view's own subview list.
  for (const auto& subview : std::vector<std::shared_ptr<kit::View>>(subviews())) subview->removeFromSuperview();
  width_ = 0;
  height_ = 0;
  tags_ = tags;

  double x = margin_.left;
  double y = margin_.top;
  long index = 0;
  for (const auto& text : tags) {
    auto label = std::make_shared<DLTagItemView>(kit::Rect(x, y, 0, 0));
    label->setText(text);
    label->setTextColor(tagColor_);
    if (tagBackgroundColor_) label->setBackgroundColor(*tagBackgroundColor_);
    if (borderColor_) label->setBorderColor(*borderColor_);
    label->setFont(tagFont_);
    label->sizeToFit();

    kit::Rect frame = label->frame();
    // A tag that would pass the preferred width opens a new row (the first tag too).
    if (frame.maxX() + margin_.right > preferredMaxLayoutWidth_) {
      // Example: margins of 10, a preferred width of 200 and 50-wide tags with a gap of 5 put the
      // first three at x 10, 65 and 120. The fourth would end at 225, and 225 plus 10 passes 200,
      // so it drops by its height plus itemSpace_.y and starts again at x 10.
      y = y + frame.height() + itemSpace_.y;
      frame = kit::Rect(margin_.left, y, frame.width(), frame.height());
      label->setFrame(frame);
    }
    x = frame.maxX() + itemSpace_.x;

    // The tap handler holds the view weakly, so a label's recognizer does not keep its tags view
    // alive. The captured index is the tag's position in the list.
    std::weak_ptr<DLTagsView> weak = std::static_pointer_cast<DLTagsView>(sharedView());
    auto tap = std::make_shared<kit::TapGestureRecognizer>([weak, index](kit::GestureRecognizer& recognizer) {
      if (auto self = weak.lock()) self->tagTaped(recognizer, index);
    });
    label->addGestureRecognizer(tap);
    label->setUserInteractionEnabled(true);
    addSubview(label);

    width_ = std::max(width_, frame.maxX() + margin_.right);
    height_ = std::max(height_, frame.maxY() + margin_.bottom);
    ++index;
  }
  invalidateIntrinsicContentSize();
}

void DLTagsView::tagTaped(kit::GestureRecognizer&, long index) {
  if (auto delegate = delegate_.lock()) delegate->DLTagsViewTapedAt(*this, index);
}
