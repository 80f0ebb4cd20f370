#pragma once

#include <vector>

#include "platform/ui/CollectionViewLayout.h"

namespace kit {

// The line-by-line layout: items of a section flow along lines (rows when scrolling vertically,
// columns when scrolling horizontally) inside the section's insets, with at least the
// inter-item spacing between items and the line spacing between lines; the items of every line
// are spread to fill it (as on the platform, also on the last line), an item alone on its line
// stands in the middle, and each item is centred across its line. A section may have a header before and a footer after
// its items. Sizes, insets and spacings may come per section or item from the collection view's delegate.
class FlowLayout : public CollectionViewLayout {
public:
  enum class ScrollDirection { Vertical, Horizontal };

  [[nodiscard]] Size itemSize() const { return itemSize_; }
  void setItemSize(Size size);
  [[nodiscard]] double minimumLineSpacing() const { return lineSpacing_; }
  void setMinimumLineSpacing(double spacing);
  [[nodiscard]] double minimumInteritemSpacing() const { return interitemSpacing_; }
  void setMinimumInteritemSpacing(double spacing);
  [[nodiscard]] EdgeInsets sectionInset() const { return sectionInset_; }
  void setSectionInset(const EdgeInsets& inset);
  [[nodiscard]] ScrollDirection scrollDirection() const { return direction_; }
  void setScrollDirection(ScrollDirection direction);
  // Headers and footers take the height (vertical) or width (horizontal) of these sizes.
  [[nodiscard]] Size headerReferenceSize() const { return headerSize_; }
  void setHeaderReferenceSize(Size size);
  [[nodiscard]] Size footerReferenceSize() const { return footerSize_; }
  void setFooterReferenceSize(Size size);

  void prepareLayout() override;
  [[nodiscard]] Size collectionViewContentSize() const override { return contentSize_; }
  [[nodiscard]] std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(
      const Rect& rect) const override;
  [[nodiscard]] std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(
      const IndexPath& indexPath) const override;
  [[nodiscard]] std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
      const QString& kind, const IndexPath& indexPath) const override;

private:
  Size itemSize_{50, 50};
  double lineSpacing_ = 10;
  double interitemSpacing_ = 10;
  EdgeInsets sectionInset_;
  ScrollDirection direction_ = ScrollDirection::Vertical;
  Size headerSize_;
  Size footerSize_;

  // Per section: item attributes in order; headers and footers kept apart.
  std::vector<std::vector<CollectionViewLayoutAttributes>> items_;
  std::vector<CollectionViewLayoutAttributes> headers_;
  std::vector<CollectionViewLayoutAttributes> footers_;
  Size contentSize_;
};

}  // namespace kit
