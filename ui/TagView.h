#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "platform/ui/View.h"
#include "ui/TagColorSet.h"
#include "ui/TagItemViewDelegate.h"
#include "ui/TagViewDelegatge.h"

namespace kit {
class Button;
class GestureRecognizer;
}  // namespace kit

class TagItemView;

// Text tags (chips) laid out left to right in rows, wrapping when a chip would pass the right
// edge; the view keeps its left, top and width and grows its height to fit. It may carry a
// trailing add button, reports taps on chips, and puts all chips into a wobbling delete mode
// together. Chips take their colours from the colour sets in turn. Main thread.
class TagView : public kit::View, public TagItemViewDelegate {
  struct Key {
    explicit Key() = default;
  };

public:
  // Geometry (points).
  static constexpr double kLeftMargin = 10;
  static constexpr double kTopMargin = 5;
  static constexpr double kGap = 10;
  static constexpr double kRowGap = 5;
  static constexpr double kBottomMargin = 5;
  static constexpr double kChipHeight = 27;
  static constexpr double kNewChipWidth = 50;
  static constexpr double kAddButtonWidth = 73;

  // Empty, with a single-tap recogniser (tap:); colours must hold at least one set.
  [[nodiscard]] static std::shared_ptr<TagView> make(const kit::Rect& frame, std::vector<TagColorSet> colors,
                                                     bool addBtn, bool longPress);
  // Made only through the class's factory, which finishes the set-up.
  TagView(Key, const kit::Rect& frame);

  // Adds one chip (an empty title with only the add button shows the add button alone); a
  // title already present is ignored.
  void setTagItem(const QString& title, bool animated);
  // Each title in turn; an empty list with the add button shows the add button alone.
  void setTagItems(const QStringList& titles, bool animated);
  // Removes every element; with the add button, a fresh one waits for the next addition.
  void reset();
  // Re-places the element at the index after the one before it.
  void changeTagLayoutByIndex(long index);

  // --- Handlers ---
  void addBtn();
  void tap(kit::GestureRecognizer* recognizer);

  // --- Chip callbacks ---
  void tagItemViewPressed(TagItemView& item) override;
  void tagItemViewLongPressed(TagItemView& item, bool toShake) override;
  void tagItemViewDeleteBtnPressed(TagItemView& item) override;
  void tagItemViewAddBtnPressed(TagItemView& item) override {}

  // --- Properties ---
  [[nodiscard]] const QStringList& tagTitles() const { return tagTitles_; }
  // The chips in order; with the add button on, it is the last element.
  [[nodiscard]] const std::vector<std::shared_ptr<kit::View>>& tagItems() const { return tagItems_; }
  [[nodiscard]] const std::vector<TagColorSet>& colors() const { return colors_; }
  void setColors(std::vector<TagColorSet> colors) { colors_ = std::move(colors); }
  [[nodiscard]] std::shared_ptr<TagViewDelegatge> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<TagViewDelegatge> delegate) { delegate_ = std::move(delegate); }
  [[nodiscard]] bool isAddBtn() const { return isAddBtn_; }
  [[nodiscard]] bool isPermitLongPress() const { return isPermitLongPress_; }
  [[nodiscard]] const std::shared_ptr<kit::Button>& addButton() const { return addButton_; }

private:
  void makeAddButton();
  // Where an element of the width goes after the one before it (none: the first).
  [[nodiscard]] kit::Rect placeAfter(const kit::View* previous, double width, double height) const;
  void setHeightBelow(const kit::View& last);
  template <typename F>
  void forEachChip(F f);

  QStringList tagTitles_;
  std::vector<std::shared_ptr<kit::View>> tagItems_;
  std::vector<TagColorSet> colors_;
  std::weak_ptr<TagViewDelegatge> delegate_;
  bool isAddBtn_ = false;
  bool isPermitLongPress_ = false;
  std::shared_ptr<kit::Button> addButton_;
};
