/*
 * Lays text chips out in wrapping rows and grows the view's height to reach the last element.
 * tagItems_ holds the chips in insertion order, with the add button, when on, always last.
 * tagTitles_ holds the titles in the same order, so an element index is also a title index. The
 * view is the delegate of every chip it makes. A long press, or a tap on a wobbling chip, makes
 * all chips start or stop together. A delete removes the chip and re-places each element after it.
 * Taps and add presses go on to the view's own delegate.
 */
#include "ui/TagView.h"

#include <algorithm>

#include "Categories/UIView_Common.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"
#include "ui/TagItemView.h"

using namespace UIView_Common;

TagView::TagView(Key, const kit::Rect& frame) : kit::View(frame) { setUserInteractionEnabled(true); }

std::shared_ptr<TagView> TagView::make(const kit::Rect& frame, std::vector<TagColorSet> colors, bool addBtn,
                                       bool longPress) {
  auto view = std::make_shared<TagView>(Key(), frame);
  std::weak_ptr<TagView> weak = view;
  view->addGestureRecognizer(std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer& g) {
    if (auto self = weak.lock()) self->tap(&g);
  }));
  // This keeps colors_ non-empty for the modulo in setTagItem; anything passed to setColors must
  // keep it so.
  if (colors.empty())
    colors.push_back(TagColorSet{kit::Color::whiteColor(), kit::Color::lightGrayColor(), kit::Color::darkGrayColor()});
  view->colors_ = std::move(colors);
  view->isAddBtn_ = addBtn;
  view->isPermitLongPress_ = longPress;
  // The button is built after the flags and colours are set and once the view is owned by a shared
  // pointer, which sharedView in makeAddButton needs.
  if (addBtn) view->makeAddButton();
  return view;
}

void TagView::makeAddButton() {
  addButton_ = kit::Button::make(kit::Button::Type::Custom);
  addButton_->setFrame(kit::Rect(kLeftMargin, kTopMargin, kAddButtonWidth, kChipHeight));
  addButton_->setImage(kit::Image::named(QStringLiteral("tagedit.png")));
  addButton_->setImage(kit::Image::named(QStringLiteral("tageditc.png")), kit::Highlighted);
  std::weak_ptr<TagView> weak = std::static_pointer_cast<TagView>(sharedView());
  addButton_->addTarget(kit::TouchUpInside, [weak](kit::Control&) {
    if (auto self = weak.lock()) self->addBtn();
  });
  // At this point the button is only listed; it becomes a subview once setTagItem places it.
  tagItems_.push_back(addButton_);
}

kit::Rect TagView::placeAfter(const kit::View* previous, double width, double height) const {
  if (!previous) return kit::Rect(kLeftMargin, kTopMargin, width, height);
  // An element wraps when it would pass the view's own width. For example, a previous right edge
  // of 180, plus the 10 gap, plus a width of 65 gives 255. That exceeds a 240-wide view, so the
  // element starts a new row at x 10, 5 below the previous bottom.
  if (right(*previous) + kGap + width > UIView_Common::width(*this)) {
    return kit::Rect(kLeftMargin, bottom(*previous) + kRowGap, width, height);
  }
  return kit::Rect(right(*previous) + kGap, top(*previous), width, height);
}

void TagView::setHeightBelow(const kit::View& last) { setHeight(*this, bottom(last) + kBottomMargin); }

void TagView::setTagItem(const QString& title, bool animated) {
  if (title.isNull()) {
    // Without a title only the lone add button is shown; with chips present nothing changes,
    // so titles and chips stay aligned.
    if (isAddBtn_ && tagItems_.size() == 1) {
      const auto& button = tagItems_.front();
      // The button goes to the top-left, so for the standard button the view's height becomes 5 +
      // 27 + 5 = 37.
      button->setFrame(kit::Rect(kLeftMargin, kTopMargin, width(*button), height(*button)));
      setHeightBelow(*button);
      addSubview(button);
    }
    return;
  }
  // Duplicates are ignored by exact text match, which keeps titles unique and aligned with chips.
  if (tagTitles_.contains(title)) return;
  tagTitles_.append(title);

  auto chip = TagItemView::make(kit::Rect(0, 0, kNewChipWidth, kChipHeight));
  chip->setDelegate(std::static_pointer_cast<TagView>(sharedView()));
  // This must come before setTitle, which builds the delete segment only when long press is
  // permitted.
  chip->setPermitLongPress(isPermitLongPress_);
  // Colour sets are used in turn by chip count, not counting the add button. For example, with
  // three sets and four chips, the new chip takes set 1.
  const size_t chips = tagItems_.size() - (isAddBtn_ ? 1 : 0);
  chip->setTitle(title, colors_[chips % colors_.size()]);

  const kit::View* previous = nullptr;
  // The previous element is the last chip before the add button, or none when only the button
  // exists.
  if (isAddBtn_) {
    if (tagItems_.size() >= 2) previous = tagItems_[tagItems_.size() - 2].get();
  } else if (!tagItems_.empty()) {
    previous = tagItems_.back().get();
  }
  chip->setFrame(placeAfter(previous, width(*chip), height(*chip)));
  // The chip is inserted before the add button, so the button stays last.
  tagItems_.insert(isAddBtn_ ? tagItems_.end() - 1 : tagItems_.end(), chip);

  if (animated) {
    chip->setAlpha(0);
    addSubview(chip);
    std::weak_ptr<TagItemView> weak = chip;
    kit::ViewAnimation::animate(0.4, [weak] {
      if (auto c = weak.lock()) c->setAlpha(1);
    });
  } else {
    addSubview(chip);
  }

  if (isAddBtn_) {
    // The add button moves after the new chip, and the height follows the button, since it is now
    // the last element.
    const auto button = tagItems_.back();
    button->removeFromSuperview();
    button->setFrame(placeAfter(chip.get(), width(*button), height(*button)));
    addSubview(button);
    setHeightBelow(*button);
  } else {
    setHeightBelow(*chip);
  }
}

void TagView::setTagItems(const QStringList& titles, bool animated) {
  // An empty list without the add button changes nothing.
  if (titles.isEmpty() && isAddBtn_) {
    setTagItem(QString(), animated);
    return;
  }
  for (const QString& title : titles) setTagItem(title, animated);
}

void TagView::reset() {
  for (const auto& item : tagItems_) item->removeFromSuperview();
  tagItems_.clear();
  tagTitles_.clear();
  addButton_.reset();
  // The fresh button is only listed; the next setTagItem call places it and adds it as a subview.
  if (isAddBtn_) makeAddButton();
}

void TagView::changeTagLayoutByIndex(long index) {
  if (index < 0 || size_t(index) >= tagItems_.size()) return;
  kit::View& element = *tagItems_[size_t(index)];
  const kit::View* previous = index > 0 ? tagItems_[size_t(index) - 1].get() : nullptr;
  const double w = width(element), h = height(element);
  if (!previous) {
    element.setFrame(kit::Rect(kLeftMargin, kTopMargin, w, h));
  } else if (right(*previous) + kGap + w > width(*this)) {
    // A wrapped row after a deletion sits 10 points below the previous row.
    element.setFrame(kit::Rect(kLeftMargin, bottom(*previous) + kRowGap, w, h));
    // The centre moves to the previous bottom, plus 10, plus half the previous height, so with
    // equal heights the top ends 10 below, not kRowGap's 5. For example, a previous bottom of 37
    // and a height of 27 give a centre of 60.5 and a top of 47.
    setCenterY(element, bottom(*previous) + 10 + height(*previous) * 0.5);
  } else {
    element.setFrame(kit::Rect(right(*previous) + kGap, top(*previous), w, h));
    // Centres line up with the previous element, so chips of different heights share the middle of
    // the row.
    setCenterY(element, centerY(*previous));
  }
  // Only when the last element is placed does the height follow it and TagViewDelegateFinished go
  // out.
  if (size_t(index) == tagItems_.size() - 1) {
    setHeightBelow(*tagItems_.back());
    if (const auto d = delegate_.lock()) d->TagViewDelegateFinished();
  }
}

template <typename F>
void TagView::forEachChip(F f) {
  // The loop runs over a copy, so a callback that changes tagItems_ cannot disturb it; the cast
  // skips the add button.
  const auto items = tagItems_;
  for (const auto& item : items) {
    if (auto chip = std::dynamic_pointer_cast<TagItemView>(item)) f(*chip);
  }
}

void TagView::addBtn() {
  if (const auto d = delegate_.lock()) d->tagViewAddPressed();
}

void TagView::tap(kit::GestureRecognizer*) {
  forEachChip([](TagItemView& chip) { chip.stopShake(); });
}

void TagView::tagItemViewPressed(TagItemView& item) {
  const auto it =
      std::find_if(tagItems_.begin(), tagItems_.end(), [&](const auto& element) { return element.get() == &item; });
  if (it == tagItems_.end()) return;
  // The index counts among all elements; because the add button is last, the same index also
  // points into tagTitles_.
  if (const auto d = delegate_.lock()) d->tagItemPressedInTagView(*this, long(it - tagItems_.begin()));
}

void TagView::tagItemViewLongPressed(TagItemView&, bool toShake) {
  forEachChip([toShake](TagItemView& chip) {
    if (toShake) {
      chip.shake();
    } else {
      chip.stopShake();
    }
  });
}

void TagView::tagItemViewDeleteBtnPressed(TagItemView& item) {
  // keep holds the chip alive after it leaves the view and the list, until the method returns.
  const auto keep = item.sharedView();
  item.removeFromSuperview();
  const auto it =
      std::find_if(tagItems_.begin(), tagItems_.end(), [&](const auto& element) { return element.get() == &item; });
  if (it == tagItems_.end()) return;
  const long index = long(it - tagItems_.begin());
  tagItems_.erase(it);
  // Titles and chips share indexes, so removing the title at the same index keeps them aligned.
  // The delegate hears the index before the relayout.
  if (index < tagTitles_.size()) tagTitles_.removeAt(index);
  if (const auto d = delegate_.lock()) d->TagViewDelegateFinishedbyIndex(index);
  // Each later element moves after its new predecessor in turn, and the last placement updates the
  // height. When the deleted chip was the last element, the loop runs no times and the height
  // stays.
  for (long j = index; j < long(tagItems_.size()); ++j) changeTagLayoutByIndex(j);
}
